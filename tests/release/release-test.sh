#!/usr/bin/env bash
# The release (tools/release.sh), made once from the commit's tarball in a folder of its own and
# checked as an owner, a packager and the maker's lawyer would, by one checker per artefact in
# tests/release/checks/. Before the release is made, tools/release.sh's refusals are checked
# (signing-refusals, security-lag); then the release is made, its packages made a second time
# from its builds, and each checker runs:
#   reproducible        the same bytes made again; the same Windows program as build/windows
#   checksums           SHA256SUMS holds, over all the release's files
#   windows-zip         the zip's files, its program and manifest, the Windows guide
#   source-tarball      the commit's files, no more and no less
#   debian-package      lintian, the files, the Linux guide, the maintainer scripts, the same
#                       Linux program as build/linux, hardening, the window test on its program
#   notices             the notices against those builds and what the programs show to hold
#                       (objdump, strings, ninja -t deps), and the licences' own words
#   third-party-source  the Debian source packages, unpacked with dpkg-source
#   sbom                the bill of materials against its JSON schema, readelf -d and dpkg-query
#   buildinfo           the build record: commit, date, checksums, installed build packages
#   signed-checksums    SHA256SUMS signed with a throwaway OpenPGP key
#   signed-program      the Windows program signed with a throwaway certificate
# Each is reported by name; the test fails if any fails.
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

version=$(sed -n 's/^project(VorlanRX47Updater VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=VorlanRX47Updater-$version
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

# What the checkers take from here (tests/release/checks/release-lib.sh).
export RX47_RELEASE_SCRATCH=$again RX47_RELEASE_SECRETS=$secrets RX47_RELEASE_GPG_KEY=$gpg_key
export RX47_SEND_CLOSE_REQUEST=$sendCloseRequest

summary=() failed=0
checker() {   # checker <name>: runs tests/release/checks/<name>.sh and notes how it went
    local status=0
    echo "== checker $1"
    tests/release/checks/"$1".sh || status=$?
    if [ $status = 0 ]; then
        summary+=("  passed  $1")
    else
        summary+=("  FAILED  $1")
        failed=$((failed + 1))
    fi
}

# What the test command's builds hold, which the security lag and the notices are checked against.
/usr/bin/python3 tools/third-party.py inventory --windows-build "$repo/$windows_build" --linux-build "$repo/$native_build" \
    --linux-program "$built_linux" --output "$again/inventory.json"

checker signing-refusals
# The lag that the builds' own refusal names is accepted by the release, as a maker would after
# reading it; the bill of materials must then record it.
checker security-lag
accept_lag=()
while read -r accepted; do
    [ -z "$accepted" ] || accept_lag+=(--accept-lag "$accepted")
done < <(cat "$again/accept-lag" 2> /dev/null)

rm -rf "$first"
mkdir -p "$first"
# Unsigned, as the test machines have no certificate of the maker's; the copy signed by the
# signed-program checker with a throwaway one stands for a signed release.
echo "== the release"
tools/release.sh --work "$first/work" --dist "$first/dist" --mingw-deps "$deps" --unsigned "${accept_lag[@]}" | tee "$first.log"
echo "the packages made again from the release's builds"
tools/release.sh --work "$first/work" --dist "$again/dist" --pack-only --unsigned "${accept_lag[@]}" > "$again/pack-only.log" 2>&1 \
    || { tail -n 40 "$again/pack-only.log"; exit 1; }

# The zip and the Debian package unpacked, for the checkers that look into them.
unpacked=$first/unpacked
rm -rf "$unpacked"
mkdir -p "$unpacked/zip" "$unpacked/deb"
unzip -q "$first/dist/$name-win64.zip" -d "$unpacked/zip"
dpkg-deb -x "$first/dist/vorlanrx47updater_${version}_amd64.deb" "$unpacked/deb"

for each in reproducible checksums windows-zip source-tarball debian-package notices third-party-source sbom buildinfo \
            signed-checksums signed-program; do
    checker "$each"
done

echo
echo "release checkers:"
printf '%s\n' "${summary[@]}"
if [ "$failed" -gt 0 ]; then
    echo "release: $failed checker(s) failed"
    exit 1
fi
echo "release: all checks passed"
