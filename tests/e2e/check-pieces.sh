#!/usr/bin/env bash
# Each piece of the end-to-end test under Wine, driven by Windows commands instead of the
# updater: the pnputil and mode stand-ins, the drive-letter helper, and the simulated instrument
# in every one of its behaviours. Logs go to build/windows/test-artifacts/e2e/pieces/.
# Exits non-zero when any check fails.
set -euo pipefail
# shellcheck source=tests/lib/e2e-lib.sh
source "$(dirname "$0")/../lib/e2e-lib.sh"

artifacts="$e2e_root/$windows_build/test-artifacts/e2e/pieces"
work=$(mktemp -d /tmp/rx47-pieces.XXXXXX)

finish() {
    e2e_cleanup
    rm -rf "$artifacts"
    mkdir -p "$artifacts"
    (cd "$work" && find . -path ./prefix -prune -o \( -name '*.log' -o -name '*.txt' \) -print | while read -r f; do
        cp "$f" "$artifacts/$(echo "${f#./}" | tr / _)"
    done) || true
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT TERM HUP

# win <name> <program> [arguments]: runs it under Wine; its output, CR LF kept, in out/<name>.txt.
win() {
    local name=$1
    shift
    mkdir -p "$work/out"
    "$WINE" "$@" > "$work/out/$name.txt" 2> "$work/out/$name.err"
}
out() { tr -d '\r' < "$work/out/$1.txt"; }
has() { out "$1" | grep -qF -- "$2"; }
lacks() { ! has "$@"; }
exits_nonzero() { ! "$@"; }

listing() { win "$1" pnputil /enum-devices /connected; }
roots() { win "$1" "$e2e_wine_drive" roots; }
mode1200() { win "$1" cmd.exe /C Mode COM5: Baud=1200 Parity=N Data=8 Stop=1; }
copy_image() { win "$1" cmd.exe /C copy /B "Z:${2//\//\\}" 'E:\VorlanRX47.uf2'; }
# The instrument's events come within seconds; a busy machine can hold up Wine's calls that lead to
# them for as long again, and the wait ends with the event. Their timing is noted, not checked.
event() { e2e_wait_event "$1" 15; }
no_event() { ! e2e_events | grep -Eq -- "$1"; }
linked() { [ -L "$WINEPREFIX/dosdevices/$1" ]; }
unlinked() { ! linked "$1"; }

old_pnputil() {
    local code=0
    RX47_E2E_PNPUTIL=1809 win old-pnputil pnputil /enum-devices /connected || code=$?
    [ $code = 87 ]
}
russian_listing() {
    local locales
    locales=$(e2e_locale ru_RU.UTF-8) || return 1
    LOCPATH=$locales LC_ALL=ru_RU.UTF-8 win russian pnputil /enum-devices /connected
}

# The instrument's block: a line with the identity and (COM5) on a later line of the same block.
instrument_block() {
    out "$1" | awk '/VID_16D0&PID_13A1/ { inside = 1; next } inside && /^[ \t]*$/ { inside = 0 } inside && /\(COM5\)/ { found = 1 } END { exit !found }'
}
crlf_only() { ! grep -q $'[^\r]$' "$work/out/$1.txt"; }

# sim <fault>: the simulated instrument in a work folder of its own.
sim() {
    e2e_sim_stop
    export RX47_E2E_STATE="$work/sim-$1/state"
    e2e_sim_start "$1" "$work/sim-$1"
}

# Timings are reported, not judged here: the updater's runs judge them.
timing() { echo "  time  $1: $(e2e_event_ms "$2" "$3") ms"; }

damaged="$work/damaged.uf2"
cp "$e2e_reference" "$damaged"
# One payload byte of the middle block, whatever the image's length; its flash address is the
# block's target address (at byte 12 of the block) plus 10.
damaged_at=$(python3 -c "
import struct, sys
f = open(sys.argv[1], 'r+b'); block = f.seek(0, 2) // 1024 * 512
f.seek(block + 12); print(hex(struct.unpack('<I', f.read(4))[0] + 10))
f.seek(block + 32 + 10); b = f.read(1); f.seek(-1, 1); f.write(bytes([b[0] ^ 0x5A]))
" "$damaged")

e2e_log "building the pieces"
e2e_build_pieces
e2e_log "starting the Wine session"
e2e_session_start "$work"
e2e_install_standins
export RX47_E2E_CALL_LOG="$work/calls.log" RX47_E2E_STATE="$work/no-state"

e2e_log "the commands on their own"
check "mode on a missing port fails" exits_nonzero mode1200 missing-port
check "... saying so as Windows does" has missing-port "Illegal device name - COM5"
check "mode refuses a bad value" exits_nonzero win bad-baud cmd.exe /C Mode COM5: Baud=fast
check "... naming it" has bad-baud "Invalid parameter - Baud=fast"
check "pnputil lists devices" listing without-instrument
check "... under its heading" bash -c "head -n 1 '$work/out/without-instrument.txt' | grep -qx $'Microsoft PnP Utility\r'"
check "... with CR LF line ends" crlf_only without-instrument
check "... another USB serial device on COM3" has without-instrument "USB Serial Device (COM3)"
check "... and no instrument" lacks without-instrument "VID_16D0"
check "pnputil refuses other commands" exits_nonzero win pnputil-other pnputil /enum-drivers
check "the call log has each call" bash -c "grep -c '' '$work/calls.log' | grep -qx 4"
check "pnputil as of Windows 10 1809 fails /enum-devices with 87" old_pnputil
check "... printing its usage and no device" eval 'has old-pnputil "PNPUTIL [/add-driver" && lacks old-pnputil "Instance ID"'
check "pnputil of a Russian Windows lists devices" russian_listing
check "... in Russian, in code page 866" eval 'iconv -f CP866 -t UTF-8 "$work/out/russian.txt" | grep -q "Описание устройства:        USB Root Hub"'
check "... not in UTF-8" lacks russian "Описание устройства"
check "the drive helper lists C: and Z:" roots plain
check "... but no E:" lacks plain 'E:\'

e2e_log "normal mode, update, restart"
sim none
check "listed while connected" listing connected
check "... in a block of its own with (COM5)" instrument_block connected
check "the port is linked" linked com5
check "mode at 1200 baud succeeds" mode1200 boot-request
check "... and reports 1200" has boot-request "Baud:            1200"
check "the instrument sees 1200 baud" event "port opened at 1200 baud$"
check "the port goes" event "port gone"
check "... off the listing" listing rebooting
check "... not listed" lacks rebooting "VID_16D0"
check "... and unlinked" unlinked com5
check "the boot drive shows" event "drive shown: E:"
check "... among the drive roots" roots booted
check "... as E:" has booted 'E:\'
check "its INFO_UF2.TXT reads from Windows" win info cmd.exe /C type 'E:\INFO_UF2.TXT'
check "... as an RP2040's" has info "Model: Raspberry Pi RP2"
check "the image copies to E:" copy_image copy "$e2e_reference"
check "the instrument verifies it" event "image verified: $(($(stat -c %s "$e2e_reference") / 512)) blocks"
check "the drive is still there at once" roots just-written
check "... as E:" has just-written 'E:\'
check "then the drive goes" event "drive removed"
check "... from the drive roots" roots after-update
check "... all of it" lacks after-update 'E:\'
check "the instrument comes back" event "back in normal mode"
check "... listed" listing back
check "... with its port" instrument_block back
check "... linked" linked com5
timing "1200 baud to port gone" "port opened at 1200" "port gone"
timing "port gone to drive shown" "port gone" "drive shown"
timing "image arrived to drive removed" "image bytes arrived" "drive removed"

e2e_log "a damaged image is refused and the drive stays"
e2e_mark
check "a second boot request works" mode1200 boot-request-2
check "... the drive shows again" event "drive shown: E:"
check "the damaged image copies" copy_image copy-damaged "$damaged"
check "the instrument names the fault" event "image rejected: flash differs from the reference at $damaged_at$"
sleep 2.5
check "the drive stays" no_event "drive removed"
e2e_mark
check "stopping the instrument" e2e_sim_stop
check "... removes its drive" event "drive removed"
check "... from the roots" roots after-stop
check "... all of it" lacks after-stop 'E:\'
check "... and its drive link" unlinked e:
check "... and its port link" unlinked com5

e2e_log "fault: ignore-request"
sim ignore-request
check "mode succeeds" mode1200 ignored
check "the instrument sees the request" event "port opened at 1200 baud, request ignored"
sleep 1.5
check "no drive shows" no_event "drive shown"
check "the port stays listed" listing still-there
check "... with its port" instrument_block still-there
e2e_mark
check "a second request is seen again" mode1200 ignored-2
check "... as a new request" event "request ignored"

e2e_log "fault: late-drive"
sim late-drive
check "mode succeeds" mode1200 late
check "the port goes" event "port gone"
# Some 4 s after the port went.
check "the drive shows late" event "drive shown: E:"
timing "port gone to drive shown" "port gone" "drive shown"

e2e_log "fault: drive-stays"
sim drive-stays
mode1200 stays-request || true
check "the drive shows" event "drive shown: E:"
check "the image copies" copy_image stays-copy "$e2e_reference"
check "the instrument verifies it" event "image verified"
check "... and keeps its drive" event "drive stays"
sleep 2.5
check "the drive is still listed" roots stays
check "... as E:" has stays 'E:\'

e2e_log "fault: absent"
sim absent
check "not listed" listing absent
check "... at all" lacks absent "VID_16D0"
check "no port" unlinked com5
check "mode fails" exits_nonzero mode1200 absent-mode

e2e_log "fault: already-boot"
sim already-boot
check "the drive is there from the start" roots already
check "... as E:" has already 'E:\'
check "not listed" listing already-listing
check "... at all" lacks already-listing "VID_16D0"
check "the image copies" copy_image already-copy "$e2e_reference"
check "the instrument verifies it" event "image verified"
check "it restarts into normal mode" event "back in normal mode"
check "... listed" listing already-back
check "... with its port" instrument_block already-back
e2e_sim_stop

if [ $check_failures -gt 0 ]; then
    echo "$check_failures check(s) failed; logs in ${artifacts#"$e2e_root"/}"
    exit 1
fi
echo "all pieces work under Wine"
