#!/usr/bin/env bash
# The zip's Windows program signed with a throwaway certificate, as tools/sign-exe.sh signs a
# release's: the signature verifies against the certificate only, breaks for a changed byte, and
# put on the test command's own build gives the signed program byte for byte; the signed program
# keeps its resources and passes the Wine smoke test.
# shellcheck source=tests/release/checks/release-lib.sh
source "$(dirname "$0")/release-lib.sh"
throwaway_keys

echo "signed program"
signed=$first/signed
mkdir -p "$signed"
RX47_SIGN_CERT=$secrets/cert.pem RX47_SIGN_KEY=$secrets/key.pem tools/sign-exe.sh "$exe" "$signed/VorlanRX47Updater.exe"
check "without a certificate the signing refuses" fails tools/sign-exe.sh "$exe" "$signed/none.exe"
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
check "the Authenticode signature verifies against the certificate" verify "$signed/VorlanRX47Updater.exe"
check "... and is refused without it, the chain being untrusted" fails osslsigncode verify -in "$signed/VorlanRX47Updater.exe"
check "a changed byte of the program breaks it" fails verify "$(damaged code 4096)"
check "a changed byte of the signature breaks it" fails verify "$(damaged signature -200)"
# How anyone checks a signed download against a rebuild: its signature, put on the rebuilt
# program, must give the download byte for byte.
osslsigncode extract-signature -in "$signed/VorlanRX47Updater.exe" -out "$signed/signature.p7" > /dev/null
osslsigncode attach-signature -sigin "$signed/signature.p7" -CAfile "$secrets/cert.pem" \
    -in "$built_exe" -out "$signed/rebuilt-signed.exe" > /dev/null
check "its signature on the test command's build gives the signed program byte for byte" \
    cmp "$signed/rebuilt-signed.exe" "$signed/VorlanRX47Updater.exe"

check "the signed program keeps its resources" \
    python3 tests/windows/check-resources.py "$signed/VorlanRX47Updater.exe" resources/VorlanRX47Updater.manifest
check "the signed program passes the Wine smoke test" tests/windows/smoke-test.sh \
    "$signed/VorlanRX47Updater.exe" "$sendCloseRequest" "$first/test-artifacts/signed"

release_checker_end
