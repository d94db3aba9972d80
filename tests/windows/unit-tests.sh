#!/usr/bin/env bash
# The unit tests of the Windows build under Wine, with the drives that its drive tests name: a
# network drive and a removable one, both showing a private folder.
#   unit-tests.sh <rx47_windows_tests.exe> <wine-drive.exe> <artifacts folder>
set -euo pipefail

tests=$(realpath "$1") wineDrive=$(realpath "$2") artifacts=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/rx47-unit.XXXXXX)
mkdir -p "$artifacts" "$work/network" "$work/removable"

# shellcheck source=tests/lib/wine-session.sh
source "$here/../lib/wine-session.sh"
drives_added=()
finish() {
    for letter in "${drives_added[@]}"; do "$WINE" "$wineDrive" del "$letter" > /dev/null 2>&1 || true; done
    wine_session_stop
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT TERM HUP
wine_session_start "$work"

"$WINE" "$wineDrive" add N "$work/network" network && drives_added+=(N)
"$WINE" "$wineDrive" add R "$work/removable" && drives_added+=(R)

RX47_NETWORK_DRIVE=N: RX47_REMOVABLE_DRIVE=R: "$WINE" "$tests" 2>&1 | tr -d '\r' | tee "$artifacts/unit-tests.log"
