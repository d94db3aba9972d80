# shellcheck shell=bash disable=SC2034
# Shared by the release checkers: the release's file names, where tests/release/release-test.sh
# made the release and unpacked it, the test command's builds to compare with, and the check
# helpers. Source it from a checker; the checker ends with release_checker_end.
#
# From the environment that release-test.sh sets:
#   RX47_RELEASE_SCRATCH     its scratch folder: the packages made again (dist/), the guides made
#                            from the test command's end-to-end screenshots, the inventory of the
#                            builds and the security lag accepted (accept-lag, one a line)
#   RX47_RELEASE_SECRETS     the throwaway signing keys (cert.pem, key.pem; GNUPGHOME's keyring)
#   RX47_RELEASE_GPG_KEY     the throwaway OpenPGP key's fingerprint
#   RX47_SEND_CLOSE_REQUEST  the close-request sender of the window tests
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../../.."
# shellcheck source=tools/build-folders.sh
source tools/build-folders.sh
repo=$PWD

# check and its count of failures, and trim, shared with the end-to-end scripts.
# shellcheck source=tests/lib/e2e-lib.sh
source tests/lib/e2e-lib.sh
ere() { sed 's/[][\.^$()|*+?{}]/\\&/g' <<< "$1"; }
# A fact of JUCE's tree as its record third_party/JUCE.json states it: juce_fact commit,
# juce_fact archive.sha256.
juce_fact() { python3 -c 'import functools, json, sys
print(functools.reduce(lambda facts, key: facts[key], sys.argv[1].split("."), json.load(open("third_party/JUCE.json"))))' "$1"; }
# The pictures in a user guide.
pictures() { grep -o 'src="data:image/png;base64,' "$1" | wc -l; }

version=$(sed -n 's/^project(VorlanRX47Updater VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=VorlanRX47Updater-$version
zip=$name-win64.zip deb=vorlanrx47updater_${version}_amd64.deb tarball=$name-source.tar.gz
third_party_source=$name-third-party-source.tar sbom=$name.cdx.json buildinfo=$name.buildinfo
artefacts=("$zip" "$deb" "$tarball" "$third_party_source" "$sbom" "$buildinfo")

# The test command's builds.
deps=$repo/$windows_build/deps
built_exe=$repo/$windows_build/VorlanRX47Updater.exe built_linux=$repo/$native_build/VorlanRX47Updater
e2e_artifacts=$repo/$windows_build/test-artifacts/e2e linux_e2e_artifacts=$repo/$native_build/test-artifacts/e2e

# The release as release-test.sh made it, its log, and its packages unpacked.
first=$repo/build/release-test/first
work=$first/work dist=$first/dist
unpacked=$first/unpacked
exe=$unpacked/zip/$name/VorlanRX47Updater.exe
guide=$unpacked/zip/$name/User-Guide.html
notices=$unpacked/zip/$name/THIRD-PARTY-NOTICES.txt
root=$unpacked/deb
doc=usr/share/doc/vorlanrx47updater

again=${RX47_RELEASE_SCRATCH:-}
secrets=${RX47_RELEASE_SECRETS:-}
gpg_key=${RX47_RELEASE_GPG_KEY:-}
sendCloseRequest=${RX47_SEND_CLOSE_REQUEST:-}
[ -d "$again" ] || { echo "run from tests/release/release-test.sh, which makes the release first" >&2; exit 2; }

# The security lag that the release was made with, as tools/release.sh options.
accept_lag=()
while read -r accepted; do
    [ -z "$accepted" ] || accept_lag+=(--accept-lag "$accepted")
done < <(cat "$again/accept-lag" 2> /dev/null)

# What the programs show to hold, in their strings or in the headers that their build compiled
# (ninja -t deps) | the Debian source package whose notice must go with them, or the folder of the
# project's tree that holds its upstream source. The notices and the bill of materials are both
# checked against it.
windows_evidence=(
  "strings JUCE v[0-9]                                | third_party/JUCE"
  "deps    /usr/include/utf8cpp/                      | utfcpp"
  "strings libpng version [0-9]                       | libpng1.6"
  "strings libjpeg-turbo version [0-9]                | libjpeg-turbo"
  "strings (in|de)flate [0-9.]+ Copyright .* Gailly   | libz-mingw-w64"
  "strings Mingw-w64 runtime failure                  | mingw-w64"
  "strings winpthreads/src/                           | mingw-w64"
  "strings basic_string|St9exception                  | gcc-mingw-w64"
)
linux_evidence=(
  "strings JUCE v[0-9]                                | third_party/JUCE"
  "deps    /usr/include/utf8cpp/                      | utfcpp"
)

# A step that fails outside a check stops the checker, which then says which step it was.
trap 'echo "$(basename "$0" .sh): stopped where a step failed (line $LINENO): $BASH_COMMAND"' ERR

# Exits with the checker's outcome, saying how many checks failed.
release_checker_end() {
    if [ "$check_failures" -gt 0 ]; then
        echo "$(basename "$0" .sh): $check_failures check(s) failed"
        exit 1
    fi
    exit 0
}
