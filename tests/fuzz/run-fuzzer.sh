#!/usr/bin/env bash
# One reader of outside text under libFuzzer, for a bounded time, from its seeds and the corpus
# that earlier runs grew; a failing input is kept in build/fuzz/.
#   tests/fuzz/run-fuzzer.sh <fuzzer> <seconds>
# Longer by hand, for instance:
#   build/fuzz/device_port_fuzz -runs=10000000 -artifact_prefix=build/fuzz/ build/fuzz/corpus/device_port_fuzz tests/fuzz/seeds
set -euo pipefail
cd "$(dirname "$0")/../.."
name=$1 seconds=$2
declare -A seeds=(
    [device_port_fuzz]=tests/fuzz/seeds              # a device listing command's output
    [update_record_fuzz]=tests/fuzz/record-seeds    # the update record as found on disk
    [mount_table_fuzz]=tests/fuzz/mount-seeds        # Linux's mount table and os-release
)
[ -n "${seeds[$name]:-}" ] || { echo "no such fuzzer: $name" >&2; exit 2; }
mkdir -p "build/fuzz/corpus/$name"
log=build/fuzz/$name.log
if ! "build/fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix=build/fuzz/ \
        "build/fuzz/corpus/$name" "${seeds[$name]}" > "$log" 2>&1; then
    tail -n 40 "$log"
    echo "$name found a failing input: see build/fuzz/"
    exit 1
fi
echo "$name: $(grep '^stat::number_of_executed_units' "$log")"
