#!/usr/bin/env bash
# The release (tools/release.sh), made twice from the same commit in two folders at two times:
# the packages must be byte for byte the same. Then the first release is checked as a user and a
# packager would: the checksums, what the zip and the source tarball hold, lintian and the
# contents of the Debian package with its program put through the window test, and the Windows
# program signed with a throwaway certificate, verified, and run again under Wine.
#   tests/release/release-test.sh <send_close_request>
# Needs an X display for the window tests: the caller's DISPLAY, or a private Xvfb.
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/build-folders.sh
source tools/build-folders.sh
repo=$PWD

sendCloseRequest=$(realpath "$1")
deps=$repo/$windows_build/deps
first=$repo/build/release-test/first
second=$(mktemp -d /tmp/rx47-release.XXXXXX)
secrets=$(mktemp -d /tmp/rx47-signing.XXXXXX)
trap 'rm -rf "$second" "$secrets"' EXIT
trap 'exit 130' INT TERM HUP

# e2e_check and its count of failures, shared with the end-to-end scripts.
# shellcheck source=tests/lib/e2e-lib.sh
source tests/lib/e2e-lib.sh
fails() { ! "$@" > /dev/null 2>&1; }
trim() { sed 's/^ *//; s/ *$//' <<< "$1"; }

version=$(sed -n 's/^project(VorlanRX47Updater VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=VorlanRX47Updater-$version
zip=$name-win64.zip deb=vorlanrx47updater_${version}_amd64.deb tarball=$name-source.tar.gz

# The cross-built libraries are shared (tools/build-windows.sh has made them); all else is built
# twice.
[ -f "$deps/lib/libpng.a" ] || { echo "no $deps: run tools/build-windows.sh first" >&2; exit 1; }
rm -rf "$first"
tools/release.sh --work "$first/work" --dist "$first/dist" --mingw-deps "$deps"
tools/release.sh --work "$second/another/work" --dist "$second/dist" --mingw-deps "$deps"

dist=$first/dist
echo "release checks"
for file in "$zip" "$deb" "$tarball" SHA256SUMS; do
    e2e_check "$file is the same in both releases" cmp "$dist/$file" "$second/dist/$file"
done
exe_built() { echo "$1/work/$name/$windows_build/VorlanRX47Updater.exe"; }
e2e_check "so is the Windows program" cmp "$(exe_built "$first")" "$(exe_built "$second/another")"
(cd "$dist" && sha256sum -- *) | sed 's/^/          /'

in_dist() { (cd "$dist" && "$@"); }
e2e_check "sha256sum -c SHA256SUMS passes" in_dist sha256sum --quiet -c SHA256SUMS
e2e_check "... over the three packages" diff <(awk '{ print $2 }' "$dist/SHA256SUMS" | sort) \
                                        <(printf '%s\n' "$zip" "$deb" "$tarball" | sort)

# The zip: exactly the program, the licence and the guide, in one folder.
unpacked=$first/unpacked
rm -rf "$unpacked"
mkdir -p "$unpacked/zip" "$unpacked/deb" "$unpacked/source"
unzip -q "$dist/$zip" -d "$unpacked/zip"
e2e_check "the zip holds exactly the program, the licence and the user guide" diff \
    <(unzip -Z1 "$dist/$zip" | sort) \
    <(printf '%s\n' "$name/" "$name/VorlanRX47Updater.exe" "$name/LICENSE.txt" "$name/User-Guide.html" | sort)
exe=$unpacked/zip/$name/VorlanRX47Updater.exe
guide=$unpacked/zip/$name/User-Guide.html
e2e_check "... the program as built" cmp "$exe" "$(exe_built "$first")"
e2e_check "... the project's licence" cmp "$unpacked/zip/$name/LICENSE.txt" LICENSE
pictures() { grep -o 'src="data:image/png;base64,' "$guide" | wc -l; }
e2e_check "... a guide with the window and five notices from the end-to-end run" [ "$(pictures)" = 6 ]
e2e_check "... and no picture left out" fails grep -q 'src="e2e:' "$guide"

# The source tarball is the commit, no more and no less.
tar -xzf "$dist/$tarball" -C "$unpacked/source"
e2e_check "the source tarball holds exactly the commit's files" diff \
    <(cd "$unpacked/source/$name" && find . -type f -o -type l | sed 's|^\./||' | sort) \
    <(git ls-tree -r --name-only HEAD | sort)

# The Debian package.
lintian_log=$first/lintian.log
lintian --fail-on error --info "$dist/$deb" > "$lintian_log" 2>&1 && lintian_ok=yes || lintian_ok=no
sed 's/^/          /' "$lintian_log"
e2e_check "lintian finds no error in the Debian package" [ "$lintian_ok" = yes ]
dpkg-deb -x "$dist/$deb" "$unpacked/deb"
root=$unpacked/deb
# path in the package | what it must hold (grep -E), or - for any content
package_files=(
  "usr/bin/VorlanRX47Updater                         | -"
  "usr/share/applications/vorlanrx47updater.desktop  | ^Exec=VorlanRX47Updater$"
  "lib/udev/rules.d/70-vorlanrx47updater.rules       | ATTRS\{idVendor\}==\"16d0\", ATTRS\{idProduct\}==\"13a1\", TAG\+=\"uaccess\""
  "usr/share/man/man1/VorlanRX47Updater.1.gz         | -"
  "usr/share/doc/vorlanrx47updater/copyright         | GPL-3"
  "usr/share/doc/vorlanrx47updater/User-Guide.html   | data:image/png"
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
e2e_check "... the same user guide as the zip" cmp "$root/usr/share/doc/vorlanrx47updater/User-Guide.html" "$guide"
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

# Signing, with a throwaway self-signed certificate made here and removed at the end.
openssl req -x509 -newkey rsa:3072 -nodes -days 2 -subj "/CN=Throwaway test signer/O=Ardentwave" \
    -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=digitalSignature" \
    -keyout "$secrets/key.pem" -out "$secrets/cert.pem" > /dev/null 2>&1
signed=$first/signed
mkdir -p "$signed"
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
e2e_check "the signature verifies against the certificate" verify "$signed/VorlanRX47Updater.exe"
e2e_check "... and is refused without it, the chain being untrusted" fails osslsigncode verify -in "$signed/VorlanRX47Updater.exe"
e2e_check "a changed byte of the program breaks it" fails verify "$(damaged code 4096)"
e2e_check "a changed byte of the signature breaks it" fails verify "$(damaged signature -200)"
# How anyone checks a signed download against a rebuild: its signature, put on the rebuilt
# program, must give the download byte for byte.
osslsigncode extract-signature -in "$signed/VorlanRX47Updater.exe" -out "$signed/signature.p7" > /dev/null
osslsigncode attach-signature -sigin "$signed/signature.p7" -CAfile "$secrets/cert.pem" \
    -in "$(exe_built "$second/another")" -out "$signed/rebuilt-signed.exe" > /dev/null
e2e_check "its signature on the other release's program gives the signed program byte for byte" \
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
