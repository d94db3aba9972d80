#!/usr/bin/env bash
# The real program in a virtual X display: exact title, 600 x 400 content, a refused second
# copy, and the close request ending it with exit code 0. Leaves a screenshot in ARTIFACTS.
set -euo pipefail

updater=$1 sendCloseRequest=$2 artifacts=$3
mkdir -p "$artifacts"
title='VorlanRX47Updater Version 1.0.1'

fail() { echo "FAIL: $*" >&2; exit 1; }

pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp -noreset 2>/dev/null)
pids+=($!)
read -r -t 20 displayNumber <&3 || fail "Xvfb did not start"
export DISPLAY=":$displayNumber"

"$sendCloseRequest" --prepare

# Any arguments are ignored by the program.
"$updater" --some-argument &
first=$!
pids+=("$first")

windows() { xdotool search --name "^${title//./\\.}\$" 2>/dev/null || true; }

for _ in $(seq 100); do
    [ -n "$(windows)" ] && break
    sleep 0.1
done
window=$(windows)
[ "$(echo "$window" | wc -w)" = 1 ] || fail "expected one window titled '$title', found: '$window'"

xdotool getwindowname "$window" | grep -qxF "$title" || fail "title is '$(xdotool getwindowname "$window")'"
geometry=$(xwininfo -id "$window")
width=$(awk '/Width:/ {print $2}' <<<"$geometry")
height=$(awk '/Height:/ {print $2}' <<<"$geometry")
[ "$width x $height" = "600 x 400" ] || fail "content is $width x $height"

sleep 1
import -window "$window" "$artifacts/window.png"

# A second copy ends at once with exit code 0 and opens nothing; the first stays.
timeout 20 "$updater" || fail "second copy exited with $?"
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
