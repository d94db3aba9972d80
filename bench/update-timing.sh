#!/usr/bin/env bash
# Where the time of an update goes: runs the end-to-end success scenario (the Windows program
# under Wine, the simulated instrument) a few times and splits the time from the START click to
# the notice into the update's fixed pauses, the simulated instrument's own delays and the rest,
# which is the program's own work and the starts of its commands.
#   bench/update-timing.sh [runs]     default 3; needs tools/build-windows.sh to have run
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/build-folders.sh
source tools/build-folders.sh

runs=${1:-3}
artifacts=$windows_build/test-artifacts/e2e/success
results=$(mktemp)
trap 'rm -f "$results" "$results.log"' EXIT

for run in $(seq "$runs"); do
    tests/e2e/run-e2e.sh success > "$results.log" 2>&1 \
        || { cat "$results.log"; echo "run $run failed" >&2; exit 1; }
    python3 bench/split-update-time.py "$artifacts" >> "$results"
done

python3 bench/split-update-time.py --table "$results"
