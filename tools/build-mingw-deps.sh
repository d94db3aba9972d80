#!/usr/bin/env bash
# Builds the static libpng and libjpeg that JUCE's image code needs on Windows, from Debian's
# source packages (Debian ships neither for MinGW), into the prefix given as $1.
#   tools/build-mingw-deps.sh build/windows/deps
# It takes the newest source version that the configured archive offers (security updates
# included). The prefix records what it was built from in built-from.txt: the source packages
# with their versions and SOURCE_DATE_EPOCH (libjpeg-turbo stamps its build date into the
# library). Nothing is done when that record matches; any difference builds the prefix anew.
# Each source's debian/copyright is kept as share/doc/<source>/copyright for the release's notices,
# and the source packages as fetched (.dsc and tarballs) in source-packages/.
# Without SOURCE_DATE_EPOCH in the environment, the commit's time stands in, as in a release.
set -euo pipefail
cd "$(dirname "$0")/.."

prefix=$(realpath -m "$1")
toolchain=$PWD/cmake/toolchain-mingw64.cmake
sources_wanted=(libpng1.6 libjpeg-turbo)
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct HEAD)
    export SOURCE_DATE_EPOCH
fi

# newest <source package>: the highest version that apt-cache showsrc lists.
newest() {
    local best="" version
    for version in $(apt-cache showsrc "$1" | sed -n 's/^Version: //p'); do
        if [ -z "$best" ] || dpkg --compare-versions "$version" gt "$best"; then best=$version; fi
    done
    [ -n "$best" ] || { echo "apt-cache showsrc knows no source package $1: are deb-src entries configured?" >&2; exit 1; }
    echo "$best"
}

record=""
for source in "${sources_wanted[@]}"; do
    record+="$source $(newest "$source")"$'\n'
done
record+="SOURCE_DATE_EPOCH $SOURCE_DATE_EPOCH"
if [ -f "$prefix/lib/libpng.a" ] && [ -f "$prefix/lib/libjpeg.a" ] \
    && [ "$(cat "$prefix/built-from.txt" 2> /dev/null)" = "$record" ]; then
    exit 0
fi

echo "Building libpng and libjpeg for MinGW-w64 from: $(head -n -1 <<< "$record" | tr '\n' ' ')"
rm -rf "$prefix"
sources=$prefix/src
mkdir -p "$sources"
wanted=()
while read -r source version; do
    [ "$source" = SOURCE_DATE_EPOCH ] || wanted+=("$source=$version")
done <<< "$record"
if ! (cd "$sources" && apt-get source "${wanted[@]}") > "$prefix/apt-get-source.log" 2>&1; then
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

for source in "$png_source" "$jpeg_source"; do
    name=$(basename "$source" | sed 's/-[0-9].*//')
    mkdir -p "$prefix/share/doc/$name"
    cp "$source/debian/copyright" "$prefix/share/doc/$name/copyright"
done
# The source packages as fetched: the release's third-party source carries them.
mkdir -p "$prefix/source-packages"
find "$sources" -maxdepth 1 -type f -exec mv -t "$prefix/source-packages" {} +
rm -rf "$sources"
echo "$record" > "$prefix/built-from.txt"
