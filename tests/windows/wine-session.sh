# One Wine session for the Windows tests: a private prefix under the caller's work folder and a
# persistent server, so that each program start is warm. Source it, then:
#   wine_session_start <work folder>   exports WINE, WINEPREFIX and WINEDEBUG, starts the server
#   wine_session_stop                  stops the server (call it from the caller's EXIT trap)
# Debian's Wine is 64-bit only here: wine64 is called directly.

WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
export WINE WINEDEBUG=-all
# No Mono or Gecko: the program needs neither, and Wine would offer to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="

wine_session_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
wine_session_server=no

wine_session_start() {
    local work=$1
    [ -x "$WINE" ] || { echo "no $WINE: run tools/install-deps.sh windows" >&2; return 1; }
    # Wine's desktop process binds to the display of the session's first program.
    [ -n "${DISPLAY:-}" ] || { echo "no DISPLAY for the Wine session: run it under xvfb-run" >&2; return 1; }
    mkdir -p "$work"

    # Making a prefix takes about 10 s and copying a made one about 1 s: one template per build.
    local template=$wine_session_root/build/windows/wine-template
    if [ ! -f "$template/system.reg" ]; then
        rm -rf "$template"
        WINEPREFIX=$template "$WINE" wineboot -i > "$work/wineboot.log" 2>&1 \
            || { cat "$work/wineboot.log" >&2; return 1; }
        WINEPREFIX=$template "$WINESERVER" -w
    fi
    rm -rf "$work/prefix"
    cp -a "$template" "$work/prefix"
    export WINEPREFIX=$work/prefix

    # In a session of its own: a hang-up from the caller's terminal would make it dump its state.
    setsid "$WINESERVER" -p < /dev/null > "$work/wineserver.log" 2>&1 &
    wine_session_server=yes
    "$WINE" cmd.exe /C exit 0 > /dev/null 2>&1 || { echo "Wine does not start programs" >&2; return 1; }
}

wine_session_stop() {
    [ "$wine_session_server" = yes ] || return 0
    "$WINESERVER" -k 2> /dev/null || true
    "$WINESERVER" -w 2> /dev/null || true
    wine_session_server=no
}
