#!/usr/bin/env bash
# Signs a Windows executable with Authenticode (Debian's osslsigncode), so that Windows names
# the publisher instead of warning about an unknown program.
#   tools/sign-exe.sh <in.exe> <out.exe>
# The certificate and key come from the environment, never from the repository:
#   RX47_SIGN_CERT            the certificate chain (PEM or DER)
#   RX47_SIGN_KEY             its private key
#   RX47_SIGN_PASSWORD_FILE   a file holding the key's password, if it has one
#   RX47_SIGN_TIMESTAMP_URL   an RFC 3161 time-stamping server, so that the signature stays
#                             valid after the certificate expires
#   RX47_SIGN_INFO_URL        the publisher's web page that the signature names
# Nothing secret is printed: osslsigncode's output goes to a log that is shown only when it fails
# and that holds no key material.
set -euo pipefail

in=$1 out=$2
: "${RX47_SIGN_CERT:?the certificate (RX47_SIGN_CERT) is missing}"
: "${RX47_SIGN_KEY:?the private key (RX47_SIGN_KEY) is missing}"

options=(-certs "$RX47_SIGN_CERT" -key "$RX47_SIGN_KEY" -h sha256 -n VorlanRX47Updater)
[ -n "${RX47_SIGN_INFO_URL:-}" ] && options+=(-i "$RX47_SIGN_INFO_URL")
[ -n "${RX47_SIGN_PASSWORD_FILE:-}" ] && options+=(-readpass "$RX47_SIGN_PASSWORD_FILE")
[ -n "${RX47_SIGN_TIMESTAMP_URL:-}" ] && options+=(-ts "$RX47_SIGN_TIMESTAMP_URL")

log=$(mktemp)
trap 'rm -f "$log"' EXIT
rm -f "$out"
if ! osslsigncode sign "${options[@]}" -in "$in" -out "$out" > "$log" 2>&1; then
    cat "$log" >&2
    rm -f "$out"
    echo "signing $in failed" >&2
    exit 1
fi
