#!/usr/bin/env bash
# The Debian package: lintian finds no error and no missing hardening; it holds the program that
# the test command built (stripped), hardened as Debian builds, with its desktop entry, icons,
# udev rule, manual page, copyright file, notices and the Linux guide made from the test
# command's own end-to-end screenshots; its maintainer scripts apply the udev rule; and its
# program passes the window test.
# shellcheck source=tests/release/checks/release-lib.sh
source "$(dirname "$0")/release-lib.sh"

echo "Debian package"
lintian_log=$first/lintian.log
lintian --fail-on error --info "$dist/$deb" > "$lintian_log" 2>&1 && lintian_ok=yes || lintian_ok=no
sed 's/^/          /' "$lintian_log"
check "lintian finds no error in the Debian package" [ "$lintian_ok" = yes ]
check "... and no missing hardening" fails grep -q "hardening-" "$lintian_log"
# path in the package | what it must hold (grep -E), or - for any content
package_files=(
  "usr/bin/VorlanRX47Updater                         | -"
  "usr/share/applications/vorlanrx47updater.desktop  | ^Exec=VorlanRX47Updater$"
  "lib/udev/rules.d/70-vorlanrx47updater.rules       | ATTRS\{idVendor\}==\"16d0\", ATTRS\{idProduct\}==\"13a1\", TAG\+=\"uaccess\""
  "lib/udev/rules.d/70-vorlanrx47updater.rules       | 13a1.*ENV\{ID_MM_DEVICE_IGNORE\}=\"1\""
  "usr/share/man/man1/VorlanRX47Updater.1.gz         | -"
  "$doc/copyright                                    | ^Files: third_party/JUCE/modules/juce_core/\*"
  "$doc/User-Guide.html                              | data:image/png"
  "$doc/THIRD-PARTY-NOTICES.txt.gz                   | -"
)
for row in "${package_files[@]}"; do
    IFS='|' read -r path pattern <<< "$row"
    path=$(trim "$path") pattern=$(trim "$pattern")
    if [ "$pattern" = - ]; then
        check "the package has /$path" [ -s "$root/$path" ]
    else
        check "the package has /$path with $pattern" grep -Eq "$pattern" "$root/$path"
    fi
done
linux_guide=$root/$doc/User-Guide.html
check "... the Linux guide, with the window and five notices" [ "$(pictures "$linux_guide")" = 6 ]
check "... which speaks of Linux and of the package, and not of Windows" eval \
    'grep -q "for Linux" "$linux_guide" && grep -q "sudo apt install" "$linux_guide" && fails grep -q Windows "$linux_guide"'
check "... and leaves out no picture or placeholder" fails grep -Eq 'src="e2e:|@[A-Z0-9_]+@' "$linux_guide"
guide_from_test_run docs/User-Guide-Linux.html "$linux_e2e_artifacts" "$again/linux-guide.html"
check "... the same guide as one made from the test command's Linux end-to-end run" \
    same_guide "$linux_guide" "$again/linux-guide.html"
dpkg-deb -e "$dist/$deb" "$unpacked/deb-control"
check "... maintainer scripts that apply the udev rule to a plugged-in instrument, and only where udev runs" \
    tests/packaging/maintainer-scripts-test.sh "$unpacked/deb-control/postinst" "$unpacked/deb-control/postrm"
check "... and recommends udisks2, which mounts the boot drive where the desktop does not" \
    eval 'dpkg-deb -f "$dist/$deb" Recommends | grep -Eq "(^|, )udisks2(,|$)"'
strip -o "$again/linux-stripped" "$built_linux"
check "... the Linux program that the test command built" cmp "$root/usr/bin/VorlanRX47Updater" "$again/linux-stripped"
# Control-flow protection is not among the flags of Debian 12's dpkg-buildflags (Debian 13's has
# it), so hardening-check is not asked for it.
hardening-check --nocfprotection "$root/usr/bin/VorlanRX47Updater" > "$first/hardening-check.log" 2>&1 && hardened=yes || hardened=no
sed 's/^/          /' "$first/hardening-check.log"
check "... hardened as Debian builds: hardening-check finds every protection" [ "$hardened" = yes ]
check "... and a copyright file that states the firmware image's own terms" grep -qzF -- \
    "$(python3 tools/firmware_statement.py stanza resources/VorlanRX47.uf2)" "$root/$doc/copyright"
check "... the image's paragraph after Files: *, so that it rules" python3 -c 'import re, sys
text = open(sys.argv[1]).read()
assert 0 <= text.index("\nFiles: *\n") < text.index("\nFiles: resources/VorlanRX47.uf2\n")' "$root/$doc/copyright"
check "... JUCE's own LICENSE.md in it word for word, as continuation lines" python3 -c 'import sys
licence = open(sys.argv[1]).read().strip().split("\n")
lines = ["" if line in (" .", "") else line[1:] for line in open(sys.argv[2]).read().split("\n")]
assert any(lines[i:i + len(licence)] == licence for i in range(len(lines)))' third_party/JUCE/LICENSE.md "$root/$doc/copyright"
check "... the JUCE paragraphs after Files: *, the ISC one last, so that each rules its files" python3 -c 'import sys
text = open(sys.argv[1]).read()
assert 0 <= text.index("\nFiles: *\n") < text.index("\nFiles: third_party/JUCE/*\n") < text.index("\nFiles: third_party/JUCE/modules/juce_core/*\n")' \
    "$root/$doc/copyright"
# JUCE is not among them: its source is the project's own, in the source tarball.
check "... a Built-Using field naming the Debian source packages compiled in" grep -Eq \
    '^Built-Using: utfcpp \(= [^)]+\)$' <(dpkg-deb -f "$dist/$deb" Built-Using | sed 's/^/Built-Using: /')
check "... a desktop entry that desktop-file-validate accepts" \
    desktop-file-validate "$root/usr/share/applications/vorlanrx47updater.desktop"
for size in 16 24 32 48 64 128 256; do
    icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/vorlanrx47updater.png
    check "... a hicolor icon of $size x $size with alpha" \
        [ "$(identify -format '%w x %h %A' "$icon" 2> /dev/null)" = "$size x $size True" ]
done
check "... and the desktop entry's icon name matches them" grep -qx "Icon=vorlanrx47updater" \
    "$root/usr/share/applications/vorlanrx47updater.desktop"

xvfb() { xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$@"; }
check "the package's program passes the window test" xvfb tests/app/window-test.sh "$sendCloseRequest" \
    "$first/test-artifacts/deb" resources/RX47_Header.png "$root/usr/bin/VorlanRX47Updater"

release_checker_end
