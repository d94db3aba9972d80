#!/usr/bin/env bash
# A build's own CTest tests under a private Xvfb, where a skipped test fails the run: a test that
# skips has checked nothing, whatever the machine it ran on lacked.
#   tests/stages/ctest-without-skips.sh <build folder> [ctest arguments...]
set -euo pipefail
build=$1
shift
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
    ctest --test-dir "$build" --output-on-failure --no-tests=error "$@" 2>&1 | tee "$log" || status=$?
if grep -q '(Skipped)' "$log"; then
    echo "skipped tests count as failed: each must run on the machine that runs the test command"
    exit 1
fi
exit $status
