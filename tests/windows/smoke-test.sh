#!/usr/bin/env bash
# The Windows build under Wine, in a virtual X display, put through the same window test as the
# Linux build: title, the screen's size with header, START and status line, a refused second
# copy, and the close request ending it with exit code 0.
#   smoke-test.sh <VorlanRX47Updater.exe> <send_close_request> <artifacts folder>
set -euo pipefail

exe=$(realpath "$1") sendCloseRequest=$(realpath "$2") artifacts=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/lib/wine-session.sh
source "$here/../lib/wine-session.sh"
wine_session_of_script rx47-smoke

# Started so that its exit code is the one that Windows records (windows-exit-code.sh).
"$here/../app/window-test.sh" "$sendCloseRequest" "$artifacts" "$here/../../resources/RX47_Header.png" \
    "$here/windows-exit-code.sh" "$exe"
