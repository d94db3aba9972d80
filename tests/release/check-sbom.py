#!/usr/bin/python3
"""Checks a release's CycloneDX bill of materials: valid against the format's published JSON
schema (the CycloneDX project's schema files, from its npm package); every package URL parsed
by the purl project's own library (packageurl-js, run with Node.js) and every CPE well formed
by the CPE 2.3 formatted-string grammar; each library compiled in named by its upstream version,
its package URL the Debian source package at the version that the third-party source's .dsc or
dpkg-query reports; JUCE, whose upstream source is the project's tree, as its record
third_party/JUCE.json and the tree itself say (package URL of upstream's repository at the tree's
version, CPE, commit, the archive's SHA-256) with every commit that changed the tree since it came
in as an unofficial patch; each library that the Linux program loads as the Debian package
depends on it, with no version of the build machine's; the two programs, the firmware and every
other release file with their SHA-256; the firmware with its maker's statement. Prints one line
per library, "<program> <source package or tree> <version> <linking>", for the caller to compare
with what the programs show.

    check-sbom.py <bom.json> <schema folder> <release folder> <firmware> <third-party source tar>
                  <packageurl-js folder> <.deb>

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

REPO = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tools"))
import firmware_statement  # noqa: E402

# The CPE 2.3 formatted string binding (NISTIR 7695, 6.2): eleven components after "cpe:2.3",
# each ANY (*), NA (-) or an escaped value.
CPE_VALUE = r"(?:\*|-|(?:\?*|\*?)(?:[A-Za-z0-9._-]|\\[\\*?!\"#$%&'()+,/:;<=>@\[\]^`{|}~ -])+(?:\?*|\*?))"
CPE = re.compile(r"^cpe:2\.3:[aho*-]" + f"(?::{CPE_VALUE}){{10}}$")


def sha256(path):
    return hashlib.sha256(pathlib.Path(path).read_bytes()).hexdigest()


def cpe_faults(library):
    if not CPE.match(library.get("cpe", "")):
        return [f"{library['name']}: no well-formed CPE 2.3 ({library.get('cpe')})"]
    if library["cpe"].split(":")[5].replace("\\", "") != library["version"]:
        return [f"{library['name']}: the CPE's version is not {library['version']}"]
    return []


def tree_changes(path):
    """The commits that changed the tree after the one that brought it in: each one's subject and
    the files it changed, relative to the tree."""
    git = ["git", "-C", str(REPO)]
    commits = subprocess.run(git + ["log", "--reverse", "--format=%H", "--", path], capture_output=True, text=True,
                             check=True).stdout.split()
    changes = []
    for commit in commits[1:]:
        subject = subprocess.run(git + ["log", "-1", "--format=%s", commit], capture_output=True, text=True,
                                 check=True).stdout.strip()
        files = subprocess.run(git + ["show", "--format=", "--name-only", commit, "--", path], capture_output=True,
                               text=True, check=True).stdout.split()
        changes.append((subject, [f.removeprefix(f"{path}/") for f in files]))
    return changes


def tree_faults(library, purl, props):
    """A library that the project's tree holds, against the tree's record, the tree and its history."""
    record = json.loads((REPO / "third_party/JUCE.json").read_text())
    faults = []
    if props.get("vorlanrx47updater:source-tree") != record["path"]:
        return [f"{library['name']}: from the tree {props.get('vorlanrx47updater:source-tree')}, which has no record"]
    stated = re.search(r"^project\(JUCE VERSION ([0-9.]+)", (REPO / record["path"] / "CMakeLists.txt").read_text(), re.M)[1]
    if library.get("version") != stated or record["version"] != stated:
        faults.append(f"{library['name']}: version {library.get('version')}, the tree is {stated}")
    repository = urllib.parse.urlparse(record["repository"]).path.strip("/").lower().split("/")
    if (purl["type"], purl["namespace"], purl["name"], purl["version"]) != ("github", *repository, stated):
        faults.append(f"{library['purl']}: not upstream's repository {record['repository']} at {stated}")
    faults += cpe_faults(library)
    if library.get("cpe", "").split(":")[3:5] != [record["cpe_vendor"], record["cpe_product"]]:
        faults.append(f"{library['name']}: the CPE names no {record['cpe_vendor']}:{record['cpe_product']}")
    if library.get("hashes") != [{"alg": "SHA-256", "content": record["archive"]["sha256"]}]:
        faults.append(f"{library['name']}: not the SHA-256 of {record['archive']['name']}")
    if props.get("vorlanrx47updater:upstream-commit") != record["commit"] or not re.fullmatch(r"[0-9a-f]{40}", record["commit"]):
        faults.append(f"{library['name']}: upstream commit {props.get('vorlanrx47updater:upstream-commit')}, "
                      f"the record says {record['commit']}")
    vcs = [r for r in library.get("externalReferences", []) if r["type"] == "vcs"]
    if [(r["url"], record["commit"] in r.get("comment", "")) for r in vcs] != [(record["repository"], True)]:
        faults.append(f"{library['name']}: no vcs reference to {record['repository']} at {record['commit']}")
    patches = [(p["type"], p["resolves"][0]["name"], p["resolves"][0]["description"])
               for p in library.get("pedigree", {}).get("patches", [])]
    # Against the commits that changed the tree, where the clone has the history; a shallow one
    # has not, and the record's list stands in for them.
    shallow = subprocess.run(["git", "-C", str(REPO), "rev-parse", "--is-shallow-repository"], capture_output=True,
                             text=True, check=True).stdout.strip() == "true"
    if shallow:
        print("check-sbom: a shallow clone: the patches compared with the tree's record, not its history")
        changes = [("unofficial", p["summary"], ", ".join(p["files"])) for p in record["patches"]]
    else:
        changes = [("unofficial", subject, ", ".join(files)) for subject, files in tree_changes(record["path"])]
    if [(kind, name, description.split(": ", 1)[0]) for kind, name, description in patches] != changes:
        faults.append(f"{library['name']}: patches {patches}, but the changes of {record['path']} are {changes}")
    if not library.get("licenses"):
        faults.append(f"{library['name']}: no licence")
    return faults


def main():
    bom_file, schemas, release, firmware, sources, purl_parser, deb = sys.argv[1:]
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

    # Every package URL, through the purl project's own parser.
    purls = []

    def gather(components):
        for c in components:
            if "purl" in c:
                purls.append(c["purl"])
            for ancestor in c.get("pedigree", {}).get("ancestors", []):
                purls.append(ancestor["purl"])
            gather(c.get("components", []))
    gather(bom["components"])
    parsed_lines = subprocess.run(["node", str(pathlib.Path(__file__).with_name("parse-purls.js"))],
                                  input="".join(p + "\n" for p in purls), capture_output=True, text=True, check=True,
                                  env={"NODE_PATH": str(pathlib.Path(purl_parser) / "node_modules"), "PATH": "/usr/bin:/bin"}
                                  ).stdout.splitlines()
    parsed = {}
    for purl, line in zip(purls, parsed_lines):
        if line.startswith("ERROR"):
            faults.append(f"{purl}: packageurl-js refuses it: {line}")
        else:
            parsed[purl] = json.loads(line)
    if len(parsed_lines) != len(purls):
        faults.append(f"packageurl-js gave {len(parsed_lines)} answers for {len(purls)} package URLs")

    depends = {}
    for clause in subprocess.run(["dpkg-deb", "-f", deb, "Depends"], capture_output=True, text=True, check=True).stdout.split(","):
        match = re.match(r"\s*([a-z0-9][a-z0-9.+-]*)(?:\s*\(>= ([^)]+)\))?", clause.split("|")[0])
        depends[match[1]] = match[2]

    hashes = {}
    for component in bom["components"]:
        for h in component.get("hashes", []):
            hashes[component["name"]] = h["content"]
        if component["type"] != "application":
            continue
        program = component["bom-ref"].split(":", 1)[1]
        for library in component.get("components", []):
            props = {p["name"]: p["value"] for p in library.get("properties", [])}
            purl = parsed.get(library.get("purl"))
            if not purl:
                faults.append(f"{library['name']}: no package URL that parses")
                continue
            if "vorlanrx47updater:source-tree" in props:
                faults += tree_faults(library, purl, props)
                print(program, props["vorlanrx47updater:source-tree"], library.get("version"), props["vorlanrx47updater:linking"])
                continue
            if (purl["type"], purl["namespace"], purl["qualifiers"].get("distro")) != ("deb", "debian", "debian-12"):
                faults.append(f"{library['purl']}: not a Debian 12 package")
            linking = props["vorlanrx47updater:linking"]
            if linking == "dynamic":
                package = purl["name"]
                installed = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True, text=True).stdout
                if "version" in library or purl["version"]:
                    faults.append(f"{package}: a version for a library that the owner's system provides")
                if installed and installed in json.dumps(library):
                    faults.append(f"{package}: the build machine's version {installed} is in its entry")
                if package not in depends:
                    faults.append(f"{package}: the Debian package does not depend on it")
                elif props.get("vorlanrx47updater:minimum-version") != depends[package]:
                    faults.append(f"{package}: minimum version {props.get('vorlanrx47updater:minimum-version')}, "
                                  f"the package's Depends says {depends[package]}")
                print(program, props["vorlanrx47updater:debian-source"], "-", linking)
                continue
            source, version = props["vorlanrx47updater:debian-source"].split(" ", 1)
            if (purl["name"], purl["version"], purl["qualifiers"].get("arch")) != (source, version, "source"):
                faults.append(f"{library['purl']}: not the source package {source} {version}")
            faults += cpe_faults(library)
            if re.search(r"[-+~:]|deb|ds|dfsg", library["version"]):
                faults.append(f"{library['name']}: {library['version']} is not an upstream version")
            if source in dsc_versions and dsc_versions[source] != version:
                faults.append(f"{source} {version}: the third-party source has {dsc_versions[source]}")
            if "vorlanrx47updater:debian-package" in props:
                package, package_version = props["vorlanrx47updater:debian-package"].split(" ", 1)
                installed = subprocess.run(["dpkg-query", "-W", "-f=${Version} ${source:Version}", package],
                                           capture_output=True, text=True).stdout.split(" ")
                if installed != [package_version, version]:
                    faults.append(f"{package} {package_version} from {source} {version}: dpkg-query reports {installed}")
            elif source not in dsc_versions:
                faults.append(f"{source}: built from source, but not in the third-party source")
            if linking == "static" and not library.get("licenses"):
                faults.append(f"{source}: no licence")
            print(program, source, version, linking)
        if len(component.get("hashes", [])) != 1:
            faults.append(f"{component['name']}: no SHA-256")

    statement = firmware_statement.read(firmware)
    stated = next((c for c in bom["components"] if c["type"] == "firmware"), {})
    for key, expected in (("version", statement["version"]), ("copyright", statement["copyright"]),
                          ("supplier", {"name": statement["supplier_name"]})):
        if stated.get(key) != expected:
            faults.append(f"the firmware's {key} is {stated.get(key)}, its maker states {expected}")
    if statement["licence"] not in json.dumps(stated.get("licenses")):
        faults.append(f"the firmware's licence is not {statement['licence']}")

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
