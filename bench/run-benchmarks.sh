#!/usr/bin/env bash
# The program's own work, timed with Google Benchmark: the device port lookup, the boot drive
# lookup and one whole update against the scripted instrument (no pauses, no instrument).
#   bench/run-benchmarks.sh [Google Benchmark options]
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/build-folders.sh
source tools/build-folders.sh

cmake -S . -B "$native_build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$native_build" --target rx47_benchmarks > /dev/null

# The update's support alone, without the GUI: no display needed.
"$native_build/bench/rx47_benchmarks" "$@"
