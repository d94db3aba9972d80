#!/usr/bin/env bash
# SHA256SUMS signed with a throwaway OpenPGP key, as tools/sign-sums.sh signs a release's: an
# armoured signature that gpg accepts, and refuses for a changed byte.
# shellcheck source=tests/release/checks/release-lib.sh
source "$(dirname "$0")/release-lib.sh"
throwaway_keys

echo "signed checksums"
signed=$first/signed
mkdir -p "$signed"
cp "$dist/SHA256SUMS" "$signed/"
tools/sign-sums.sh "$signed/SHA256SUMS" "$gpg_key"
check "SHA256SUMS.asc is an ASCII-armoured signature" grep -q "^-----BEGIN PGP SIGNATURE-----" "$signed/SHA256SUMS.asc"
gpg_verify() { gpg --batch --verify "$1" "$2" > "$2.verify.log" 2>&1; }
check "gpg --verify accepts it" gpg_verify "$signed/SHA256SUMS.asc" "$signed/SHA256SUMS"
cp "$signed/SHA256SUMS" "$signed/SHA256SUMS.changed"
printf 'x' | dd of="$signed/SHA256SUMS.changed" bs=1 seek=10 conv=notrunc status=none
check "... and refuses it for a changed byte" fails gpg_verify "$signed/SHA256SUMS.asc" "$signed/SHA256SUMS.changed"

release_checker_end
