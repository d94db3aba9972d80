#!/usr/bin/env bash
# The maker's firmware step, tools/set-firmware.sh, in a copy of the project's files: damaged
# images are refused, each leaving the current image in place; another sound image (the current
# one cut to another length, with another payload) is taken, and with it the build, its firmware
# check and the unit tests pass, so that no test holds on to the stand-in's size or bytes.
#   tests/release/firmware-swap-test.sh
# Needs an X display for the unit tests of the screen: the caller's DISPLAY, or a private Xvfb.
set -euo pipefail
cd "$(dirname "$0")/../.."
copy=$(mktemp -d /tmp/rx47-firmware-swap.XXXXXX)
trap 'rm -rf "$copy"' EXIT
trap 'exit 130' INT TERM HUP

# shellcheck source=tests/lib/shell-lib.sh
source tests/lib/shell-lib.sh

git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$copy"
current=$copy/resources/VorlanRX47.uf2
original=$(sha256sum < "$current")

# variant <out> <blocks> <fault>: the current image cut to <blocks> blocks, the last byte of each
# payload after block 0 changed, then the fault: none, a block number out of order, or a boot2
# whose CRC no longer matches.
variant() {
    python3 - "$current" "$@" << 'PY'
import struct, sys
source, out, blocks, fault = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
data = bytearray(open(source, "rb").read()[:blocks * 512])
for n in range(blocks):
    block = n * 512
    struct.pack_into("<I", data, block + 24, blocks)           # total number of blocks
    if n > 0:
        data[block + 32 + 255] ^= 0xA5                         # another payload
if fault == "order":
    struct.pack_into("<I", data, 5 * 512 + 20, 6)
elif fault == "boot2":
    data[32 + 100] ^= 0x01
open(out, "wb").write(data)
PY
}

variant "$copy/other.uf2" 300 none
variant "$copy/order.uf2" 300 order
variant "$copy/boot2.uf2" 300 boot2
head -c 1000 "$copy/other.uf2" > "$copy/cut.uf2"

echo "firmware step"
statement=$current.license
original_statement=$(cat "$statement")
stated=(--version 2.4.0 --supplier "Ardentwave Instruments" --licence GPL-3.0-only)
set_firmware() { "$copy/tools/set-firmware.sh" "$@"; }
unchanged() { [ "$(sha256sum < "$current")" = "$original" ] && [ "$(cat "$statement")" = "$original_statement" ]; }
for bad in order boot2 cut; do
    check "a damaged image ($bad) is refused" fails set_firmware "$copy/$bad.uf2" "${stated[@]}"
    check "... leaving the current image and its statement in place" unchanged
done
check "the refusal says why" grep -q "block 5: block number field says 6" \
    <(set_firmware "$copy/order.uf2" "${stated[@]}" 2>&1 || true)
check "a missing file is refused" fails set_firmware "$copy/none.uf2" "${stated[@]}"
# A sound image whose maker's statement lacks something | what the refusal names
incomplete=(
  "--supplier Ardentwave --licence GPL-3.0-only                     | its version"
  "--version 2.4.0 --licence GPL-3.0-only                           | its supplier"
  "--version 2.4.0 --supplier Ardentwave                            | the licence it ships under"
  "--version 2.4.0 --supplier Ardentwave --licence LicenseRef-Maker | needs its terms as a file"
  "--version 2.4.0 --supplier Ardentwave --licence GPL-3.0-only;rm  | no SPDX licence expression"
)
for row in "${incomplete[@]}"; do
    IFS='|' read -r arguments reason <<< "$row"
    read -ra arguments <<< "$arguments"
    reason=$(sed 's/^ *//; s/ *$//' <<< "$reason")
    check "an image whose statement is incomplete is refused, saying: $reason" \
        grep -q "refused.*$reason" <(set_firmware "$copy/other.uf2" "${arguments[@]}" 2>&1 || true)
    check "... leaving the current image and its statement in place" unchanged
done
check "another sound image is taken" set_firmware "$copy/other.uf2" "${stated[@]}"
check "... into resources/" cmp "$current" "$copy/other.uf2"
check "... with the maker's statement beside it" diff "$statement" <(printf '%s\n' \
    "SPDX-FileCopyrightText: $(date -u +%Y) Ardentwave Instruments" "SPDX-License-Identifier: GPL-3.0-only" \
    "SPDX-PackageSupplier: Organization: Ardentwave Instruments" "SPDX-PackageVersion: 2.4.0")
printf 'The Maker Firmware Licence.\n\nYou may install this firmware on your own instrument.\n' > "$copy/terms.txt"
check "an image under the maker's own terms is taken with them" set_firmware "$copy/other.uf2" \
    --version 2.5.0 --supplier "Ardentwave Instruments" --licence LicenseRef-Ardentwave-Firmware \
    --copyright "2027 Ardentwave Instruments GmbH" --terms "$copy/terms.txt"
check "... the terms kept as a licence text" cmp "$copy/resources/LICENSES/LicenseRef-Ardentwave-Firmware.txt" "$copy/terms.txt"
stanza=$(python3 "$copy/tools/firmware_statement.py" stanza "$current")
check "... and the Debian copyright file's stanza for the image states them" grep -qz \
    "Files: resources/VorlanRX47.uf2.Copyright: 2027 Ardentwave Instruments GmbH.License: LicenseRef-Ardentwave-Firmware.*You may install" \
    <<< "$stanza"

echo "the build and the unit tests with the other image"
build=$copy/build/linux
log=$copy/build.log
if cmake -S "$copy" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > "$log" 2>&1 \
    && cmake --build "$build" >> "$log" 2>&1; then built=yes; else built=no; fi
check "the build passes, the firmware check among it" [ "$built" = yes ]
[ "$built" = yes ] || tail -n 40 "$log"
unit_tests() {
    tests/stages/ctest-without-skips.sh "$build" -E '^app\.' > "$copy/ctest.log" 2>&1 \
        || { tail -n 60 "$copy/ctest.log"; return 1; }
}
check "the unit tests and the build's firmware check pass" unit_tests
grep -E '^[0-9]+% tests passed' "$copy/ctest.log" | sed 's/^/          /' || true

check_end "firmware swap"
