#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Exits non-zero on any failure.
# The stages are CTest tests (tests/stages/CMakeLists.txt): each declares the builds it needs and
# how many processors it keeps busy, and CTest runs them side by side from that. Arguments go to
# CTest, for instance -L e2e for one kind of stage with the builds it needs, or -R '^unit\.'.
set -euo pipefail
cd "$(dirname "$0")/.."

run_began=$(date +%s)
stages=build/stages
mkdir -p "$stages"
# Every compilation of this run through the compiler cache, with its outcome, for the hit rates
# printed at the end.
export CCACHE_STATSLOG=$PWD/$stages/ccache-stats.log
rm -f "$CCACHE_STATSLOG"

echo "== installs for the native build"
# What the native build needs, before anything; the rest, the stage "installs", beside that build.
installs_began=$(date +%s)
tools/install-deps.sh build
echo "installs for the native build: $(($(date +%s) - installs_began)) s"
# Dated by the commit, as a release is: the release test compares its programs with these builds.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct HEAD)
export SOURCE_DATE_EPOCH
# In the release's own locale and time zone: the compiler cache counts the locale among what a
# compilation depends on, so only then does it serve the release's builds from these.
export TZ=UTC LC_ALL=C.UTF-8

cmake -S tests/stages -B "$stages" > "$stages/configure.log" || { cat "$stages/configure.log"; exit 1; }

# CTest in a process group of its own, so that an interrupted run ends every stage under way;
# each stage cleans up after itself when ended.
status=0
set -m
ctest --test-dir "$stages" -j4 --output-on-failure --no-tests=error "$@" &
ctest_pid=$!
set +m
trap 'kill -TERM -- "-$ctest_pid" 2> /dev/null; wait "$ctest_pid"; exit 130' INT TERM HUP
wait "$ctest_pid" || status=$?

printf '  %-44s %5d s\n' "whole run, installs included" "$(($(date +%s) - run_began))"
if [ -f "$CCACHE_STATSLOG" ]; then
    echo "The compiler cache in this run:"
    ccache --show-log-stats | sed 's/^/  /'
fi
exit $status
