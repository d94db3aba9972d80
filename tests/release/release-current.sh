#!/usr/bin/env bash
# The release that make-release.sh made is of the checked-out commit and of the test command's
# builds as they are now, so that its checkers may run on it again, each on its own, without
# making it anew (ctest -R release.sbom).
#   tests/release/release-current.sh
set -euo pipefail
# shellcheck source=tests/release/checks/release-lib.sh
source "$(dirname "$0")/checks/release-lib.sh"

if [ ! -f "$made" ]; then
    echo "no release made in ${release_folder#"$repo"/}: make it with ctest -R '^release\.make\$'" >&2
    exit 1
fi
if ! diff "$made" <(release_stamp); then
    echo "the release in ${release_folder#"$repo"/} is of another commit or other builds: make it again with ctest -R '^release\.make\$'" >&2
    exit 1
fi
echo "the release in ${release_folder#"$repo"/} is of $(git rev-parse --short HEAD) and the builds as they are"
