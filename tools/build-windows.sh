#!/usr/bin/env bash
# Installs what is missing, then cross-builds build/windows/VorlanRX47Updater.exe for 64-bit
# Windows with MinGW-w64, together with the test's Windows stand-ins.
#   tools/build-windows.sh [CMake argument...] [--target TARGET...]
# The arguments before --target go to CMake; with --target, only those targets are built.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/build-folders.sh
source tools/build-folders.sh

settings=() targets=()
while [ $# -gt 0 ]; do
    if [ "$1" = --target ]; then
        shift
        targets=(--target "$@")
        break
    fi
    settings+=("$1")
    shift
done

tools/install-deps.sh windows
tools/build-mingw-deps.sh "$windows_build/deps"

# The toolchain's find mode hides the build machine's packages: JUCE's, and the header-only
# UTF-8 library's, serve the cross build as they are.
juce_config=$(ls /usr/lib/*/cmake/JUCE-*/JUCEConfig.cmake | head -n 1)
utf8cpp_config=$(ls /usr/lib/*/cmake/utf8cpp/utf8cppConfig.cmake | head -n 1)

cmake -S . -B "$windows_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw64.cmake" \
      -DRX47_MINGW_PREFIX="$PWD/$windows_build/deps" \
      -DJUCE_DIR="$(dirname "$juce_config")" \
      -Dutf8cpp_DIR="$(dirname "$utf8cpp_config")" "${settings[@]}"
cmake --build "$windows_build" "${targets[@]}"
