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
