#!/usr/bin/env bash
# A library compiled in that is older than what the archive lists stops the release: shown on a
# small inventory whose libpng is older than any that Debian 12's archive lists, then on the test
# command's own builds. The release accepts what these refusals name, as a maker would after
# reading them (make-release.sh), and its bill of materials must then record it (sbom.sh).
# shellcheck source=tests/release/checks/release-lib.sh
source "$(dirname "$0")/release-lib.sh"

echo "security lag"
newest_png=$(apt-cache showsrc libpng1.6 | sed -n 's/^Version: //p' | sort -V | tail -n 1)
python3 - "$again/old-png.json" << 'PY'
import json, sys
json.dump([{"name": "libpng", "source": "libpng1.6", "version": "1.6.39-1", "package": None, "package_version": None,
            "linking": "static", "programs": ["windows"]}], open(sys.argv[1], "w"))
PY
lag() { /usr/bin/python3 tools/third-party.py lag --inventory "$1" --output "$again/lag.json" "${@:2}" > "$again/lag.out" 2> "$again/lag.err"; }
lag_refused() { ! lag "$@" && [ "$(sed -n '$p' "$again/lag.err")" != "" ] && [ ! -e "$again/lag.json" ]; }
rm -f "$again/lag.json"
check "a library older than the archive's newest stops the release" lag_refused "$again/old-png.json"
check "... naming both versions and how to accept it" grep -q \
    "refused: libpng 1.6.39-1 (Debian source libpng1.6).* older than $newest_png.*--accept-lag libpng1.6=$newest_png" "$again/lag.err"
check "... as it does when another version is accepted" lag_refused "$again/old-png.json" --accept libpng1.6=1.6.39-2
check "accepted with identifiers given, the lag is recorded" lag "$again/old-png.json" --accept "libpng1.6=$newest_png:CVE-2026-0001"
check "... with security identifiers and the analysis of what the program hands libpng" python3 -c 'import json, sys
[record] = json.load(open(sys.argv[1]))
assert record["newer"] == sys.argv[2] and record["ids"] and all(i.startswith(("CVE-", "DSA-", "DLA-")) for i in record["ids"])
assert "compiled into it" in record["analysis"]' "$again/lag.json" "$newest_png"
check "... and said aloud" grep -q "^Security lag accepted: libpng 1.6.39-1 .* $newest_png (CVE-" "$again/lag.out"
rm -f "$again/lag.json"
if ! lag "$again/inventory.json"; then
    sed 's/^/          /' "$again/lag.err"
    lag_to_accept "$again/lag.err" > "$again/lag-to-accept" || true
    check "the builds' own lag is refused, naming what to accept" [ -s "$again/lag-to-accept" ]
    check "... which the release accepted" cmp "$again/lag-to-accept" "$first/accept-lag"
fi

release_checker_end
