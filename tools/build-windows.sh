#!/usr/bin/env bash
# Installs what is missing, then cross-builds build/windows/VorlanRX47Updater.exe for 64-bit
# Windows with MinGW-w64, together with the test's Windows stand-ins. Arguments go to CMake.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/build-folders.sh
source tools/build-folders.sh

tools/install-deps.sh windows
tools/build-mingw-deps.sh "$windows_build/deps"

# The toolchain's find mode hides the build machine's packages: the header-only UTF-8 library's
# serves the cross build as it is.
utf8cpp_config=$(ls /usr/lib/*/cmake/utf8cpp/utf8cppConfig.cmake | head -n 1)

# CMake describes the build for the release's third-party tools.
tools/cmake-file-api-query.sh "$windows_build"
cmake -S . -B "$windows_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw64.cmake" \
      -DRX47_MINGW_PREFIX="$PWD/$windows_build/deps" \
      -Dutf8cpp_DIR="$(dirname "$utf8cpp_config")" "$@"
cmake --build "$windows_build"
