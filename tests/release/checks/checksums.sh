#!/usr/bin/env bash
# SHA256SUMS: it holds, and it covers every file of the release.
# shellcheck source=tests/release/checks/release-lib.sh
source "$(dirname "$0")/release-lib.sh"

echo "checksums"
(cd "$dist" && sha256sum -- *) | sed 's/^/          /'
in_dist() { (cd "$dist" && "$@"); }
check "sha256sum -c SHA256SUMS passes" in_dist sha256sum --quiet -c SHA256SUMS
check "... over all the release's files" diff <(awk '{ print $2 }' "$dist/SHA256SUMS" | sort) \
                                              <(printf '%s\n' "${artefacts[@]}" | sort)

release_checker_end
