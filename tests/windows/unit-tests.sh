#!/usr/bin/env bash
# The unit tests of the Windows build under Wine, with the drives that its drive tests name: a
# network drive, an optical one and a removable one, each showing a private folder.
#   unit-tests.sh <rx47_windows_tests.exe> <wine-drive.exe> <artifacts folder>
set -euo pipefail

tests=$(realpath "$1") wineDrive=$(realpath "$2") artifacts=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/lib/wine-session.sh
source "$here/../lib/wine-session.sh"
wine_session_of_script rx47-unit
mkdir -p "$artifacts" "$work/network" "$work/optical" "$work/removable"

wine_session_add_drive "$wineDrive" N "$work/network" network
wine_session_add_drive "$wineDrive" O "$work/optical" optical
wine_session_add_drive "$wineDrive" R "$work/removable"

# Only failures on the terminal; every test's line in the log.
status=0
RX47_NETWORK_DRIVE=N: RX47_OPTICAL_DRIVE=O: RX47_REMOVABLE_DRIVE=R: "$WINE" "$tests" > "$artifacts/unit-tests.log" 2>&1 || status=$?
tr -d '\r' < "$artifacts/unit-tests.log" | grep -v -e '^\[ *\(RUN\|OK\) *\]' -e '^\[-*\]' -e '^$'
exit $status
