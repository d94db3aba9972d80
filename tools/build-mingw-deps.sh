#!/usr/bin/env bash
# Builds the static libpng and libjpeg that JUCE's image code needs on Windows, from Debian's
# source packages (Debian ships neither for MinGW), into the prefix given as $1.
#   tools/build-mingw-deps.sh build/windows/deps
# It takes the newest source version that the configured archive offers (security updates
# included), passing over with a warning a version that the archive lists but cannot serve. The
# prefix records what it was built from in built-from.txt: the source packages with their
# versions and SOURCE_DATE_EPOCH (libjpeg-turbo stamps its build date into the library). Nothing is done when that record matches; any difference builds the prefix anew.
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

# versions <source package>: the versions that apt-cache showsrc lists, newest first, in Debian's
# order as APT's library has it (Debian's Python, for python3-apt).
versions() { apt-cache showsrc "$1" | sed -n 's/^Version: //p' | /usr/bin/python3 tools/third_party/debian_versions.py; }

# The newest source that the archive gives: a version listed but not served (an index ahead of
# its pool) is passed over, loudly. The sources fetched go to $fetched.
fetched=$(mktemp -d "${TMPDIR:-/tmp}/rx47-mingw-sources.XXXXXX")
trap 'rm -rf "$fetched"' EXIT
record=""
for source in "${sources_wanted[@]}"; do
    chosen=""
    for version in $(versions "$source"); do
        dsc="${source}_${version#*:}.dsc"
        if [ -f "$prefix/source-packages/$dsc" ]; then
            cp "$prefix/source-packages/${source}_"* "$fetched/" && chosen=$version && break
        fi
        if (cd "$fetched" && apt-get source --download-only "$source=$version") > "$fetched/$source.log" 2>&1; then
            chosen=$version
            break
        fi
        echo "warning: the archive lists $source $version but apt-get source cannot fetch it: $(grep -m 1 '^E:' "$fetched/$source.log" || true)" >&2
    done
    [ -n "$chosen" ] || { echo "no source of $source could be fetched: are deb-src entries configured?" >&2; exit 1; }
    record+="$source $chosen"$'\n'
done
record+="SOURCE_DATE_EPOCH $SOURCE_DATE_EPOCH"
if [ -f "$prefix/lib/libpng.a" ] && [ -f "$prefix/lib/libjpeg.a" ] && [ -f "$prefix/share/doc/libpng1.6/LICENSE" ] \
    && [ "$(cat "$prefix/built-from.txt" 2> /dev/null)" = "$record" ]; then
    exit 0
fi

echo "Building libpng and libjpeg for MinGW-w64 from: $(head -n -1 <<< "$record" | tr '\n' ' ')"
rm -rf "$prefix"
sources=$prefix/src
mkdir -p "$sources" "$prefix/source-packages"
find "$fetched" -maxdepth 1 -type f ! -name '*.log' -exec cp -t "$prefix/source-packages" {} +
for dsc in "$prefix"/source-packages/*.dsc; do
    (cd "$sources" && dpkg-source -x "$dsc") > "$prefix/dpkg-source.log" 2>&1 \
        || { cat "$prefix/dpkg-source.log" >&2; exit 1; }
done
png_source=$(find "$sources" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)
jpeg_source=$(find "$sources" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)
[ -n "$png_source" ] && [ -n "$jpeg_source" ] || { echo "the source packages gave no libpng or libjpeg-turbo sources" >&2; exit 1; }

# Through ccache when it is there, with the paths as they are: an object comes from the cache only
# for the same sources at the same place, so it is the one the compiler would make there.
launcher=()
if command -v ccache > /dev/null; then launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
cross_build() {
    local source=$1; shift
    cmake -S "$source" -B "$source/build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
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
# The notices give libpng's licence in its own words, which Debian's copyright file only names.
cp "$png_source/LICENSE" "$prefix/share/doc/libpng1.6/LICENSE"
rm -rf "$sources"
echo "$record" > "$prefix/built-from.txt"
