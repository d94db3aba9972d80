#!/usr/bin/env bash
# Feeds cmake/scripts/CheckUf2.cmake the real firmware file and damaged copies of it.
# Each damaged copy must be refused for the right reason; the good file must
# pass. The damage is placed by the file's own block count, so that any sound
# image of two blocks or more serves. Usage: tests/build/check-uf2-test.sh [UF2]

set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
check="$root/cmake/scripts/CheckUf2.cmake"
good=${1:-"$root/resources/VorlanRX47.uf2"}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0

# Writes bytes (hex) at a file offset of a copy of the good file.
patch() { # name offset hexbytes
    cp "$good" "$work/$1.uf2"
    local hex=$3 esc=""
    while [ -n "$hex" ]; do esc+="\\x${hex:0:2}"; hex=${hex:2}; done
    # shellcheck disable=SC2059 # the format is the byte string itself
    printf "$esc" | dd of="$work/$1.uf2" bs=1 seek="$2" conv=notrunc status=none
}

expect() { # name ok|fail expected-message-part
    local file="$work/$1.uf2" out rc start end
    start=$(date +%s%N)
    set +e
    out=$(cmake -DUF2_FILE="$file" -P "$check" 2>&1)
    rc=$?
    # CMake wraps long messages; compare on one line.
    out=$(tr -s ' \n' '  ' <<<"$out")
    set -e
    end=$(date +%s%N)
    local ms=$(((end - start) / 1000000))
    if [ "$2" = ok ] && [ $rc -eq 0 ]; then
        echo "ok   $1 accepted (${ms} ms)"; passed=$((passed + 1))
    elif [ "$2" = fail ] && [ $rc -ne 0 ] && grep -qF -- "$3" <<<"$out"; then
        echo "ok   $1 refused: $(grep -o 'CheckUf2: [^:]*: .*' <<<"$out" | sed "s|$work/||; s| Call Stack.*||") (${ms} ms)"
        passed=$((passed + 1))
    else
        echo "FAIL $1: rc=$rc, wanted $2 '$3'; output:"; echo "$out"
        failed=$((failed + 1))
    fi
}

cp "$good" "$work/good.uf2"
expect good ok ""

blocks=$(($(stat -c %s "$good") / 512))
[ "$blocks" -ge 2 ] || { echo "FAIL $good has fewer than two blocks"; exit 1; }
last=$((blocks - 1))
# block <n>: a block of the image, spread over it, never block 0 (whose faults are tested apart).
block() { echo $((($1 % last) + 1)); }
le32() { printf '%02x%02x%02x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }

b=$(block 100)
patch magic0 $((b * 512)) 5546320b
expect magic0 fail "block $b: first start magic"
b=$(block 7)
patch magic1 $((b * 512 + 4)) 57515d9f
expect magic1 fail "block $b: second start magic"
patch endmagic $((last * 512 + 508)) 306fb10b
expect endmagic fail "block $last: end magic"
b=$(block 3)
patch flags $((b * 512 + 8)) 00000000
expect flags fail "block $b: flags"
patch notmain $((b * 512 + 8)) 01200000
expect notmain fail "not for main flash"
b=$(block 50)
patch family $((b * 512 + 28)) 5764f4e4
expect family fail "block $b: family ID"
b=$(block 9)
patch psize $((b * 512 + 16)) 00000100
expect psize fail "block $b: payload size 65536"
b=$(block 200)
patch blockno $((b * 512 + 20)) "$(le32 $((b + 1)))"
expect blockno fail "block $b: block number field says $((b + 1))"
b=$(block 12)
patch total $((b * 512 + 24)) "$(le32 $((blocks + 1)))"
expect total fail "block $b: total-blocks field says $((blocks + 1))"
# A block aimed 256 bytes too far: a hole in flash.
b=$(block 300)
patch gap $((b * 512 + 12)) "$(le32 $((0x10000000 + (b + 1) * 256)))"
expect gap fail "block $b: target address $(printf 0x%08x $((0x10000000 + (b + 1) * 256))), expected $(printf 0x%08x $((0x10000000 + b * 256)))"
patch base 12 00000020
expect base fail "block 0: target address 0x20000000"
patch crc $((32 + 252)) 00000000
expect crc fail "boot2 CRC"
patch boot2 $((32 + 10)) ff
expect boot2 fail "boot2 CRC"

head -c $((blocks * 512 - 100)) "$good" > "$work/truncated.uf2"
expect truncated fail "not a multiple of 512"
head -c $((last * 512)) "$good" > "$work/shortblocks.uf2"
expect shortblocks fail "total-blocks field says $blocks, file has $last"
: > "$work/empty.uf2"
expect empty fail "file is empty"

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
