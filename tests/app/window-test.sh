#!/usr/bin/env bash
# The real program in a virtual X display: exact title, content of the screen's size showing the header
# picture, START and the status line, a refused second copy, and the close request ending it
# with exit code 0. Leaves a screenshot in ARTIFACTS.
#   window-test.sh <send_close_request> <artifacts folder> <header picture> <program command...>
# The program command may start with a launcher, such as Wine for the Windows build. With
# RX47_WINDOW_TEST_NOTICE=yes, on a machine with no instrument, START is also pressed from the
# keyboard and its notice closed with Return, after which the window must show START again.
set -euo pipefail

sendCloseRequest=$1 artifacts=$2 headerPicture=$3
shift 3
updater=("$@")
mkdir -p "$artifacts"
# The program's version and layout (rx47_...), which the native build writes beside its tests'
# programs (tests/facts).
# shellcheck source=/dev/null
source "$(dirname "$sendCloseRequest")/product-facts.sh"
title="VorlanRX47Updater Version $rx47_version"

fail() { echo "FAIL: $*" >&2; exit 1; }
# shellcheck source=tests/lib/shell-lib.sh
source "$(dirname "$0")/../lib/shell-lib.sh"

notice_round=${RX47_WINDOW_TEST_NOTICE:-no}
if [ "$notice_round" = yes ]; then
    # The update record that the update leaves, in the test's own home.
    export HOME=$artifacts/home
    unset XDG_STATE_HOME
    rm -rf "$HOME"
    mkdir -p "$HOME"
fi

pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

# On the caller's display, which a Wine session must share; ctest runs under xvfb-run.
[ -n "${DISPLAY:-}" ] || fail "no DISPLAY: run it under xvfb-run -s -noreset"

"$sendCloseRequest" --prepare

# Any arguments are ignored by the program.
"${updater[@]}" --some-argument &
first=$!
pids+=("$first")

# Only mapped windows count: Wine makes and drops a hidden one while the window is built.
windows() { xdotool search --onlyvisible --name "^${title//./\\.}\$" 2>/dev/null || true; }

for _ in $(seq 200); do
    [ -n "$(windows)" ] && break
    sleep 0.1
done
sleep 1
window=$(windows)
[ "$(echo "$window" | wc -w)" = 1 ] || fail "expected one window titled '$title', found: '$window'"

xdotool getwindowname "$window" | grep -qxF "$title" || fail "title is '$(xdotool getwindowname "$window")'"
geometry=$(xwininfo -id "$window")
width=$(awk '/Width:/ {print $2}' <<<"$geometry")
height=$(awk '/Height:/ {print $2}' <<<"$geometry")
[ "$width x $height" = "$rx47_content_width x $rx47_content_height" ] || fail "content is $width x $height"

import -window "$window" "$artifacts/window.png"

# The header is drawn unscaled; the link, START and the status line are read back.
convert "$artifacts/window.png" -crop "$rx47_header_geometry" +repage "$artifacts/header.png"
header_difference=$(compare -metric AE "$headerPicture" "$artifacts/header.png" null: 2>&1 || true)
[ "$header_difference" = 0 ] || fail "the header differs from the picture in $header_difference pixels"
read_text() { convert "$artifacts/window.png" -crop "$1" +repage -resize 300% -negate png:- | OMP_THREAD_LIMIT=1 tesseract - - 2>/dev/null | tr -s ' \n' ' ' | sed 's/ $//'; }
# The maker's address fits the link's width whole.
link_text=$(read_text "$rx47_link_geometry")
[ "$link_text" = ardentwave.test ] || fail "the link reads '$link_text'"
start_text=$(read_text "$rx47_start_geometry")
[ "$start_text" = START ] || fail "the button reads '$start_text'"
status_text=$(read_text "$rx47_status_geometry")
[ "$status_text" = "Make sure the device is connected then press Start button." ] || fail "the status line reads '$status_text'"

# A second copy ends at once with exit code 0 and opens nothing; the first stays.
timeout 20 "${updater[@]}" || fail "second copy exited with $?"
[ "$(windows)" = "$window" ] || fail "a second window appeared or the first went away"
kill -0 "$first" 2>/dev/null || fail "the first copy ended"

if [ "$notice_round" = yes ]; then
    notice() { xdotool search --onlyvisible --name '^ERROR \([0-9]\)$' 2>/dev/null | head -n 1; }
    start_reading() {
        import -window "$window" -crop "1x1+$((rx47_start_x + 10))+$((rx47_start_y + 10))" +repage -depth 8 txt:- 2>/dev/null \
            | grep -o '#[0-9A-Fa-f]\{6\}'
    }
    start_at_rest() { local reading; reading=$(start_reading); [ "${reading^^}" = "#${rx47_start_colour^^}" ]; }
    # The keyboard alone, with the pointer away over no window and no window manager: nothing
    # but the program's own handling of the notice's going can draw the main window again.
    xdotool mousemove 0 0
    xdotool windowfocus --sync "$window"
    xdotool key Return
    wait_for 30 eval '[ -n "$(notice)" ]' || fail "Return on START brought no notice"
    xdotool key Return
    wait_for 15 eval '[ -z "$(notice)" ]' || fail "Return did not close the notice"
    wait_for 10 start_at_rest || fail "after the notice, START reads $(start_reading): the notice's picture stayed"
fi

"$sendCloseRequest" "$window"
for _ in $(seq 100); do
    kill -0 "$first" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$first" 2>/dev/null && fail "the close request did not end the program"
wait "$first" || fail "exit code $? after the close request"

echo "window test passed: title, $rx47_content_width x $rx47_content_height, single instance, close with exit code 0"
