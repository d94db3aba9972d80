"""The bill of materials, in CycloneDX 1.5."""
import datetime
import json
import os
import pathlib
import re
import sys
import urllib.parse
import uuid

from debian.deb822 import Deb822, PkgRelation

import firmware_statement

from .common import load, run, sha256


def purl(package, version=None, arch="source", **qualifiers):
    """A Debian package URL; a source package unless arch says otherwise."""
    at = f"@{urllib.parse.quote(version, safe='')}" if version else ""
    extra = "".join(f"&{key}={urllib.parse.quote(value, safe='')}" for key, value in sorted(qualifiers.items()))
    return f"pkg:deb/debian/{package}{at}?arch={arch}&distro=debian-12{extra}"


def depends_of(deb):
    """The Debian package's Depends: each package name (the first of alternatives) with its
    minimum version, if any."""
    control = Deb822(run("dpkg-deb", "-f", deb))
    depends = {}
    for first, *_ in PkgRelation.parse_relations(control["Depends"]) if "Depends" in control else []:
        version = first["version"]
        depends[first["name"]] = version[1] if version and version[0] == ">=" else None
    return depends


def tree_entry(c, bom_ref):
    """A library whose upstream source is in the project's tree: named as upstream tags it, with
    the SHA-256 of the archive that the tree was unpacked from, and each change made to it here."""
    tree = c["tree"]
    return {
        "type": "library", "bom-ref": bom_ref, "name": c["name"], "version": c["upstream_version"],
        "supplier": {"name": tree["supplier"]}, "cpe": c["cpe"], "purl": tree["purl"],
        "description": f"compiled from {tree['path']} in the release's source tarball, which is upstream's "
                       f"{tree['archive']['name']} unpacked, with the changes that pedigree lists",
        "licenses": [{"expression": c["licence"]}],
        "hashes": [{"alg": "SHA-256", "content": tree["archive"]["sha256"]}],
        "externalReferences": [{"type": "vcs", "url": tree["repository"],
                                "comment": f"tag {tree['tag']}, commit {tree['commit']} ({tree['date']})"}],
        "pedigree": {"patches": [{"type": "unofficial",
                                  "resolves": [{"type": "defect", "name": patch["summary"],
                                                "description": f"{', '.join(patch['files'])}: {patch['reason']}"}]}
                                 for patch in tree["patches"]]},
        "properties": [{"name": "vorlanrx47updater:linking", "value": c["linking"]},
                       {"name": "vorlanrx47updater:source-tree", "value": tree["path"]},
                       {"name": "vorlanrx47updater:upstream-commit", "value": tree["commit"]},
                       {"name": "vorlanrx47updater:archive", "value": tree["archive"]["name"]},
                       {"name": "vorlanrx47updater:archive-tar-sha256", "value": tree["archive"]["tar_sha256"]},
                       {"name": "vorlanrx47updater:juce-modules", "value": " ".join(sorted(c["modules"]))}],
    }


def sbom(inventory_file, lag_file, name, version, firmware, deb, windows_program, linux_program, output, artefacts):
    """A CycloneDX 1.5 bill of materials of the two programs, the firmware they carry and the
    release's files: what is compiled in by upstream project, version and CPE, traced by package
    URL to its Debian source package or, for what the project's tree holds, to its upstream; what the Linux program loads as the Debian package depends
    on it; the firmware as its maker states it; and each security lag that the maker accepted."""
    components = load(inventory_file)
    lags = load(lag_file)
    statement = firmware_statement.read(firmware)
    depends = depends_of(deb)
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    serial = uuid.uuid5(uuid.NAMESPACE_URL, f"urn:vorlanrx47updater:{version}:" + "".join(sha256(a) for a in artefacts))

    def ref(c, program):
        return f"{program}:{c['name']}:{c['linking']}"

    def entry(c, program):
        if c["linking"] == "dynamic":
            # The owner's system provides it, at whatever version it has: no version of the build
            # machine's, only what the package asks for.
            minimum = depends.get(c["package"])
            if c["package"] not in depends:
                sys.exit(f"third-party: the Debian package does not depend on {c['package']}, which the program loads")
            record = {"type": "library", "bom-ref": ref(c, program), "name": c["package"],
                      "description": f"{c['library']}, loaded at run time from the owner's system",
                      "scope": "required", "purl": purl(c["package"], arch="amd64"),
                      "properties": [{"name": "vorlanrx47updater:linking", "value": "dynamic"},
                                     {"name": "vorlanrx47updater:debian-depends",
                                      "value": f"{c['package']} (>= {minimum})" if minimum else c["package"]},
                                     {"name": "vorlanrx47updater:debian-source", "value": c["source"]}]}
            if minimum:
                record["properties"].append({"name": "vorlanrx47updater:minimum-version", "value": minimum})
            return record
        if c.get("tree"):
            return tree_entry(c, ref(c, program))
        record = {"type": "library", "bom-ref": ref(c, program), "name": c["name"], "version": c["upstream_version"],
                  "supplier": {"name": "Debian"}, "cpe": c["cpe"],
                  "purl": purl(c["source"], c["version"]),
                  "properties": [{"name": "vorlanrx47updater:linking", "value": c["linking"]},
                                 {"name": "vorlanrx47updater:debian-source", "value": f"{c['source']} {c['version']}"}]}
        if c["package"]:
            record["properties"].append({"name": "vorlanrx47updater:debian-package",
                                         "value": f"{c['package']} {c['package_version']}"})
        if c["licence"]:
            record["licenses"] = [{"expression": c["licence"]}]
        if c.get("built_from"):
            gcc = c["built_from"]
            record["pedigree"] = {"ancestors": [{"type": "library", "name": "GCC", "version": c["upstream_version"],
                                                 "purl": purl(gcc["source"], gcc["version"])}]}
        if c.get("modules"):
            record["properties"].append({"name": "vorlanrx47updater:juce-modules", "value": " ".join(sorted(c["modules"]))})
        return record

    programs = {"windows": ("VorlanRX47Updater.exe", windows_program),
                "linux": ("VorlanRX47Updater (Debian package)", linux_program)}
    firmware_ref = "firmware:VorlanRX47.uf2"
    bom = {
        "bomFormat": "CycloneDX", "specVersion": "1.5", "serialNumber": f"urn:uuid:{serial}", "version": 1,
        "metadata": {
            "timestamp": datetime.datetime.fromtimestamp(epoch, datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ"),
            "component": {"type": "application", "bom-ref": "release", "name": name, "version": version,
                          "supplier": {"name": "Ardentwave"}},
        },
        "components": [],
        "dependencies": [],
    }
    for program, (title, binary) in programs.items():
        inside = [c for c in components if program in c["programs"]]
        bom["components"].append({"type": "application", "bom-ref": f"program:{program}", "name": title,
                                  "version": version, "supplier": {"name": "Ardentwave"},
                                  "licenses": [{"license": {"id": "GPL-3.0-only"}}],
                                  "hashes": [{"alg": "SHA-256", "content": sha256(binary)}],
                                  "components": [entry(c, program) for c in inside]})
        bom["dependencies"].append({"ref": f"program:{program}",
                                    "dependsOn": sorted({ref(c, program) for c in inside} | {firmware_ref})})
    licence = ({"license": {"id": statement["licence"]}} if re.fullmatch(r"[A-Za-z0-9.+-]+", statement["licence"])
               and not statement["licence"].startswith("LicenseRef-") else {"expression": statement["licence"]})
    if statement["licence"] in statement["terms"]:
        # The maker's own licence: its terms go with it.
        licence = {"license": {"name": statement["licence"], "text": {"content": statement["terms"][statement["licence"]]}}}
    bom["components"].append({"type": "firmware", "bom-ref": firmware_ref, "name": "VorlanRX47.uf2",
                              "version": statement["version"], "supplier": {"name": statement["supplier_name"]},
                              "copyright": statement["copyright"], "licenses": [licence],
                              "description": "the instrument's firmware as a UF2 image for the RP2040, compiled into both programs",
                              "hashes": [{"alg": "SHA-256", "content": sha256(firmware)}],
                              "properties": [{"name": "vorlanrx47updater:size", "value": str(os.path.getsize(firmware))}]})
    for artefact in artefacts:
        bom["components"].append({"type": "file", "bom-ref": f"file:{os.path.basename(artefact)}",
                                  "name": os.path.basename(artefact),
                                  "hashes": [{"alg": "SHA-256", "content": sha256(artefact)}]})
    bom["dependencies"].append({"ref": "release", "dependsOn": [f"program:{p}" for p in programs]})
    if lags:
        bom["vulnerabilities"] = []
        for record in lags:
            affected = [ref(c, program) for c in components for program in record["programs"]
                        if c["name"] == record["name"] and c["linking"] == "static" and program in c["programs"]]
            for identifier in record["ids"]:
                bom["vulnerabilities"].append({
                    "bom-ref": f"lag:{record['source']}:{identifier}", "id": identifier,
                    "source": {"name": "NVD" if identifier.startswith("CVE-") else "Debian"},
                    "description": f"{record['name']} {record['version']} is compiled in where the archive lists "
                                   f"{record['newer']}, which fixes {identifier} (from {record['origin']})",
                    "analysis": {"state": "not_affected", "justification": "code_not_reachable",
                                 "detail": f"The release was made with this lag accepted: {record['analysis']}."},
                    "affects": [{"ref": r} for r in affected]})
    pathlib.Path(output).write_text(json.dumps(bom, indent=2, ensure_ascii=False) + "\n", encoding="utf-8")
