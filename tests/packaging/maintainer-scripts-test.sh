#!/usr/bin/env bash
# The package's postinst and postrm against a udevadm of the test's own that records its calls,
# in a private mount namespace: there /run is a tmpfs, with or without udev's control socket, and
# the machine's udevadm, if any, is covered by the recording one, so that no case can reach the
# machine's devices. Each case: the script, its argument, whether udev runs, what the recording
# udevadm does, and the calls expected, in order.
#   tests/packaging/maintainer-scripts-test.sh <postinst> <postrm>
# Needs root for its namespace; exits 77 (skipped) without.
set -euo pipefail

if [ "${1:-}" != --inside ]; then
    [ "$(id -u)" = 0 ] || { echo "needs root, for its mount namespace: skipped"; exit 77; }
    exec unshare --mount --propagation private "$0" --inside "$(realpath "$1")" "$(realpath "$2")"
fi
postinst=$2 postrm=$3
# shellcheck source=tests/lib/shell-lib.sh
source "$(dirname "$0")/../lib/shell-lib.sh"

work=$(mktemp -d /tmp/rx47-maintainer.XXXXXX)
trap 'rm -rf "$work"' EXIT
mount -t tmpfs -o mode=0755 run /run
fake=$work/bin
mkdir -p "$fake"
cat > "$fake/udevadm" << 'FAKE'
#!/bin/sh
echo "udevadm $*" >> "$UDEVADM_CALLS"
[ "$UDEVADM_FAILS" = no ] || exit 1
case " $* " in
    *" --dry-run "*) [ -z "$UDEVADM_INSTRUMENTS" ] || printf '%s\n' $UDEVADM_INSTRUMENTS ;;
esac
FAKE
chmod 755 "$fake/udevadm"
real=$(command -v udevadm || true)
[ -z "$real" ] || mount --bind "$fake/udevadm" "$(realpath "$real")"

usb=/sys/devices/pci0000:00/0000:00:14.0/usb1
reload="udevadm control --reload-rules"
look="udevadm trigger --dry-run --verbose --subsystem-match=usb --attr-match=idVendor=16d0 --attr-match=idProduct=13a1"
retrigger="udevadm trigger --action=change --subsystem-match=tty --parent-match="

#  script   | argument  | udev    | udevadm: instruments plugged in, or "fails" | calls
cases=(
  "postinst | configure | running | $usb/1-2                                     | $reload; $look; $retrigger$usb/1-2"
  "postinst | configure | running | $usb/1-2 $usb/1-4                            | $reload; $look; $retrigger$usb/1-2; $retrigger$usb/1-4"
  "postinst | configure | running | -                                            | $reload; $look"
  "postinst | configure | running | fails                                        | $reload; $look"
  "postinst | configure | absent  | $usb/1-2                                     | -"
  "postrm   | remove    | running | $usb/1-2                                     | $reload; $look; $retrigger$usb/1-2"
  "postrm   | remove    | running | fails                                        | $reload; $look"
  "postrm   | remove    | absent  | $usb/1-2                                     | -"
  "postrm   | purge     | running | $usb/1-2                                     | -"
  "postrm   | upgrade   | running | $usb/1-2                                     | -"
  "postinst | abort-upgrade | running | $usb/1-2                                 | -"
)
failures=0
for row in "${cases[@]}"; do
    IFS='|' read -r script argument udev plugged expected <<< "$row"
    script=$(trim "$script") argument=$(trim "$argument") udev=$(trim "$udev")
    plugged=$(trim "$plugged") expected=$(trim "$expected")
    rm -rf /run/udev
    if [ "$udev" = running ]; then
        mkdir /run/udev
        python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET).bind(sys.argv[1])' \
            /run/udev/control
    fi
    fails=no instruments=$plugged
    [ "$plugged" != fails ] || { fails=yes; instruments=""; }
    [ "$plugged" != - ] || instruments=""
    calls=$work/calls
    : > "$calls"
    status=0
    [ "$script" = postinst ] && path=$postinst || path=$postrm
    PATH="$fake:$PATH" UDEVADM_CALLS=$calls UDEVADM_FAILS=$fails UDEVADM_INSTRUMENTS=$instruments \
        sh "$path" "$argument" > "$work/out" 2>&1 || status=$?
    want=$([ "$expected" = - ] || sed 's/; /\n/g' <<< "$expected")
    what="$script $argument, udev $udev, udevadm: $plugged"
    if [ "$status" != 0 ]; then
        echo "FAIL  $what: exit code $status"
        sed 's/^/      /' "$work/out"
        failures=$((failures + 1))
    elif [ "$(cat "$calls")" != "$want" ]; then
        echo "FAIL  $what: udevadm called as"
        sed 's/^/      /' "$calls"
        echo "      instead of"
        sed 's/^/      /' <<< "$want"
        failures=$((failures + 1))
    else
        echo "ok    $what"
    fi
    # Whatever the case: never a trigger of more than the instrument's ttys.
    if grep -v -e --dry-run "$calls" | grep "trigger" | grep -v -e "--subsystem-match=tty --parent-match=/sys/" > /dev/null; then
        echo "FAIL  $what: a trigger beyond the instrument's ttys"
        failures=$((failures + 1))
    fi
done
echo "$failures of ${#cases[@]} cases failed"
[ "$failures" = 0 ]
