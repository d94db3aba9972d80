#!/usr/bin/env bash
# The release repeats: its packages made a second time from its builds are the same bytes, and its
# Windows program is the one that the test command built elsewhere and at another time. Its log
# says in one line each that its checksums and its program are unsigned.
# shellcheck source=tests/release/checks/release-lib.sh
source "$(dirname "$0")/release-lib.sh"

echo "the release made again"
for file in "${artefacts[@]}" SHA256SUMS; do
    check "$file is the same when made again" cmp "$dist/$file" "$again/dist/$file"
done
check "the release says in one line that its checksums are unsigned" grep -q "^Unsigned checksums: give --gpg-key" "$first.log"
check "... and that its Windows program is, as asked" grep -q "^Unsigned program, as --unsigned asked" "$first.log"
check "the Windows program is the one that the test command built" cmp "$work/$name/$windows_build/VorlanRX47Updater.exe" "$built_exe"

release_checker_end
