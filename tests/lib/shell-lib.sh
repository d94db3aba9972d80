# shellcheck shell=bash
# Helpers shared by the test scripts. Source it.

# trim <text>: the text without the blanks (spaces, tabs, newlines) at its start and end, printed
# without a newline; the tables of cases use it on the fields between their "|".
trim() { local t=$1; t=${t#"${t%%[![:space:]]*}"}; printf '%s' "${t%"${t##*[![:space:]]}"}"; }

# wait_for <seconds> <command...>: true as soon as the command is, false once the time is up.
wait_for() {
    local tenths=$(($1 * 10))
    shift
    for _ in $(seq "$tenths"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# fails <command...>: true when the command fails, its output dropped.
fails() { ! "$@" > /dev/null 2>&1; }

# check <what> <command...>: runs the command as a check, says how it went, and counts the
# failures in check_failures, naming them in check_failed for a summary (a CI log may keep only
# its start and its end).
check_failures=0
check_failed=()
check() {
    local what=$1
    shift
    if "$@"; then
        echo "    ok    $what"
    else
        echo "    FAIL  $what"
        check_failures=$((check_failures + 1))
        check_failed+=("$what")
    fi
}

# check_end <name> [what passed]: exits with the checks' outcome, saying how many failed.
check_end() {
    if [ "$check_failures" -gt 0 ]; then
        echo "$1: $check_failures check(s) failed"
        exit 1
    fi
    echo "$1: ${2:-all checks passed}"
    exit 0
}
