#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/build-folders.sh
source tools/build-folders.sh

tools/install-deps.sh native
# Dated by the commit, as a release is: the release test compares its programs with these builds.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct HEAD)
export SOURCE_DATE_EPOCH

# The project's own C++ follows the style that .clang-format states.
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

cmake -S . -B "$native_build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$native_build"

# The device port lookup under libFuzzer for a bounded time; longer by hand with
# build/fuzz/device_port_fuzz -max_total_time=600 build/fuzz/corpus tests/fuzz/seeds
CC=clang CXX=clang++ cmake -S tests/fuzz -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/fuzz
mkdir -p build/fuzz/corpus
if ! build/fuzz/device_port_fuzz -max_total_time=20 -print_final_stats=1 -artifact_prefix=build/fuzz/ \
        build/fuzz/corpus tests/fuzz/seeds > build/fuzz/last-run.log 2>&1; then
    tail -n 40 build/fuzz/last-run.log
    echo "the fuzzer found a failing input: see build/fuzz/"
    exit 1
fi
grep "^stat::number_of_executed_units" build/fuzz/last-run.log

(cd "$native_build" && xvfb-run -a -s "-screen 0 1024x768x24 -noreset" ctest --output-on-failure --no-tests=error)

# The Linux program against a simulated instrument, in a private mount namespace.
tests/e2e/run-linux-e2e.sh

# The Windows build: its unit tests and resources, then the program under Wine.
tools/build-windows.sh
tests/windows/unit-tests.sh "$windows_build/tests/windows/rx47_windows_tests.exe" \
    "$windows_build/tests/e2e/wine-drive.exe" "$windows_build/test-artifacts/unit-tests"
exe=$windows_build/VorlanRX47Updater.exe
python3 tests/windows/check-resources.py "$exe" resources/VorlanRX47Updater.manifest
python3 tests/windows/check-resources-test.py "$exe" resources/VorlanRX47Updater.manifest
tests/windows/smoke-test.sh "$exe" "$native_build/tests/send_close_request" "$windows_build/test-artifacts/smoke"
tests/windows/drive-lookup-test.sh "$windows_build/tests/windows/drive_lookup_probe.exe" \
    "$windows_build/tests/e2e/wine-drive.exe" "$windows_build/test-artifacts/drive-lookup"

# The Windows program against a simulated instrument, scenario by scenario.
tests/e2e/check-pieces.sh
tests/e2e/run-e2e.sh

# The maker's firmware step, and the build and unit tests with another image.
tests/release/firmware-swap-test.sh

# The release, compared byte for byte with the builds above; its packages checked and signed.
tests/release/release-test.sh "$native_build/tests/send_close_request"
