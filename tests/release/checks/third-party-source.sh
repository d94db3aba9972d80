#!/usr/bin/env bash
# The third-party source: the Debian source package of every library compiled in, which
# dpkg-source unpacks with its checksums verified, or NOT-SERVED.txt naming what the archive did
# not serve; the GPL's and the image libraries' sources always whole. JUCE is not among them: its
# source is the project's tree, in the source tarball (source-tarball.sh).
# shellcheck source=tests/release/checks/release-lib.sh
source "$(dirname "$0")/release-lib.sh"

echo "third-party source"
rm -rf "$unpacked/third-party"
mkdir -p "$unpacked/third-party"
tar -xf "$dist/$third_party_source" -C "$unpacked/third-party"
for source in libpng1.6 libjpeg-turbo libz-mingw-w64 utfcpp mingw-w64; do
    dsc=$(find "$unpacked/third-party/$source" -name '*.dsc' 2> /dev/null | sed -n 1p)
    check "the third-party source has the Debian source package $source" [ -n "$dsc" ]
    [ -n "$dsc" ] || continue
    # Where the configured archive did not serve a file that the .dsc names, the tar says so.
    if grep -q "^  $source/" "$unpacked/third-party/NOT-SERVED.txt" 2> /dev/null; then
        echo "          note: the archive here did not serve $(grep "^  $source/" "$unpacked/third-party/NOT-SERVED.txt" | tr -d ' ' | tr '\n' ' ')"
        check "... and NOT-SERVED.txt names each file of it that is missing" bash -c 'cd "$(dirname "$1")" &&
            for f in $(sed -n "/^Files:/,/^[^ ]/s/^ [0-9a-f]* [0-9]* //p" "$1"); do
                [ -f "$f" ] || grep -qx "  $2/$f" ../NOT-SERVED.txt || exit 1
            done' _ "$dsc" "$source"
        continue
    fi
    check "... which dpkg-source -x unpacks, its checksums verified" \
        bash -c 'cd "$(dirname "$1")" && dpkg-source --no-copy -x "$1" unpacked > unpack.log 2>&1 && rm -rf unpacked' _ "$dsc"
done
for source in libpng1.6 libjpeg-turbo; do
    check "the GPL's and the image libraries' sources are there whole: $source" \
        fails grep -q "^  $source/" "$unpacked/third-party/NOT-SERVED.txt"
done

check "... and no Debian source package of JUCE, whose source the source tarball holds" \
    fails bash -c 'ls "$1" | grep -qi juce' _ "$unpacked/third-party"

release_checker_end
