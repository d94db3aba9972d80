#!/usr/bin/env bash
# Builds the pieces of the end-to-end runs, under Wine and on Linux, for runs that are then started
# side by side with RX47_E2E_PIECES_BUILT=yes, as the release's are.
#   tests/e2e/build-pieces.sh
set -euo pipefail
# shellcheck source=tests/lib/e2e-lib.sh
source "$(dirname "$0")/../lib/e2e-lib.sh"
e2e_build_pieces
