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

# e2e_check and its count of failures, shared with the end-to-end scripts.
# shellcheck source=tests/lib/e2e-lib.sh
source tests/lib/e2e-lib.sh
fails() { ! "$@" > /dev/null 2>&1; }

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
for bad in order boot2 cut; do
    e2e_check "a damaged image ($bad) is refused" fails "$copy/tools/set-firmware.sh" "$copy/$bad.uf2"
    e2e_check "... leaving the current image in place" [ "$(sha256sum < "$current")" = "$original" ]
done
e2e_check "the refusal says why" grep -q "block 5: block number field says 6" \
    <("$copy/tools/set-firmware.sh" "$copy/order.uf2" 2>&1 || true)
e2e_check "a missing file is refused" fails "$copy/tools/set-firmware.sh" "$copy/none.uf2"
e2e_check "another sound image is taken" "$copy/tools/set-firmware.sh" "$copy/other.uf2"
e2e_check "... into resources/" cmp "$current" "$copy/other.uf2"

echo "the build and the unit tests with the other image"
build=$copy/build/linux
log=$copy/build.log
if cmake -S "$copy" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > "$log" 2>&1 \
    && cmake --build "$build" >> "$log" 2>&1; then built=yes; else built=no; fi
e2e_check "the build passes, the firmware check among it" [ "$built" = yes ]
[ "$built" = yes ] || tail -n 40 "$log"
unit_tests() {
    (cd "$build" && xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
        ctest --output-on-failure --no-tests=error -E '^app\.' > "$copy/ctest.log" 2>&1) \
        || { tail -n 60 "$copy/ctest.log"; return 1; }
}
e2e_check "the unit tests and the build's firmware check pass" unit_tests
grep -E '^[0-9]+% tests passed' "$copy/ctest.log" | sed 's/^/          /' || true

if [ "$e2e_failures" -gt 0 ]; then
    echo "firmware swap: $e2e_failures check(s) failed"
    exit 1
fi
echo "firmware swap: all checks passed"
