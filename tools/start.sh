#!/usr/bin/env bash
# Installs what is missing, builds the updater for this Linux machine and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh native
cmake -S . -B build/linux -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/linux --target VorlanRX47Updater

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display to open the window on; run it in a virtual one: xvfb-run -a build/linux/VorlanRX47Updater" >&2
    exit 1
fi

exec build/linux/VorlanRX47Updater
