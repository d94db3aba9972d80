#!/usr/bin/env bash
# The boot drive lookup of the Windows build under Wine, through the platform layer:
# - a network drive or an optical drive is never offered to the lookup, even one that holds a
#   qualifying INFO_UF2.TXT earlier in the alphabet than the instrument's drive (a network drive's
#   server may be gone, an optical drive's disc spins up at each look);
# - every query of a drive is made with critical-error boxes off (Windows would show "There is no
#   disk in the drive" for an empty card reader slot): the program's entry, which the probe shares,
#   turns them off for the process before anything else, and nothing turns them on again. Wine's
#   relay trace shows the calls in order.
#   drive-lookup-test.sh <drive_lookup_probe.exe> <wine-drive.exe> <artifacts folder>
set -euo pipefail

probe=$(realpath "$1") wineDrive=$(realpath "$2") artifacts=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/lib/shell-lib.sh
source "$here/../lib/shell-lib.sh"
# shellcheck source=tests/lib/wine-session.sh
source "$here/../lib/wine-session.sh"
wine_session_of_script rx47-drives
mkdir -p "$artifacts" "$work/network" "$work/optical" "$work/instrument"

info=$'UF2 Bootloader v3.0\r\nModel: Raspberry Pi RP2\r\nBoard-ID: RPI-RP2\r\n'
printf '%s' "$info" > "$work/network/INFO_UF2.TXT"
printf '%s' "$info" > "$work/optical/INFO_UF2.TXT"
printf '%s' "$info" > "$work/instrument/INFO_UF2.TXT"
wine_session_add_drive "$wineDrive" B "$work/optical" optical
wine_session_add_drive "$wineDrive" D "$work/network" network
wine_session_add_drive "$wineDrive" E "$work/instrument"

"$WINE" reg add 'HKCU\Software\Wine\Debug' /v RelayInclude \
    /d 'KERNEL32.SetErrorMode;KERNEL32.SetThreadErrorMode;KERNEL32.GetFileAttributesW;KERNEL32.CreateFileW' /f > /dev/null 2>&1
WINEDEBUG=+relay "$WINE" "$probe" 2> "$artifacts/relay.log" | tr -d '\r' > "$artifacts/probe.out"
cat "$artifacts/probe.out"

probe_says() { grep -qx "$1" "$artifacts/probe.out"; }

# Each query of a path on a drive must come while the process's or the thread's mode has
# SEM_FAILCRITICALERRORS (1), and the process's mode must keep it to the end.
queries_are_quiet() {
    python3 - "$artifacts/relay.log" <<'CHECK'
import re, sys
process, thread, queries, loud = 0, 0, 0, 0
for line in open(sys.argv[1], errors="replace"):
    if (found := re.search(r"Call KERNEL32\.SetErrorMode\(([0-9a-f]+)\)", line)):
        process = int(found[1], 16)
    elif (found := re.search(r"Call KERNEL32\.SetThreadErrorMode\(([0-9a-f]+),", line)):
        thread = int(found[1], 16)
    elif re.search(r'Call KERNEL32\.(GetFileAttributesW|CreateFileW)\(.* L"[A-Za-z]:', line):
        queries += 1
        if not (process | thread) & 1:
            print("not quiet:", line.strip())
            loud += 1
if queries == 0:
    print("no drive query seen")
if not process & 1:
    print(f"process error mode left at {process}")
sys.exit(1 if loud or queries == 0 or not process & 1 else 0)
CHECK
}

check "neither the optical drive B: nor the network drive D: is offered to the lookup" probe_says "roots: C: E: Z:"
check "the instrument's drive E: is found" probe_says "boot drive: E:"
check "... and seen as an existing directory" probe_says "directory: yes"
check "every drive query is made without critical-error boxes, which stay off" queries_are_quiet
check_end "drive lookup test"
