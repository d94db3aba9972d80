#!/usr/bin/env bash
# The Windows updater under Wine, in front of the simulated instrument, used as a person would:
# find its window, press START, read the notice, press OK. One scenario a row of the table below;
# each gets a fresh instrument and program start on one shared prefix and a warm Wine server.
# Screenshots, OCR text and logs go to build/windows/test-artifacts/e2e/<scenario>/.
# Needs an X display: the caller's DISPLAY, or a private Xvfb that the script starts.
#   tests/e2e/run-e2e.sh [scenario...]    all scenarios, or only those named
# Exits non-zero when any scenario fails.
set -euo pipefail
# shellcheck source=tests/e2e/e2e-lib.sh
source "$(dirname "$0")/e2e-lib.sh"

title='VorlanRX47Updater Version 1.0.1'
artifacts="$e2e_root/build/windows/test-artifacts/e2e"
built_exe="$e2e_root/build/windows/VorlanRX47Updater.exe"

# Each round restarts the instrument in the given behaviour unless it already shows it, presses
# START and expects the notice. Before the program starts, "prepare" may hide cmd.exe, make the
# pnputil or mode stand-in hang as on a wedged driver, or plant look-alikes of the commands in
# the updater's folder, which is then also its working folder. At the end the program has quit after COMPLETED ("quits"), or is
# closed from its title bar ("close"), or first meets a second copy of itself ("second-copy").
#  scenario        | prepare  | rounds: behaviour > notice, ...                    | end
scenarios=(
  "success         | -        | none > COMPLETED                                   | quits"
  "already-boot    | -        | already-boot > COMPLETED                           | quits"
  "late-drive      | -        | late-drive > COMPLETED                             | quits"
  "no-instrument   | -        | absent > ERROR (1), absent > ERROR (1)             | close"
  "no-cmd          | hide-cmd | none > ERROR (2), none > ERROR (2)                 | close"
  "request-ignored | -        | ignore-request > ERROR (4)                         | close"
  "drive-stays     | -        | drive-stays > ERROR (6)                            | close"
  "retry           | -        | ignore-request > ERROR (4), none > COMPLETED       | quits"
  "listing-hangs   | hang-pnputil | none > ERROR (1)                               | close"
  "mode-hangs      | hang-mode | none > ERROR (2)                                  | close"
  "planted         | plant    | none > COMPLETED                                   | quits"
  "second-copy     | -        | -                                                  | second-copy"
  "close           | -        | -                                                  | close"
)

# Words the notice must show, as OCR reads them (lower case, blanks collapsed).
declare -A notice_words=(
  ["COMPLETED"]="your vorlan rx47 has been updated"
  ["ERROR (1)"]="device not found|make sure a vorlan rx47 is connected to your computer"
  ["ERROR (2)"]="unable to set the device in boot mode|please disconnect the device, reconnect it then retry"
  ["ERROR (4)"]="there was an error trying to update your device|please check connections and retry"
  ["ERROR (6)"]="there was an error trying to update your device|please check connections and retry"
)

work=$(mktemp -d /tmp/rx47-e2e.XXXXXX)
app_pids=()
cmd_hidden=no
system32=""

finish() {
    for pid in "${app_pids[@]}"; do kill "$pid" 2> /dev/null || true; done
    [ $cmd_hidden = yes ] && mv "$system32/cmd.exe.hidden" "$system32/cmd.exe"
    e2e_cleanup
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT TERM HUP

trim() { local t=$1; t=${t#"${t%%[![:space:]]*}"}; printf '%s' "${t%"${t##*[![:space:]]}"}"; }

# Checks ----------------------------------------------------------------------------------------

note() { echo "    ...   $*"; }

# Windows as X sees them ----------------------------------------------------------------------

escape() { printf '%s' "$1" | sed 's/[][\.^$()|*+?{}]/\\&/g'; }
visible() { xdotool search --onlyvisible --name "^$(escape "$1")\$" 2> /dev/null || true; }
main_window() { visible "$title"; }
one_main_window() { [ "$(main_window | wc -w)" = 1 ]; }
any_notice() { xdotool search --onlyvisible --name '^(ERROR \([0-9]\)|COMPLETED)$' 2> /dev/null | head -n 1; }

wait_for() {   # wait_for <seconds> <command...>
    local tenths=$(($1 * 10))
    shift
    for _ in $(seq "$tenths"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
has_window() { [ -n "$(main_window)" ]; }
no_window() { [ -z "$(main_window)" ]; }
has_notice() { [ -n "$(any_notice)" ]; }
no_notice() { [ -z "$(any_notice)" ]; }

# Wine draws the frame itself: the client area (600 x 400) sits inside the border and below the
# caption; x and y are client coordinates.
click_client() {
    local window=$1 x=$2 y=$3 WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=')"
    local border=$(((WIDTH - 600) / 2))
    local top=$((HEIGHT - 400 - border))
    xdotool mousemove --window "$window" $((border + x)) $((top + y)) click 1
}
click_start() { click_client "$(main_window)" 300 230; }

click_close_box() {
    local window WIDTH HEIGHT
    window=$(main_window)
    eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=')"
    local border=$(((WIDTH - 600) / 2))
    local top=$((HEIGHT - 400 - border))
    xdotool mousemove --window "$window" $((WIDTH - border - 10)) $(((border + top) / 2)) click 1
}

shot_count=0
shot() {
    shot_count=$((shot_count + 1))
    import -window root "$dir/$(printf %02d $shot_count)-$1.png" 2> /dev/null || true
}

# The notice's text through OCR, enlarged for tesseract; lower case, blanks collapsed.
ocr() {
    import -window "$1" "$work/notice.png" 2> /dev/null || return 0
    convert "$work/notice.png" -resize 300% -colorspace Gray "$work/notice-big.png"
    tesseract "$work/notice-big.png" - 2> /dev/null | tr '\n' ' ' | tr -s ' \t' ' ' | tr '[:upper:]' '[:lower:]'
}

notice_reads() {   # notice_reads <window> <title>
    local text words
    command -v tesseract > /dev/null || { note "no tesseract: the notice's text is not read"; return 0; }
    for _ in 1 2 3; do
        text=$(ocr "$1")
        echo "$text" > "$dir/$(printf %02d $shot_count)-notice-ocr.txt"
        words=ok
        IFS='|' read -ra wanted <<< "${notice_words[$2]}"
        for w in "${wanted[@]}"; do
            [[ $text == *"$w"* ]] || words=missing
        done
        [ $words = ok ] && return 0
        sleep 0.3
    done
    note "OCR read: $text"
    return 1
}

press_ok() {
    local notice=$1
    # Over the notice's caption: the key goes where the pointer is, with no window manager.
    xdotool mousemove --window "$notice" 20 8
    xdotool key Return
}

# The program ----------------------------------------------------------------------------------

app_start() {
    (cd "$program_dir" && exec "$WINE" "$program_exe" > "$scenario_work/program.out" 2>&1) &
    app_pid=$!
    app_pids+=("$app_pid")
}

# app_ended <seconds>: true once the program has ended, its exit code in app_code. Not in a
# subshell: only this shell can wait for its child.
app_ended() {
    local tenths=$(($1 * 10))
    app_code=running
    for _ in $(seq "$tenths"); do
        if ! kill -0 "$app_pid" 2> /dev/null; then
            app_code=0
            wait "$app_pid" || app_code=$?
            return 0
        fi
        sleep 0.1
    done
    return 1
}
ended_with_0() {
    app_ended "$1"
    [ "$app_code" = 0 ] || { note "exit code: $app_code"; return 1; }
}
running() { kill -0 "$app_pid" 2> /dev/null; }

# The instrument and the command stand-ins ---------------------------------------------------

events_have() { e2e_events | grep -Eq -- "$1"; }
events_lack() { ! events_have "$1"; }
calls_since() { tail -n +"$calls_from" "$calls_log" 2> /dev/null | grep -c " $1 " || true; }
calls_are() { [ "$(calls_since pnputil)" = "$1" ] && [ "$(calls_since mode)" = "$2" ]; }
mode_call_as_expected() {
    tail -n +"$calls_from" "$calls_log" | grep " mode " | grep -q " mode COM5: Baud=1200 Parity=N Data=8 Stop=1 => 0$"
}
# Processes of this run's Wine prefix whose command line names the program.
wine_processes() {
    local pid
    for pid in $(pgrep -f -- "$1" || true); do
        grep -qzx "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" 2> /dev/null && echo "$pid"
    done
}
none_left() { local p; for p in "$@"; do [ -z "$(wine_processes "$p")" ] || return 1; done; }
nothing_planted_ran() { ! grep -q " planted " "$calls_log" 2> /dev/null; }
no_links() { [ ! -L "$WINEPREFIX/dosdevices/e:" ] && [ ! -L "$WINEPREFIX/dosdevices/com5" ]; }
received_is_reference() {
    local latest
    latest=$(ls -t "$sim_work"/received-*-VorlanRX47.uf2 2> /dev/null | head -n 1)
    [ -n "$latest" ] && cmp -s "$latest" "$e2e_reference"
}

# Which of the program's lookups found the drive and which look saw it gone, worked out from the
# times: lookups start 500 ms after mode ends and follow 1000 ms apart, and the looks for the
# drive's going start right after the write. Reported, not judged: the outcome is what counts.
which_looks() {
    local mode_end arrived removed
    mode_end=$(tail -n +"$calls_from" "$calls_log" | awk '$3 == "mode" { print $2; exit }')
    arrived=$(e2e_events | awk '/image bytes arrived/ { print $1; exit }')
    removed=$(e2e_events | awk '/drive removed/ { print $1; exit }')
    if [ -z "$mode_end" ] || [ -z "$arrived" ] || [ -z "$removed" ]; then
        echo "lookups: not all times known"
        return
    fi
    awk -v m="$mode_end" -v a="$arrived" -v r="$removed" 'BEGIN {
        found = int((a - m - 500) / 1000 + 0.5) + 1
        gone = int((r - a) / 1000) + 2
        printf "drive found at lookup %d of 5 (%d ms after mode ended); gone at look %d of 5 after the write\n", found, a - m, gone
    }'
}

# What each outcome must have left in the instrument's log and the call log.
check_round() {
    local behaviour=$1 expected=$2
    case $expected in
        COMPLETED)
            e2e_check "the instrument verified the image" events_have "image verified"
            e2e_check "... the file on the drive is the reference byte for byte" received_is_reference
            e2e_check "... and left its boot drive" events_have "drive removed"
            e2e_check "none of the look-alikes beside the updater ran" nothing_planted_ran
            if [ "$behaviour" = already-boot ]; then
                e2e_check "no command ran, the image was written at once" calls_are 0 0
                e2e_check "... and no boot request came" events_lack "port opened"
            else
                e2e_check "pnputil and mode ran once each" calls_are 1 1
                e2e_check "... mode set COM5 to 1200 8N1 and succeeded" mode_call_as_expected
                e2e_check "the instrument saw the 1200 baud request" events_have "port opened at 1200 baud$"
                note "port gone to drive shown: $(e2e_event_ms "port gone" "drive shown") ms;" \
                     "image arrived to drive removed: $(e2e_event_ms "image bytes arrived" "drive removed") ms"
                note "$(which_looks)"
            fi ;;
        "ERROR (1)")
            e2e_check "pnputil ran, mode did not" calls_are 1 0
            e2e_check "no boot request reached the instrument" events_lack "port opened"
            if [ "$scenario_prepare" = hang-pnputil ]; then
                e2e_check "the hanging pnputil was ended" wait_for 3 none_left pnputil.exe
            fi ;;
        "ERROR (2)")
            if [ "$scenario_prepare" = hang-mode ]; then
                e2e_check "pnputil and mode ran once each" calls_are 1 1
                e2e_check "cmd.exe and the hanging mode it started were both ended" wait_for 3 none_left mode.com cmd.exe
            else
                e2e_check "pnputil ran, mode could not" calls_are 1 0
            fi
            e2e_check "no boot request reached the instrument" events_lack "port opened" ;;
        "ERROR (4)")
            e2e_check "pnputil and mode ran once each" calls_are 1 1
            e2e_check "the instrument saw the request and ignored it" events_have "request ignored$"
            e2e_check "no drive showed" events_lack "drive shown" ;;
        "ERROR (6)")
            e2e_check "pnputil and mode ran once each" calls_are 1 1
            e2e_check "the instrument verified the image" events_have "image verified"
            e2e_check "... the file on the drive is the reference byte for byte" received_is_reference
            e2e_check "... but kept its drive" events_lack "drive removed" ;;
    esac
}

# Scenarios -------------------------------------------------------------------------------------

run_round() {
    local behaviour=$1 expected=$2
    if [ "$behaviour" != "$current_behaviour" ]; then
        e2e_sim_stop || true
        e2e_sim_start "$behaviour" "$sim_work"
        current_behaviour=$behaviour
    fi
    e2e_mark
    calls_from=$(($( (cat "$calls_log" 2> /dev/null || true) | wc -l) + 1))

    note "instrument: $behaviour; START, expecting $expected"
    local started_ms
    started_ms=$(date +%s%3N)
    click_start
    # A hanging command holds the run for its 30 s time limit.
    if ! wait_for 45 has_notice; then
        e2e_check "a notice appears" false
        shot no-notice
        return
    fi
    local notice shown_ms name
    notice=$(any_notice)
    shown_ms=$(date +%s%3N)
    name=$(xdotool getwindowname "$notice")
    note "notice \"$name\" $((shown_ms - started_ms)) ms after START"
    echo "$started_ms $shown_ms $name" >> "$dir/timing.log"
    e2e_check "the notice is titled \"$expected\"" [ "$name" = "$expected" ]
    sleep 0.3
    shot "notice-$(echo "$expected" | tr -d '()' | tr ' [:upper:]' '-[:lower:]')"
    e2e_check "... and reads as it should" notice_reads "$notice" "$name"

    check_round "$behaviour" "$expected"

    press_ok "$notice"
    e2e_check "OK dismisses the notice" wait_for 5 no_notice

    if [ "$expected" = COMPLETED ]; then
        e2e_check "the program then quits with exit code 0" ended_with_0 10
        e2e_check "... and its window is gone" wait_for 2 no_window
    else
        e2e_check "the window stays, ready for another try" wait_for 1 one_main_window
        e2e_check "... and the program runs on" running
        shot after-notice
    fi
}

run_scenario() {
    local name=$1 prepare=$2 end=$4
    local rounds=()
    [ "$3" != - ] && IFS=, read -ra rounds <<< "$3"

    echo "scenario $name"
    dir="$artifacts/$name"
    scenario_work="$work/$name"
    sim_work="$scenario_work/instrument"
    calls_log="$scenario_work/calls.log"
    mkdir -p "$dir" "$scenario_work"
    shot_count=0
    e2e_failures=0
    local began
    began=$(date +%s%3N)

    # The first behaviour is there before the program starts, as a plugged-in instrument.
    current_behaviour=none
    [ ${#rounds[@]} -gt 0 ] && current_behaviour=$(trim "${rounds[0]%%>*}")
    e2e_sim_start "$current_behaviour" "$sim_work"

    scenario_prepare=$prepare
    program_exe=$installed_exe
    program_dir=$scenario_work
    unset RX47_E2E_HANG
    case $prepare in
        hide-cmd)
            mv "$system32/cmd.exe" "$system32/cmd.exe.hidden"
            cmd_hidden=yes ;;
        hang-pnputil) export RX47_E2E_HANG=pnputil ;;
        hang-mode) export RX47_E2E_HANG=mode ;;
        plant)
            program_dir="$scenario_work/Downloads"
            program_exe="$program_dir/VorlanRX47Updater.exe"
            mkdir -p "$program_dir"
            cp "$built_exe" "$program_exe"
            for command in pnputil.exe cmd.exe mode.com mode.exe; do cp "$e2e_planted" "$program_dir/$command"; done ;;
    esac

    export RX47_E2E_STATE="$sim_work/state" RX47_E2E_CALL_LOG="$calls_log"
    app_start
    if ! wait_for 20 has_window; then
        e2e_check "the window \"$title\" appears" false
    else
        e2e_check "one window titled \"$title\"" one_main_window
        shot window

        for round in "${rounds[@]}"; do
            run_round "$(trim "${round%%>*}")" "$(trim "${round#*>}")"
        done

        case $end in
            close)
                click_close_box
                e2e_check "closing the window ends the program with exit code 0" ended_with_0 10 ;;
            second-copy)
                local second=0
                (cd "$scenario_work" && timeout 30 "$WINE" "$installed_exe" > "$scenario_work/second.out" 2>&1) || second=$?
                e2e_check "a second copy exits with code 0" [ "$second" = 0 ]
                e2e_check "... opening no second window" one_main_window
                e2e_check "... while the first runs on" running
                shot after-second-copy
                click_close_box
                e2e_check "the first then closes with exit code 0" ended_with_0 10 ;;
            quits) ;;
        esac
    fi

    if running; then
        kill "$app_pid" 2> /dev/null || true
        wait "$app_pid" 2> /dev/null || true
    fi
    unset RX47_E2E_HANG
    if [ $cmd_hidden = yes ]; then
        mv "$system32/cmd.exe.hidden" "$system32/cmd.exe"
        cmd_hidden=no
    fi
    e2e_check "the instrument stops cleanly" e2e_sim_stop
    e2e_check "... leaving no drive letter or port behind" no_links
    cp "$sim_work/events.log" "$dir/instrument-events.log" 2> /dev/null || true
    cp "$calls_log" "$dir/calls.log" 2> /dev/null || true
    cp "$scenario_work/program.out" "$dir/program.out" 2> /dev/null || true

    local took=$(($(date +%s%3N) - began))
    if [ $e2e_failures = 0 ]; then
        printf '  passed  %-16s %6.1f s\n' "$name" "$(echo "$took / 1000" | bc -l)"
        summary+=("$(printf 'passed  %-16s %6.1f s' "$name" "$(echo "$took / 1000" | bc -l)")")
    else
        printf '  FAILED  %-16s %6.1f s (%d checks)\n' "$name" "$(echo "$took / 1000" | bc -l)" "$e2e_failures"
        summary+=("$(printf 'FAILED  %-16s %6.1f s' "$name" "$(echo "$took / 1000" | bc -l)")")
        failed=$((failed + 1))
    fi
}

# Set-up --------------------------------------------------------------------------------------

for wanted in "$@"; do
    printf '%s\n' "${scenarios[@]}" | grep -q "^ *$wanted *|" || e2e_die "no scenario $wanted"
done
[ -f "$built_exe" ] || e2e_die "no $built_exe: build it with tools/build-windows.sh"
for tool in xdotool import convert Xvfb bc; do
    command -v "$tool" > /dev/null || e2e_die "$tool is missing"
done

run_began=$(date +%s%3N)
e2e_log "building the pieces"
e2e_build_pieces

e2e_log "starting the Wine session"
e2e_session_start "$work"
e2e_log "display $DISPLAY"
e2e_install_standins
system32="$WINEPREFIX/drive_c/windows/system32"
# With no window manager Wine would wait 2 s for one on every hidden window; unmanaged, it draws
# its own frames and hides at once.
"$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f > /dev/null 2>&1
installed_exe="$WINEPREFIX/drive_c/Program Files/VorlanRX47Updater/VorlanRX47Updater.exe"
mkdir -p "$(dirname "$installed_exe")"
cp "$built_exe" "$installed_exe"

for row in "${scenarios[@]}"; do
    rm -rf "${artifacts:?}/$(trim "${row%%|*}")"
done
mkdir -p "$artifacts"
e2e_log "ready after $((($(date +%s%3N) - run_began) / 1000)) s"

failed=0
summary=()
for row in "${scenarios[@]}"; do
    IFS='|' read -r name prepare rounds end <<< "$row"
    if [ $# -gt 0 ] && [[ " $* " != *" $(trim "$name") "* ]]; then
        continue
    fi
    run_scenario "$(trim "$name")" "$(trim "$prepare")" "$(trim "$rounds")" "$(trim "$end")"
done

echo
printf '%s\n' "${summary[@]}"
echo "whole run: $((($(date +%s%3N) - run_began) / 1000)) s; artifacts in ${artifacts#"$e2e_root"/}"
if [ $failed -gt 0 ]; then
    echo "$failed scenario(s) failed"
    exit 1
fi
echo "all scenarios passed"
