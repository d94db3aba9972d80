#!/usr/bin/env bash
# The real program in a virtual X display: exact title, 600 x 400 content showing the header
# picture, START and the status line, a refused second copy, and the close request ending it
# with exit code 0. Leaves a screenshot in ARTIFACTS.
#   window-test.sh <send_close_request> <artifacts folder> <header picture> <program command...>
# The program command may start with a launcher, such as Wine for the Windows build.
set -euo pipefail

sendCloseRequest=$1 artifacts=$2 headerPicture=$3
shift 3
updater=("$@")
mkdir -p "$artifacts"
title='VorlanRX47Updater Version 1.0.1'

fail() { echo "FAIL: $*" >&2; exit 1; }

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
[ "$width x $height" = "600 x 400" ] || fail "content is $width x $height"

import -window "$window" "$artifacts/window.png"

# The header is drawn unscaled at (10, 10); the link, START and the status line are read back.
convert "$artifacts/window.png" -crop 580x134+10+10 +repage "$artifacts/header.png"
header_difference=$(compare -metric AE "$headerPicture" "$artifacts/header.png" null: 2>&1 || true)
[ "$header_difference" = 0 ] || fail "the header differs from the picture in $header_difference pixels"
read_text() { convert "$artifacts/window.png" -crop "$1" +repage -resize 300% -negate png:- | OMP_THREAD_LIMIT=1 tesseract - - 2>/dev/null | tr -s ' \n' ' ' | sed 's/ $//'; }
# The maker's address fits the link's 120 pixels whole.
link_text=$(read_text 120x20+10+164)
[ "$link_text" = ardentwave.test ] || fail "the link reads '$link_text'"
start_text=$(read_text 200x60+200+200)
[ "$start_text" = START ] || fail "the button reads '$start_text'"
status_text=$(read_text 580x24+10+300)
[ "$status_text" = "Make sure the device is connected then press Start button." ] || fail "the status line reads '$status_text'"

# A second copy ends at once with exit code 0 and opens nothing; the first stays.
timeout 20 "${updater[@]}" || fail "second copy exited with $?"
[ "$(windows)" = "$window" ] || fail "a second window appeared or the first went away"
kill -0 "$first" 2>/dev/null || fail "the first copy ended"

"$sendCloseRequest" "$window"
for _ in $(seq 100); do
    kill -0 "$first" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$first" 2>/dev/null && fail "the close request did not end the program"
wait "$first" || fail "exit code $? after the close request"

echo "window test passed: title, 600 x 400, single instance, close with exit code 0"
