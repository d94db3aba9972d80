#!/usr/bin/env bash
# The inside of run-linux-e2e.sh: the first process of its private mount and PID namespace, which
# ends with it. Covers /dev, /sys, /media and /mnt with the test's own, then plays the scenarios
# (the rows of run-linux-e2e.sh's table) against the native program and the simulated instrument.
#   linux-e2e-inside.sh <work folder> <row...> -- [scenario...]
set -euo pipefail
# shellcheck source=tests/lib/e2e-lib.sh
source "$(dirname "$0")/../lib/e2e-lib.sh"
# shellcheck source=tests/lib/screen-lib.sh
source "$(dirname "$0")/../lib/screen-lib.sh"

artifacts="$e2e_root/$native_build/test-artifacts/e2e"
program=${RX47_E2E_PROGRAM:-$e2e_root/$native_build/VorlanRX47Updater}
screen_close_request="$e2e_root/$native_build/tests/send_close_request"
# Each of the program's tty settings reaches the instrument through it, as cdc-acm's line codings.
line_coding_tap="$e2e_root/$native_build/tests/e2e/line-coding-tap"
desktop_drive=/media/root/RPI-RP2
# How often each window manager's rounds are played, in one X session: a focus race that fails
# one run in five does not hide in five.
wm_runs=${RX47_WM_RUNS:-5}

work=$1
shift
xvfb_pid=""
wm_pid=""
finish() {
    app_stop
    wm_stop
    e2e_sim_stop || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2> /dev/null || true
}
trap finish EXIT
trap 'exit 130' INT TERM HUP

# The program's update record in a folder of the run's own, never in the machine's own home.
export XDG_STATE_HOME=$work/state
mkdir -p "$XDG_STATE_HOME"

# The display, before /dev and /sys are covered.
exec 3< <(exec Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp -noreset 2> "$work/xvfb.log")
xvfb_pid=$!
read -r -t 20 display_number <&3 || e2e_die "Xvfb did not start"
export DISPLAY=":$display_number"
"$screen_close_request" --prepare

# /dev: the real one stays reachable for the few devices a GUI program needs, and for the loop
# devices of which the instrument makes its boot ROM's disk; ttyACM1, the disk's nodes and udev's
# links are the instrument's to add.
mkdir -p "$work/real-dev"
mount --rbind /dev "$work/real-dev"
mount -t tmpfs -o mode=0755 dev /dev
for node in null zero full random urandom tty loop-control; do
    touch "/dev/$node"
    mount --bind "$work/real-dev/$node" "/dev/$node"
done
mkdir /dev/pts /dev/shm
mount --rbind "$work/real-dev/pts" /dev/pts
# New pseudo-terminals come from the devpts instance beside it.
ln -s pts/ptmx /dev/ptmx
ln -s /proc/self/fd /dev/fd
for n in 0:stdin 1:stdout 2:stderr; do ln -s "/proc/self/fd/${n%%:*}" "/dev/${n#*:}"; done
mount -t tmpfs -o mode=1777 shm /dev/shm

# /sys: a machine with two USB serial devices of other makers, one a CDC device that comes
# first by name, and a built-in serial port, all of which the program must pass over; the
# instrument adds its own entries, as ttyACM1.
mount -t tmpfs -o mode=0755 sys /sys
mkdir -p /sys/class/tty
usb_serial() {   # usb_serial <tty> <USB device> <idVendor> <idProduct>
    local device=/sys/devices/pci0000:00/0000:00:14.0/usb1/$2
    mkdir -p "$device/$2:1.0/tty/$1"
    echo "$3" > "$device/idVendor"
    echo "$4" > "$device/idProduct"
    ln -s ../../../$2:1.0 "$device/$2:1.0/tty/$1/device"
    ln -s "../../devices/pci0000:00/0000:00:14.0/usb1/$2/$2:1.0/tty/$1" "/sys/class/tty/$1"
}
usb_serial ttyACM0 1-1 2341 0043
usb_serial ttyUSB0 1-3 0403 6001
mkdir -p /sys/devices/platform/serial8250/tty/ttyS0
ln -s ../../../serial8250 /sys/devices/platform/serial8250/tty/ttyS0/device
ln -s ../../devices/platform/serial8250/tty/ttyS0 /sys/class/tty/ttyS0

# Where drives are mounted: empty but for the folder that a person mounts by hand.
mount -t tmpfs -o mode=0755 media /media
mount -t tmpfs -o mode=0755 mnt /mnt
mkdir /mnt/pico

# udisks2's udisksctl, with which the program mounts a boot drive that no desktop mounted: a
# stand-in laid over /usr/bin, which the program names by its full path.
mkdir -p "$work/usr-bin"
mount -t tmpfs -o mode=0755 usr-bin "$work/usr-bin"
mkdir "$work/usr-bin/upper" "$work/usr-bin/work"
mount -t overlay -o "lowerdir=/usr/bin,upperdir=$work/usr-bin/upper,workdir=$work/usr-bin/work" usr-bin /usr/bin
install -m 755 "$(dirname "$0")/linux/udisksctl" /usr/bin/udisksctl
export RX47_UDISKS_LOG=$work/udisks.log
mkdir -p /media/root

# JUCE lets one copy of a program run per machine through a lock file in /var/tmp: one of the
# namespace's own, so that a copy started elsewhere on the machine (a window test, another run of
# these scenarios) neither stops this one nor is stopped by it.
mount -t tmpfs -o mode=1777 var-tmp /var/tmp

# What the instrument saw ------------------------------------------------------------------------

mounted() { grep -q " $1 " /proc/self/mounts; }
unmounted() { ! mounted "$1"; }
nothing_written() { [ "$(ls "$sim_work/drive")" = INFO_UF2.TXT ]; }
# The device number of what is mounted at the folder, on top.
device_at() { awk -v point="$1" '$5 == point { number = $3 } END { print number }' /proc/self/mountinfo; }
# A drive mounted by hand is gone once its disk is: the mount stays, dead. Any other mount goes.
drive_gone() {
    if [ "$mounted_by" = hand ]; then
        mounted "$drive_at" && [ ! -e "/sys/dev/block/$(device_at "$drive_at")" ]
    else
        unmounted "$drive_at"
    fi
}
folder_as_desktops_leave_it() {
    if [ "$mounted_by" = hand ]; then [ -d "$drive_at" ]; else [ ! -e "$drive_at" ]; fi
}
# What a folder holds, each file with its size and time, to tell that nothing was written there.
contents() { find "$1" -mindepth 1 -printf '%P %s %T@\n' 2> /dev/null | sort; }

# The update record (e2e-lib.sh), with what Linux adds: how the port was found and opened, or
# why not; none at all where its folder is read-only.
record_file() { echo "$record_home/vorlanrx47updater/update-record.txt"; }
check_linux_record() {
    local expected=$1
    if [ "$how" = read-only-record ]; then
        check "no update record in the read-only folder" [ ! -e "$(record_file)" ]
        return 0
    fi
    check_record "$expected" "$drive_at/VorlanRX47.uf2"
    case $expected in
        "ERROR (4)")
            check "... the tty found through sysfs" last_block_has "sysfs: /dev/ttyACM1 with USB IDs 16d0:13a1"
            check "... opened at 1200 baud" last_block_has "opened /dev/ttyACM1 at 1200 baud" ;;
        "ERROR (2)")
            check "... and what the system said" last_block_has "cannot open /dev/ttyACM1: Permission denied" ;;
    esac
}

# The centres of the notice's and the main window's areas: across, a pixel or two apart at the
# most; down, no further apart than the height of the title bar that the window manager puts
# above the main window's area (JUCE centres on the window as it placed it, before the frame).
centre_of() {
    local X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    echo "$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"
}
notice_centred() {
    local nx ny mx my dx dy title
    read -r nx ny < <(centre_of "$(any_notice)")
    read -r mx my < <(centre_of "$(main_window)")
    title=$(xprop -id "$(main_window)" _NET_FRAME_EXTENTS | awk -F', *' '/=/ { print $3 }')
    dx=$((nx - mx)) dy=$((ny - my))
    [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le $((${title:-0} + 2)) ] \
        || { note "notice centred at $nx,$ny, the main window at $mx,$my, its title bar ${title:-0} px high"; return 1; }
}

check_round() {
    local behaviour=$1 expected=$2
    check "the notice is centred on the main window" notice_centred
    check_linux_record "$expected"
    case $expected in
        COMPLETED)
            check "the status line reads \"Update completed.\"" status_reads "update completed."
            check "the instrument verified the image" events_have "image verified"
            check "... the file on the drive is the reference byte for byte" received_is_reference
            if [ "$mounted_by" = hand ]; then
                check "... and left its boot drive: the disk of $drive_at has gone, its mount stays" wait_for 10 drive_gone
            else
                check "... and left its boot drive: $drive_at is no longer mounted" wait_for 10 drive_gone
            fi
            check "... its folder $([ "$mounted_by" = hand ] && echo stays || echo "is gone")" folder_as_desktops_leave_it
            if [ "$mounted_by" = udisks ]; then
                check "the program had udisks2 mount the disk that nobody mounted" \
                    last_block_has "/usr/bin/udisksctl mount -b /dev/sd"
                check "... and the record says what udisksctl answered" last_block_has "at $drive_at."
            fi
            if [ "$how" = late-object ]; then
                check "udisks2 knew no object for the disk at first, and the record says so" \
                    last_block_has "Error looking up object for device /dev/sd"
                check "... so the program asked again until it was mounted" \
                    eval '[ "$(last_block | grep -c "udisksctl mount -b /dev/sd.*: exit code")" -ge 2 ]'
            fi
            if [ "$how" = mounted-twice ]; then
                check "the disk mounted at /mnt/pico too counted as one drive, at $drive_at" \
                    eval 'mounted /mnt/pico && last_block | grep -Eq "  drive roots: $drive_at\$"'
            fi
            if [ -n "$stale_contents" ]; then
                check "nothing was written into the dead mount at /mnt/pico" [ "$(contents /mnt/pico)" = "$stale_contents" ]
                check "... which is still mounted, its disk gone" eval 'mounted /mnt/pico && [ ! -e "/sys/dev/block/$(device_at /mnt/pico)" ]'
            fi
            if [ -n "$other_board_pid" ]; then
                check "the other board's drive holds nothing but INFO_UF2.TXT" [ "$(ls "$desktop_drive")" = INFO_UF2.TXT ]
                check "... and the other board took no image" \
                    eval 'grep -q " ready$" "$scenario_work/other-board/events.log" && ! grep -q image "$scenario_work/other-board/events.log"'
                check "the record tells the other board's drive passed over" last_block_has "passed over, there before the request"
            fi
            if [ "$behaviour" = already-boot ]; then
                check "no boot request came, the image was written at once" events_lack "port opened"
            else
                check "the instrument saw the 1200 baud request on /dev/ttyACM1" events_have "port opened at 1200 baud$"
                [ "$behaviour" != ignore-first-request ] \
                    || check "... after a setting at another speed, which the driver passed on first" events_have "line coding 9600 baud$"
                e2e_report_timing "$(e2e_events | awk '/port gone/ { print $1; exit }')"
            fi ;;
        "ERROR (1)")
            check "no boot request reached the instrument" events_lack "port opened" ;;
        "ERROR (2)")
            check "no boot request reached the instrument" events_lack "port opened"
            check "... which still shows its port" [ -L /dev/ttyACM1 ] ;;
        "ERROR (4)")
            if [ "$mounted_by" = udisks ]; then
                check "the drive showed" events_have "drive shown"
                check "... udisks2 refused to mount it, and the record says so" last_block_has "Not authorized to perform operation"
                check "... so nothing was written" nothing_written
            else
                check "the instrument saw the request and ignored it" events_have "request ignored$"
                check "no drive showed" events_lack "drive shown"
            fi ;;
        "ERROR (5)")
            check "the drive was mounted read-only" grep -q " $drive_at ext2 ro," /proc/self/mounts
            check "... and nothing was written to it" nothing_written ;;
        "ERROR (6)")
            check "the instrument verified the image" events_have "image verified"
            check "... the file on the drive is the reference byte for byte" received_is_reference
            check "... but kept its drive, still mounted" mounted "$drive_at" ;;
    esac
}

# A bare Xvfb gives no window the input focus; a desktop's window manager does. Each runs with a
# session bus of its own (xfwm4 and mutter wait for D-Bus timeouts without one) in a process group
# that ends as a whole. fluxbox, that of the scenarios with screenshots, has no wallpaper to set
# and no toolbar, whose clock ticks every second and would leave no two screenshots alike.
# GNOME's and KDE's Wayland sessions are compositors with an Xwayland of their own, headless here,
# where the program, an X client, runs as it does on such a desktop: "Xwayland" in the last
# column, with the name of the X authority file the compositor leaves in XDG_RUNTIME_DIR, if any.
#  name           | command                                                     | the name it gives itself (grep -Ei) | X server
window_managers=(
  "fluxbox        | fluxbox                                                     | fluxbox  | Xvfb"
  "openbox        | openbox --sm-disable                                        | openbox  | Xvfb"
  "mutter         | mutter --x11 --sm-disable                                   | mutter   | Xvfb"
  "xfwm4          | xfwm4                                                       | xfwm4    | Xvfb"
  "icewm          | icewm                                                       | icewm    | Xvfb"
  "metacity       | metacity                                                    | metacity | Xvfb"
  "mutter-wayland | mutter --wayland --headless --virtual-monitor 1024x768      | mutter   | Xwayland .mutter-Xwaylandauth.*"
  "kwin-wayland   | kwin_wayland --virtual --xwayland --width 1024 --height 768 | kwin     | Xwayland"
)
xvfb_display=$DISPLAY
wm_x_server=""
wm_authority=""
wm_start() {   # wm_start <name>
    local row fields command=() binary
    for row in "${window_managers[@]}"; do
        IFS='|' read -ra fields <<< "$row"
        [ "$(trim "${fields[0]}")" = "$1" ] || continue
        read -ra command <<< "${fields[1]}"
        wm_name=$(trim "${fields[2]}")
        read -r wm_x_server wm_authority <<< "${fields[3]}"
    done
    [ ${#command[@]} -gt 0 ] || e2e_die "no window manager $1"
    rm -rf "$work/wm-runtime"
    mkdir -p "$work/wm-home/.fluxbox" "$work/wm-runtime"
    chmod 700 "$work/wm-runtime"
    echo "background: none" > "$work/wm-home/.fluxbox/overlay"
    echo "session.screen0.toolbar.visible: false" > "$work/wm-home/.fluxbox/init"
    local environment=(HOME="$work/wm-home" XDG_RUNTIME_DIR="$work/wm-runtime")
    if [ "$wm_x_server" != Xvfb ]; then
        # Xwayland's sockets in a /tmp/.X11-unix of the scenario's own, gone with it; the Xvfb
        # stays reachable through its abstract socket, and its own file shows again afterwards.
        mkdir -p /tmp/.X11-unix
        mount -t tmpfs -o mode=1777 wm-x11-unix /tmp/.X11-unix
        # These machines refuse to start a program that carries a file capability, as
        # kwin_wayland does; a copy carries none.
        binary=$(command -v "${command[0]}")
        mkdir -p "$work/wm-bin"
        cp "$binary" "$work/wm-bin/"
        command[0]=$work/wm-bin/${binary##*/}
        # On no X display; KWin's Qt on no screen of its own.
        environment=(-u DISPLAY -u XAUTHORITY -u WAYLAND_DISPLAY "${environment[@]}" QT_QPA_PLATFORM=offscreen)
    fi
    env "${environment[@]}" setsid dbus-run-session -- "${command[@]}" > "$work/wm-$1.log" 2>&1 &
    wm_pid=$!
    wait_for 20 wm_ready || e2e_die "$1 did not start"
    for _ in 1 2 3 4 5; do
        wm_shows_probe && return 0
    done
    e2e_die "$1 shows no window"
}
# A compositor's Xwayland: the lowest display among the sockets in its private /tmp/.X11-unix
# (mutter keeps a second one for its own services), with the X authority file once it is written.
# The scenario's program, xdotool and xprop go there.
xwayland_found() {
    local number file
    number=$(find /tmp/.X11-unix -name 'X*' -printf '%f\n' | sed -n 's/^X\([0-9]\+\)$/\1/p' | sort -n | head -n 1)
    [ -n "$number" ] || return 1
    if [ -n "$wm_authority" ]; then
        file=$(find "$work/wm-runtime" -maxdepth 1 -name "$wm_authority" | head -n 1)
        [ -n "$file" ] || return 1
        export XAUTHORITY=$file
    fi
    export DISPLAY=":$number"
}
# A manager that names itself may still be starting: openbox then loses the requests of a window
# that asks to be shown (under load, about one first start in thirty, for any program: the
# window stays unmapped). So a probe window must show first, and another one if it went missing.
wm_shows_probe() {
    local probe shown=1
    xmessage -title rx47-wm-probe ready 2> /dev/null &
    probe=$!
    if wait_for 2 eval '[ -n "$(visible rx47-wm-probe)" ]'; then shown=0; fi
    kill "$probe" 2> /dev/null || true
    wait "$probe" 2> /dev/null || true
    return $shown
}
# Ready once its check window names it; a stale one left on the root window by the last one
# names nobody.
wm_ready() {
    local check
    [ "$wm_x_server" = Xvfb ] || xwayland_found || return 1
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | awk '/window id/ { print $NF }')
    [ -n "$check" ] && xprop -id "$check" _NET_WM_NAME 2> /dev/null | grep -Eqi "$wm_name"
}
# The whole group gone, not only its first process: a window manager still ending would keep its
# hold on the screen (its compositing, say) from the next one.
wm_stop() {
    [ -n "$wm_pid" ] || return 0
    kill -- -"$wm_pid" 2> /dev/null || true
    wait_for 5 eval '! kill -0 -- -"$wm_pid" 2> /dev/null' || kill -KILL -- -"$wm_pid" 2> /dev/null || true
    wait "$wm_pid" 2> /dev/null || true
    wm_pid=""
    [ "$wm_x_server" != Xvfb ] || return 0
    # Ended, mutter leaves its sockets and its lock files, the latter in the machine's /tmp, where
    # they would keep its display numbers taken; kwin_wayland removes both.
    local socket
    for socket in /tmp/.X11-unix/X*; do
        [ ! -S "$socket" ] || rm -f "/tmp/.${socket##*/}-lock"
    done
    umount /tmp/.X11-unix
    export DISPLAY=$xvfb_display
    unset XAUTHORITY
    wm_x_server=Xvfb
}

# For the screenshots: JUCE draws a part of a window again (a button that takes the focus) with its
# edge blended over what was there, so a picture would depend on which parts were drawn again
# before it; every window drawn anew looks the same each time. xrefresh covers the screen in a
# colour that nothing draws and uncovers it: the server repaints the root, the window manager its
# frames, and the program's windows, which have no background of their own, keep that colour
# wherever the program has not drawn them anew. A loaded machine may take its time over that; a look that
# came too early would show the old picture as a steady one.
repaint_colour='#FE01FD'
screen_repaint() {
    xrefresh -solid "$repaint_colour"
    wait_for 20 drawn_anew || check "every window drawn anew once the whole screen was exposed" false
}
drawn_anew() {
    [ "$("$screen_look" count "$repaint_colour")" = 0 ]
}

# For type_ahead.
ignore_requests() {
    e2e_sim_stop || true
    sim_start ignore-request
    current_behaviour=ignore-request
}
one_run_only() { [ "$(e2e_events | grep -c "port opened")" = 1 ]; }
# The window manager's stacking order, bottom to top, has the notice above the main window.
notice_in_front() {
    local order
    order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/, / /g')
    python3 - "$order" "$(main_window)" "$(any_notice)" <<'ORDER'
import sys
order = [int(w, 16) for w in sys.argv[1].split()]
main, notice = int(sys.argv[2]), int(sys.argv[3])
sys.exit(0 if main in order and notice in order and order.index(notice) > order.index(main) else 1)
ORDER
}

# From the keyboard alone, as a desktop's user meets the program, with no help from the test: no
# window brought to the front, no screenshot (which moves the focus), nothing but Return. START
# must have the keys when the window opens and after a failure's notice; the notice must have them
# as soon as it shows, at once (odd runs) or for as long as it is left open (even runs).
x_focus_on() { [ "$(xdotool getwindowfocus 2> /dev/null)" = "$1" ]; }
focus_stays_on() {   # focus_stays_on <window>: five looks a tenth of a second apart
    local n
    for n in 1 2 3 4 5; do
        x_focus_on "$1" || { note "look $n: X's focus on \"$(xdotool getwindowfocus getwindowname 2> /dev/null)\""; return 1; }
        sleep 0.1
    done
}
return_round() {
    local behaviour=$1 expected=$2 notice name
    note "instrument: $behaviour; Return, expecting $expected"
    check "X gives the keys to the main window" wait_for 15 x_focus_on "$(main_window)"
    type_key Return
    if ! wait_for 45 has_notice; then
        check "Return on START brings a notice" false
        return 0
    fi
    notice=$(any_notice)
    name=$(xdotool getwindowname "$notice")
    check "the notice is titled \"$expected\"" [ "$name" = "$expected" ]
    if [ $((run % 2)) = 0 ]; then
        check "X gives the keys to the notice" wait_for 15 x_focus_on "$notice"
        check "... and the main window never takes them back" focus_stays_on "$notice"
    fi
    type_key Return
    check "Return dismisses the notice" wait_for 15 no_notice \
        || note "X's focus on \"$(xdotool getwindowfocus getwindowname 2> /dev/null)\""
    if [ "$expected" = COMPLETED ]; then
        check "the program then quits with exit code 0" ended_with 0 10
    else
        check "the window stays, and the program runs on" wait_for 10 eval 'one_main_window && running'
    fi
}
# A window that does not show is rare and depends on the run: what the program, X and the window
# manager made of it is kept for that run, in no-window-<run>/ beside the scenario's pictures.
report_missing_window() {
    local kept="$screen_dir/no-window-$run" window
    mkdir -p "$kept"
    if app_ended 1; then note "the program ended, exit code $app_code"; else note "the program runs"; fi
    for window in $(xdotool search --pid "$app_pid" 2> /dev/null); do
        note "its window $window \"$(xdotool getwindowname "$window" 2> /dev/null)\":" \
            "$(xwininfo -id "$window" 2> /dev/null | awk -F': *' '/Map State/ { print $2 }')"
        xprop -id "$window" > "$kept/window-$window.txt" 2>&1 || true
    done
    ! running || ! command -v gdb > /dev/null \
        || gdb -p "$app_pid" -batch -ex 'thread apply all bt' > "$kept/stacks.txt" 2>&1 || true
    xwininfo -root -tree > "$kept/windows.txt" 2>&1 || true
    import -window root "$kept/screen.png" 2> /dev/null || true
    cp "$scenario_work/program.out" "$work/wm-$wm.log" "$kept/" 2> /dev/null || true
    note "kept in $kept"
}
# play_session's rounds, without its screenshot of the window; none without the window.
return_session() {
    local round
    if ! wait_for 20 has_window; then
        check "the window \"$screen_title\" appears" false
        report_missing_window
        return 0
    fi
    check "the window \"$screen_title\" appears" true
    # A person presses Return once the window is there to be seen, not in the instant it maps.
    sleep 0.5
    for round in "$@"; do
        run_round "$(trim "${round%%>*}")" "$(trim "${round#*>}")"
    done
}

# Scenarios -------------------------------------------------------------------------------------

# How the instrument's boot drive, the boot ROM's disk, is mounted, by "how": by the desktop (and
# also by hand for "mounted-twice"), by hand (its mount stays after the disk has gone), by nobody
# (the program has udisks2 mount it), or by hand once and by nobody after.
sim_start() {
    local mounting=(--drive-at "$desktop_drive")
    case $how in
        by-hand) mounting=(--hand-mounted-at /mnt/pico) ;;
        nobody | late-object | no-session) mounting=(--unmounted yes) ;;
        stale) mounting=(--hand-mounted-once-at /mnt/pico) ;;
        other-board) mounting=(--drive-at "${desktop_drive}1") ;;
        mounted-twice) mounting=(--drive-at "$desktop_drive" --also-mounted-at /mnt/pico) ;;
    esac
    e2e_sim_start "$1" "$sim_work" --host linux --port ttyACM1 "${mounting[@]}"
}

# Another RP2040 board, left in its bootloader on another USB port, whose drive the desktop has
# mounted where the instrument's would go: the same kind of drive, which must never be written.
other_board_start() {
    local work=$scenario_work/other-board
    mkdir -p "$work"
    "$e2e_sim" --fault already-boot --host linux --port ttyACM2 --usb-port 1-4 --serial E6614103E71B2F2D \
        --drive-at "$desktop_drive" "$work" "$e2e_reference" >> "$work/simulator.out" 2>&1 &
    other_board_pid=$!
    wait_for 10 grep -qs " ready$" "$work/events.log" || { cat "$work/simulator.out" >&2; e2e_die "the other board did not get ready"; }
}
other_board_stop() {
    local pid=$other_board_pid
    other_board_pid=""
    e2e_stop_instrument "$pid"
}

run_round() {
    local behaviour=$1 expected=$2
    if [ "$behaviour" != "$current_behaviour" ]; then
        e2e_sim_stop || true
        sim_start "$behaviour"
        current_behaviour=$behaviour
    fi
    e2e_mark
    record_mark
    if [ "$screen_input" = return-only ]; then
        return_round "$@"
        return
    fi
    play_round "$@"
    # The error notices cover the status line.
    [ "$expected" = COMPLETED ] \
        || check "... its status line as it was" status_reads "make sure the device is connected"
}

run_scenario() {
    local name=$1 how=$2 end=$4 rounds=() began
    [ "$3" = - ] || IFS=, read -ra rounds <<< "$3"
    echo "scenario $name"
    began=$(date +%s%3N)

    # Seen by the functions called from here.
    local screen_dir="$artifacts/$name" scenario_work="$work/$name" sim_work="$work/$name/instrument"
    local drive_at=$desktop_drive app_pid current_behaviour screen_shots=0 check_failures=0 check_failed=()
    local mounted_by=desktop stale_contents="" other_board_pid="" screen_window_at=""
    # Its notices must be centred on the window, wherever it is.
    [ "$name" != retry ] || screen_window_at="40 60"
    # udisks2 as in a desktop session: it knows the disk soon after it shows (it knows it only
    # after 2 s for "late-object"), and mounts it for a user with an active local session (for
    # nobody's for "no-session").
    local -x RX47_UDISKS_OBJECT_DELAY_MS=300 RX47_UDISKS_ACTIVE_UIDS=0
    case $how in
        by-hand) drive_at=/mnt/pico mounted_by=hand ;;
        nobody) mounted_by=udisks ;;
        late-object) mounted_by=udisks RX47_UDISKS_OBJECT_DELAY_MS=2000 ;;
        no-session) mounted_by=udisks RX47_UDISKS_ACTIVE_UIDS="" ;;
        other-board) drive_at=${desktop_drive}1 ;;
    esac
    rm -rf "$screen_dir"
    mkdir -p "$screen_dir" "$scenario_work"

    # The first behaviour is there before the program starts, as a plugged-in instrument.
    [ "$how" != other-board ] || other_board_start
    current_behaviour=none
    [ ${#rounds[@]} = 0 ] || current_behaviour=$(trim "${rounds[0]%%>*}")
    sim_start "$current_behaviour"

    local run_as=() record_home=$XDG_STATE_HOME blocks_before=0 started=$program
    if [ "$how" = unprivileged ]; then
        mkdir -p "$scenario_work/home"
        chown 65534:65534 "$scenario_work/home"
        record_home=$scenario_work/home/.local/state
        run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups env -u XDG_STATE_HOME HOME="$scenario_work/home")
        # A copy that the user can reach wherever the checkout is: under /root, only root may enter.
        started=$scenario_work/VorlanRX47Updater
        install -m 755 "$program" "$started"
    fi
    # Each scenario's updates alone in the record, which keeps only the latest runs.
    rm -rf "$record_home/vorlanrx47updater"
    [ "$how" != read-only-record ] || mount -t tmpfs -o ro,mode=0755 read-only-state "$record_home"
    # Every scenario under a window manager, as on every desktop: fluxbox, or for "wm <name>"
    # that one, started once for all the runs, with the keyboard from Return alone.
    local screen_input=mouse runs=1 run wm=fluxbox
    [ "$how" != keys ] || screen_input=keys
    case $how in
        wm\ *) wm=${how#wm } screen_input=return-only runs=$wm_runs ;;
        # Updated through a drive mounted by hand, then again with that mount left dead.
        stale) runs=2 ;;
    esac
    wm_start "$wm"
    # The pointer away from every window from before the program starts, so that no picture
    # shows a hover.
    park_pointer
    for run in $(seq "$runs"); do
        [ "$runs" = 1 ] || echo "  run $run of $runs"
        if [ "$how" = stale ]; then
            if [ "$run" = 1 ]; then
                drive_at=/mnt/pico mounted_by=hand
            else
                check "the instrument is back in normal mode" e2e_wait_event "back in normal mode" 10
                drive_at=$desktop_drive mounted_by=udisks stale_contents=$(contents /mnt/pico)
            fi
        fi
        e2e_app_start "$scenario_work" "$scenario_work/program.out" "$line_coding_tap" "$sim_work/line-coding.sock" \
            "${run_as[@]}" "$started"
        if [ "$screen_input" = return-only ]; then
            return_session "${rounds[@]}"
        else
            play_session "$end" "${rounds[@]}"
        fi
        app_stop
    done
    wm_stop
    [ "$how" != read-only-record ] || umount "$record_home"
    check "the instrument stops cleanly" e2e_sim_stop
    [ "$how" != other-board ] || check "... and so does the other board" other_board_stop
    check "... leaving no port, sysfs entry or mount behind" \
        eval '[ ! -e /dev/ttyACM1 ] && [ ! -e /sys/class/tty/ttyACM1 ] && unmounted "$drive_at" && unmounted /mnt/pico &&
              [ -z "$(ls /sys/class/block 2> /dev/null)" ] && [ ! -e "$desktop_drive" ]'
    cp "$sim_work/events.log" "$screen_dir/instrument-events.log" 2> /dev/null || true
    cp "$scenario_work/program.out" "$screen_dir/" 2> /dev/null || true
    e2e_report "$name" "$began"
}

run_began=$(date +%s)
e2e_run_table run_scenario "$@"
e2e_summarise "$run_began" "$artifacts"
