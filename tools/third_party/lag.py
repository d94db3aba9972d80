"""The security lag: a library compiled in that is older than the newest version that the archive
lists stops the release, unless the maker accepts it; then it is recorded, with the security
identifiers of the newer version's changelog."""
import gzip
import io
import json
import pathlib
import re
import subprocess
import sys
import tarfile
import tempfile

from debian.changelog import Changelog
from debian.deb822 import Sources

from .common import load, run
from .debian_versions import newer


# What each program hands a library compiled into it, for the analysis of a security lag.
FED = {
    "libpng1.6": "the program decodes with libpng only its own pictures, compiled into it at build time "
                 "(RX47_Header.png and RX47_icon.png, through JUCE's PNG loader); it reads no PNG from "
                 "anywhere else, so no outside data reaches libpng",
    "libjpeg-turbo": "the program decodes no JPEG at all: its only pictures, compiled into it, are PNG; "
                     "JUCE links the JPEG loader in, but no outside data reaches libjpeg",
}


def source_records(source):
    """The archive's records of a source package, one for each version that it lists."""
    return list(Sources.iter_paragraphs(run("apt-cache", "showsrc", source), use_apt_pkg=False))


def newest_listed(c):
    """The newest version that the configured archive lists of what the component was built from:
    its source package when built from source here, else its binary package."""
    if c["package"]:
        lines = run("apt-cache", "madison", c["package"]).splitlines()
        # madison lists the package's source versions too: only binary packages count here.
        listed = [line.split("|")[1].strip() for line in lines if line.count("|") >= 2 and line.endswith(" Packages")]
    else:
        listed = [record["Version"] for record in source_records(c["source"])]
    best = c["package_version"] if c["package"] else c["version"]
    for version in listed:
        if newer(version, best):
            best = version
    return best


def changelog_ids(c, current, newest):
    """The security identifiers that the changelog names for the versions after current up to
    newest: from apt-get changelog, else from the changelog inside a binary package of that
    version; None where neither is to be had."""
    binaries = [c["package"]] if c["package"] else source_records(c["source"])[0]["Binary"].replace(",", " ").split()
    text = None
    for binary in binaries:
        got = subprocess.run(["timeout", "60", "apt-get", "changelog", f"{binary}={newest}"], capture_output=True, text=True)
        if got.returncode == 0 and got.stdout.strip():
            text = got.stdout
            break
        with tempfile.TemporaryDirectory() as folder:
            fetched = subprocess.run(["timeout", "120", "apt-get", "download", f"{binary}={newest}"], cwd=folder,
                                     capture_output=True)
            debs = list(pathlib.Path(folder).glob("*.deb"))
            if fetched.returncode != 0 or not debs:
                continue
            content = subprocess.run(["dpkg-deb", "--fsys-tarfile", str(debs[0])], check=True, capture_output=True).stdout
            with tarfile.open(fileobj=io.BytesIO(content)) as tar:
                names = [m for m in tar.getnames() if re.search(r"/usr/share/doc/[^/]+/changelog\.Debian\.gz$", m)]
                if names:
                    text = gzip.decompress(tar.extractfile(names[0]).read()).decode("utf-8", "replace")
                    break
    if text is None:
        return None, None
    return security_ids(text, current, newest), f"the Debian changelog of {c['source']} {newest}"


def security_ids(changelog, current, newest):
    """The security identifiers that a Debian changelog names in its entries of the versions after
    current up to newest, each once, in the changelog's order."""
    ids = []
    for entry in Changelog(changelog):
        version = str(entry.version)
        if newer(version, current) and not newer(version, newest):
            ids += [i for i in re.findall(r"\b(?:CVE-\d{4}-\d{4,}|DSA-\d+-\d+|DLA-\d+-\d+)\b", str(entry)) if i not in ids]
    return ids


def lag(inventory_file, output, accepts):
    """Every library compiled into a program that is older than the archive's newest: a refusal,
    or with the maker's acceptance, the record of it."""
    accepted = {}
    for accept in accepts:
        match = re.fullmatch(r"([a-z0-9][a-z0-9.+-]+)=([^:]+)(?::(.+))?", accept)
        if not match:
            sys.exit(f"third-party: --accept {accept}: give SOURCE=VERSION, or SOURCE=VERSION:ID,ID...")
        accepted[match[1]] = (match[2], match[3].split(",") if match[3] else [])
    records, refused = [], []
    for c in load(inventory_file):
        # What the project's tree holds is upstream's own release, which no Debian version measures.
        if c["linking"] != "static" or c.get("tree"):
            continue
        current = c["package_version"] if c["package"] else c["version"]
        newest = newest_listed(c)
        if newest == current:
            continue
        what = f"{c['name']} {current} (Debian {'package ' + c['package'] if c['package'] else 'source ' + c['source']})"
        if accepted.get(c["source"], (None,))[0] != newest:
            refused.append(f"{what}, compiled into the {' and '.join(c['programs'])} program, is older than {newest}, "
                           f"the newest that the archive lists (accept with --accept-lag {c['source']}={newest})")
            continue
        if c["source"] not in FED:
            refused.append(f"{what}: no analysis of what the programs hand it: add one to FED in tools/third_party/lag.py")
            continue
        ids, origin = changelog_ids(c, current, newest)
        if not ids:
            ids, origin = accepted[c["source"]][1], "the maker's acceptance (--accept-lag)"
        if not ids:
            refused.append(f"{what}: the changelog of {newest} is not to be had here: give its security identifiers "
                           f"as --accept-lag {c['source']}={newest}:ID,ID...")
            continue
        records.append({"name": c["name"], "source": c["source"], "version": current, "newer": newest,
                        "ids": ids, "origin": origin, "programs": c["programs"], "analysis": FED[c["source"]]})
    for reason in refused:
        print(f"release: refused: {reason}", file=sys.stderr)
    if refused:
        print("release: build from the newest sources, or accept the lag explicitly: tools/release.sh --accept-lag "
              "SOURCE=NEWER-VERSION[:ID,...] (recorded in the bill of materials)", file=sys.stderr)
        sys.exit(3)
    for record in records:
        print(f"Security lag accepted: {record['name']} {record['version']} is built in where the archive lists "
              f"{record['newer']} ({', '.join(record['ids'])}, from {record['origin']}); {record['analysis']}.")
    pathlib.Path(output).write_text(json.dumps(records, indent=1) + "\n")
