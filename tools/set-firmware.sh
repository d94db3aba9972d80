#!/usr/bin/env bash
# Puts a new firmware image into the program: checks it with the UF2 reader's firmware rules (the
# rules of every build's firmware check, tools/uf2's check-uf2, built here on first use) and,
# when it passes, copies it over resources/VorlanRX47.uf2, where the build takes it from. A
# refused image leaves the current one in place.
#   tools/set-firmware.sh NEW.uf2
# Then build, test and commit as usual: the tests take the image from that file.
set -euo pipefail
[ $# = 1 ] || { echo "usage: tools/set-firmware.sh NEW.uf2" >&2; exit 2; }
new=$(realpath "$1")
cd "$(dirname "$0")/.."

target=resources/VorlanRX47.uf2
checker=build/uf2-check
[ -r "$new" ] || { echo "set-firmware: $1 cannot be read; $target is unchanged" >&2; exit 1; }
if [ ! -x "$checker/check-uf2" ]; then
    { cmake -S tools/uf2 -B "$checker" -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build "$checker" --target check-uf2; } \
        > /dev/null || { echo "set-firmware: the firmware check could not be built" >&2; exit 1; }
fi

if ! report=$("$checker/check-uf2" "$new" 2>&1); then
    echo "set-firmware: refused, $target is unchanged: $report" >&2
    echo "set-firmware: the image must be a whole RP2040 UF2 image for main flash (family 0xE48BFF56), its blocks in order from 0x10000000 with no gap, and block 0 must start with a second-stage boot loader whose CRC is right" >&2
    exit 1
fi
cp "$new" "$target.new"
mv "$target.new" "$target"
echo "set-firmware: $report"
echo "set-firmware: $target is now $(stat -c %s "$target") bytes, SHA-256 $(sha256sum "$target" | cut -d ' ' -f 1)"
