#!/usr/bin/python3
"""Checks a release's CycloneDX bill of materials: valid against the format's published JSON
schema (the CycloneDX project's schema files, from its npm package), each Debian binary
package at the version that dpkg-query reports, each package built from source at the version
of its .dsc in the third-party source, the firmware and every other release file with its
SHA-256. Prints one line per library, "<program> <source package> <version> <linking>", for the
caller to compare with what the programs show.

    check-sbom.py <bom.json> <schema folder> <release folder> <firmware> <third-party source tar>

Debian's python3-jsonschema validates (hence /usr/bin/python3). Exits non-zero on any fault.
"""
import hashlib
import json
import pathlib
import re
import subprocess
import sys
import tarfile
import urllib.parse

import jsonschema


def sha256(path):
    return hashlib.sha256(pathlib.Path(path).read_bytes()).hexdigest()


def main():
    bom_file, schemas, release, firmware, sources = sys.argv[1:]
    faults = []
    bom = json.loads(pathlib.Path(bom_file).read_text())

    # The schema refers to its neighbours by their published addresses: they are served from
    # the folder, so that nothing is fetched.
    store = {}
    for path in pathlib.Path(schemas).glob("*.schema.json"):
        schema = json.loads(path.read_text())
        store[f"http://cyclonedx.org/schema/{path.name}"] = schema
        store[schema.get("$id", path.name)] = schema
    main_schema = json.loads((pathlib.Path(schemas) / "bom-1.5.SNAPSHOT.schema.json").read_text())
    resolver = jsonschema.RefResolver.from_schema(main_schema, store=store)
    validator = jsonschema.Draft7Validator(main_schema, resolver=resolver,
                                           format_checker=jsonschema.Draft7Validator.FORMAT_CHECKER)
    faults += [f"schema: {'/'.join(map(str, e.absolute_path))}: {e.message}" for e in validator.iter_errors(bom)]
    if bom.get("specVersion") != "1.5":
        faults.append(f"specVersion is {bom.get('specVersion')}, not 1.5")

    # What the schema cannot say: every bom-ref once, and every dependency naming one of them.
    refs = []

    def collect(components):
        for c in components:
            refs.append(c.get("bom-ref"))
            collect(c.get("components", []))
    collect(bom.get("components", []))
    refs.append(bom["metadata"]["component"]["bom-ref"])
    if len(refs) != len(set(refs)):
        faults.append("a bom-ref is used twice")
    for dependency in bom.get("dependencies", []):
        for ref in [dependency["ref"]] + dependency.get("dependsOn", []):
            if ref not in refs:
                faults.append(f"dependency on {ref}, which is no component")

    with tarfile.open(sources) as tar:
        dsc_versions = {}
        for member in tar.getmembers():
            if member.name.endswith(".dsc"):
                text = tar.extractfile(member).read().decode()
                dsc_versions[re.search(r"^Source: (.+)$", text, re.M)[1]] = re.search(r"^Version: (.+)$", text, re.M)[1]

    hashes = {}
    for component in bom["components"]:
        for h in component.get("hashes", []):
            hashes[component["name"]] = h["content"]
        if component["type"] != "application":
            continue
        program = component["bom-ref"].split(":", 1)[1]
        for library in component.get("components", []):
            props = {p["name"]: p["value"] for p in library.get("properties", [])}
            source, version = props["vorlanrx47updater:debian-source"].split(" ", 1)
            purl = re.match(r"pkg:deb/debian/([^@]+)@([^?]+)\?arch=(\w+)", library["purl"])
            package, package_version, arch = purl[1], urllib.parse.unquote(purl[2]), purl[3]
            if arch == "source":
                if dsc_versions.get(source) != version:
                    faults.append(f"{source} {version}: the third-party source has {dsc_versions.get(source)}")
            else:
                installed = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package],
                                           capture_output=True, text=True).stdout
                if installed != package_version:
                    faults.append(f"{package} {package_version}: dpkg-query reports {installed or 'nothing'}")
            if props["vorlanrx47updater:linking"] == "static" and not library.get("licenses"):
                faults.append(f"{source}: no licence")
            print(program, source, version, props["vorlanrx47updater:linking"])

    if hashes.get("VorlanRX47.uf2") != sha256(firmware):
        faults.append("the firmware's SHA-256 is not that of the image")
    for path in pathlib.Path(release).iterdir():
        if path.name in hashes and hashes[path.name] != sha256(path):
            faults.append(f"{path.name}: SHA-256 differs")
    listed = {c["name"] for c in bom["components"] if c["type"] == "file"}
    expected = {p.name for p in pathlib.Path(release).iterdir()} - {pathlib.Path(bom_file).name, "SHA256SUMS", "SHA256SUMS.asc"}
    if listed != expected:
        faults.append(f"files listed {sorted(listed)}, in the release {sorted(expected)}")

    for fault in faults:
        print("FAULT", fault, file=sys.stderr)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
