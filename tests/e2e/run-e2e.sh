#!/usr/bin/env bash
# The Windows updater under Wine, in front of the simulated instrument, used as a person would:
# find its window, press START, read the notice, press OK. One scenario a row of the table below;
# each gets a fresh instrument and program start on one shared prefix and a warm Wine server.
# Screenshots, OCR text and logs go to build/windows/test-artifacts/e2e/<scenario>/.
# Needs an X display: the caller's DISPLAY, or a private Xvfb that the script starts.
#   tests/e2e/run-e2e.sh [--lanes N] [scenario...]    all scenarios, or only those named
# With --lanes, the scenarios are dealt out in turn to N runs side by side, each with a display,
# Wine prefix and server of its own (the scenarios mostly wait for the program and the
# instrument). Exits non-zero when any scenario fails.
set -euo pipefail
# shellcheck source=tests/lib/e2e-lib.sh
source "$(dirname "$0")/../lib/e2e-lib.sh"
# shellcheck source=tests/lib/screen-lib.sh
source "$(dirname "$0")/../lib/screen-lib.sh"

artifacts="$e2e_root/$windows_build/test-artifacts/e2e"
built_exe="$e2e_root/$windows_build/VorlanRX47Updater.exe"

# Each round restarts the instrument in the given behaviour unless it already shows it, presses
# START and expects the notice. "prepare" names the scenario's functions below: prepare_<it>
# runs before the program starts, checks_<it> after each round's own checks, undo_<it> at the
# end. At the end the program has quit after COMPLETED ("quits"), or is closed from its title
# bar ("close"), or first meets a second copy of itself ("second-copy") or has keys typed
# ahead during an update ("type-ahead", screen-lib.sh).
#  scenario        | prepare      | rounds: behaviour > notice, ...                | end
scenarios=(
  "success         | -            | none > COMPLETED                               | quits"
  "keyboard        | keys         | none > COMPLETED                               | quits"
  "keys-ahead      | keys         | -                                              | type-ahead"
  "already-boot    | -            | already-boot > COMPLETED                       | quits"
  "late-drive      | -            | late-drive > COMPLETED                         | quits"
  "no-instrument   | -            | absent > ERROR (1), absent > ERROR (1)         | close"
  "no-cmd          | hide-cmd     | none > ERROR (2), none > ERROR (2)             | close"
  "request-ignored | -            | ignore-request > ERROR (4)                     | close"
  "drive-stays     | -            | drive-stays > ERROR (6)                        | close"
  "retry           | -            | ignore-request > ERROR (4), none > COMPLETED   | quits"
  "listing-hangs   | hang-pnputil | none > ERROR (1)                               | close"
  "mode-hangs      | hang-mode    | none > ERROR (2)                               | close"
  "planted         | plant        | none > COMPLETED                               | quits"
  "no-record       | block-record | ignore-request > ERROR (4), none > COMPLETED   | quits"
  "other-board     | other-board  | none > COMPLETED                               | quits"
  "pnputil-1809    | pnputil-1809 | none > COMPLETED                               | quits"
  "code-page       | russian      | none > COMPLETED                               | quits"
  "second-copy     | -            | -                                              | second-copy"
  "close           | -            | -                                              | close"
)

# No mouse at all: the window brought to the front, Tab round to START, Return, and Return for OK.
prepare_keys() { screen_input=keys; }
undo_keys() { screen_input=mouse; }
# For type_ahead.
ignore_requests() {
    e2e_sim_stop || true
    e2e_sim_start ignore-request "$sim_work"
    current_behaviour=ignore-request
    calls_from=$(($( (cat "$calls_log" 2> /dev/null || true) | wc -l) + 1))
}
one_run_only() { calls_are 1 1; }

# The notice as Windows tells it (wine-window.exe): its lines in notice_facts, none when no notice
# has that title (another notice than the one expected), so that its checks fail and the lane
# plays on.
notice_facts=""
probe_notice() { notice_facts=$("$WINE" "$e2e_wine_window" describe "$1" 2> /dev/null | tr -d '\r') || notice_facts=""; }
# For the screenshots: the window drawn anew, whole, through Windows (wine-window.exe), as an X
# exposure only copies Wine's own picture of it. It returns once the program has drawn it, so a
# loaded machine cannot have the steady looks see the old picture; a program that no longer
# draws holds it only for the time limit.
screen_repaint() { timeout 30 "$WINE" "$e2e_wine_window" repaint "$screen_title" > /dev/null 2>&1 || true; }
notice_says() { grep -qxF -- "$1" <<< "$notice_facts"; }
notice_in_front() { probe_notice "ERROR (4)" && notice_says "in front of its owner yes"; }
# Centred on the main window, within a pixel or two of rounding.
notice_centred() {
    local dx dy
    read -r dx dy < <(sed -n 's/^centre from the owner.s //p' <<< "$notice_facts")
    [ -n "$dx" ] && [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ]
}
check_notice_window() {
    probe_notice "$1"
    check "the notice is the system's task dialog: a dialog with no text control 0xFFFF" \
        eval 'notice_says "class #32770" && notice_says "text control no"'
    check "... with no Close in its window menu" notice_says "close in window menu no"
    check "... owned by the main window, which takes no input while it is open" \
        eval 'notice_says "owner \"$screen_title\"" && notice_says "owner enabled no"'
    check "... in front of it and centred on it" eval 'notice_says "in front of its owner yes" && notice_centred'
    [ -z "$notice_facts" ] || echo "$notice_facts" > "$screen_dir/notice-$(echo "$1" | tr -d '()' | tr ' [:upper:]' '-[:lower:]').txt"
}

# cmd.exe gone from system32: mode cannot run.
prepare_hide_cmd() { mv "$system32/cmd.exe" "$system32/cmd.exe.hidden"; }
checks_hide_cmd() { check "... mode could not run" calls_are 1 0; }
undo_hide_cmd() { mv "$system32/cmd.exe.hidden" "$system32/cmd.exe"; }

# The pnputil or mode stand-in hangs, as on a wedged driver, until the updater ends it.
prepare_hang_pnputil() { export RX47_E2E_HANG=pnputil; }
checks_hang_pnputil() { check "the hanging pnputil was ended" wait_for 10 none_left pnputil.exe; }
prepare_hang_mode() { export RX47_E2E_HANG=mode; }
checks_hang_mode() {
    check "... mode ran once" calls_are 1 1
    check "cmd.exe and the hanging mode it started were both ended" wait_for 10 none_left mode.com cmd.exe
}

# Look-alikes of the commands in the updater's folder, which is also its working folder.
prepare_plant() {
    program_dir="$scenario_work/Downloads"
    program_exe="$program_dir/VorlanRX47Updater.exe"
    mkdir -p "$program_dir"
    cp "$built_exe" "$program_exe"
    local command
    for command in pnputil.exe cmd.exe mode.com mode.exe; do cp "$e2e_planted" "$program_dir/$command"; done
}
checks_plant() { check "none of the look-alikes beside the updater ran" nothing_planted_ran; }

# The update record's folder cannot be made (a file has the maker's folder's name): the updates
# go as they go with it, and no record appears.
record_folder() { echo "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Ardentwave/VorlanRX47Updater"; }
record_file() { echo "$(record_folder)/update-record.txt"; }
prepare_block_record() {
    record_kept=no
    rm -rf "$(dirname "$(record_folder)")"
    mkdir -p "$(dirname "$(dirname "$(record_folder)")")"
    echo "not a folder" > "$(dirname "$(record_folder)")"
}
checks_block_record() { check "no update record was written" [ ! -e "$(record_file)" ]; }
undo_block_record() { rm -f "$(dirname "$(record_folder)")"; record_kept=yes; }

# Another RP2040 board in its bootloader at F: before START, its drive just like the one the
# instrument's boot ROM shows: only the instrument's, new since the boot request, is written.
other_board_folder() { echo "$instruments/other-board-F"; }
prepare_other_board() {
    mkdir -p "$(other_board_folder)"
    printf 'UF2 Bootloader v3.0\r\nModel: Raspberry Pi RP2\r\nBoard-ID: RPI-RP2\r\n' > "$(other_board_folder)/INFO_UF2.TXT"
    "$WINE" "$e2e_wine_drive" add F "$(other_board_folder)" > /dev/null 2>&1 || e2e_die "no drive F: for the other board"
}
checks_other_board() {
    check "the other board's drive F: holds nothing but its INFO_UF2.TXT" [ "$(ls -A "$(other_board_folder)")" = INFO_UF2.TXT ]
    check "... passed over, as the record says" last_block_has "passed over, there before the request or on another USB port: F:"
}
undo_other_board() {
    "$WINE" "$e2e_wine_drive" del F > /dev/null 2>&1 || true
    rm -rf "$(other_board_folder)"
}

# Windows 10 version 1809 and older: pnputil knows no /enum-devices and prints its usage; the
# instrument's port is in the registry's device records alone, where SetupAPI finds it.
instrument_record='HKLM\System\CurrentControlSet\Enum\USB\VID_16D0&PID_13A1'
prepare_pnputil_1809() {
    export RX47_E2E_PNPUTIL=1809
    local key="$instrument_record\\RX47-0A1B2C3D"
    "$WINE" reg add "$key" /v ClassGUID /d '{4d36e978-e325-11ce-bfc1-08002be10318}' /f > /dev/null 2>&1 \
        && "$WINE" reg add "$key\\Device Parameters" /v PortName /d COM5 /f > /dev/null 2>&1 \
        || e2e_die "the instrument's port could not be recorded in the registry"
}
pnputil_failed() { calls | grep -q " pnputil /enum-devices /connected => 87$"; }
checks_pnputil_1809() {
    check "pnputil printed its usage and failed" pnputil_failed
    check "... so the Ports class served, through SetupAPI" last_block_has "Ports class through SetupAPI, as the listing could not list:"
    check "... with the instrument's port" last_block_has 'USB\VID_16D0&PID_13A1\RX47-0A1B2C3D: port name "COM5"'
}
undo_pnputil_1809() {
    unset RX47_E2E_PNPUTIL
    "$WINE" reg delete "$instrument_record" /f > /dev/null 2>&1 || true
}

# A Windows in Russian: commands write in code page 866, which the record must read as such.
prepare_russian() { program_env=(LOCPATH="$(e2e_locale ru_RU.UTF-8)" LC_ALL=ru_RU.UTF-8); }
pnputil_writes_cp866() {
    local listing=$scenario_work/listing-866.txt
    env -u RX47_E2E_CALL_LOG "${program_env[@]}" "$WINE" "$system32/pnputil.exe" /enum-devices /connected > "$listing" 2> /dev/null
    iconv -f CP866 -t UTF-8 "$listing" | grep -q "Описание устройства:" && ! grep -q "Описание устройства:" "$listing"
}
checks_russian() {
    check "pnputil writes its Russian in code page 866" pnputil_writes_cp866
    check "... which the record holds as the Russian it is" \
        last_block_has "| Описание устройства:        Последовательное USB-устройство (COM5)"
}
undo_russian() { program_env=(); }

work=$(mktemp -d /tmp/rx47-e2e.XXXXXX)
# The instruments' folders, with their boot drives, in memory: the program flushes the image to the
# drive (FlushFileBuffers, an fsync under Wine), which on a disk busy with other writes can take
# seconds, by which time the instrument has restarted and the run ends with ERROR (5).
instruments=$(mktemp -d /dev/shm/rx47-e2e-instruments.XXXXXX)
undo=""   # the undo_ function of the scenario under way, for an interrupted run

finish() {
    e2e_lanes_stop
    app_stop
    [ -z "$undo" ] || "$undo"
    e2e_cleanup
    rm -rf "$work" "$instruments"
}
trap finish EXIT
trap 'exit 130' INT TERM HUP

# What the instrument and the command stand-ins saw ---------------------------------------------

calls() { tail -n +"$calls_from" "$calls_log" 2> /dev/null || true; }
calls_are() { [ "$(calls | grep -c " pnputil ")" = "$1" ] && [ "$(calls | grep -c " mode ")" = "$2" ]; }
mode_call_as_expected() { calls | grep " mode " | grep -q " mode COM5: Baud=1200 Parity=N Data=8 Stop=1 => 0$"; }
# Processes of this run's Wine prefix whose command line names the program.
wine_processes() {
    local pid
    for pid in $(pgrep -f -- "$1" || true); do
        grep -qzx "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" 2> /dev/null && echo "$pid"
    done
}
none_left() { local p; for p in "$@"; do [ -z "$(wine_processes "$p")" ] || return 1; done; }
nothing_planted_ran() { ! grep -q " planted " "$calls_log" 2> /dev/null; }
no_links() { [ ! -L "$WINEPREFIX/dosdevices/e:" ] && [ ! -L "$WINEPREFIX/dosdevices/com5" ]; }

# The update record (e2e-lib.sh), with what Windows adds: the system's build, and the listing
# and the mode command.
record_kept=yes
check_windows_record() {
    local expected=$1
    check_record "$expected" E:
    check "... and the system with its build number" last_block_matches '^System: Windows .* \(build [0-9]+\) under Wine$'
    if [ "$expected" = "ERROR (4)" ]; then
        check "... the instrument's block of the listing" last_block_has "listing: Instance ID:"
        check "... the mode command's exit code" last_block_has "Mode COM5: Baud=1200 Parity=N Data=8 Stop=1: exit code 0"
        check "... and what it said" last_block_has "| Status for device COM5:"
    fi
}

# What each outcome must have left in the instrument's log and the call log, and what the
# scenario's own checks_ function adds.
check_round() {
    local behaviour=$1 expected=$2
    check_notice_window "$expected"
    [ "$record_kept" = no ] || check_windows_record "$expected"
    case $expected in
        COMPLETED)
            check "the instrument verified the image" events_have "image verified"
            check "... the file on the drive is the reference byte for byte" received_is_reference
            check "... and left its boot drive" events_have "drive removed"
            if [ "$behaviour" = already-boot ]; then
                # The listing tells that the instrument is not in normal mode: the drive can only be its.
                check "only the listing ran, the image was written at once" calls_are 1 0
                check "... and no boot request came" events_lack "port opened"
            else
                check "pnputil and mode ran once each" calls_are 1 1
                check "... mode set COM5 to 1200 8N1 and succeeded" mode_call_as_expected
                check "the instrument saw the 1200 baud request" events_have "port opened at 1200 baud$"
                e2e_report_timing "$(calls | awk '$3 == "mode" { end = $2 } END { print end }')"
            fi ;;
        "ERROR (1)")
            check "pnputil ran, mode did not" calls_are 1 0
            check "no boot request reached the instrument" events_lack "port opened" ;;
        "ERROR (2)")
            check "pnputil ran once" [ "$(calls | grep -c " pnputil ")" = 1 ]
            check "no boot request reached the instrument" events_lack "port opened" ;;
        "ERROR (4)")
            check "pnputil and mode ran once each" calls_are 1 1
            check "the instrument saw the request and ignored it" events_have "request ignored$"
            check "no drive showed" events_lack "drive shown" ;;
        "ERROR (6)")
            check "pnputil and mode ran once each" calls_are 1 1
            check "the instrument verified the image" events_have "image verified"
            check "... the file on the drive is the reference byte for byte" received_is_reference
            check "... but kept its drive" events_lack "drive removed" ;;
    esac
    [ "$prepare" = - ] || ! declare -F "checks_${prepare//-/_}" > /dev/null || "checks_${prepare//-/_}"
}

# Scenarios -------------------------------------------------------------------------------------

run_round() {
    local behaviour=$1
    if [ "$behaviour" != "$current_behaviour" ]; then
        e2e_sim_stop || true
        e2e_sim_start "$behaviour" "$sim_work"
        current_behaviour=$behaviour
    fi
    e2e_mark
    calls_from=$(($( (cat "$calls_log" 2> /dev/null || true) | wc -l) + 1))
    record_mark
    play_round "$@"
}

second_copy() {
    local second=0
    (cd "$scenario_work" && timeout 30 "$e2e_root/tests/windows/windows-exit-code.sh" "$installed_exe" \
        > "$scenario_work/second.out" 2>&1) || second=$?
    check "a second copy exits with code 0" [ "$second" = 0 ]
    check "... opening no second window" one_main_window
    check "... while the first runs on" running
    shot after-second-copy
}

run_scenario() {
    local name=$1 prepare=$2 end=$4 rounds=() began
    [ "$3" = - ] || IFS=, read -ra rounds <<< "$3"
    echo "scenario $name"
    began=$(date +%s%3N)

    # Seen by the functions called from here.
    local screen_dir="$artifacts/$name" scenario_work="$work/$name"
    local sim_work="$instruments/$name" calls_log="$work/$name/calls.log" calls_from=1
    local program_exe=$installed_exe program_dir="$work/$name" app_pid current_behaviour=none program_env=()
    local screen_shots=0 check_failures=0 check_failed=() blocks_before=0
    mkdir -p "$screen_dir" "$scenario_work"
    # Each scenario's updates alone in the record, which keeps only the latest runs.
    rm -f "$(record_file)"

    # The first behaviour is there before the program starts, as a plugged-in instrument.
    [ ${#rounds[@]} = 0 ] || current_behaviour=$(trim "${rounds[0]%%>*}")
    export RX47_E2E_STATE="$sim_work/state" RX47_E2E_CALL_LOG="$calls_log"
    e2e_sim_start "$current_behaviour" "$sim_work"
    if [ "$prepare" != - ]; then
        declare -F "undo_${prepare//-/_}" > /dev/null && undo="undo_${prepare//-/_}"
        "prepare_${prepare//-/_}"
    fi

    # No widget may be under the pointer when the window opens: it would keep its mouse-over state.
    park_pointer
    # Started so that its exit code is the one that Windows records (windows-exit-code.sh).
    e2e_app_start "$program_dir" "$scenario_work/program.out" env "${program_env[@]}" \
        "$e2e_root/tests/windows/windows-exit-code.sh" "$program_exe"
    play_session "$end" "${rounds[@]}"

    app_stop
    unset RX47_E2E_HANG
    [ -z "$undo" ] || { "$undo"; undo=""; }
    check "the instrument stops cleanly" e2e_sim_stop
    check "... leaving no drive letter or port behind" no_links
    cp "$sim_work/events.log" "$screen_dir/instrument-events.log" 2> /dev/null || true
    cp "$calls_log" "$scenario_work/program.out" "$screen_dir/" 2> /dev/null || true
    e2e_report "$name" "$began"
}

# Set-up --------------------------------------------------------------------------------------

[ -f "$built_exe" ] || e2e_die "no $built_exe: build it with tools/build-windows.sh"
for tool in xdotool import convert Xvfb python3; do
    command -v "$tool" > /dev/null || e2e_die "$tool is missing"
done

run_began=$(date +%s)
e2e_log "building the pieces"
e2e_build_pieces

if [ "${1:-}" = --lanes ]; then
    e2e_run_lanes "$2" "$work" "${scenarios[@]}" -- "${@:3}"
    exit
fi

e2e_log "starting the Wine session"
e2e_session_start "$work"
e2e_log "display $DISPLAY"
e2e_install_standins
system32="$WINEPREFIX/drive_c/windows/system32"
# With no window manager Wine would wait 2 s for one on every hidden window; unmanaged, it draws
# its own frames and hides at once.
"$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f > /dev/null 2>&1
# Wine draws a caption grey while it takes another window for the active one, and which one it
# takes when a screenshot is made is not always the one clicked last: inactive captions get the
# active ones' colours, so that no picture depends on it.
for caption in InactiveTitle:ActiveTitle GradientInactiveTitle:GradientActiveTitle InactiveTitleText:TitleText; do
    colour=$("$WINE" reg query 'HKCU\Control Panel\Colors' /v "${caption#*:}" 2> /dev/null \
        | tr -d '\r' | awk -v name="${caption#*:}" '$1 == name { print $3, $4, $5 }')
    [ -n "$colour" ] || e2e_die "no colour ${caption#*:} in Wine's registry"
    "$WINE" reg add 'HKCU\Control Panel\Colors' /v "${caption%%:*}" /d "$colour" /f > /dev/null 2>&1
done
installed_exe="$WINEPREFIX/drive_c/Program Files/VorlanRX47Updater/VorlanRX47Updater.exe"
mkdir -p "$(dirname "$installed_exe")"
cp "$built_exe" "$installed_exe"
e2e_log "ready after $(($(date +%s) - run_began)) s"

clear_artifacts() { rm -rf "${artifacts:?}/$1"; }
e2e_run_table clear_artifacts "${scenarios[@]}" -- "$@"
e2e_run_table run_scenario "${scenarios[@]}" -- "$@"
e2e_summarise "$run_began" "$artifacts"
