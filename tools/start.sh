#!/usr/bin/env bash
# Installs what is missing, builds the updater for this Linux machine and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/build-folders.sh
source tools/build-folders.sh

tools/install-deps.sh native
cmake -S . -B "$native_build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$native_build" --target VorlanRX47Updater

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display to open the window on; run it in a virtual one: xvfb-run -a $native_build/VorlanRX47Updater" >&2
    exit 1
fi

exec "$native_build/VorlanRX47Updater"
