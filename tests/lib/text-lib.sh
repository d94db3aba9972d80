# shellcheck shell=bash
# Text helpers shared by the test scripts. Source it.

# trim <text>: the text without the blanks (spaces, tabs, newlines) at its start and end, printed
# without a newline; the tables of cases use it on the fields between their "|".
trim() { local t=$1; t=${t#"${t%%[![:space:]]*}"}; printf '%s' "${t%"${t##*[![:space:]]}"}"; }
