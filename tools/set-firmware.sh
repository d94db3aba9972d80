#!/usr/bin/env bash
# Puts a new firmware image into the program: checks it with the UF2 reader's firmware rules (the
# rules of every build's firmware check, tools/uf2's check-uf2, built here on first use) and,
# when it passes, copies it over resources/VorlanRX47.uf2, where the build takes it from, with
# the maker's statement about it beside it in resources/VorlanRX47.uf2.license (SPDX tags, as
# REUSE keeps them: see tools/firmware_statement.py): its version, supplier, copyright and
# licence. A licence of the maker's own, LicenseRef-<name>, needs its terms as a file, kept as
# resources/LICENSES/LicenseRef-<name>.txt. A refused image, or a statement that lacks anything,
# leaves the current image and statement in place.
#   tools/set-firmware.sh NEW.uf2 --version V --supplier NAME --licence SPDX-EXPRESSION
#                         [--copyright TEXT] [--terms FILE]
#   --copyright  the image's copyright line (the year and the supplier when not given)
#   --terms      the text of the LicenseRef- licence that --licence names
# Then build, test and commit as usual: the tests take the image from that file, the Debian
# copyright file, the notices, the bill of materials and the user guide name it as stated.
set -euo pipefail
usage="usage: tools/set-firmware.sh NEW.uf2 --version V --supplier NAME --licence SPDX-EXPRESSION [--copyright TEXT] [--terms FILE]"
[ $# -ge 1 ] || { echo "$usage" >&2; exit 2; }
given=$1
shift
fw_version="" supplier="" licence="" copyright="" terms=""
while [ $# -gt 0 ]; do
    [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
    case $1 in
        --version) fw_version=$2 ;;
        --supplier) supplier=$2 ;;
        --licence | --license) licence=$2 ;;
        --copyright) copyright=$2 ;;
        --terms) terms=$(realpath "$2") ;;
        *) echo "$usage" >&2; exit 2 ;;
    esac
    shift 2
done
new=$(realpath "$given")
cd "$(dirname "$0")/.."

target=resources/VorlanRX47.uf2
checker=build/uf2-check
[ -r "$new" ] || { echo "set-firmware: $given cannot be read; $target is unchanged" >&2; exit 1; }
# The maker's statement first: an image without one cannot be shipped under the right terms.
missing=()
[ -n "$fw_version" ] || missing+=("its version (--version)")
[ -n "$supplier" ] || missing+=("its supplier (--supplier)")
[ -n "$licence" ] || missing+=("the licence it ships under (--licence, an SPDX expression or LicenseRef-<name> with --terms)")
if [ ${#missing[@]} -gt 0 ]; then
    echo "set-firmware: refused, $target is unchanged: the maker's statement about the image lacks $(printf '%s; ' "${missing[@]}" | sed 's/; $//')" >&2
    exit 1
fi
refs=$(grep -o 'LicenseRef-[A-Za-z0-9.-]*' <<< "$licence" | sort -u || true)
if [ -n "$refs" ] && { [ "$(wc -l <<< "$refs")" != 1 ] || [ -z "$terms" ] || [ ! -s "$terms" ]; }; then
    echo "set-firmware: refused, $target is unchanged: the licence $licence needs its terms as a file (--terms FILE, one LicenseRef- per image)" >&2
    exit 1
fi
[ -n "$copyright" ] || copyright="$(date -u +%Y) $supplier"
if [ ! -x "$checker/check-uf2" ]; then
    { cmake -S tools/uf2 -B "$checker" -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build "$checker" --target check-uf2; } \
        > /dev/null || { echo "set-firmware: the firmware check could not be built" >&2; exit 1; }
fi

if ! report=$("$checker/check-uf2" "$new" 2>&1); then
    echo "set-firmware: refused, $target is unchanged: $report" >&2
    echo "set-firmware: the image must be a whole RP2040 UF2 image for main flash (family 0xE48BFF56), its blocks in order from 0x10000000 with no gap, and block 0 must start with a second-stage boot loader whose CRC is right" >&2
    exit 1
fi
# The new image and its statement are checked side by side, as everything that reads the
# statement will read it, before either replaces the current one.
printf 'SPDX-FileCopyrightText: %s\nSPDX-License-Identifier: %s\nSPDX-PackageSupplier: Organization: %s\nSPDX-PackageVersion: %s\n' \
    "$copyright" "$licence" "$supplier" "$fw_version" > "$target.new.license"
cp "$new" "$target.new"
if [ -n "$refs" ]; then
    mkdir -p resources/LICENSES
    cp "$terms" "resources/LICENSES/$refs.txt"
fi
if ! problem=$(python3 tools/firmware_statement.py check "$target.new" 2>&1); then
    rm -f "$target.new" "$target.new.license"
    echo "set-firmware: refused, $target is unchanged: ${problem#firmware statement: }" >&2
    exit 1
fi
mv "$target.new" "$target"
mv "$target.new.license" "$target.license"
echo "set-firmware: $report"
echo "set-firmware: $(python3 tools/firmware_statement.py check "$target")"
echo "set-firmware: $target is now $(stat -c %s "$target") bytes, SHA-256 $(sha256sum "$target" | cut -d ' ' -f 1)"
