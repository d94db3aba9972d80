#!/usr/bin/env bash
# Signs a release's checksum file with OpenPGP (Debian's gpg): a detached, ASCII-armoured
# signature beside it, <file>.asc, which owners check with gpg --verify.
#   tools/sign-sums.sh <SHA256SUMS> <key>
# The key (its fingerprint, ID or user ID) is taken from the signer's keyring (GNUPGHOME); a
# passphrase comes from gpg-agent, or from the file named by RX47_GPG_PASSPHRASE_FILE. Nothing
# secret is printed: gpg's output goes to a log that is shown only when signing fails, and that
# holds no key material.
set -euo pipefail

sums=$1 key=$2
options=(--batch --yes --armor --local-user "$key" --detach-sign --output "$sums.asc")
[ -n "${RX47_GPG_PASSPHRASE_FILE:-}" ] \
    && options+=(--pinentry-mode loopback --passphrase-file "$RX47_GPG_PASSPHRASE_FILE")

log=$(mktemp)
trap 'rm -f "$log"' EXIT
rm -f "$sums.asc"
if ! gpg "${options[@]}" "$sums" > "$log" 2>&1 || ! gpg --batch --verify "$sums.asc" "$sums" >> "$log" 2>&1; then
    cat "$log" >&2
    rm -f "$sums.asc"
    echo "signing $sums failed" >&2
    exit 1
fi
