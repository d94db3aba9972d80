"""JUCE as the programs hold it: upstream's source in the project's own tree (third_party/JUCE),
described by its record third_party/JUCE.json, each module under the licence that its own header
states."""
import json
import os
import pathlib
import re
import sys

from . import cmake_build
from .common import cpe

RECORD = pathlib.Path("third_party/JUCE.json")


# JUCE offers the modules that are not ISC under its own End-User Licence Agreement or the GPL v3;
# the project is GPL-3.0-only, so it takes them under the GPL. The licence texts are those that
# Debian keeps in /usr/share/common-licenses, which the notices give in full.
HEADER_LICENCES = [
    (re.compile(r"provided under the terms of the ISC license"), "ISC", None),
    (re.compile(r"use this code under the terms of the GPL v3\b"), "GPL-3.0-only", "GPL-3"),
]


def record(source_dir):
    return json.loads((pathlib.Path(source_dir) / RECORD).read_text())


def module_notice(modules_dir, module):
    """A JUCE module's own notice: the first comment of its header, word for word."""
    header = (pathlib.Path(modules_dir) / module / f"{module}.h").read_text(encoding="utf-8")
    match = re.match(r"\s*(/\*.*?\*/)", header, re.S)
    if not match:
        sys.exit(f"third-party: {module}.h starts with no notice")
    return match[1]


def module_licence(notice, module):
    """The licence and copyright that a module's notice states."""
    found = [(spdx, text) for pattern, spdx, text in HEADER_LICENCES if pattern.search(notice)]
    copyright_line = re.search(r"Copyright \(c\) (.+?) - (.+)", notice)
    if len(found) != 1 or not copyright_line:
        sys.exit(f"third-party: the notice of {module} states no licence or copyright that this tool knows: "
                 "read it and add its terms to HEADER_LICENCES in tools/third_party/juce.py")
    spdx, text = found[0]
    return {"licence": spdx, "copyright": f"{copyright_line[1]}, {copyright_line[2].strip()}",
            "notice": notice, "licence_text": text}


def compiled_modules(build):
    """The JUCE modules whose code the build compiles: its sources named as a module's own."""
    modules_dir = pathlib.Path(cmake_build.cache_value(build, "JUCE_MODULES_DIR"))
    found = {name for name in (pathlib.Path(path).name.split(".")[0] for path in cmake_build.compiled_sources(build))
             if name.startswith("juce_") and (modules_dir / name / f"{name}.cpp").is_file()}
    if not found:
        sys.exit(f"third-party: no compiled JUCE module in {build}")
    return sorted(found)


def tree_of(build):
    """The JUCE tree that a build compiled, which must be the one in its own source, and the
    tree's record."""
    source = pathlib.Path(cmake_build.source_folder(build))
    facts = record(source)
    tree = source / facts["path"]
    modules_dir = cmake_build.cache_value(build, "JUCE_MODULES_DIR")
    if os.path.realpath(modules_dir) != os.path.realpath(tree / "modules"):
        sys.exit(f"third-party: the build in {build} compiled JUCE from {modules_dir}, not from its source's {facts['path']}")
    return tree, facts


def component(builds):
    """JUCE as an upstream component of the programs whose builds are given ({program: build}):
    its identity from the tree's record, its licence from the headers of the modules that the
    builds compiled. Both builds must have compiled the same tree."""
    trees = {build: tree_of(build) for build in builds.values()}
    (tree, facts), *others = trees.values()
    if any(other != (tree, facts) for other in others):
        sys.exit(f"third-party: the builds compiled JUCE from different trees: {', '.join(str(t) for t, _ in trees.values())}")
    modules = sorted({m for build in builds.values() for m in compiled_modules(build)})
    per_module = {m: module_licence(module_notice(tree / "modules", m), m) for m in modules}
    return {
        "name": facts["name"],
        "upstream_version": facts["version"],
        "cpe": cpe(facts["cpe_vendor"], facts["cpe_product"], facts["version"]),
        "source": None, "version": None, "package": None, "package_version": None, "arch": None,
        "licence": " AND ".join(sorted({m["licence"] for m in per_module.values()})),
        "linking": "static",
        "programs": sorted(builds),
        "copyright_file": None,
        "licence_files": [str(tree / "LICENSE.md")],
        "licence_texts": sorted({m["licence_text"] for m in per_module.values() if m["licence_text"]}),
        "statement": None,
        "modules": {m: {key: value for key, value in terms.items() if key != "licence_text"}
                    for m, terms in per_module.items()},
        "tree": {key: facts[key] for key in ("path", "supplier", "purl", "repository", "tag", "commit", "date",
                                             "archive", "patches")},
    }
