#!/usr/bin/env bash
# Runs a Windows program under Wine (WINE, from wine-session.sh) and exits with the exit code that
# Windows recorded for it, as a Windows parent reads it: through start /wait, a small console
# program that waits for it. The Wine loader's own exit status is not that: on a busy machine
# Wine's server can end a program's Unix process with SIGKILL after the program has exited, and
# the loader then ends with 137 for a program that exited with 0.
#   windows-exit-code.sh <program.exe> [argument...]
# Ended itself, it ends the program (every copy of it in the Wine prefix), as ending the Wine
# loader of the program would.
set -euo pipefail

trap '"$WINE" taskkill /f /im "${1##*/}" > /dev/null 2>&1 || true; exit 143' TERM INT HUP
"$WINE" start /wait /unix "$@" &
wait $!
