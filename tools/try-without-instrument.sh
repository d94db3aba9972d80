#!/usr/bin/env bash
# The Windows updater under Wine in front of a simulated VORLAN RX47, without the instrument.
# On a display: the window opens there with the instrument plugged in; press START, and when
# the program has quit (or its window is closed) everything is taken down again. Without a
# display: the end-to-end success scenario runs in a virtual one, keeping a screenshot of each
# step in build/windows/test-artifacts/e2e/success/.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/build-folders.sh
source tools/build-folders.sh

tools/build-windows.sh > /dev/null

if [ -z "${DISPLAY:-}" ]; then
    tests/e2e/run-e2e.sh success
    echo "Screenshots of each step: $windows_build/test-artifacts/e2e/success/"
    exit 0
fi

# shellcheck source=tests/lib/e2e-lib.sh
source tests/lib/e2e-lib.sh
work=$(mktemp -d /tmp/rx47-try.XXXXXX)
trap 'e2e_cleanup; rm -rf "$work"' EXIT

e2e_build_pieces
e2e_session_start "$work"
e2e_install_standins
export RX47_E2E_STATE="$work/instrument/state" RX47_E2E_CALL_LOG="$work/calls.log"
e2e_sim_start none "$work/instrument"

echo "A simulated VORLAN RX47 is connected on COM5. Press START in the updater's window."
"$WINE" "$windows_build/VorlanRX47Updater.exe" || true

echo "What the instrument saw:"
cat "$work/instrument/events.log"
