# shellcheck shell=bash disable=SC2034
# Shared by the release's scripts (tests/release/make-release.sh, release-current.sh) and its
# checkers: the release's file names, where it is made and unpacked, the test command's builds
# to compare it with, and the check helpers. Source it; a checker ends with release_checker_end.
# Each is a CTest stage of its own (tests/stages/CMakeLists.txt): the checkers need the release
# made once, of this commit and of these builds, and nothing more.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../../.."
repo=$PWD

# check, trim and the program's facts (rx47_version), shared with the end-to-end scripts; the
# builds' folders.
# shellcheck source=tests/lib/e2e-lib.sh
source tests/lib/e2e-lib.sh
e2e_facts
ere() { sed 's/[][\.^$()|*+?{}]/\\&/g' <<< "$1"; }
# A fact of JUCE's tree as its record third_party/JUCE.json states it: juce_fact commit,
# juce_fact archive.sha256.
juce_fact() { python3 -c 'import functools, json, sys
print(functools.reduce(lambda facts, key: facts[key], sys.argv[1].split("."), json.load(open("third_party/JUCE.json"))))' "$1"; }
# The pictures in a user guide.
pictures() { grep -o 'src="data:image/png;base64,' "$1" | wc -l; }
# guide_from_test_run <template> <screenshots> <out>: the guide made from the test command's own
# end-to-end screenshots, which the release's guides are compared with.
guide_from_test_run() {
    [ -e "$2/success" ] || { echo "no $2/success: the test command's end-to-end run comes first" >&2; return 1; }
    python3 tools/make-user-guide.py "$1" "$2" "$version" resources/VorlanRX47.uf2 "$3"
}
# same_guide <release's guide> <test run's guide>: the same bytes, or else which pictures differ
# and where, with the pictures kept beside the test run's guide.
same_guide() {
    cmp -s "$1" "$2" && return 0
    python3 tests/release/checks/guide-difference.py "$1" "$2" "${2%.html}-difference"
    return 1
}

version=$rx47_version
name=VorlanRX47Updater-$version
zip=$name-win64.zip deb=vorlanrx47updater_${version}_amd64.deb tarball=$name-source.tar.gz
third_party_source=$name-third-party-source.tar sbom=$name.cdx.json buildinfo=$name.buildinfo
artefacts=("$zip" "$deb" "$tarball" "$third_party_source" "$sbom" "$buildinfo")

# The test command's builds and end-to-end screenshots.
deps=$repo/$windows_build/deps
built_exe=$repo/$windows_build/VorlanRX47Updater.exe built_linux=$repo/$native_build/VorlanRX47Updater
e2e_artifacts=$repo/$windows_build/test-artifacts/e2e linux_e2e_artifacts=$repo/$native_build/test-artifacts/e2e
sendCloseRequest=$repo/$native_build/tests/send_close_request

# The release: first/ as made (its log first.log; the lag it accepted, accept-lag, one a line),
# its packages unpacked; again/ what it is compared with (its packages made again from its builds,
# the inventory of the builds) and the checkers' scratch; made, the commit and builds it was made of.
release_folder=$repo/build/release-test
first=$release_folder/first again=$release_folder/again made=$release_folder/made
work=$first/work dist=$first/dist
unpacked=$first/unpacked
exe=$unpacked/zip/$name/VorlanRX47Updater.exe
guide=$unpacked/zip/$name/User-Guide.html
notices=$unpacked/zip/$name/THIRD-PARTY-NOTICES.txt
root=$unpacked/deb
doc=usr/share/doc/vorlanrx47updater

# What a release is made of: the commit, and the programs of the builds that it is compared with.
release_stamp() {
    echo "commit $(git rev-parse HEAD)"
    sha256sum "$built_exe" "$built_linux" | sed "s|  $repo/| |"
}

# The security lag that the release was made with, as tools/release.sh options in accept_lag.
read_accept_lag() {
    local accepted
    accept_lag=()
    while read -r accepted; do
        [ -z "$accepted" ] || accept_lag+=(--accept-lag "$accepted")
    done < <(cat "$first/accept-lag" 2> /dev/null)
}
read_accept_lag
# lag_to_accept <errors of tools/third-party.py lag>: what its refusals name to accept, one a line.
lag_to_accept() { grep '^release: refused:' "$1" | grep -o -- '--accept-lag [a-z0-9][^ )]*' | cut -d ' ' -f 2 | sort -u; }

# throwaway_keys: a certificate for Authenticode and an OpenPGP key in a keyring of its own, in
# secrets/ (cert.pem, key.pem; GNUPGHOME) with the key's fingerprint in gpg_key, made for this
# script and removed when it ends. Nothing of them is printed.
throwaway_keys() {
    secrets=$(mktemp -d /tmp/rx47-signing.XXXXXX)
    trap 'GNUPGHOME=$secrets/gnupg gpgconf --kill gpg-agent 2> /dev/null || true; rm -rf "$secrets"' EXIT
    trap 'exit 130' INT TERM HUP
    openssl req -x509 -newkey rsa:3072 -nodes -days 2 -subj "/CN=Throwaway test signer/O=Ardentwave" \
        -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=digitalSignature" \
        -keyout "$secrets/key.pem" -out "$secrets/cert.pem" > /dev/null 2>&1
    export GNUPGHOME=$secrets/gnupg
    mkdir -m 700 "$GNUPGHOME"
    gpg --batch --passphrase '' --quick-gen-key "Throwaway release signer <signer@ardentwave.test>" ed25519 sign 1d \
        > /dev/null 2>&1
    gpg_key=$(gpg --batch --with-colons --list-secret-keys 2> /dev/null | awk -F: '$1 == "fpr" && key == "" { key = $10 } END { print key }')
}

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

# A step that fails outside a check stops the script, which then says which step it was.
trap 'echo "$(basename "$0" .sh): stopped where a step failed (line $LINENO): $BASH_COMMAND"' ERR

# Exits with the checker's outcome, saying how many checks failed.
release_checker_end() { check_end "$(basename "$0" .sh)"; }
