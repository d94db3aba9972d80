# shellcheck shell=bash
# The updater's window and notices as a person sees them, shared by the Wine and the Linux
# drivers: find windows by title, click in the window's content, take screenshots, read a
# notice through OCR and press its OK. Set screen_dir (where screenshots go); screen_shots
# counts them. With screen_input=keys, START and
# OK are pressed with Return alone and the mouse is never used.

screen_shots=0
screen_input=mouse
# The program's version, layout, colours and timings (rx47_...), and its main window's title.
e2e_facts
screen_title="VorlanRX47Updater Version $rx47_version"
# Colours, counts and digests of the screen for the polls (tests/e2e/screen/ScreenLook.cpp).
screen_look="$e2e_root/$native_build/tests/e2e/screen-look"

note() { echo "    ...   $*"; }

escape() { printf '%s' "$1" | sed 's/[][\.^$()|*+?{}]/\\&/g'; }
visible() { xdotool search --onlyvisible --name "^$(escape "$1")\$" 2> /dev/null || true; }
main_window() { visible "$screen_title"; }
one_main_window() { [ "$(main_window | wc -w)" = 1 ]; }
has_window() { [ -n "$(main_window)" ]; }
no_window() { [ -z "$(main_window)" ]; }
any_notice() { xdotool search --onlyvisible --name '^(ERROR \([0-9]\)|COMPLETED)$' 2> /dev/null | head -n 1; }
has_notice() { [ -n "$(any_notice)" ]; }
no_notice() { [ -z "$(any_notice)" ]; }

# With no window manager the program draws its own frame, if any: the content sits inside the
# border and below the caption. Sets border and top of the caller's locals.
content_origin() {
    local WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(WIDTH|HEIGHT)=')"
    border=$(((WIDTH - rx47_content_width) / 2))
    top=$((HEIGHT - rx47_content_height - border))
}

# The pointer's place whenever nothing is clicked: the screen's top left corner, where no window
# of the program or of a window manager's panel is. Every scenario parks it there before the
# program starts, so that no widget is under the pointer when a window opens, and every click
# parks it again at once: a widget under the pointer shows its mouse-over state in the pictures.
# X moves the pointer there directly, over no window on the way.
park_pointer() {
    xdotool mousemove 0 0 2> /dev/null || true
}
# pointer_parked: the pointer is in the corner, over the root window alone.
pointer_parked() {
    local X Y WINDOW
    eval "$(xdotool getmouselocation --shell 2> /dev/null)"
    [ "$X/$Y" = 0/0 ] && [ "$(printf '0x%x' "$WINDOW")" = "$(xwininfo -root | awk '/Window id:/ { print $4 }')" ]
}

# click_content <x> <y>: a click at content coordinates of the main window, the pointer parked
# again after it.
click_content() {
    local window border top
    window=$(main_window)
    content_origin "$window"
    xdotool mousemove --window "$window" $((border + $1)) $((top + $2)) click 1
    park_pointer
}
click_start() { click_content $((rx47_start_x + rx47_start_width / 2)) $((rx47_start_y + rx47_start_height / 2)); }
# The close box at the right end of the program's own caption; with a native caption and no
# window manager, the close request that a window manager would send (screen_close_request
# names the tool).
click_close_box() {
    local window border top
    window=$(main_window)
    content_origin "$window"
    if [ "$top" -gt 0 ]; then
        xdotool mousemove --window "$window" $((rx47_content_width + border - 10)) $(((border + top) / 2)) click 1
        park_pointer
    else
        "$screen_close_request" "$window"
    fi
}

# Keyboard only: the main window brought to the front, as a desktop does for a window that opens
# or is clicked in its task bar (a window manager's activation, else input focus set directly),
# then a key typed into whatever has the focus there.
bring_to_front() {
    local window
    window=$(main_window)
    xdotool windowactivate --sync "$window" 2> /dev/null \
        || { xdotool windowraise "$window" && xdotool windowfocus --sync "$window"; }
}
type_key() { xdotool key --clearmodifiers "$1"; }
# window_origin <window>: where the window is on the screen as X itself has it (xdotool's position
# of a window that a window manager has framed can be off by the frame). Sets X and Y of the
# caller's locals.
window_origin() {
    eval "$(xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left \([XY]\): *\(-\{0,1\}[0-9]*\)$/\1=\2/p')"
}
# outlined <x> <y> <width>: the focus outline's orange along the top of that frame (content
# coordinates), corners left out.
outlined() {
    local window border top X Y found
    window=$(main_window)
    content_origin "$window"
    window_origin "$window"
    found=$("$screen_look" count "#${rx47_focus_colour^^}" "$(($3 - 20))x2+$((X + border + $1 + 10))+$((Y + top + $2))") \
        || return 1
    [ "$found" -gt 0 ]
}
press_start() {
    if [ "$screen_input" != keys ]; then
        click_start
        return
    fi
    bring_to_front
    type_key Tab
    local reach=$rx47_focus_outline_reach
    check "Tab takes the focus from START to the link, which shows the outline" \
        wait_for 15 outlined $((rx47_link_x - reach)) $((rx47_link_y - reach)) $((rx47_link_width + 2 * reach))
    type_key Tab
    check "... Tab again back to START, outlined in turn" \
        wait_for 15 outlined $((rx47_start_x - reach)) $((rx47_start_y - reach)) $((rx47_start_width + 2 * reach))
    shot focus-on-start
    type_key Return
}

# A session's end: START from the keyboard, then Return three times more while the update runs,
# as someone impatient would, with an instrument that ignores the request (the caller's
# ignore_requests); once the update is over, a notice still up is closed with Return. The
# caller's one_run_only tells whether the instrument saw a single update.
type_ahead() {
    local n
    ignore_requests
    e2e_mark
    bring_to_front
    type_key Return
    for n in 1 2 3; do
        sleep 0.3
        type_key Return
    done
    # The lookups for the drive, a pause apart, then the notice; later on a busy machine, with the
    # commands the update runs.
    check "the update ends with a notice" wait_for 45 has_notice
    # Once the screen has settled, the program has taken every key that waited for it.
    shot notice-after-keys-ahead
    check "the keys typed ahead leave the notice up" has_notice
    type_key Return
    check "Return closes the notice" wait_for 15 no_notice
    shot after-keys-ahead
    check "the keys typed during the update started no second one" eval 'no_notice && one_run_only'
    check "... and the program runs on" running
}

# steady_screen [window]: the screen in one state however fast the machine: the pointer parked,
# away from every window, the keyboard focus on the window (the notice when one shows, else the
# main window, first clicked on its caption), so that its title bar is the active one, START in
# its colour at rest rather than its mouse-over one, and no more change on the screen over three
# looks. Then a screenshot is the same bytes on every run.
steady_screen() {
    local window=${1:-}
    [ -n "$window" ] || window=$(any_notice || true)
    if [ -n "$window" ]; then
        settle_screen "$window"
    else
        settle_screen "$(main_window)" click
    fi
}
# settle_screen <window> [click]: the pointer parked, the focus on the window (with "click",
# first a click on its caption, if it has one), START at rest, then three identical looks in a
# row.
settle_screen() {
    local window=$1 before after border top quiet=0
    # X's focus alone may reach Wine after the picture: a click on the caption's text makes
    # the program's own window the active one, as a person would.
    if [ -n "$window" ] && [ "${2:-}" = click ]; then
        content_origin "$window"
        [ "$top" -le 0 ] || xdotool mousemove --window "$window" $((border + 200)) $(((border + top) / 2)) click 1
    fi
    park_pointer
    # The move is another X client's request: the server may answer this look first.
    check "the pointer is parked, over no window" wait_for 5 pointer_parked
    [ -z "$window" ] || wait_for 10 focus_on "$window" || note "the focus did not go to window $window"
    # Three identical looks cannot tell a mouse-over state that stuck from a steady screen; START's
    # own colour can.
    if has_window && ! wait_for 10 start_at_rest; then
        check "START shows no mouse-over state (it reads $start_reading)" false
    fi
    # The caller's screen_repaint, if any, has every window drawn anew, whatever parts of it were
    # drawn again before.
    ! declare -F screen_repaint > /dev/null || screen_repaint
    # Steady: three looks in a row, half a second in all, the same.
    before=$("$screen_look" digest) || return 0
    for _ in $(seq 40); do
        sleep 0.15
        after=$("$screen_look" digest) || break
        if [ "$after" = "$before" ]; then
            quiet=$((quiet + 1))
            [ "$quiet" -lt 3 ] || break
        else
            quiet=0
        fi
        before=$after
    done
}
# START is filled with one colour at rest: its own, or half of it over the background while it
# is disabled. The mouse-over state darkens it
# by 5 %, pressed by 20 %. start_at_rest: every point near START's corners that no notice covers
# shows a colour at rest; what it read last is in start_reading.
start_colours_at_rest="${rx47_start_colour,,} ${rx47_start_disabled_colour,,}"
start_reading=""
start_at_rest() {
    local window border top x y X Y WIDTH HEIGHT notice colour covered
    window=$(main_window)
    [ -n "$window" ] || return 0
    content_origin "$window"
    window_origin "$window"
    local origin_x=$((X + border)) origin_y=$((Y + top)) notices
    notices=$(xdotool search --onlyvisible --name '^(ERROR \([0-9]\)|COMPLETED)$' 2> /dev/null || true)
    local left=$((rx47_start_x + 10)) right=$((rx47_start_x + rx47_start_width - 10))
    local upper=$((rx47_start_y + 10)) lower=$((rx47_start_y + rx47_start_height - 10))
    for point in $left,$upper $right,$upper $left,$lower $right,$lower; do
        x=$((origin_x + ${point%,*})) y=$((origin_y + ${point#*,})) covered=no
        for notice in $notices; do
            eval "$(xdotool getwindowgeometry --shell "$notice" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
            [ "$x" -lt "$X" ] || [ "$x" -ge $((X + WIDTH)) ] || [ "$y" -lt "$Y" ] || [ "$y" -ge $((Y + HEIGHT)) ] \
                || covered=yes
        done
        [ $covered = no ] || continue
        colour=$("$screen_look" at "$x,$y") || colour=unread
        start_reading="$colour at $point"
        colour=${colour#\#}
        [[ " $start_colours_at_rest " == *" ${colour,,} "* ]] || return 1
    done
}
focus_on() {
    xdotool windowfocus "$1" 2> /dev/null || return 1
    [ "$(xdotool getwindowfocus 2> /dev/null)" = "$1" ]
}

shot() {
    screen_shots=$((screen_shots + 1))
    steady_screen
    import -window root "$screen_dir/$(printf %02d $screen_shots)-$1.png" 2> /dev/null || true
}

# Words the notice must show, as OCR reads them (lower case, blanks collapsed).
declare -A notice_words=(
    ["COMPLETED"]="your vorlan rx47 has been updated"
    ["ERROR (1)"]="device not found|make sure a vorlan rx47 is connected to your computer"
    ["ERROR (2)"]="unable to set the device in boot mode|please disconnect the device, reconnect it then retry"
    ["ERROR (4)"]="there was an error trying to update your device|please check connections and retry"
    ["ERROR (5)"]="there was an error trying to update your device|please check connections and retry"
    ["ERROR (6)"]="there was an error trying to update your device|please check connections and retry"
)

# ocr <window> [import options]: its text through OCR, enlarged for tesseract; lower case,
# blanks collapsed.
ocr() {
    local window=$1 picture=$screen_dir/.ocr.png
    shift
    import -window "$window" "$@" "$picture" 2> /dev/null || return 0
    convert "$picture" -resize 300% -colorspace Gray "$picture"
    # One thread: on a picture this small, more only spin and take the processor from the rest.
    OMP_THREAD_LIMIT=1 tesseract "$picture" - 2> /dev/null | tr '\n' ' ' | tr -s ' \t' ' ' | tr '[:upper:]' '[:lower:]'
    rm -f "$picture"
}

# status_reads <words>: the main window's status line shows them. An open notice is first moved
# to the screen's bottom edge: centred on the window, and placed a few pixels lower where the
# window manager's frame was not yet known, a short notice covers the status line.
status_reads() {
    local window border top text notice HEIGHT until=$((SECONDS + 10))
    # A check that cannot read fails: it would pass whatever the screen shows.
    command -v tesseract > /dev/null || { note "no tesseract: the status line cannot be read"; return 1; }
    window=$(main_window)
    content_origin "$window"
    notice=$(any_notice)
    if [ -n "$notice" ]; then
        eval "$(xdotool getwindowgeometry --shell "$notice" | grep '^HEIGHT=')"
        xdotool windowmove "$notice" 0 $(($(xdotool getdisplaygeometry | cut -d' ' -f2) - HEIGHT))
    fi
    # Read again until the words are there or the time is up: the window draws what the notice
    # uncovered only once it is told.
    while :; do
        text=$(ocr "$window" -crop "${rx47_status_width}x${rx47_status_height}+$((border + rx47_status_x))+$((top + rx47_status_y))" +repage)
        [[ $text == *"$1"* ]] && return 0
        [ "$SECONDS" -lt "$until" ] || break
        sleep 0.3
    done
    note "OCR read: $text"
    return 1
}

# notice_reads <window> <title>: the notice shows every word its title calls for; what OCR read
# is kept beside the latest screenshot.
notice_reads() {
    local text missing w wanted until=$((SECONDS + 10))
    command -v tesseract > /dev/null || { note "no tesseract: the notice's text cannot be read"; return 1; }
    IFS='|' read -ra wanted <<< "${notice_words[$2]}"
    # Read again until the words are there or the time is up: a loaded machine may still be
    # drawing the notice.
    while [ "$SECONDS" -lt "$until" ]; do
        text=$(ocr "$1")
        echo "$text" > "$screen_dir/$(printf %02d $screen_shots)-notice-ocr.txt"
        missing=no
        for w in "${wanted[@]}"; do [[ $text == *"$w"* ]] || missing=yes; done
        [ $missing = no ] && return 0
        sleep 0.3
    done
    note "OCR read: $text"
    return 1
}

# The notice that appears after START: checked for its title and text, shot, then dismissed.
# Sets the caller's shown_ms and notice_shown. expect_notice <title> <started ms>
expect_notice() {
    local expected=$1 started_ms=$2 notice name
    # A hanging command holds the run for its 30 s time limit.
    if ! wait_for 45 has_notice; then
        check "a notice appears" false
        shot no-notice
        return 1
    fi
    notice=$(any_notice)
    shown_ms=$(date +%s%3N)
    name=$(xdotool getwindowname "$notice")
    note "notice \"$name\" $((shown_ms - started_ms)) ms after START"
    echo "$started_ms $shown_ms $name" >> "$screen_dir/timing.log"
    check "the notice is titled \"$expected\"" [ "$name" = "$expected" ]
    sleep 0.3
    shot "notice-$(echo "$expected" | tr -d '()' | tr ' [:upper:]' '-[:lower:]')"
    check "... and reads as it should" notice_reads "$notice" "$name"
    notice_shown=$notice
}

# Over the notice's caption: the key goes where the pointer is, with no window manager. From the
# keyboard alone, Return goes to the notice because it has the focus.
press_ok() {
    [ "$screen_input" = keys ] || xdotool mousemove --window "$notice_shown" 20 8
    xdotool key Return
    park_pointer
    check "OK dismisses the notice" wait_for 15 no_notice
}

# The notice belongs to the main window: while it is open, START, enabled again after a
# failure, takes no click, and the notice stays in front. For ERROR (4), whose update asked the
# instrument once (the caller's one_run_only), and the caller's notice_in_front.
click_start_under_notice() {
    click_start
    sleep 1.5
    check "a click on START while the notice is open starts no second update" one_run_only
    check "... the notice is still open" has_notice
    check "... and in front of the main window" notice_in_front
}

# play_round <behaviour> <notice>: START, the notice, the caller's check_round <behaviour>
# <notice> while it shows, OK; then the program has quit after COMPLETED, or else runs on.
play_round() {
    local behaviour=$1 expected=$2 started_ms shown_ms notice_shown
    note "instrument: $behaviour; START, expecting $expected"
    started_ms=$(date +%s%3N)
    press_start
    expect_notice "$expected" "$started_ms" || return 0
    check_round "$behaviour" "$expected"
    [ "$expected" != "ERROR (4)" ] || [ "$screen_input" = keys ] || click_start_under_notice
    press_ok

    if [ "$expected" = COMPLETED ]; then
        check "the program then quits with exit code 0" ended_with 0 10
        check "... and its window is gone" wait_for 10 no_window
    else
        check "the window stays, ready for another try" wait_for 5 one_main_window
        check "... and the program runs on" running
        shot after-notice
    fi
}

# The main window's centre at least 100 px from the screen's (1024 x 768).
window_moved() {
    local X Y WIDTH HEIGHT dx dy
    eval "$(xdotool getwindowgeometry --shell "$(main_window)" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    dx=$((X + WIDTH / 2 - 512)) dy=$((Y + HEIGHT / 2 - 384))
    [ "${dx#-}" -ge 100 ] || [ "${dy#-}" -ge 100 ]
}

# play_session <end> <round...>: the program's window appears, each round "behaviour > notice"
# goes to the caller's run_round, and the session ends: "quits" (the program has quit by
# itself), "close" (closed through its close box), or any other end names a function of the
# caller to run before closing.
play_session() {
    local end=$1 round
    shift
    if ! wait_for 20 has_window; then
        check "the window \"$screen_title\" appears" false
        shot no-window
        return 0
    fi
    check "one window titled \"$screen_title\"" one_main_window
    shot window
    # screen_window_at "<x> <y>": the window moved there first, away from the screen's centre,
    # where a notice centred on the screen and one centred on the window would look alike.
    if [ -n "${screen_window_at:-}" ]; then
        # shellcheck disable=SC2086
        xdotool windowmove --sync "$(main_window)" $screen_window_at
        check "the window moved away from the screen's centre" wait_for 5 window_moved
    fi
    for round in "$@"; do
        run_round "$(trim "${round%%>*}")" "$(trim "${round#*>}")"
    done
    [ "$end" != quits ] || return 0
    [ "$end" = close ] || "${end//-/_}"
    click_close_box
    check "closing the window ends the program with exit code 0" ended_with 0 10
}
