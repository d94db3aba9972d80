#!/usr/bin/env bash
# tools/release.sh refuses, before it makes anything, a signed release whose program's link would
# lead to a reserved web address, and a release whose Windows program would be unsigned unless
# asked for.
# shellcheck source=tests/release/checks/release-lib.sh
source "$(dirname "$0")/release-lib.sh"
throwaway_keys

echo "signing needs the maker's own web address"
refused() {   # refused <environment...> -- <release options...>: refused at once, nothing made
    local settings=() out=$again/refused
    while [ "$1" != -- ]; do settings+=("$1"); shift; done
    shift
    rm -rf "$out"
    ! env -u RX47_MAKER_WEB_ADDRESS "${settings[@]}" tools/release.sh --work "$out/work" --dist "$out/dist" "$@" \
        > "$out.log" 2>&1 && grep -q "refused" "$out.log" && [ ! -e "$out" ]
}
check "an OpenPGP-signed release with the default address is refused" refused -- --gpg-key "$gpg_key"
check "... so is one through RX47_GPG_KEY" refused "RX47_GPG_KEY=$gpg_key" --
check "... an Authenticode-signed one" refused -- --cert "$secrets/cert.pem" --key "$secrets/key.pem"
check "... and one with another reserved name" refused RX47_MAKER_WEB_ADDRESS=updates.example.com -- --gpg-key "$gpg_key"
echo "an unsigned Windows program only when asked for"
check "a release whose Windows program would be unsigned is refused" refused --
check "... naming the signing and the option that allows it" grep -q -- "--cert and --key.*--unsigned" "$again/refused.log"
check "... as is --unsigned with a certificate to sign with" refused RX47_MAKER_WEB_ADDRESS=updates.ardentwave.com \
    RX47_SIGN_CERT="$secrets/cert.pem" RX47_SIGN_KEY="$secrets/key.pem" -- --unsigned
check "... saying so" grep -q -- "--unsigned with a certificate" "$again/refused.log"

release_checker_end
