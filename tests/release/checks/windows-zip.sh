#!/usr/bin/env bash
# The Windows zip: exactly the program, the licence, the notices and the guide, in one folder; the
# program as the test command built it, with its manifest; the guide as one made from the test
# command's own end-to-end screenshots, and saying what a Windows owner needs to know.
# shellcheck source=tests/release/checks/release-lib.sh
source "$(dirname "$0")/release-lib.sh"

echo "Windows zip"
check "the zip holds exactly the program, the licence, the notices and the user guide" diff \
    <(unzip -Z1 "$dist/$zip" | sort) \
    <(printf "$name/%s\n" "" VorlanRX47Updater.exe LICENSE.txt THIRD-PARTY-NOTICES.txt User-Guide.html | sort)
check "... the program as built" cmp "$exe" "$built_exe"
check "... the project's licence" cmp "$unpacked/zip/$name/LICENSE.txt" LICENSE
check "... a guide with the window and five notices from the end-to-end run" [ "$(pictures "$guide")" = 6 ]
check "... the Windows guide" grep -q "VorlanRX47Updater.exe" "$guide"
check "... and no picture or placeholder left out" fails grep -Eq 'src="e2e:|@[A-Z0-9_]+@' "$guide"
check "... which names the firmware it carries by size and SHA-256" grep -q \
    "$(python3 -c 'import os, sys; print(f"{os.path.getsize(sys.argv[1]):,}")' resources/VorlanRX47.uf2) bytes, SHA-256.*$(sha256sum resources/VorlanRX47.uf2 | cut -c 1-64)" \
    <(tr '\n' ' ' < "$guide")
check "... and points to the notices" grep -q "THIRD-PARTY-NOTICES.txt" "$guide"
check "... and names the firmware's version, supplier and licence as its maker states them" python3 -c 'import html, sys
sys.path.insert(0, "tools")
import firmware_statement
s = firmware_statement.read("resources/VorlanRX47.uf2")
text = " ".join(open(sys.argv[1]).read().split())
assert all(html.escape(s[k]) in text for k in ("version", "supplier_name", "copyright", "licence"))' "$guide"
guide_from_test_run docs/User-Guide.html "$e2e_artifacts" "$again/guide.html"
check "... the same guide as one made from the test command's end-to-end run" same_guide "$guide" "$again/guide.html"
guide_says() { tr '\n' ' ' < "$guide" | tr -s ' ' | grep -qF -- "$1"; }
check "... which says which Windows the program needs" guide_says "Windows 10 or Windows 11 on a PC with an x64 processor, or Windows 11 on Arm"
check "... how to start it past SmartScreen's warning once the checksum is right" eval \
    'guide_says "Windows protected your PC" && guide_says "More info" && guide_says "Run anyway" && guide_says SHA256SUMS'
check "... that Smart App Control and S mode run only a signed copy" eval 'guide_says "Smart App Control" && guide_says "S mode"'
check "... and what ERROR (4) and (5) can mean on a PC that an organisation manages" \
    [ "$(tr '\n' ' ' < "$guide" | grep -o "organisation manages" | wc -l)" -ge 2 ]
check "... and on other boards in their bootloader" guide_says "another board with an RP2040"
check "the zip's program declares Windows 10 and 11 in its manifest" \
    python3 tests/windows/check-resources.py "$exe" resources/VorlanRX47Updater.manifest

release_checker_end
