#!/usr/bin/env bash
# Builds the static libpng and libjpeg that JUCE's image code needs on Windows, from Debian's
# source packages (Debian ships neither for MinGW), into the prefix given as $1. Nothing is
# done when the prefix already holds both libraries.
#   tools/build-mingw-deps.sh build/windows/deps
set -euo pipefail
cd "$(dirname "$0")/.."

prefix=$(realpath -m "$1")
toolchain=$PWD/cmake/toolchain-mingw64.cmake
[ -f "$prefix/lib/libpng.a" ] && [ -f "$prefix/lib/libjpeg.a" ] && exit 0

sources=$prefix/src
rm -rf "$sources"
mkdir -p "$sources"
# Pinned to the release suite: its source packages are what the archive keeps for bookworm.
if ! (cd "$sources" && apt-get source libpng1.6/bookworm libjpeg-turbo/bookworm) > "$prefix/apt-get-source.log" 2>&1; then
    cat "$prefix/apt-get-source.log" >&2
    exit 1
fi
png_source=$(find "$sources" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)
jpeg_source=$(find "$sources" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)
[ -n "$png_source" ] && [ -n "$jpeg_source" ] || { echo "apt-get source gave no libpng or libjpeg-turbo sources" >&2; exit 1; }

cross_build() {
    local source=$1; shift
    cmake -S "$source" -B "$source/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" "$@" > "$source/build.log"
    cmake --build "$source/build" >> "$source/build.log"
    cmake --install "$source/build" >> "$source/build.log"
}

cross_build "$png_source" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a
cross_build "$jpeg_source" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF

# JUCE's JPEG code reads the library's internals, and expects the 'boolean' type that
# libjpeg only declares for its own Windows build.
cp "$jpeg_source/jpegint.h" "$prefix/include/"
mkdir -p "$prefix/include/juce-jpeg"
cat > "$prefix/include/juce-jpeg/jpeglib.h" <<'HEADER'
#pragma once
typedef unsigned char boolean;
#include_next <jpeglib.h>
HEADER

rm -rf "$sources"
