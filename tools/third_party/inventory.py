"""The inventory: what third-party software each of the two programs holds, found from their
builds and traced with Debian's package database to its package, source and version, with its
upstream name, version, CPE and licence; JUCE, whose upstream source is in the project's tree, as
that tree's record says (juce.py)."""
import json
import os
import pathlib
import re
import subprocess
import sys

from debian.deb822 import PkgRelation

from . import cmake_build, juce
from .common import cpe, run
from .debian_versions import upstream_version


# The licence of each library as compiled into the programs, in SPDX terms. JUCE's comes from
# its modules' headers (juce.py).
LICENCES = {
    "libpng1.6": "libpng-2.0",
    "libjpeg-turbo": "IJG AND BSD-3-Clause AND Zlib",
    "libz-mingw-w64": "Zlib",
    "zlib": "Zlib",
    "utfcpp": "BSL-1.0",
    "mingw-w64": "ZPL-2.1 AND MIT",
    "gcc-mingw-w64": "GPL-3.0-or-later WITH GCC-exception-3.1",
    "gcc-12": "GPL-3.0-or-later WITH GCC-exception-3.1",
    "glibc": "LGPL-2.1-or-later",
    "freetype": "FTL OR GPL-2.0-or-later",
    "fontconfig": "HPND-sell-variant",
}


# Sentences that a licence asks the documentation of a binary to state.
STATEMENTS = {
    "libjpeg-turbo": "This software is based in part on the work of the Independent JPEG Group.",
}


# Each component as its upstream project calls it, by source package or, where one source package
# gives several, by the static library linked: the title, and the CPE 2.3 vendor and product
# under which vulnerability databases list it.
IDENTITIES = {
    "utfcpp": ("UTF8-CPP", "nemtrif", "utfcpp"),
    "libpng1.6": ("libpng", "libpng", "libpng"),
    "libjpeg-turbo": ("libjpeg-turbo", "libjpeg-turbo", "libjpeg-turbo"),
    "libz.a": ("zlib", "zlib", "zlib"),
    "libstdc++.a": ("libstdc++ (GCC)", "gnu", "gcc"),
    "libgcc.a": ("libgcc (GCC)", "gnu", "gcc"),
    "libssp.a": ("libssp (GCC)", "gnu", "gcc"),
    "libmingwex.a": ("MinGW-w64 CRT", "mingw-w64", "mingw-w64"),
    "libmsvcrt.a": ("MinGW-w64 CRT", "mingw-w64", "mingw-w64"),
    "libwinpthread.a": ("MinGW-w64 winpthreads", "mingw-w64", "mingw-w64"),
}


def package_of(path):
    """The installed binary package that owns a file, and its version and source."""
    # dpkg knows a file by the path that its package ships, which merged /usr or a symbolic link
    # may hide: the path as given, then as resolved, then on the other side of /usr.
    real = os.path.realpath(path)
    candidates = [str(path), real, re.sub(r"^/usr/lib/", "/lib/", real), re.sub(r"^/lib/", "/usr/lib/", real)]
    for candidate in candidates:
        found = subprocess.run(["dpkg-query", "-S", candidate], capture_output=True, text=True)
        if found.returncode == 0:
            break
    else:
        sys.exit(f"third-party: no Debian package owns {path}")
    owner = found.stdout.splitlines()[0].split(":")[0]
    fields = run("dpkg-query", "-W", "-f=${Package}\t${Version}\t${source:Package}\t${source:Version}\t${Architecture}",
                 owner).split("\t")
    return dict(zip(("package", "package_version", "source", "version", "arch"), fields))


def component(key, owner, programs, linking, copyright_file, upstream=None, **extra):
    """One component; key chooses its identity (IDENTITIES), upstream its upstream version when
    the Debian version does not carry it."""
    title, vendor, product = IDENTITIES.get(key, (owner["source"], None, None))
    upstream = upstream or upstream_version(owner["version"])
    record = {
        "name": title,
        "upstream_version": upstream,
        "cpe": cpe(vendor, product, upstream) if vendor else None,
        "source": owner["source"],
        "version": owner["version"],
        "package": owner.get("package"),
        "package_version": owner.get("package_version"),
        "arch": owner.get("arch", "source"),
        "licence": LICENCES.get(owner["source"]),
        "linking": linking,
        "programs": programs,
        "copyright_file": str(copyright_file),
        "licence_files": [],
        "statement": STATEMENTS.get(owner["source"]),
    }
    record.update(extra)
    return record


def gcc_version(package):
    """GCC's version in a MinGW-w64 compiler package: the gcc-12 of its Built-Using."""
    built_using = PkgRelation.parse_relations(run("dpkg-query", "-W", "-f=${Built-Using}", package))
    versions = [relation["version"][1] for alternatives in built_using for relation in alternatives
                if re.fullmatch(r"gcc-[0-9]+", relation["name"]) and relation["version"]
                and relation["version"][0] == "="]
    if not versions:
        sys.exit(f"third-party: {package} names no GCC source in Built-Using")
    return upstream_version(versions[0]), versions[0]


def inventory(windows_build, linux_build, linux_program, output):
    components = {}

    def add(record):
        key = (record["name"], record["linking"])
        if key in components:
            components[key]["programs"] = sorted(set(components[key]["programs"]) | set(record["programs"]))
            if record.get("library") and record["library"] not in components[key]["library"]:
                components[key]["library"] += f", {record['library']}"
        else:
            components[key] = record

    # JUCE and the UTF-8 library, compiled into both programs.
    add(juce.component({"windows": windows_build, "linux": linux_build}))
    for program, build in (("windows", windows_build), ("linux", linux_build)):
        utf8cpp = package_of(next(pathlib.Path(cmake_build.cache_value(build, "utf8cpp_DIR")).glob("*.cmake")))
        add(component("utfcpp", utf8cpp, [program], "static", f"/usr/share/doc/{utf8cpp['package']}/copyright"))

    # libpng and libjpeg, built from Debian's sources for the cross build.
    deps = pathlib.Path(cmake_build.cache_value(windows_build, "RX47_MINGW_PREFIX"))
    for line in (deps / "built-from.txt").read_text().splitlines():
        source, version = line.split(" ", 1)
        if source == "SOURCE_DATE_EPOCH":
            continue
        docs = deps / "share/doc" / source
        add(component(source, {"source": source, "version": version}, ["windows"], "static", docs / "copyright",
                      licence_files=[str(f) for f in sorted(docs.glob("LICENSE*"))],
                      source_packages=str(deps / "source-packages")))

    # What the cross compiler links statically: zlib, and its own runtime libraries, the stack
    # protector's among them.
    compiler, _ = cmake_build.compiler(windows_build)
    linked = [("libz.a", cmake_build.cache_value(windows_build, "ZLIB_LIBRARY_RELEASE"))]
    linked += [(name, run(compiler, f"-print-file-name={name}").strip())
               for name in ("libstdc++.a", "libgcc.a", "libssp.a", "libmingwex.a", "libmsvcrt.a", "libwinpthread.a")]
    for name, path in linked:
        owner = package_of(path)
        extra = {}
        if IDENTITIES[name][1] == "gnu":
            upstream, gcc_source = gcc_version(owner["package"])
            extra = {"upstream": upstream, "built_from": {"source": "gcc-12", "version": gcc_source}}
        add(component(name, owner, ["windows"], "static", f"/usr/share/doc/{owner['package']}/copyright", **extra))

    # The libraries that the Linux program loads: the owner's system provides them, at its own
    # versions; the bill of materials names them as the Debian package depends on them.
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.+?)\]", run("readelf", "-d", linux_program))
    cache = run("ldconfig", "-p")
    for library in needed:
        match = re.search(rf"^\s*{re.escape(library)} \(libc6,x86-64\) => (\S+)$", cache, re.M)
        if not match:
            sys.exit(f"third-party: ldconfig knows no {library}")
        owner = package_of(match[1])
        record = component(owner["package"], owner, ["linux"], "dynamic", f"/usr/share/doc/{owner['package']}/copyright",
                           library=library)
        record["name"] = owner["package"]
        add(record)

    for record in components.values():
        if record["linking"] == "static" and not record["licence"]:
            sys.exit(f"third-party: no licence known for {record['source']}: add it to LICENCES")
        if record["linking"] == "static" and not record["cpe"]:
            sys.exit(f"third-party: no upstream identity known for {record['source']}: add it to IDENTITIES")
    ordered = sorted(components.values(), key=lambda c: (c["linking"], c["name"].lower(), c["package"] or ""))
    pathlib.Path(output).write_text(json.dumps(ordered, indent=1) + "\n")
