#!/usr/bin/env bash
# Takes the user guide's pictures several times in a row (the release's end-to-end scenarios on
# the Windows build) and compares the guides made from them byte for byte: a picture that
# depends on timing shows here, where one comparison could pass by luck. Each run has a display
# of its own, its pointer first put somewhere else (over START, over the caption, in a corner):
# no picture may depend on where the pointer was before the program started. Too slow for the
# test command; run it by hand after changing the scenarios or the way screenshots are taken.
#   tests/release/pictures-repeat.sh [runs]     (5 by default)
set -euo pipefail
cd "$(dirname "$0")/../.."
# The builds' folders and the program's version (rx47_version).
# shellcheck source=tests/lib/e2e-lib.sh
source tests/lib/e2e-lib.sh
e2e_facts
runs=${1:-5}
out=build/pictures-repeat
rm -rf "$out"
mkdir -p "$out"
# Where the pointer is when a run's display starts: START, the caption, the far corner, the
# middle of the window's content.
pointer_starts=("512 414" "400 200" "1023 767" "512 300")
xvfb_pid=""
stop_display() { [ -z "$xvfb_pid" ] || { kill "$xvfb_pid" 2> /dev/null || true; wait "$xvfb_pid" 2> /dev/null || true; }; xvfb_pid=""; }
trap stop_display EXIT
trap 'exit 130' INT TERM HUP
for run in $(seq "$runs"); do
    exec 3< <(exec Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp -noreset 2> /dev/null)
    xvfb_pid=$!
    read -r -t 20 display <&3 || { echo "Xvfb did not start"; exit 1; }
    exec 3<&-
    start=${pointer_starts[$(((run - 1) % ${#pointer_starts[@]}))]}
    # shellcheck disable=SC2086
    DISPLAY=:$display xdotool mousemove $start
    DISPLAY=:$display tests/e2e/run-e2e.sh success no-instrument no-cmd request-ignored drive-stays > "$out/e2e-$run.log" 2>&1 \
        || { tail -n 30 "$out/e2e-$run.log"; exit 1; }
    stop_display
    python3 tools/make-user-guide.py docs/User-Guide.html "$windows_build/test-artifacts/e2e" "$rx47_version" \
        resources/VorlanRX47.uf2 "$out/guide-$run.html"
    cp -r "$windows_build/test-artifacts/e2e" "$out/e2e-$run"
    echo "run $run (pointer first at $start): guide $(sha256sum < "$out/guide-$run.html" | cut -c 1-16)"
done
differing=0
for run in $(seq 2 "$runs"); do
    cmp -s "$out/guide-1.html" "$out/guide-$run.html" || { echo "run $run's guide differs from run 1's"; differing=$((differing + 1)); }
done
echo "$((runs - differing)) of $runs guides the same as the first"
[ "$differing" = 0 ]
