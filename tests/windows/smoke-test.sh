#!/usr/bin/env bash
# The Windows build under Wine, in a virtual X display, put through the same window test as the
# Linux build: title, the screen's size with header, START and status line, a refused second
# copy, and the close request ending it with exit code 0.
#   smoke-test.sh <VorlanRX47Updater.exe> <send_close_request> <artifacts folder>
set -euo pipefail

exe=$(realpath "$1") sendCloseRequest=$(realpath "$2") artifacts=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/rx47-smoke.XXXXXX)

# shellcheck source=tests/lib/wine-session.sh
source "$here/../lib/wine-session.sh"
trap 'wine_session_stop; rm -rf "$work"' EXIT
wine_session_start "$work"

"$here/../app/window-test.sh" "$sendCloseRequest" "$artifacts" "$here/../../resources/RX47_Header.png" "$WINE" "$exe"
