#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Exits non-zero on any failure.
# Stages that mostly wait run beside the ones that compute; each stage's wall time is printed at
# the end, also when a stage fails. The output of a stage run beside the others goes to
# build/test-run/<stage>.log and is shown when the run waits for it.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/build-folders.sh
source tools/build-folders.sh

run_log=build/test-run
mkdir -p "$run_log"
stage_times=$run_log/stage-times
run_began=$(date +%s)
: > "$stage_times"
# Every compilation of this run through the compiler cache, with its outcome, for the hit rates
# printed at the end.
export CCACHE_STATSLOG=$PWD/$run_log/ccache-stats.log
rm -f "$CCACHE_STATSLOG"

# stage_record <stage> <began, Unix s> <outcome>
stage_record() { printf '%s|%s|%s|%s\n' "$2" "$1" "$(($(date +%s) - $2))" "$3" >> "$stage_times"; }
outcome() { if [ "$1" = 0 ]; then echo passed; else echo "FAILED ($1)"; fi; }

# stage <name>: the stage under way has passed, this one begins.
stage_name="" stage_began=0
stage() {
    [ -z "$stage_name" ] || stage_record "$stage_name" "$stage_began" passed
    stage_name=$1 stage_began=$(date +%s)
    printf '\n== %s\n' "$1"
}

# beside <name> <command...>: a stage that runs while the next ones do, in a process group of its
# own, so that an interrupted run ends all of it. Its time is recorded when it ends.
beside_pids=() beside_names=()
beside() {
    local name=$1 began
    shift
    began=$(date +%s)
    printf '\n== %s (beside the next stages: %s/%s.log)\n' "$name" "$run_log" "$name"
    set -m
    (
        trap 'stage_record "$name" "$began" "$(outcome $?)"' EXIT
        trap 'trap - EXIT; stage_record "$name" "$began" stopped; exit 143' TERM
        "$@"
    ) > "$run_log/$name.log" 2>&1 &
    set +m
    beside_pids+=($!) beside_names+=("$name")
}

# settle [name...]: waits for those stages run beside (all when none is named) and shows their
# output; fails when any of them failed.
settle() {
    local i status=0 code pids=() names=()
    for i in "${!beside_pids[@]}"; do
        if [ $# -gt 0 ] && [[ " $* " != *" ${beside_names[$i]} "* ]]; then
            pids+=("${beside_pids[$i]}") names+=("${beside_names[$i]}")
            continue
        fi
        code=0
        wait "${beside_pids[$i]}" || code=$?
        printf '\n== %s (ran beside)\n' "${beside_names[$i]}"
        cat "$run_log/${beside_names[$i]}.log"
        [ "$code" = 0 ] || { echo "${beside_names[$i]} failed"; status=1; }
    done
    beside_pids=("${pids[@]}") beside_names=("${names[@]}")
    return $status
}

# Stages still running beside are stopped, then every stage's time, in the order they began.
finish() {
    local code=$? i
    for i in "${!beside_pids[@]}"; do
        kill -TERM -- "-${beside_pids[$i]}" 2> /dev/null || true
        wait "${beside_pids[$i]}" 2> /dev/null || true
    done
    [ -z "$stage_name" ] || stage_record "$stage_name" "$stage_began" "$(outcome "$code")"
    echo
    echo "Stage times (wall clock; a stage run beside others overlaps them):"
    sort -t '|' -k 1,1n -s "$stage_times" | awk -F'|' '{ printf "  %-44s %5d s  %s\n", $2, $3, $4 }'
    printf '  %-44s %5d s\n' "whole run" "$(($(date +%s) - run_began))"
    if [ -f "$CCACHE_STATSLOG" ]; then
        echo "The compiler cache in this run:"
        ccache --show-log-stats | sed 's/^/  /'
    fi
}
trap finish EXIT
trap 'exit 130' INT TERM HUP

stage "installs"
# Everything the run needs at once, before any compiling: one look at the archive instead of one
# per script, and unpacking beside the native build slowed both.
tools/install-deps.sh release
# Dated by the commit, as a release is: the release test compares its programs with these builds.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct HEAD)
export SOURCE_DATE_EPOCH
# In the release's own locale and time zone: the compiler cache counts the locale among what a
# compilation depends on, so only then does it serve the release's builds from these.
export TZ=UTC LC_ALL=C.UTF-8

stage "style"
# The project's own C++ follows the style that .clang-format states.
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# The Windows build's libpng and libjpeg, from Debian's sources, while the native build compiles:
# its last minutes are one large file that leaves the second core idle.
beside "MinGW libraries" nice -n 10 tools/build-mingw-deps.sh "$windows_build/deps"

stage "native build"
cmake -S . -B "$native_build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$native_build"

stage "waiting for the MinGW libraries"
settle "MinGW libraries"
# The Windows build computes while the stages below mostly wait; at a lower priority, so that
# what they time does not wait for the compiler. It takes the native build's icon tool, as a
# release does, instead of compiling JUCE once more for a build machine copy of it.
beside "Windows build" nice -n 10 tools/build-windows.sh "-DRX47_ICON_IMAGES=$PWD/$native_build/icon-images"

stage "fuzzing"
# The readers of outside text under libFuzzer for a bounded time each: the device port lookup on a
# command's output, the support record as found on disk, and Linux's mount table and os-release. Longer by hand, for instance
# build/fuzz/device_port_fuzz -runs=10000000 build/fuzz/corpus/device_port_fuzz tests/fuzz/seeds
CC=clang CXX=clang++ cmake -S tests/fuzz -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/fuzz
for fuzzer in device_port_fuzz:tests/fuzz/seeds support_record_fuzz:tests/fuzz/record-seeds mount_table_fuzz:tests/fuzz/mount-seeds; do
    name=${fuzzer%%:*} seeds=${fuzzer#*:}
    mkdir -p "build/fuzz/corpus/$name"
    if ! "build/fuzz/$name" -max_total_time=15 -print_final_stats=1 -artifact_prefix=build/fuzz/ \
            "build/fuzz/corpus/$name" "$seeds" > "build/fuzz/$name.log" 2>&1; then
        tail -n 40 "build/fuzz/$name.log"
        echo "$name found a failing input: see build/fuzz/"
        exit 1
    fi
    echo "$name: $(grep '^stat::number_of_executed_units' "build/fuzz/$name.log")"
done

stage "native unit tests"
(cd "$native_build" && xvfb-run -a -s "-screen 0 1024x768x24 -noreset" ctest --output-on-failure --no-tests=error)

# The Linux program against a simulated instrument, on through the Windows stages, in two lanes
# side by side: each a private mount namespace with its own display, sysfs, drives and /var/tmp,
# where JUCE keeps the lock that lets one copy of a program run.
beside "Linux end to end" tests/e2e/run-linux-e2e.sh --lanes 2

stage "waiting for the Windows build"
settle "Windows build"

# The maker's firmware step, and the build and unit tests with another image (not those that
# start the program): compiled files come from the compiler cache, so it mostly links.
beside "firmware swap" nice -n 10 tests/release/firmware-swap-test.sh

stage "Windows unit tests and program checks"
# The Windows build: its unit tests and resources, then the program under Wine.
tests/windows/unit-tests.sh "$windows_build/tests/windows/rx47_windows_tests.exe" \
    "$windows_build/tests/e2e/wine-drive.exe" "$windows_build/test-artifacts/unit-tests"
exe=$windows_build/VorlanRX47Updater.exe
python3 tests/windows/check-resources.py "$exe" resources/VorlanRX47Updater.manifest
python3 tests/windows/check-resources-test.py "$exe" resources/VorlanRX47Updater.manifest
tests/windows/smoke-test.sh "$exe" "$native_build/tests/send_close_request" "$windows_build/test-artifacts/smoke"
tests/windows/drive-lookup-test.sh "$windows_build/tests/windows/drive_lookup_probe.exe" \
    "$windows_build/tests/e2e/wine-drive.exe" "$windows_build/test-artifacts/drive-lookup"

stage "Wine end to end"
# The Windows program against a simulated instrument, scenario by scenario, in two lanes side by
# side, each with its own display, Wine prefix and server. The pieces' checks go first, on their
# own: beside the Windows checks, a drive-letter call of the late-drive check took 3 s.
tests/e2e/check-pieces.sh
tests/e2e/run-e2e.sh --lanes 2

stage "waiting for the Linux end to end and the firmware swap"
settle

stage "release"
# The release, compared byte for byte with the builds above; its packages checked and signed.
tests/release/release-test.sh "$native_build/tests/send_close_request"
stage_record "$stage_name" "$stage_began" passed
stage_name=""
