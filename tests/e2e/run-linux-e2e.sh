#!/usr/bin/env bash
# The native Linux updater in front of the simulated instrument, used as a person would, inside
# a private mount and PID namespace: /sys, /dev, /media and /mnt there are the test's own, so
# the program finds the instrument's port through sysfs as /dev/ttyACM1 (a pseudo-terminal),
# asks for the bootloader with a 1200-baud open, and finds the boot drive, the boot ROM's disk on
# loop devices, mounted at /media/root/RPI-RP2. The instrument takes a request as the kernel's
# cdc-acm driver passes it on: only a tty setting at another speed than the last one sent reaches
# it (line-coding-tap tells it each setting), and the tty keeps its speed between opens. One scenario a row of the table below, each with a fresh
# instrument and program start in a private Xvfb. Screenshots, OCR text and logs go to
# build/linux/test-artifacts/e2e/<scenario>/. Runs as root; the namespace and everything in it
# end with the run, also when it is interrupted. This script builds the pieces and makes the
# namespace; linux-e2e-inside.sh, its first process, sets up the test's machine and plays the
# scenarios.
#   tests/e2e/run-linux-e2e.sh [--lanes N] [scenario...]    all scenarios, or only those named
# With --lanes, the scenarios are dealt out in turn to N runs side by side, each in a namespace of
# its own with its own display, sysfs, mounts and /var/tmp, so that no two meet.
# RX47_WM_RUNS sets how often the "wm" scenarios play their rounds (5).
set -euo pipefail
# shellcheck source=tests/lib/e2e-lib.sh
source "$(dirname "$0")/../lib/e2e-lib.sh"

# Each round restarts the instrument in the given behaviour unless it already shows it, presses
# START and expects the notice. Each runs under a window manager (fluxbox unless named). "how" is
# how the program meets the instrument: "desktop" (a desktop mounts the drive at
# /media/<user>/RPI-RP2 and removes the folder on unmounting), "by-hand" (the boot ROM's disk
# mounted at /mnt/pico, a folder that stays, and a mount that stays, dead, once the disk has
# gone), "nobody" (a desktop that mounts nothing, as KDE Plasma and Xfce: the program has udisks2
# mount the disk; "late-object": udisks2 knows the disk only 2 s after it shows; "no-session": udisks2
# refuses, as outside an active local session), "mounted-twice" (as "desktop", and mounted by hand
# at /mnt/pico too), "stale" (two runs: by hand, then by nobody with the first mount left dead),
# "other-board" (another RP2040 board in its bootloader on another USB port, its drive mounted at
# /media/<user>/RPI-RP2 before START, the instrument's then at .../RPI-RP21), "unprivileged" (the
# program run as a user who may not open the port), "keys" (as "desktop", used from the keyboard
# alone), "wm <name>" (as "desktop", under that window manager, from Return alone, with no help
# from the test, several times in a row; the Wayland sessions' rows stand between those on the
# Xvfb, which must still serve after them).
# At the end the program has quit after COMPLETED ("quits") or is closed through the window
# manager's close request ("close"), or first has keys typed ahead during an update ("type-ahead",
# screen-lib.sh).
#  scenario        | how          | rounds: behaviour > notice, ...                | end
scenarios=(
  "success         | desktop      | none > COMPLETED                               | quits"
  "keyboard        | keys         | none > COMPLETED                               | quits"
  "keys-ahead      | keys         | -                                              | type-ahead"
  "keys-retry      | keys         | ignore-request > ERROR (4), none > COMPLETED   | quits"
  "already-boot    | desktop      | already-boot > COMPLETED                       | quits"
  "late-drive      | desktop      | late-drive > COMPLETED                         | quits"
  "no-instrument   | desktop      | absent > ERROR (1)                             | close"
  "port-refused    | unprivileged | none > ERROR (2)                               | close"
  "request-ignored | desktop      | ignore-request > ERROR (4)                     | close"
  "read-only-drive | desktop      | read-only-drive > ERROR (5)                    | close"
  "drive-stays     | desktop      | drive-stays > ERROR (6)                        | close"
  "retry           | desktop      | ignore-request > ERROR (4), none > COMPLETED   | quits"
  "second-try      | desktop      | ignore-first-request > ERROR (4), ignore-first-request > COMPLETED | quits"
  "hand-mounted    | by-hand      | none > COMPLETED                               | quits"
  "no-automount    | nobody       | none > COMPLETED                               | quits"
  "late-object     | late-object  | none > COMPLETED                               | quits"
  "no-session      | no-session   | none > ERROR (4)                               | close"
  "mounted-twice   | mounted-twice | none > COMPLETED                              | quits"
  "stale-mount     | stale        | none > COMPLETED                               | quits"
  "other-board     | other-board  | none > COMPLETED                               | quits"
  "no-record       | read-only-record | ignore-request > ERROR (4), none > COMPLETED | quits"
  "wm-fluxbox      | wm fluxbox   | absent > ERROR (1), none > COMPLETED           | quits"
  "wm-openbox      | wm openbox   | absent > ERROR (1), none > COMPLETED           | quits"
  "wm-mutter       | wm mutter    | absent > ERROR (1), none > COMPLETED           | quits"
  "wm-mutter-wayland | wm mutter-wayland | absent > ERROR (1), none > COMPLETED | quits"
  "wm-kwin-wayland | wm kwin-wayland | absent > ERROR (1), none > COMPLETED    | quits"
  "wm-xfwm4        | wm xfwm4     | absent > ERROR (1), none > COMPLETED           | quits"
  "wm-icewm        | wm icewm     | absent > ERROR (1), none > COMPLETED           | quits"
  "wm-metacity     | wm metacity  | absent > ERROR (1), none > COMPLETED           | quits"
)

[ "$(id -u)" = 0 ] || e2e_die "needs root, for its mount namespace"
for tool in unshare setpriv mkfs.ext2 blkid xdotool xprop xwininfo xmessage xrefresh import convert Xvfb fluxbox openbox mutter xfwm4 icewm metacity Xwayland kwin_wayland dbus-run-session python3; do
    command -v "$tool" > /dev/null || e2e_die "$tool is missing"
done
e2e_log "building the pieces"
# RX47_E2E_PROGRAM: another build's program to try instead of this build's, as the release does;
# RX47_E2E_PIECES_BUILT=yes: the pieces are built, as for runs started side by side.
targets=("${e2e_native_pieces[@]}")
[ -n "${RX47_E2E_PROGRAM:-}" ] || targets+=(VorlanRX47Updater)
[ "${RX47_E2E_PIECES_BUILT:-}" = yes ] || e2e_build_native "${targets[@]}"

work=$(mktemp -d /tmp/rx47-linux-e2e.XXXXXX)
chmod 755 "$work"
trap 'e2e_lanes_stop; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM HUP

if [ "${1:-}" = --lanes ]; then
    e2e_run_lanes "$2" "$work" "${scenarios[@]}" -- "${@:3}"
    exit
fi
# The namespace's first process is linux-e2e-inside.sh; when it ends, however it ends,
# the kernel ends every process left in the namespace and drops its mounts. unshare, which
# holds off the usual signals while its child runs, takes it down when it is killed.
unshare --mount --pid --fork --kill-child --mount-proc --propagation private \
    "$(dirname "$0")/linux-e2e-inside.sh" "$work" "${scenarios[@]}" -- "$@" &
namespace=$!
trap 'kill -KILL "$namespace" 2> /dev/null; wait "$namespace"; exit 130' INT TERM HUP
status=0
wait "$namespace" || status=$?
exit $status
