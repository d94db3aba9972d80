#!/usr/bin/env bash
# The release (tools/release.sh), made once from the commit's tarball in a folder of its own and
# checked as an owner, a packager and the maker's lawyer would. That it repeats is shown against
# what the test command built before it, elsewhere and at another time: the same Windows program
# as build/windows, the same Linux program as build/linux, the same user guides as those made
# from the test command's own end-to-end screenshots (Wine's and Linux's), the same notices from those builds; and its
# packages made a second time from its builds are the same bytes. Then: the checksums, what the
# zip, the source tarball and the Debian package hold (lintian, the window test on its program),
# the third-party notices against what the programs show to hold (objdump, strings, readelf -d),
# the third-party source unpacked with dpkg-source, the bill of materials against its JSON
# schema and dpkg-query, SHA256SUMS signed with a throwaway OpenPGP key, the Windows program
# signed with a throwaway certificate, and signing refused for the reserved web address.
#   tests/release/release-test.sh <send_close_request>
# Needs an X display for the window tests: the caller's DISPLAY, or a private Xvfb. Needs the
# test command's builds (build/linux, build/windows with its end-to-end run), made with
# SOURCE_DATE_EPOCH at the commit's time as the test command sets it.
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/build-folders.sh
source tools/build-folders.sh
repo=$PWD

sendCloseRequest=$(realpath "$1")
deps=$repo/$windows_build/deps
first=$repo/build/release-test/first
again=$(mktemp -d /tmp/rx47-release.XXXXXX)
secrets=$(mktemp -d /tmp/rx47-signing.XXXXXX)
finish() {
    GNUPGHOME=$secrets/gnupg gpgconf --kill gpg-agent 2> /dev/null || true
    rm -rf "$again" "$secrets"
}
trap finish EXIT
trap 'exit 130' INT TERM HUP

# e2e_check and its count of failures, shared with the end-to-end scripts.
# shellcheck source=tests/lib/e2e-lib.sh
source tests/lib/e2e-lib.sh
fails() { ! "$@" > /dev/null 2>&1; }
ere() { sed 's/[][\.^$()|*+?{}]/\\&/g' <<< "$1"; }
trim() { sed 's/^ *//; s/ *$//' <<< "$1"; }

version=$(sed -n 's/^project(VorlanRX47Updater VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=VorlanRX47Updater-$version
zip=$name-win64.zip deb=vorlanrx47updater_${version}_amd64.deb tarball=$name-source.tar.gz
third_party_source=$name-third-party-source.tar sbom=$name.cdx.json buildinfo=$name.buildinfo
artefacts=("$zip" "$deb" "$tarball" "$third_party_source" "$sbom" "$buildinfo")
built_exe=$repo/$windows_build/VorlanRX47Updater.exe built_linux=$repo/$native_build/VorlanRX47Updater
e2e_artifacts=$repo/$windows_build/test-artifacts/e2e linux_e2e_artifacts=$repo/$native_build/test-artifacts/e2e

for needed in "$deps/lib/libpng.a" "$built_exe" "$built_linux" "$e2e_artifacts/success" "$linux_e2e_artifacts/success"; do
    [ -e "$needed" ] || { echo "no $needed: the test command's builds and end-to-end run come first" >&2; exit 1; }
done

# gpg, the schema validator and the packaging checks.
tools/install-deps.sh release

# The guide from the test command's own end-to-end screenshots, made before anything else runs.
python3 tools/make-user-guide.py docs/User-Guide.html "$e2e_artifacts" "$version" resources/VorlanRX47.uf2 "$again/guide.html"
python3 tools/make-user-guide.py docs/User-Guide-Linux.html "$linux_e2e_artifacts" "$version" resources/VorlanRX47.uf2 \
    "$again/linux-guide.html"

# Throwaway signing keys, made here and removed at the end: a certificate for Authenticode and an
# OpenPGP key in a keyring of its own. Nothing of them is printed.
openssl req -x509 -newkey rsa:3072 -nodes -days 2 -subj "/CN=Throwaway test signer/O=Ardentwave" \
    -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=digitalSignature" \
    -keyout "$secrets/key.pem" -out "$secrets/cert.pem" > /dev/null 2>&1
export GNUPGHOME=$secrets/gnupg
mkdir -m 700 "$GNUPGHOME"
gpg --batch --passphrase '' --quick-gen-key "Throwaway release signer <signer@ardentwave.test>" ed25519 sign 1d \
    > /dev/null 2>&1
gpg_key=$(gpg --batch --with-colons --list-secret-keys 2> /dev/null | awk -F: '$1 == "fpr" && key == "" { key = $10 } END { print key }')

echo "signing needs the maker's own web address"
refused() {   # refused <environment...> -- <release options...>: refused at once, nothing made
    local settings=() out=$again/refused
    while [ "$1" != -- ]; do settings+=("$1"); shift; done
    shift
    rm -rf "$out"
    ! env -u RX47_MAKER_WEB_ADDRESS "${settings[@]}" tools/release.sh --work "$out/work" --dist "$out/dist" "$@" \
        > "$out.log" 2>&1 && grep -q "refused" "$out.log" && [ ! -e "$out" ]
}
e2e_check "an OpenPGP-signed release with the default address is refused" refused -- --gpg-key "$gpg_key"
e2e_check "... so is one through RX47_GPG_KEY" refused "RX47_GPG_KEY=$gpg_key" --
e2e_check "... an Authenticode-signed one" refused -- --cert "$secrets/cert.pem" --key "$secrets/key.pem"
e2e_check "... and one with another reserved name" refused RX47_MAKER_WEB_ADDRESS=updates.example.com -- --gpg-key "$gpg_key"
echo "an unsigned Windows program only when asked for"
e2e_check "a release whose Windows program would be unsigned is refused" refused --
e2e_check "... naming the signing and the option that allows it" grep -q -- "--cert and --key.*--unsigned" "$again/refused.log"
e2e_check "... as is --unsigned with a certificate to sign with" refused RX47_MAKER_WEB_ADDRESS=updates.ardentwave.com \
    RX47_SIGN_CERT="$secrets/cert.pem" RX47_SIGN_KEY="$secrets/key.pem" -- --unsigned
e2e_check "... saying so" grep -q -- "--unsigned with a certificate" "$again/refused.log"

echo "security lag"
# A library compiled in that is older than what the archive lists stops the release: shown on a
# small inventory whose libpng is older than any that Debian 12's archive lists, then on the test
# command's own builds. The release below accepts what these refusals name, as a maker would
# after reading them, and its bill of materials must then record it.
python3 tools/third-party.py inventory "$repo/$windows_build" "$repo/$native_build" "$built_linux" "$again/inventory.json"
newest_png=$(apt-cache showsrc libpng1.6 | sed -n 's/^Version: //p' | sort -V | tail -n 1)
python3 - "$again/old-png.json" << 'PY'
import json, sys
json.dump([{"name": "libpng", "source": "libpng1.6", "version": "1.6.39-1", "package": None, "package_version": None,
            "linking": "static", "programs": ["windows"]}], open(sys.argv[1], "w"))
PY
lag() { python3 tools/third-party.py lag "$1" "$again/lag.json" "${@:2}" > "$again/lag.out" 2> "$again/lag.err"; }
lag_refused() { ! lag "$@" && [ "$(sed -n '$p' "$again/lag.err")" != "" ] && [ ! -e "$again/lag.json" ]; }
rm -f "$again/lag.json"
e2e_check "a library older than the archive's newest stops the release" lag_refused "$again/old-png.json"
e2e_check "... naming both versions and how to accept it" grep -q \
    "refused: libpng 1.6.39-1 (Debian source libpng1.6).* older than $newest_png.*--accept-lag libpng1.6=$newest_png" "$again/lag.err"
e2e_check "... as it does when another version is accepted" lag_refused "$again/old-png.json" --accept libpng1.6=1.6.39-2
e2e_check "accepted with identifiers given, the lag is recorded" lag "$again/old-png.json" --accept "libpng1.6=$newest_png:CVE-2026-0001"
e2e_check "... with security identifiers and the analysis of what the program hands libpng" python3 -c 'import json, sys
[record] = json.load(open(sys.argv[1]))
assert record["newer"] == sys.argv[2] and record["ids"] and all(i.startswith(("CVE-", "DSA-", "DLA-")) for i in record["ids"])
assert "compiled into it" in record["analysis"]' "$again/lag.json" "$newest_png"
e2e_check "... and said aloud" grep -q "^Security lag accepted: libpng 1.6.39-1 .* $newest_png (CVE-" "$again/lag.out"
rm -f "$again/lag.json"
accept_lag=()
if ! lag "$again/inventory.json"; then
    sed 's/^/          /' "$again/lag.err"
    for accepted in $(grep '^release: refused:' "$again/lag.err" | grep -o -- '--accept-lag [a-z0-9][^ )]*' | cut -d ' ' -f 2 | sort -u); do
        accept_lag+=(--accept-lag "$accepted")
    done
    e2e_check "the builds' own lag is refused, naming what to accept" [ ${#accept_lag[@]} -gt 0 ]
fi

rm -rf "$first"
mkdir -p "$first"
# Unsigned, as the test machines have no certificate of the maker's; the copy signed below with a
# throwaway one stands for a signed release.
tools/release.sh --work "$first/work" --dist "$first/dist" --mingw-deps "$deps" --unsigned "${accept_lag[@]}" | tee "$first.log"
work=$first/work dist=$first/dist
echo "the packages made again from the release's builds"
tools/release.sh --work "$work" --dist "$again/dist" --pack-only --unsigned "${accept_lag[@]}" > "$again/pack-only.log" 2>&1 \
    || { tail -n 40 "$again/pack-only.log"; exit 1; }

echo "release checks"
for file in "${artefacts[@]}" SHA256SUMS; do
    e2e_check "$file is the same when made again" cmp "$dist/$file" "$again/dist/$file"
done
e2e_check "the release says in one line that its checksums are unsigned" grep -q "^Unsigned checksums: give --gpg-key" "$first.log"
e2e_check "... and that its Windows program is, as asked" grep -q "^Unsigned program, as --unsigned asked" "$first.log"
(cd "$dist" && sha256sum -- *) | sed 's/^/          /'
e2e_check "the Windows program is the one that the test command built" cmp "$work/$name/$windows_build/VorlanRX47Updater.exe" "$built_exe"

in_dist() { (cd "$dist" && "$@"); }
e2e_check "sha256sum -c SHA256SUMS passes" in_dist sha256sum --quiet -c SHA256SUMS
e2e_check "... over all the release's files" diff <(awk '{ print $2 }' "$dist/SHA256SUMS" | sort) \
                                              <(printf '%s\n' "${artefacts[@]}" | sort)

# The zip: exactly the program, the licence, the notices and the guide, in one folder.
unpacked=$first/unpacked
rm -rf "$unpacked"
mkdir -p "$unpacked/zip" "$unpacked/deb" "$unpacked/source" "$unpacked/third-party"
unzip -q "$dist/$zip" -d "$unpacked/zip"
e2e_check "the zip holds exactly the program, the licence, the notices and the user guide" diff \
    <(unzip -Z1 "$dist/$zip" | sort) \
    <(printf "$name/%s\n" "" VorlanRX47Updater.exe LICENSE.txt THIRD-PARTY-NOTICES.txt User-Guide.html | sort)
exe=$unpacked/zip/$name/VorlanRX47Updater.exe
guide=$unpacked/zip/$name/User-Guide.html
notices=$unpacked/zip/$name/THIRD-PARTY-NOTICES.txt
e2e_check "... the program as built" cmp "$exe" "$built_exe"
e2e_check "... the project's licence" cmp "$unpacked/zip/$name/LICENSE.txt" LICENSE
pictures() { grep -o 'src="data:image/png;base64,' "$1" | wc -l; }
e2e_check "... a guide with the window and five notices from the end-to-end run" [ "$(pictures "$guide")" = 6 ]
e2e_check "... the Windows guide" grep -q "VorlanRX47Updater.exe" "$guide"
e2e_check "... and no picture or placeholder left out" fails grep -Eq 'src="e2e:|@[A-Z0-9_]+@' "$guide"
e2e_check "... which names the firmware it carries by size and SHA-256" grep -q \
    "$(python3 -c 'import os, sys; print(f"{os.path.getsize(sys.argv[1]):,}")' resources/VorlanRX47.uf2) bytes, SHA-256.*$(sha256sum resources/VorlanRX47.uf2 | cut -c 1-64)" \
    <(tr '\n' ' ' < "$guide")
e2e_check "... and points to the notices" grep -q "THIRD-PARTY-NOTICES.txt" "$guide"
e2e_check "... and names the firmware's version, supplier and licence as its maker states them" python3 -c 'import html, sys
sys.path.insert(0, "tools")
import firmware_statement
s = firmware_statement.read("resources/VorlanRX47.uf2")
text = " ".join(open(sys.argv[1]).read().split())
assert all(html.escape(s[k]) in text for k in ("version", "supplier_name", "copyright", "licence"))' "$guide"
e2e_check "... the same guide as one made from the test command's end-to-end run" cmp "$guide" "$again/guide.html"
guide_says() { tr '\n' ' ' < "$guide" | tr -s ' ' | grep -qF -- "$1"; }
e2e_check "... which says which Windows the program needs" guide_says "Windows 10 or Windows 11 on a PC with an x64 processor, or Windows 11 on Arm"
e2e_check "... how to start it past SmartScreen's warning once the checksum is right" eval \
    'guide_says "Windows protected your PC" && guide_says "More info" && guide_says "Run anyway" && guide_says SHA256SUMS'
e2e_check "... that Smart App Control and S mode run only a signed copy" eval 'guide_says "Smart App Control" && guide_says "S mode"'
e2e_check "... and what ERROR (4) and (5) can mean on a PC that an organisation manages" \
    [ "$(tr '\n' ' ' < "$guide" | grep -o "organisation manages" | wc -l)" -ge 2 ]
e2e_check "... and on other boards in their bootloader" guide_says "another board with an RP2040"
e2e_check "the zip's program declares Windows 10 and 11 in its manifest" \
    python3 tests/windows/check-resources.py "$exe" resources/VorlanRX47Updater.manifest

# The source tarball is the commit, no more and no less.
tar -xzf "$dist/$tarball" -C "$unpacked/source"
e2e_check "the source tarball holds exactly the commit's files" diff \
    <(cd "$unpacked/source/$name" && find . -type f -o -type l | sed 's|^\./||' | sort) \
    <(git ls-tree -r --name-only HEAD | sort)

e2e_check "... every file 644 or 755, every folder 755" bash -c '! tar -tvzf "$1" | grep -Ev "^(-rw-r--r--|-rwxr-xr-x|drwxr-xr-x|lrwxrwxrwx) "' _ "$dist/$tarball"

# The Debian package.
lintian_log=$first/lintian.log
lintian --fail-on error --info "$dist/$deb" > "$lintian_log" 2>&1 && lintian_ok=yes || lintian_ok=no
sed 's/^/          /' "$lintian_log"
e2e_check "lintian finds no error in the Debian package" [ "$lintian_ok" = yes ]
e2e_check "... and no missing hardening" fails grep -q "hardening-" "$lintian_log"
dpkg-deb -x "$dist/$deb" "$unpacked/deb"
root=$unpacked/deb
doc=usr/share/doc/vorlanrx47updater
# path in the package | what it must hold (grep -E), or - for any content
package_files=(
  "usr/bin/VorlanRX47Updater                         | -"
  "usr/share/applications/vorlanrx47updater.desktop  | ^Exec=VorlanRX47Updater$"
  "lib/udev/rules.d/70-vorlanrx47updater.rules       | ATTRS\{idVendor\}==\"16d0\", ATTRS\{idProduct\}==\"13a1\", TAG\+=\"uaccess\""
  "lib/udev/rules.d/70-vorlanrx47updater.rules       | 13a1.*ENV\{ID_MM_DEVICE_IGNORE\}=\"1\""
  "usr/share/man/man1/VorlanRX47Updater.1.gz         | -"
  "$doc/copyright                                    | ^Files: juce/modules/juce_core/\*"
  "$doc/User-Guide.html                              | data:image/png"
  "$doc/THIRD-PARTY-NOTICES.txt.gz                   | -"
)
for row in "${package_files[@]}"; do
    IFS='|' read -r path pattern <<< "$row"
    path=$(trim "$path") pattern=$(trim "$pattern")
    if [ "$pattern" = - ]; then
        e2e_check "the package has /$path" [ -s "$root/$path" ]
    else
        e2e_check "the package has /$path with $pattern" grep -Eq "$pattern" "$root/$path"
    fi
done
linux_guide=$root/$doc/User-Guide.html
e2e_check "... the Linux guide, with the window and five notices" [ "$(pictures "$linux_guide")" = 6 ]
e2e_check "... which speaks of Linux and of the package, and not of Windows" eval \
    'grep -q "for Linux" "$linux_guide" && grep -q "sudo apt install" "$linux_guide" && fails grep -q Windows "$linux_guide"'
e2e_check "... and leaves out no picture or placeholder" fails grep -Eq 'src="e2e:|@[A-Z0-9_]+@' "$linux_guide"
e2e_check "... the same guide as one made from the test command's Linux end-to-end run" \
    cmp "$linux_guide" "$again/linux-guide.html"
dpkg-deb -e "$dist/$deb" "$unpacked/deb-control"
e2e_check "... maintainer scripts that apply the udev rule to a plugged-in instrument, and only where udev runs" \
    tests/packaging/maintainer-scripts-test.sh "$unpacked/deb-control/postinst" "$unpacked/deb-control/postrm"
e2e_check "... and recommends udisks2, which mounts the boot drive where the desktop does not" \
    eval 'dpkg-deb -f "$dist/$deb" Recommends | grep -Eq "(^|, )udisks2(,|$)"'
strip -o "$again/linux-stripped" "$built_linux"
e2e_check "... the Linux program that the test command built" cmp "$root/usr/bin/VorlanRX47Updater" "$again/linux-stripped"
# Control-flow protection is not among the flags of Debian 12's dpkg-buildflags (Debian 13's has
# it), so hardening-check is not asked for it.
hardening-check --nocfprotection "$root/usr/bin/VorlanRX47Updater" > "$first/hardening-check.log" 2>&1 && hardened=yes || hardened=no
sed 's/^/          /' "$first/hardening-check.log"
e2e_check "... hardened as Debian builds: hardening-check finds every protection" [ "$hardened" = yes ]
e2e_check "... and a copyright file that states the firmware image's own terms" grep -qzF -- \
    "$(python3 tools/firmware_statement.py stanza resources/VorlanRX47.uf2)" "$root/$doc/copyright"
e2e_check "... the image's paragraph after Files: *, so that it rules" python3 -c 'import re, sys
text = open(sys.argv[1]).read()
assert 0 <= text.index("\nFiles: *\n") < text.index("\nFiles: resources/VorlanRX47.uf2\n")' "$root/$doc/copyright"
e2e_check "... a Built-Using field naming the source packages compiled in" grep -Eq \
    '^Built-Using: juce \(= [^)]+\), utfcpp \(= [^)]+\)$' <(dpkg-deb -f "$dist/$deb" Built-Using | sed 's/^/Built-Using: /')
e2e_check "... a desktop entry that desktop-file-validate accepts" \
    desktop-file-validate "$root/usr/share/applications/vorlanrx47updater.desktop"
for size in 16 24 32 48 64 128 256; do
    icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/vorlanrx47updater.png
    e2e_check "... a hicolor icon of $size x $size with alpha" \
        [ "$(identify -format '%w x %h %A' "$icon" 2> /dev/null)" = "$size x $size True" ]
done
e2e_check "... and the desktop entry's icon name matches them" grep -qx "Icon=vorlanrx47updater" \
    "$root/usr/share/applications/vorlanrx47updater.desktop"

xvfb() { xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$@"; }
e2e_check "the package's program passes the window test" xvfb tests/app/window-test.sh "$sendCloseRequest" \
    "$first/test-artifacts/deb" resources/RX47_Header.png "$root/usr/bin/VorlanRX47Updater"

echo "third-party notices"
python3 tools/third-party.py notices "$again/inventory.json" windows "$name" resources/VorlanRX47.uf2 "$again/windows.txt"
python3 tools/third-party.py notices "$again/inventory.json" linux "$name" resources/VorlanRX47.uf2 "$again/linux.txt"
e2e_check "the zip's notices are those of the test command's Windows build" cmp "$notices" "$again/windows.txt"
e2e_check "the package's notices are those of its Linux build" cmp <(zcat "$root/$doc/THIRD-PARTY-NOTICES.txt.gz") "$again/linux.txt"
# What the programs show to hold, in their strings or in the headers that their build compiled
# (ninja -t deps) | the Debian source package whose notice must go with them.
strings -a "$exe" > "$again/windows.strings"
x86_64-w64-mingw32-objdump -x "$exe" > "$again/exe.objdump"
strings -a "$built_linux" > "$again/linux.strings"
ninja -C "$repo/$windows_build" -t deps > "$again/windows.deps"
ninja -C "$repo/$native_build" -t deps > "$again/linux.deps"
windows_evidence=(
  "strings JUCE v[0-9]                                | juce"
  "deps    /usr/include/utf8cpp/                      | utfcpp"
  "strings libpng version [0-9]                       | libpng1.6"
  "strings libjpeg-turbo version [0-9]                | libjpeg-turbo"
  "strings (in|de)flate [0-9.]+ Copyright .* Gailly   | libz-mingw-w64"
  "strings Mingw-w64 runtime failure                  | mingw-w64"
  "strings winpthreads/src/                           | mingw-w64"
  "strings basic_string|St9exception                  | gcc-mingw-w64"
)
linux_evidence=(
  "strings JUCE v[0-9]                                | juce"
  "deps    /usr/include/utf8cpp/                      | utfcpp"
)
for program in windows linux; do
    if [ $program = windows ]; then listed=$notices; else listed=$again/linux.txt; fi
    rows_name=${program}_evidence[@]
    for row in "${!rows_name}"; do
        evidence=${row%|*} source=$(trim "${row##*|}")
        read -r kind pattern <<< "$evidence"
        e2e_check "the $program program shows /$pattern/ ($kind), and its notices name $source" \
            bash -c 'grep -Eq -- "$1" "$2" && grep -qx -- "$3" <(sed -n "s/^ *[0-9]*\. .*, Debian source package \([^ ]*\) .*/\1/p" "$4")' \
            _ "$pattern" "$again/$program.$kind" "$source" "$listed"
    done
done
e2e_check "the Windows program imports only Windows' own libraries, so everything else is linked in" \
    bash -c '! grep -i "DLL Name:" "$1" | grep -Eiv "(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|comctl32|imm32|shlwapi|rpcrt4|ws2_32|msvcrt|uuid|wsock32|wininet|version|winmm|dxgi|dwmapi|msimg32|setupapi|winspool\.drv|api-ms-win-[a-z0-9-]+)\.dll"' _ "$again/exe.objdump"
e2e_check "the IJG's sentence is in the notices" grep -qx "This software is based in part on the work of the Independent JPEG Group." "$notices"
e2e_check "... and the ISC notice of JUCE's core modules" grep -q "^  juce_core: ISC, Copyright 2015-2023, Raw Material Software Ltd" "$notices"
for licence in ZPL-2.1 "Files: mingw-w64-libraries/winpthreads/\*" "libpng-2.0" "Zlib" "GCC-exception-3.1"; do
    e2e_check "... and a notice under $licence" grep -q -- "$licence" "$notices"
done
for program_notices in "$notices" "$again/linux.txt"; do
    e2e_check "the notices ($(basename "$program_notices")) stand alone: no path on a Debian system" \
        fails grep -Eq "/usr/share/(common-licenses|doc)/" "$program_notices"
done
# The notices' own words, checked as a lawyer would: | what must be there (grep -E, one line)
notices_words=(
  "the GPL's text, which the copyright files refer to              | GNU GENERAL PUBLIC LICENSE$"
  "libpng's own licence text                                       | PNG Reference Library License version 2"
  "libstdc++ as GCC 12.2.0                                         | ^ *[0-9]+\. libstdc\+\+ \(GCC\) 12\.2\.0, Debian source package gcc-mingw-w64 "
  "libgcc as GCC 12.2.0                                            | ^ *[0-9]+\. libgcc \(GCC\) 12\.2\.0, Debian source package gcc-mingw-w64 "
  "libssp, the stack protector's runtime, as GCC 12.2.0            | ^ *[0-9]+\. libssp \(GCC\) 12\.2\.0, Debian source package gcc-mingw-w64 "
  "the GCC Runtime Library Exception's text                        | GCC RUNTIME LIBRARY EXCEPTION"
  "JUCE as 7.0.5                                                   | ^ *[0-9]+\. JUCE 7\.0\.5, Debian source package juce "
  "the firmware, as its maker states it                            | $(ere "$(python3 tools/firmware_statement.py check resources/VorlanRX47.uf2)")"
)
for row in "${notices_words[@]}"; do
    e2e_check "the Windows notices have $(trim "${row%%|*}")" grep -Eq -- "$(trim "${row#*|}")" "$notices"
done
for module in juce_core juce_events; do
    e2e_check "... and JUCE's own notice of $module word for word" python3 -c 'import re, sys
notice = re.match(r"\s*(/\*.*?\*/)", open(sys.argv[1]).read(), re.S)[1]
assert notice in open(sys.argv[2]).read()' "/usr/share/juce/modules/$module/$module.h" "$notices"
done

echo "third-party source"
tar -xf "$dist/$third_party_source" -C "$unpacked/third-party"
for source in juce libpng1.6 libjpeg-turbo libz-mingw-w64 utfcpp mingw-w64; do
    dsc=$(find "$unpacked/third-party/$source" -name '*.dsc' 2> /dev/null | sed -n 1p)
    e2e_check "the third-party source has the Debian source package $source" [ -n "$dsc" ]
    [ -n "$dsc" ] || continue
    # Where the configured archive did not serve a file that the .dsc names, the tar says so.
    if grep -q "^  $source/" "$unpacked/third-party/NOT-SERVED.txt" 2> /dev/null; then
        echo "          note: the archive here did not serve $(grep "^  $source/" "$unpacked/third-party/NOT-SERVED.txt" | tr -d ' ' | tr '\n' ' ')"
        e2e_check "... and NOT-SERVED.txt names each file of it that is missing" bash -c 'cd "$(dirname "$1")" &&
            for f in $(sed -n "/^Files:/,/^[^ ]/s/^ [0-9a-f]* [0-9]* //p" "$1"); do
                [ -f "$f" ] || grep -qx "  $2/$f" ../NOT-SERVED.txt || exit 1
            done' _ "$dsc" "$source"
        continue
    fi
    e2e_check "... which dpkg-source -x unpacks, its checksums verified" \
        bash -c 'cd "$(dirname "$1")" && dpkg-source --no-copy -x "$1" unpacked > unpack.log 2>&1 && rm -rf unpacked' _ "$dsc"
done
for source in juce libpng1.6 libjpeg-turbo; do
    e2e_check "the GPL's and the image libraries' sources are there whole: $source" \
        fails grep -q "^  $source/" "$unpacked/third-party/NOT-SERVED.txt"
done

echo "bill of materials"
# The CycloneDX project's published JSON schemas, from its npm package, fetched once.
schemas=$repo/build/sbom-schema
if [ ! -f "$schemas/bom-1.5.SNAPSHOT.schema.json" ]; then
    rm -rf "$schemas" && mkdir -p "$schemas"
    (cd "$schemas" && npm pack --silent @cyclonedx/cyclonedx-library@6.13.1 > /dev/null 2>&1 \
        && tar -xzf cyclonedx-cyclonedx-library-6.13.1.tgz --strip-components=3 -C . package/res/schema)
fi
# The purl project's own parser of package URLs, from its npm package, at a fixed version.
purl_parser=$repo/build/purl-parser
if [ ! -f "$purl_parser/node_modules/packageurl-js/package.json" ]; then
    rm -rf "$purl_parser" && mkdir -p "$purl_parser"
    npm install --silent --no-save --no-package-lock --prefix "$purl_parser" packageurl-js@2.0.1 > /dev/null 2>&1
fi
/usr/bin/python3 tests/release/check-sbom.py "$dist/$sbom" "$schemas" "$dist" resources/VorlanRX47.uf2 \
    "$dist/$third_party_source" "$purl_parser" "$dist/$deb" > "$again/sbom.txt" 2> "$again/sbom.err" && sbom_ok=yes || sbom_ok=no
sed 's/^/          /' "$again/sbom.err"
e2e_check "the bill of materials is valid CycloneDX 1.5, its package URLs parse, its CPEs are well formed, its versions those of the sources and of the package's Depends" [ "$sbom_ok" = yes ]
if [ ${#accept_lag[@]} -gt 0 ]; then
    e2e_check "the release said aloud which security lag it was made with" grep -q "^Security lag accepted: " "$first.log"
    for accepted in "${accept_lag[@]}"; do
        [ "$accepted" != --accept-lag ] || continue
        e2e_check "the bill of materials records the accepted lag of ${accepted%%=*} with its analysis" python3 -c 'import json, sys
source, newer = sys.argv[2].split("=")[0], sys.argv[2].split("=")[1].split(":")[0]
found = [v for v in json.load(open(sys.argv[1])).get("vulnerabilities", []) if v["bom-ref"].startswith(f"lag:{source}:")]
assert found and all(newer in v["description"] and "compiled into it" in v["analysis"]["detail"] and v["affects"] for v in found)' \
            "$dist/$sbom" "$accepted"
    done
fi
sbom_has() { grep -q "^$1 $2 .* $3$" "$again/sbom.txt"; }
for row in "${windows_evidence[@]}"; do
    e2e_check "... the Windows program with $(trim "${row##*|}")" sbom_has windows "$(trim "${row##*|}")" static
done
for row in "${linux_evidence[@]}"; do
    e2e_check "... the Linux program with $(trim "${row##*|}")" sbom_has linux "$(trim "${row##*|}")" static
done
# The package that owns a file, on either side of the merged /usr.
owner_of() { dpkg -S "$1" 2> /dev/null || dpkg -S "${1/#\/lib\//\/usr\/lib\/}" 2> /dev/null || dpkg -S "${1/#\/usr\/lib\//\/lib\/}"; }
for library in $(readelf -d "$built_linux" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    # Both readers take all of their input: one that stopped early would fail its writer with a
    # broken pipe, and pipefail the script.
    path=$(ldconfig -p | awk -v l="$library" '$1 == l && /x86-64/ && path == "" { path = $NF } END { print path }')
    source=$(dpkg-query -W -f='${source:Package}' "$(owner_of "$path" | sed -n '1s/:.*//p')")
    e2e_check "... and $library, loaded by the Linux program ($source)" sbom_has linux "$source" dynamic
done
for package in g++-mingw-w64-x86-64-posix cmake juce-modules-source binutils-mingw-w64-x86-64 libxinerama-dev \
               libxrandr-dev libxcursor-dev libxext-dev libxrender-dev libfreetype-dev mingw-w64-x86-64-dev; do
    e2e_check "the build record has $package at its installed version" \
        grep -Eqx "$(ere " $package (= $(dpkg-query -W -f='${Version}' "$package"))"),?" "$dist/$buildinfo"
done
e2e_check "... the commit and the build date" grep -qzx \
    "Format: 1.0.Source: $name.Version: $version.Commit: $(git rev-parse HEAD).Build-Architecture: amd64.Build-Date: $(date -u -R -d "@$(git log -1 --format=%ct HEAD)").*" "$dist/$buildinfo"
for file in "$zip" "$deb" "$tarball" "$third_party_source"; do
    e2e_check "... the SHA-256 of $file" grep -qx " $(sha256sum < "$dist/$file" | cut -c 1-64) $(stat -c %s "$dist/$file") $file" "$dist/$buildinfo"
done
e2e_check "... and of both programs" bash -c 'grep -qx " $(sha256sum < "$1" | cut -c 1-64) $(stat -c %s "$1") VorlanRX47Updater.exe" "$3" &&
    grep -qx " $(sha256sum < "$2" | cut -c 1-64) $(stat -c %s "$2") VorlanRX47Updater" "$3"' _ "$exe" "$root/usr/bin/VorlanRX47Updater" "$dist/$buildinfo"

echo "signatures"
signed=$first/signed
mkdir -p "$signed"
cp "$dist/SHA256SUMS" "$signed/"
tools/sign-sums.sh "$signed/SHA256SUMS" "$gpg_key"
e2e_check "SHA256SUMS.asc is an ASCII-armoured signature" grep -q "^-----BEGIN PGP SIGNATURE-----" "$signed/SHA256SUMS.asc"
gpg_verify() { gpg --batch --verify "$1" "$2" > "$2.verify.log" 2>&1; }
e2e_check "gpg --verify accepts it" gpg_verify "$signed/SHA256SUMS.asc" "$signed/SHA256SUMS"
cp "$signed/SHA256SUMS" "$signed/SHA256SUMS.changed"
printf 'x' | dd of="$signed/SHA256SUMS.changed" bs=1 seek=10 conv=notrunc status=none
e2e_check "... and refuses it for a changed byte" fails gpg_verify "$signed/SHA256SUMS.asc" "$signed/SHA256SUMS.changed"

RX47_SIGN_CERT=$secrets/cert.pem RX47_SIGN_KEY=$secrets/key.pem tools/sign-exe.sh "$exe" "$signed/VorlanRX47Updater.exe"
e2e_check "without a certificate the signing refuses" fails tools/sign-exe.sh "$exe" "$signed/none.exe"
verify() { osslsigncode verify -in "$1" -CAfile "$secrets/cert.pem" > "$1.verify.log" 2>&1; }
# A copy of the signed program with one byte inverted: in its code, or in the signature.
damaged() {   # damaged <name> <offset from the start, or negative from the end>
    local copy=$signed/$1.exe
    python3 -c 'import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[int(sys.argv[3])] ^= 0xff
open(sys.argv[2], "wb").write(data)' "$signed/VorlanRX47Updater.exe" "$copy" "$2"
    echo "$copy"
}
e2e_check "the Authenticode signature verifies against the certificate" verify "$signed/VorlanRX47Updater.exe"
e2e_check "... and is refused without it, the chain being untrusted" fails osslsigncode verify -in "$signed/VorlanRX47Updater.exe"
e2e_check "a changed byte of the program breaks it" fails verify "$(damaged code 4096)"
e2e_check "a changed byte of the signature breaks it" fails verify "$(damaged signature -200)"
# How anyone checks a signed download against a rebuild: its signature, put on the rebuilt
# program, must give the download byte for byte.
osslsigncode extract-signature -in "$signed/VorlanRX47Updater.exe" -out "$signed/signature.p7" > /dev/null
osslsigncode attach-signature -sigin "$signed/signature.p7" -CAfile "$secrets/cert.pem" \
    -in "$built_exe" -out "$signed/rebuilt-signed.exe" > /dev/null
e2e_check "its signature on the test command's build gives the signed program byte for byte" \
    cmp "$signed/rebuilt-signed.exe" "$signed/VorlanRX47Updater.exe"

e2e_check "the signed program keeps its resources" \
    python3 tests/windows/check-resources.py "$signed/VorlanRX47Updater.exe" resources/VorlanRX47Updater.manifest
e2e_check "the signed program passes the Wine smoke test" tests/windows/smoke-test.sh \
    "$signed/VorlanRX47Updater.exe" "$sendCloseRequest" "$first/test-artifacts/signed"

if [ "$e2e_failures" -gt 0 ]; then
    echo "release: $e2e_failures check(s) failed"
    exit 1
fi
echo "release: all checks passed"
