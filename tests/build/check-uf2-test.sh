#!/usr/bin/env bash
# Feeds cmake/scripts/CheckUf2.cmake the real firmware file and damaged copies of it.
# Each damaged copy must be refused for the right reason; the good file must
# pass. Usage: tests/build/check-uf2-test.sh [UF2]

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

# Block 100 starts at byte 51200.
patch magic0 $((100 * 512)) 5546320b
expect magic0 fail "block 100: first start magic"
patch magic1 $((7 * 512 + 4)) 57515d9f
expect magic1 fail "block 7: second start magic"
patch endmagic $((467 * 512 + 508)) 306fb10b
expect endmagic fail "block 467: end magic"
patch flags $((3 * 512 + 8)) 00000000
expect flags fail "block 3: flags"
patch notmain $((3 * 512 + 8)) 01200000
expect notmain fail "not for main flash"
patch family $((50 * 512 + 28)) 5764f4e4
expect family fail "block 50: family ID"
patch psize $((9 * 512 + 16)) 00000100
expect psize fail "block 9: payload size 65536"
patch blockno $((200 * 512 + 20)) c9000000
expect blockno fail "block 200: block number field says 201"
patch total $((12 * 512 + 24)) d5010000
expect total fail "block 12: total-blocks field says 469"
# Block 300 aimed 256 bytes too far: a hole in flash.
patch gap $((300 * 512 + 12)) 002d0110
expect gap fail "block 300: target address 0x10012d00, expected 0x10012c00"
patch base 12 00000020
expect base fail "block 0: target address 0x20000000"
patch crc $((32 + 252)) 00000000
expect crc fail "boot2 CRC"
patch boot2 $((32 + 10)) ff
expect boot2 fail "boot2 CRC"

head -c $((468 * 512 - 100)) "$good" > "$work/truncated.uf2"
expect truncated fail "not a multiple of 512"
head -c $((467 * 512)) "$good" > "$work/shortblocks.uf2"
expect shortblocks fail "total-blocks field says 468, file has 467"
: > "$work/empty.uf2"
expect empty fail "file is empty"

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
