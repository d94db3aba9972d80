# shellcheck shell=bash
# Shared by the end-to-end scripts of tests/e2e/ and the release test: builds the pieces, runs one Wine session on a private
# prefix with a persistent server, installs the command stand-ins, and starts and stops the
# simulated instrument. Source it; the caller owns the EXIT trap and calls e2e_cleanup from it.

e2e_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=tools/build-folders.sh
source "$e2e_root/tools/build-folders.sh"
# check and trim, for the checks and the tables of cases.
# shellcheck source=tests/lib/shell-lib.sh
source "$e2e_root/tests/lib/shell-lib.sh"
e2e_reference="$e2e_root/resources/VorlanRX47.uf2"
e2e_sim="$e2e_root/$native_build/tests/e2e/simulated-instrument"

e2e_sim_pid=""
e2e_log() { printf '%s %s\n' "$(date +%T.%3N)" "$*"; }

e2e_die() { echo "e2e: $*" >&2; exit 1; }

# e2e_step <log> <command...>: quiet unless it fails.
e2e_step() {
    local log=$1
    shift
    "$@" > "$log" 2>&1 || { cat "$log" >&2; e2e_die "failed: $*"; }
}

# e2e_build_native <target...>: builds those targets of the native build, configuring it here if
# need be.
e2e_build_native() {
    local linux="$e2e_root/$native_build"
    mkdir -p "$linux"
    [ -f "$linux/build.ninja" ] \
        || e2e_step "$linux/configure.log" cmake -S "$e2e_root" -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release
    e2e_step "$linux/e2e-build.log" cmake --build "$linux" --target "$@"
}

# e2e_facts: the program's version, layout, colours and timings (rx47_...), from its own
# definitions as the native build writes them (tests/facts); built here if need be, unless the
# caller's pieces are.
e2e_facts() {
    local facts=$e2e_root/$native_build/tests/product-facts.sh
    [ -f "$facts" ] || [ "${RX47_E2E_PIECES_BUILT:-}" = yes ] || e2e_build_native rx47_product_facts
    # shellcheck source=/dev/null
    source "$facts"
}

# The pieces come from the project's two builds: the Windows one must be there
# (tools/build-windows.sh); of the native one only e2e_native_pieces are built (which the Linux
# scenarios use too). A run
# that another has started side by side (RX47_E2E_PIECES_BUILT=yes) finds them built: two builds at
# once in one folder would trip over each other.
# The native pieces of both runs: the simulated instrument, the tap that passes it the Linux
# program's tty settings, the screen reader, the close-request sender and the program's facts.
e2e_native_pieces=(simulated-instrument line-coding-tap screen-look send_close_request rx47_product_facts)
e2e_build_pieces() {
    local windows="$e2e_root/$windows_build"
    if [ "${RX47_E2E_PIECES_BUILT:-}" != yes ]; then
        [ -f "$windows/build.ninja" ] || e2e_die "no Windows build: run tools/build-windows.sh"
        e2e_build_native "${e2e_native_pieces[@]}"
        e2e_step "$windows/e2e-build.log" cmake --build "$windows" --target e2e_pnputil e2e_mode e2e_wine_drive e2e_planted e2e_wine_window
    fi

    e2e_pnputil="$windows/tests/e2e/pnputil.exe"
    e2e_mode="$windows/tests/e2e/mode.com"
    e2e_wine_drive="$windows/tests/e2e/wine-drive.exe"
    e2e_planted="$windows/tests/e2e/planted.exe"
    e2e_wine_window="$windows/tests/e2e/wine-window.exe"
}

# e2e_session_start <work folder>: the project's Wine session (a prefix of its own under the work
# folder, a persistent server, the caller's display or a private one), with the drive helper
# warmed up.
# shellcheck source=tests/lib/wine-session.sh
source "$e2e_root/tests/lib/wine-session.sh"

e2e_session_start() {
    wine_session_start "$1" || e2e_die "no Wine session"

    # The first mount manager call of a session takes about a second; pay it here, not while
    # the instrument is being timed.
    mkdir -p "$1/warm-up"
    "$WINE" "$e2e_wine_drive" add Y "$1/warm-up" > /dev/null 2>&1 || e2e_die "the drive helper does not work"
    "$WINE" "$e2e_wine_drive" del Y > /dev/null 2>&1
}

e2e_session_stop() {
    wine_session_stop
}

e2e_install_standins() {
    local system32="$WINEPREFIX/drive_c/windows/system32"
    cp "$e2e_pnputil" "$system32/pnputil.exe"
    cp "$e2e_mode" "$system32/mode.com"
}

# e2e_locale <name>: a locale of the system's (ru_RU.UTF-8, say) compiled into a folder of the
# Windows build's own, which LOCPATH then names: Wine takes the code pages and the language of a
# Windows in that locale from it, and the machine's own locales stay as they are. Made once per
# build, while runs started beside wait for it; prints the folder.
e2e_locale() {
    local name=$1 folder=$e2e_root/$windows_build/e2e-locales
    mkdir -p "$folder"
    (
        flock 9
        [ -f "$folder/$name/LC_CTYPE" ] && exit 0
        rm -rf "${folder:?}/$name"
        localedef -i "${name%%.*}" -f "${name#*.}" "$folder/$name" > "$folder/$name.log" 2>&1 \
            || { cat "$folder/$name.log" >&2; exit 1; }
    ) 9> "$folder/.lock" || e2e_die "no locale $name"
    echo "$folder"
}

# e2e_sim_start <fault> <work folder> [options]: waits until it is ready. Unless the options say
# otherwise it shows itself to Wine, and RX47_E2E_STATE must point at <work folder>/state for
# the pnputil stand-in.
e2e_sim_start() {
    local fault=$1 work=$2
    shift 2
    mkdir -p "$work"
    e2e_sim_log="$work/events.log"
    local before=0
    [ -f "$e2e_sim_log" ] && before=$(wc -l < "$e2e_sim_log")
    [ $# -gt 0 ] || set -- --helper "$e2e_wine_drive"
    "$e2e_sim" --fault "$fault" "$@" "$work" "$e2e_reference" >> "$work/simulator.out" 2>&1 &
    e2e_sim_pid=$!
    e2e_sim_from=$((before + 1))
    for _ in $(seq 100); do
        tail -n +"$((before + 1))" "$e2e_sim_log" 2> /dev/null | grep -q " ready$" && return 0
        kill -0 "$e2e_sim_pid" 2> /dev/null || break
        sleep 0.05
    done
    cat "$work/simulator.out" >&2
    e2e_die "the simulated instrument did not get ready"
}

# Stops it with SIGTERM, as a user pulling the cable: it removes its drive letter and port.
e2e_sim_stop() {
    local pid=$e2e_sim_pid
    e2e_sim_pid=""
    e2e_stop_instrument "$pid"
}

# e2e_stop_instrument <pid>: a simulated instrument stopped so, and its exit status.
e2e_stop_instrument() {
    [ -n "$1" ] || return 0
    kill -TERM "$1" 2> /dev/null || true
    local status=0
    wait "$1" || status=$?
    return $status
}

# Later waits and reads look only at what the simulator logs from now on.
e2e_mark() {
    e2e_sim_from=$(($(wc -l < "$e2e_sim_log") + 1))
}

# The simulator's log since its latest start or mark.
e2e_events() {
    tail -n +"${e2e_sim_from:-1}" "$e2e_sim_log" 2> /dev/null
}

# e2e_wait_event <pattern> <seconds>: waits for a line of it to match (grep -E).
e2e_wait_event() {
    local pattern=$1 seconds=$2
    local end=$((SECONDS + seconds))
    while [ $SECONDS -le $end ]; do
        e2e_events | grep -Eq -- "$pattern" && return 0
        sleep 0.05
    done
    return 1
}

# Milliseconds from its first line matching one pattern to the first later one matching another.
e2e_event_ms() {
    e2e_events | awk -v a="$1" -v b="$2" '$0 ~ a && !ta { ta = $1; next } $0 ~ b && ta && !tb { tb = $1 }
                                          END { if (ta && tb) print tb - ta; else print "?" }'
}

events_have() { e2e_events | grep -Eq -- "$1"; }
events_lack() { ! events_have "$1"; }

# The latest image that the instrument took is the reference, byte for byte. Reads the caller's
# sim_work.
received_is_reference() {
    local latest
    latest=$(find "$sim_work" -maxdepth 1 -name 'received-*-VorlanRX47.uf2' -printf '%T@ %p\n' | sort -n | tail -n 1)
    [ -n "$latest" ] && cmp -s "${latest#* }" "$e2e_reference"
}

# e2e_report_timing <end of the boot request, Unix ms>: the instrument's delays and which
# lookup found the drive. Reported, not judged: the outcome is what counts.
e2e_report_timing() {
    echo "    ...   port gone to drive shown: $(e2e_event_ms "port gone" "drive shown") ms;" \
         "image arrived to drive removed: $(e2e_event_ms "image bytes arrived" "drive removed") ms"
    echo "    ...   $(e2e_events | python3 "$e2e_root/bench/split-update-time.py" --looks /dev/stdin "${1:-?}")"
}

# The program under test ----------------------------------------------------------------------

# e2e_app_start <folder> <output file> <command...>: started in that folder, its pid in app_pid.
e2e_app_start() {
    local folder=$1 output=$2
    shift 2
    (cd "$folder" && exec "$@" > "$output" 2>&1) &
    app_pid=$!
}

# app_ended <seconds>: true once the program has ended, its exit code in app_code. Not in a
# subshell: only this shell can wait for its child.
app_ended() {
    local tenths=$(($1 * 10))
    app_code=running
    for _ in $(seq "$tenths"); do
        if ! kill -0 "$app_pid" 2> /dev/null; then
            app_code=0
            wait "$app_pid" || app_code=$?
            return 0
        fi
        sleep 0.1
    done
    return 1
}
ended_with() {   # ended_with <code> <seconds>
    app_ended "$2"
    [ "$app_code" = "$1" ] || { echo "    ...   exit code: $app_code"; return 1; }
}
running() { [ -n "${app_pid:-}" ] && kill -0 "$app_pid" 2> /dev/null; }
app_stop() {
    running || return 0
    kill "$app_pid" 2> /dev/null || true
    wait "$app_pid" 2> /dev/null || true
}

# The program's update record, at the file that the caller's record_file names: one block more
# for each update, written before its notice. record_mark counts its blocks so far.
record_blocks() { local blocks; blocks=$(grep -c '^=== ' "$(record_file)" 2> /dev/null) || true; echo "${blocks:-0}"; }
record_mark() { blocks_before=$(record_blocks); }
last_block() { awk '/^=== / { block = "" } { block = block $0 "\n" } END { printf "%s", block }' "$(record_file)"; }
last_block_has() { last_block | grep -qF -- "$1"; }
last_block_matches() { last_block | grep -Eq -- "$1"; }

# check_record <notice> <where the image is written>: what both programs' records tell of an
# update, in one block more since record_mark; the record kept beside the screenshots.
check_record() {
    local expected=$1 written_to=$2
    check "the update record has one block more" [ "$(record_blocks)" = $((blocks_before + 1)) ]
    check "... telling the notice" last_block_has "notice: $expected"
    case $expected in
        COMPLETED)
            check "... the image written whole" last_block_has "write: $(stat -c %s "$e2e_reference") bytes to $written_to"
            check "... and the new status line" last_block_has "status line: Update completed." ;;
        "ERROR (4)")
            check "... and each look for the drive" [ "$(last_block | grep -c "no boot drive")" = 6 ] ;;
    esac
    cp "$(record_file)" "$screen_dir/" 2> /dev/null || true
}

# e2e_report <name> <began ms>: one summary line for the scenario, counted in e2e_failed.
e2e_failed=0
e2e_summary=()
e2e_report() {
    local line failed
    line=$(printf '%-7s %-18s %6s s' "$([ "$check_failures" = 0 ] && echo passed || echo FAILED)" "$1" \
        "$(awk -v ms=$(($(date +%s%3N) - $2)) 'BEGIN { printf "%.1f", ms / 1000 }')")
    if [ "$check_failures" != 0 ]; then
        failed=$(printf '%s; ' "${check_failed[@]}")
        line+=" ($check_failures checks: ${failed%; })"
        e2e_failed=$((e2e_failed + 1))
    fi
    echo "  $line"
    e2e_summary+=("$line")
}

# e2e_run_table <function> <row...> -- [name...]: checks the names, then calls the function
# with each wanted row's fields ("|" between them, blanks trimmed); the first field is the name.
e2e_run_table() {
    local run=$1 rows=() row name fields field raw
    shift
    while [ "$1" != -- ]; do rows+=("$1"); shift; done
    shift
    for name in "$@"; do
        printf '%s\n' "${rows[@]}" | grep "^ *$name *|" > /dev/null || e2e_die "no scenario $name"
    done
    for row in "${rows[@]}"; do
        fields=()
        IFS='|' read -ra raw <<< "$row"
        for field in "${raw[@]}"; do fields+=("$(trim "$field")"); done
        [ $# -eq 0 ] || [[ " $* " == *" ${fields[0]} "* ]] || continue
        "$run" "${fields[@]}"
    done
}

# Closes a run of e2e_report lines; false when any scenario failed.
e2e_summarise() {
    echo
    printf '%s\n' "${e2e_summary[@]}"
    echo "whole run: $(($(date +%s) - $1)) s; artifacts in ${2#"$e2e_root"/}"
    [ "$e2e_failed" = 0 ] || { echo "$e2e_failed scenario(s) failed"; return 1; }
    echo "all scenarios passed"
}

# e2e_run_lanes <lanes> <work folder> <row...> -- [scenario...]: the scenarios named, or all of
# the table's, dealt out in turn to that many runs of the calling script side by side, each
# taking the pieces as built; each lane's output is shown once all have ended. False when a
# scenario failed in any lane. The caller's EXIT trap calls e2e_lanes_stop.
e2e_lane_pids=()
e2e_run_lanes() {
    local lanes=$1 work=$2 names=() lane_names lane n code status=0 began
    shift 2
    began=$(date +%s)
    e2e_run_table e2e_lane_name "$@"
    for ((lane = 0; lane < lanes; lane++)); do
        lane_names=()
        for ((n = lane; n < ${#names[@]}; n += lanes)); do lane_names+=("${names[$n]}"); done
        [ ${#lane_names[@]} -gt 0 ] || continue
        e2e_log "lane $((lane + 1)): ${lane_names[*]}"
        env -u DISPLAY RX47_E2E_PIECES_BUILT=yes "$0" "${lane_names[@]}" > "$work/lane-$lane.log" 2>&1 &
        e2e_lane_pids+=($!)
    done
    for lane in "${!e2e_lane_pids[@]}"; do
        code=0
        wait "${e2e_lane_pids[$lane]}" || code=$?
        echo
        echo "lane $((lane + 1)):"
        cat "$work/lane-$lane.log"
        [ "$code" = 0 ] || status=1
    done
    e2e_lane_pids=()
    echo
    echo "scenarios in $lanes lanes: $(($(date +%s) - began)) s"
    [ $status = 0 ] || { echo "scenarios failed in a lane"; return 1; }
    echo "all scenarios passed"
}
e2e_lane_name() { names+=("$1"); }
e2e_lanes_stop() {
    local pid
    for pid in "${e2e_lane_pids[@]}"; do kill -TERM "$pid" 2> /dev/null || true; done
    for pid in "${e2e_lane_pids[@]}"; do wait "$pid" 2> /dev/null || true; done
    e2e_lane_pids=()
}

e2e_cleanup() {
    e2e_sim_stop || true
    e2e_session_stop
}
