#!/usr/bin/env bash
# The programs read pictures and compressed data with the system's zlib, libpng and libjpeg,
# never with the old copies that JUCE carries (zlib 1.2.3, libpng 1.6.37, libjpeg 6b): none of
# those copies' version strings is in either program, and each program shows the system's
# libraries as it holds them (the Windows one linked in, the Linux one as libraries it needs).
#   tests/programs/system-codecs.sh <VorlanRX47Updater.exe> <Linux VorlanRX47Updater>
set -euo pipefail
windows=$1 linux=$2

# The copies' own strings: zlib's deflate and inflate notices, libpng's version line, and the
# copyright line of the IJG's libjpeg 6b (libjpeg-turbo names its own authors before it).
copies=(" deflate 1.2.3 Copyright" " inflate 1.2.3 Copyright" "libpng version 1.6.37" "Copyright (C) 1998, Thomas G. Lane")

# shellcheck source=tests/lib/shell-lib.sh
source "$(dirname "$0")/../lib/shell-lib.sh"
# Each program's strings read once, whole: grep -q ending a pipe early would fail it.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
strings_of() { echo "$work/$(basename "$1").strings"; }
holds() { grep -qF -- "$2" "$(strings_of "$1")"; }
holds_match() { grep -qE -- "$2" "$(strings_of "$1")"; }
needs() { readelf -d "$1" > "$work/dynamic" && grep -q "(NEEDED).*\[$2" "$work/dynamic"; }

for program in "$windows" "$linux"; do
    [ -f "$program" ] || { echo "no $program"; exit 1; }
    strings -a "$program" > "$(strings_of "$program")"
    for copy in "${copies[@]}"; do
        check "$program: no \"$copy\"" eval '! holds "$program" "$copy"'
    done
done
# What the system's libraries put in: Debian's versions, whatever they are.
check "the Windows program holds the cross-built libpng" holds "$windows" "libpng version 1.6."
check "... and zlib" holds_match "$windows" "(in|de)flate [0-9.]+ Copyright .* Gailly"
for library in libz.so libpng16.so libjpeg.so; do
    check "the Linux program needs the system's $library" needs "$linux" "$library"
done
check_end "system codecs" "the programs hold no codec copy of JUCE's"
