# shellcheck shell=bash
# One Wine session for the Windows tests: a private prefix under the caller's work folder and a
# persistent server, so that each program start is warm, on the caller's display or, without
# one, a private Xvfb. Source it, then:
#   wine_session_start <work folder>   exports WINE, WINEPREFIX, WINEDEBUG (and DISPLAY), starts
#                                      the server
#   wine_session_add_drive <wine-drive.exe> <letter> <folder> [network|optical]
#                                      a drive letter showing the folder, gone again at the stop
#   wine_session_stop                  removes the drives, stops the server and the Xvfb (call it
#                                      from the caller's EXIT trap)
# or, for a script that needs no more of its own, wine_session_of_script <name>: the session in a
# work folder of its own, $work, both gone when the script ends however it ends.
# Debian's Wine is 64-bit only here: wine64 is called directly.

WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
export WINE WINEDEBUG=-all
# No Mono or Gecko: the program needs neither, and Wine would offer to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="

wine_session_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=tools/build-folders.sh
source "$wine_session_root/tools/build-folders.sh"
wine_session_server=no
wine_session_xvfb=""
wine_session_drive_tool=""
wine_session_drives=()

wine_session_start() {
    local work=$1
    [ -x "$WINE" ] || { echo "no $WINE: run tools/install-deps.sh windows" >&2; return 1; }
    mkdir -p "$work"

    # Wine's desktop process keeps the display of the session's first program, so the display
    # is settled before anything starts.
    if [ -z "${DISPLAY:-}" ]; then
        local display_number
        exec 3< <(exec Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp -noreset 2> "$work/xvfb.log")
        wine_session_xvfb=$!
        read -r -t 20 display_number <&3 || { echo "Xvfb did not start" >&2; return 1; }
        export DISPLAY=":$display_number"
    fi

    wine_session_template "$work" || return 1
    rm -rf "$work/prefix"
    cp -a "$wine_session_root/$windows_build/wine-template" "$work/prefix"
    export WINEPREFIX=$work/prefix

    # In a session of its own: a hang-up from the caller's terminal would make it dump its state.
    setsid "$WINESERVER" -p < /dev/null > "$work/wineserver.log" 2>&1 &
    wine_session_server=yes
    "$WINE" cmd.exe /C exit 0 > /dev/null 2>&1 || { echo "Wine does not start programs" >&2; return 1; }
}

# Making a prefix takes about 10 s and copying a made one about 1 s: one template per build, made
# by the first session that finds none, while sessions started beside it wait for it.
wine_session_template() {
    local template=$wine_session_root/$windows_build/wine-template log=$1/wineboot.log
    mkdir -p "$(dirname "$template")"
    (
        flock 9
        # Made whole only with its last step's font: a template made by an older version of these
        # steps, or left half made, is made again.
        [ ! -f "$template/drive_c/windows/Fonts/marlett.ttf" ] || exit 0
        rm -rf "$template"
        WINEPREFIX=$template "$WINE" wineboot -i > "$log" 2>&1 || { cat "$log" >&2; exit 1; }
        WINEPREFIX=$template "$WINESERVER" -w
        # Wine's Marlett (fonts-wine), which this Wine does not find where Debian puts it: without
        # it, a caption's minimise, maximise and close buttons show as "0 1 r". Wine's other fonts
        # stay out: its Tahoma would draw the notices' text in a face that OCR misreads.
        cp /usr/share/wine/fonts/marlett.ttf "$template/drive_c/windows/Fonts/" || exit 1
    ) 9> "$template.lock"
}

wine_session_of_script() {
    work=$(mktemp -d "/tmp/$1.XXXXXX")
    trap 'wine_session_stop; rm -rf "$work"' EXIT
    trap 'exit 130' INT TERM HUP
    wine_session_start "$work"
}

wine_session_add_drive() {
    wine_session_drive_tool=$1
    "$WINE" "$1" add "$2" "$3" ${4:+"$4"} || return 1
    wine_session_drives+=("$2")
}

wine_session_stop() {
    local letter
    for letter in "${wine_session_drives[@]}"; do
        "$WINE" "$wine_session_drive_tool" del "$letter" > /dev/null 2>&1 || true
    done
    wine_session_drives=()
    if [ "$wine_session_server" = yes ]; then
        "$WINESERVER" -k 2> /dev/null || true
        "$WINESERVER" -w 2> /dev/null || true
        wine_session_server=no
    fi
    if [ -n "$wine_session_xvfb" ]; then
        kill "$wine_session_xvfb" 2> /dev/null || true
        wine_session_xvfb=""
    fi
}
