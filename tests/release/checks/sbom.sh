#!/usr/bin/env bash
# The bill of materials: valid CycloneDX 1.5 by its published schema, its package URLs parsed by
# the purl project's own parser, its CPEs well formed, its versions those of the third-party
# sources and of the package's Depends (tests/release/check-sbom.py); each library that the
# programs show to hold, and each that the Linux program loads, in it; and any security lag that
# the release accepted recorded with its analysis.
# shellcheck source=tests/release/checks/release-lib.sh
source "$(dirname "$0")/release-lib.sh"

echo "bill of materials"
# The CycloneDX project's published JSON schemas, from its npm package, fetched once.
schemas=$repo/build/sbom-schema
if [ ! -f "$schemas/bom-1.5.SNAPSHOT.schema.json" ]; then
    rm -rf "$schemas" && mkdir -p "$schemas"
    (cd "$schemas" && npm pack --silent @cyclonedx/cyclonedx-library@6.13.1 > /dev/null 2>&1 \
        && tar -xzf cyclonedx-cyclonedx-library-6.13.1.tgz --strip-components=3 -C . package/res/schema)
fi
# The purl project's own parser of package URLs, from its npm package, at a fixed version.
purl_parser=$repo/build/purl-parser
if [ ! -f "$purl_parser/node_modules/packageurl-js/package.json" ]; then
    rm -rf "$purl_parser" && mkdir -p "$purl_parser"
    npm install --silent --no-save --no-package-lock --prefix "$purl_parser" packageurl-js@2.0.1 > /dev/null 2>&1
fi
/usr/bin/python3 tests/release/check-sbom.py "$dist/$sbom" "$schemas" "$dist" resources/VorlanRX47.uf2 \
    "$dist/$third_party_source" "$purl_parser" "$dist/$deb" > "$again/sbom.txt" 2> "$again/sbom.err" && sbom_ok=yes || sbom_ok=no
sed 's/^/          /' "$again/sbom.err"
check "the bill of materials is valid CycloneDX 1.5, its package URLs parse, its CPEs are well formed, its versions those of the sources and of the package's Depends" [ "$sbom_ok" = yes ]
if [ ${#accept_lag[@]} -gt 0 ]; then
    check "the release said aloud which security lag it was made with" grep -q "^Security lag accepted: " "$first.log"
    for accepted in "${accept_lag[@]}"; do
        [ "$accepted" != --accept-lag ] || continue
        check "the bill of materials records the accepted lag of ${accepted%%=*} with its analysis" python3 -c 'import json, sys
source, newer = sys.argv[2].split("=")[0], sys.argv[2].split("=")[1].split(":")[0]
found = [v for v in json.load(open(sys.argv[1])).get("vulnerabilities", []) if v["bom-ref"].startswith(f"lag:{source}:")]
assert found and all(newer in v["description"] and "compiled into it" in v["analysis"]["detail"] and v["affects"] for v in found)' \
            "$dist/$sbom" "$accepted"
    done
fi
sbom_has() { grep -q "^$1 $2 .* $3$" "$again/sbom.txt"; }
for row in "${windows_evidence[@]}"; do
    check "... the Windows program with $(trim "${row##*|}")" sbom_has windows "$(trim "${row##*|}")" static
done
for row in "${linux_evidence[@]}"; do
    check "... the Linux program with $(trim "${row##*|}")" sbom_has linux "$(trim "${row##*|}")" static
done
# The package that owns a file, on either side of the merged /usr.
owner_of() { dpkg -S "$1" 2> /dev/null || dpkg -S "${1/#\/lib\//\/usr\/lib\/}" 2> /dev/null || dpkg -S "${1/#\/usr\/lib\//\/lib\/}"; }
for library in $(readelf -d "$built_linux" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    # Both readers take all of their input: one that stopped early would fail its writer with a
    # broken pipe, and pipefail the script.
    path=$(ldconfig -p | awk -v l="$library" '$1 == l && /x86-64/ && path == "" { path = $NF } END { print path }')
    source=$(dpkg-query -W -f='${source:Package}' "$(owner_of "$path" | sed -n '1s/:.*//p')")
    check "... and $library, loaded by the Linux program ($source)" sbom_has linux "$source" dynamic
done

release_checker_end
