#!/usr/bin/env python3
"""What third-party software the release's two programs hold, found from their builds, and the
release files made from it. Debian's package database names every package, version and copyright
file; the builds say which files they took:

  the Windows program  JUCE's modules compiled in, the UTF-8 library, libpng and libjpeg built
                       from source by tools/build-mingw-deps.sh (its built-from.txt), and what
                       the MinGW-w64 compiler links statically (zlib, libstdc++/libgcc, the CRT
                       and winpthreads);
  the Linux program    JUCE's modules and the UTF-8 library compiled in, and the libraries that
                       readelf -d shows it to load.

Each component is named by its upstream project and version, with the CPE that vulnerability
databases know it by, and traced to the Debian source package its bytes came from.

  third-party.py inventory WINDOWS_BUILD LINUX_BUILD LINUX_PROGRAM OUT.json
  third-party.py lag INVENTORY OUT.json [--accept SOURCE=VERSION[:ID,...]]...
  third-party.py notices INVENTORY windows|linux NAME FIRMWARE OUT.txt
  third-party.py sources INVENTORY CACHE FETCHED_DIR... -- OUT.tar
  third-party.py sbom INVENTORY LAG NAME VERSION FIRMWARE DEB WINDOWS_PROGRAM LINUX_PROGRAM OUT.json ARTEFACT...
  third-party.py buildinfo INVENTORY NAME VERSION COMMIT OUT BUILD... -- ARTEFACT...

"lag" stops (exit 3) when a library compiled into a program is older than the newest version
that the archive lists, naming both, unless --accept names that source and newer version; then
it records the lag, with the security identifiers of the newer version's changelog (or those
that --accept gives where no changelog is to be had), for the bill of materials to state.
"""
import datetime
import fnmatch
import gzip
import hashlib
import io
import json
import os
import pathlib
import re
import subprocess
import sys
import tarfile
import tempfile
import urllib.parse
import uuid

import firmware_statement

# The licence of each library as compiled into the programs, in SPDX terms. JUCE's comes from
# its copyright file, module by module (see juce_licence).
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
DEBIAN_TO_SPDX = {"ISC": "ISC", "GPL-3": "GPL-3.0-only", "GPL-3+": "GPL-3.0-or-later"}
# Each component as its upstream project calls it, by source package or, where one source package
# gives several, by the static library linked: the title, and the CPE 2.3 vendor and product
# under which vulnerability databases list it.
IDENTITIES = {
    "juce": ("JUCE", "juce", "juce"),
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
# What each program hands a library compiled into it, for the analysis of a security lag.
FED = {
    "libpng1.6": "the program decodes with libpng only its own pictures, compiled into it at build time "
                 "(RX47_Header.png and RX47_icon.png, through JUCE's PNG loader); it reads no PNG from "
                 "anywhere else, so no outside data reaches libpng",
    "libjpeg-turbo": "the program decodes no JPEG at all: its only pictures, compiled into it, are PNG; "
                     "JUCE links the JPEG loader in, but no outside data reaches libjpeg",
}


def upstream_version(version):
    """The upstream part of a Debian version: no epoch, no Debian revision, no repacking mark."""
    version = re.sub(r"^[0-9]+:", "", version)
    version = re.sub(r"-[^-]*$", "", version) if "-" in version else version
    return re.sub(r"[+~](ds|dfsg|repack).*$", "", version)


def cpe(vendor, product, version):
    escaped = re.sub(r"([^A-Za-z0-9._-])", r"\\\1", version)
    return f"cpe:2.3:a:{vendor}:{product}:{escaped}:*:*:*:*:*:*:*"


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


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


def cache_value(build, name):
    for line in (pathlib.Path(build) / "CMakeCache.txt").read_text().splitlines():
        match = re.match(rf"{re.escape(name)}(?::\w+)?=(.*)", line)
        if match:
            return match[1]
    sys.exit(f"third-party: {name} is not in {build}/CMakeCache.txt")


def juce_modules(build):
    """The JUCE modules whose code the build compiled: their objects in the build folder."""
    modules_dir = cache_value(build, "JUCE_MODULES_DIR")
    found = set()
    for obj in pathlib.Path(build).glob("CMakeFiles/*/**/juce_*.cpp.o*"):
        name = obj.name.split(".")[0]
        if (pathlib.Path(modules_dir) / name / f"{name}.cpp").is_file():
            found.add(name)
    if not found:
        sys.exit(f"third-party: no compiled JUCE module in {build}")
    return modules_dir, sorted(found)


def copyright_paragraphs(text):
    return [p for p in re.split(r"\n\s*\n", text) if p.strip()]


def field(paragraph, name):
    match = re.search(rf"^{name}:[ \t]*(.*(?:\n[ \t].*)*)", paragraph, re.M | re.I)
    return match[1].strip() if match else None


def juce_licence(copyright_file, modules):
    """Each module's licence, from the last Files paragraph of JUCE's copyright file that matches
    it, as the machine-readable format rules."""
    paragraphs = [p for p in copyright_paragraphs(pathlib.Path(copyright_file).read_text()) if field(p, "Files")]
    licences = {}
    for module in modules:
        path = f"modules/{module}/{module}.cpp"
        chosen = None
        for paragraph in paragraphs:
            if any(fnmatch.fnmatchcase(path, pattern) for pattern in field(paragraph, "Files").split()):
                chosen = paragraph
        licence = field(chosen, "License").splitlines()[0].strip()
        years = field(chosen, "Copyright").splitlines()[0].strip()
        licences[module] = {"licence": DEBIAN_TO_SPDX.get(licence, f"LicenseRef-{licence}"), "copyright": years}
    return licences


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
    built_using = run("dpkg-query", "-W", "-f=${Built-Using}", package)
    match = re.search(r"\bgcc-[0-9]+ \(= ([^)]+)\)", built_using)
    if not match:
        sys.exit(f"third-party: {package} names no GCC source in Built-Using")
    return upstream_version(match[1]), match[1]


def module_notice(modules_dir, module):
    """A JUCE module's own notice: the first comment of its header, word for word."""
    header = (pathlib.Path(modules_dir) / module / f"{module}.h").read_text(encoding="utf-8")
    match = re.match(r"\s*(/\*.*?\*/)", header, re.S)
    if not match:
        sys.exit(f"third-party: {module}.h starts with no notice")
    return match[1]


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
    for program, build in (("windows", windows_build), ("linux", linux_build)):
        modules_dir, modules = juce_modules(build)
        juce = package_of(pathlib.Path(modules_dir) / modules[0] / f"{modules[0]}.cpp")
        copyright_file = f"/usr/share/doc/{juce['package']}/copyright"
        per_module = juce_licence(copyright_file, modules)
        for module in modules:
            per_module[module]["notice"] = module_notice(modules_dir, module)
        licence = " AND ".join(sorted({m["licence"] for m in per_module.values()}))
        add(component("juce", juce, [program], "static", copyright_file, licence=licence, modules=per_module))
        utf8cpp = package_of(next(pathlib.Path(cache_value(build, "utf8cpp_DIR")).glob("*.cmake")))
        add(component("utfcpp", utf8cpp, [program], "static", f"/usr/share/doc/{utf8cpp['package']}/copyright"))

    # libpng and libjpeg, built from Debian's sources for the cross build.
    deps = pathlib.Path(cache_value(windows_build, "RX47_MINGW_PREFIX"))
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
    compiler = re.search(r'set\(CMAKE_CXX_COMPILER "(.+?)"\)',
                         next(pathlib.Path(windows_build).glob("CMakeFiles/*/CMakeCXXCompiler.cmake")).read_text())[1]
    linked = [("libz.a", cache_value(windows_build, "ZLIB_LIBRARY_RELEASE"))]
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


def newer(a, b):
    return subprocess.run(["dpkg", "--compare-versions", a, "gt", b]).returncode == 0


def newest_listed(c):
    """The newest version that the configured archive lists of what the component was built from:
    its source package when built from source here, else its binary package."""
    if c["package"]:
        lines = run("apt-cache", "madison", c["package"]).splitlines()
        # madison lists the package's source versions too: only binary packages count here.
        listed = [line.split("|")[1].strip() for line in lines if line.count("|") >= 2 and line.endswith(" Packages")]
    else:
        listed = re.findall(r"^Version: (.+)$", run("apt-cache", "showsrc", c["source"]), re.M)
    best = c["package_version"] if c["package"] else c["version"]
    for version in listed:
        if newer(version, best):
            best = version
    return best


def changelog_ids(c, current, newest):
    """The security identifiers that the changelog names for the versions after current up to
    newest: from apt-get changelog, else from the changelog inside a binary package of that
    version; None where neither is to be had."""
    binaries = [c["package"]] if c["package"] else \
        re.search(r"^Binary: (.+)$", run("apt-cache", "showsrc", c["source"]), re.M)[1].replace(",", " ").split()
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
    ids = []
    for entry in re.split(r"\n(?=\S+ \()", text):
        header = re.match(r"\S+ \(([^)]+)\)", entry)
        if header and newer(header[1], current) and not newer(header[1], newest):
            ids += [i for i in re.findall(r"\b(?:CVE-\d{4}-\d{4,}|DSA-\d+-\d+|DLA-\d+-\d+)\b", entry) if i not in ids]
    return ids, f"the Debian changelog of {c['source']} {newest}"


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
        if c["linking"] != "static":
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
            refused.append(f"{what}: no analysis of what the programs hand it: add one to FED in tools/third-party.py")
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


def load(path):
    return json.loads(pathlib.Path(path).read_text())


COMMON_LICENCES = pathlib.Path("/usr/share/common-licenses")
DEBIAN_PATH = re.compile(r"/usr/share/common-licenses/([A-Za-z0-9+-]+(?:\.[0-9]+)*)")


def standalone(text, needed):
    """A Debian copyright file made to stand alone: each licence that it refers to by its path on
    a Debian system is named instead, and its text is added to those the notices give in full."""
    def name(match):
        needed.add(match[1])
        return f'"{match[1]}" (its full text is under "Licence texts" at the end of this file)'
    return DEBIAN_PATH.sub(name, text)


def notices(inventory_file, program, name, firmware, output):
    """The notices that the licences of the libraries inside the program ask to go with it, whole:
    every licence text that they refer to is in the file itself."""
    chosen = [c for c in load(inventory_file) if program in c["programs"] and c["linking"] == "static"]
    statement = firmware_statement.read(firmware)
    system = {"windows": "Windows", "linux": "Linux"}[program]
    rule = "=" * 78
    lines = [f"{name} for {system}: third-party notices", "",
             "The program contains the following software, compiled or linked into it. Each is",
             "taken from Debian's archive; below the list, each one's own notice and its copyright",
             "and licence as Debian's copyright file for it states them, and at the end the full",
             "text of every licence that those refer to.", ""]
    statements = [c["statement"] for c in chosen if c["statement"]]
    for sentence in statements:
        lines += [sentence, ""]
    for number, c in enumerate(chosen, 1):
        lines.append(f"{number:2}. {c['name']} {c['upstream_version']}, Debian source package {c['source']} "
                     f"{c['version']}: {c['licence']}")
    lines += ["", "It also carries the instrument's firmware, which it writes into the instrument:",
              f"    {firmware_statement.sentence(statement)}."]
    given, needed = {}, set()
    for c in chosen:
        lines += ["", rule, f"{c['name']} {c['upstream_version']} (Debian source package {c['source']} {c['version']})",
                  f"Licence: {c['licence']}"]
        if c.get("built_from"):
            lines.append(f"Built from GCC {c['upstream_version']} (Debian source package {c['built_from']['source']} "
                         f"{c['built_from']['version']}), under the GCC Runtime Library Exception 3.1, whose text follows.")
        for module, facts in sorted(c.get("modules", {}).items()):
            lines.append(f"  {module}: {facts['licence']}, Copyright {facts['copyright']}")
        if c["statement"]:
            lines.append(c["statement"])
        lines.append(rule)
        for module, facts in sorted(c.get("modules", {}).items()):
            lines += ["", f"JUCE's own notice in {module}/{module}.h:", "", facts["notice"]]
        for licence_file in c.get("licence_files", []):
            lines += ["", f"{c['name']}'s own licence ({os.path.basename(licence_file)}):", "",
                      pathlib.Path(licence_file).read_text(encoding="utf-8", errors="replace").rstrip()]
        copyright_file = os.path.realpath(c["copyright_file"])
        if copyright_file in given:
            lines += ["", f"Copyright and licence: as for {given[copyright_file]} above."]
        else:
            given[copyright_file] = c["name"]
            lines += ["", "Debian's copyright file:", "",
                      standalone(pathlib.Path(copyright_file).read_text(encoding="utf-8", errors="replace").rstrip(), needed)]
    lines += ["", rule, f"The firmware image {statement['image']}", f"Licence: {statement['licence']}", rule, "",
              firmware_statement.sentence(statement) + "."]
    for ref, text in sorted(statement["terms"].items()):
        lines += ["", f"{ref}:", "", text]
    if needed:
        lines += ["", rule, "Licence texts", rule]
        shown = {}
        for licence in sorted(needed):
            path = COMMON_LICENCES / licence
            if not path.is_file():
                sys.exit(f"third-party: a copyright file refers to {path}, which is not there")
            # Debian's short names for the latest versions ("GPL") are links to the versioned ones.
            text = path.read_text(encoding="utf-8", errors="replace").rstrip()
            if text in shown:
                lines += ["", f"--- {licence} ---", "", f"The same text as {shown[text]}."]
            else:
                shown[text] = licence
                lines += ["", f"--- {licence} ---", "", text]
    pathlib.Path(output).write_text("\n".join(lines) + "\n", encoding="utf-8")


def fetch_sources(inventory_file, cache, fetched_dirs, output):
    """The Debian source packages of every library compiled in, as apt-get source gives them, in
    one tar that does not depend on when or where it is made. A file that the archive lists but
    does not serve is named in NOT-SERVED.txt in the tar, and said aloud."""
    cache = pathlib.Path(cache)
    cache.mkdir(parents=True, exist_ok=True)
    wanted = sorted({(c["source"], c["version"]) for c in load(inventory_file) if c["linking"] == "static"})
    files, not_served = [], []
    for source, version in wanted:
        dsc = f"{source}_{re.sub(r'^[0-9]+:', '', version)}.dsc"
        here = next((pathlib.Path(d) for d in fetched_dirs if (pathlib.Path(d) / dsc).is_file()), cache)

        def members():
            if not (here / dsc).is_file():
                return [dsc]
            block = re.search(r"^Files:\n((?:[ \t].*\n?)+)", (here / dsc).read_text(), re.M)[1]
            return [dsc] + [line.split()[-1] for line in block.splitlines() if line.strip()]

        if here == cache and not all((cache / m).is_file() for m in members()):
            subprocess.run(["apt-get", "source", "--download-only", f"{source}={version}"], cwd=cache,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for member in members():
            if (here / member).is_file():
                files.append((f"{source}/{member}", here / member))
            else:
                not_served.append(f"{source}/{member}")
    for name in not_served:
        print(f"third-party: warning: the archive lists {name} but does not serve it", file=sys.stderr)

    epoch = int(os.environ["SOURCE_DATE_EPOCH"])

    def info(name, size):
        record = tarfile.TarInfo(name)
        record.size, record.mtime, record.mode = size, epoch, 0o644
        record.uid, record.gid, record.uname, record.gname = 0, 0, "root", "root"
        return record

    with tarfile.open(output, "w", format=tarfile.GNU_FORMAT) as tar:
        for name, path in sorted(files):
            with open(path, "rb") as data:
                tar.addfile(info(name, path.stat().st_size), data)
        if not_served:
            text = ("Files of the source packages above that Debian's archive, as configured where this\n"
                    "release was made, lists but did not serve:\n" + "".join(f"  {n}\n" for n in not_served)).encode()
            tar.addfile(info("NOT-SERVED.txt", len(text)), io.BytesIO(text))


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as data:
        for chunk in iter(lambda: data.read(1 << 20), b""):
            digest.update(chunk)
    return digest.hexdigest()


def purl(package, version=None, arch="source", **qualifiers):
    """A Debian package URL; a source package unless arch says otherwise."""
    at = f"@{urllib.parse.quote(version, safe='')}" if version else ""
    extra = "".join(f"&{key}={urllib.parse.quote(value, safe='')}" for key, value in sorted(qualifiers.items()))
    return f"pkg:deb/debian/{package}{at}?arch={arch}&distro=debian-12{extra}"


def depends_of(deb):
    """The Debian package's Depends: each package name with its minimum version, if any."""
    field_value = run("dpkg-deb", "-f", deb, "Depends")
    depends = {}
    for clause in field_value.split(","):
        match = re.match(r"\s*([a-z0-9][a-z0-9.+-]*)(?:\s*\(\s*>=\s*([^)\s]+)\s*\))?", clause.split("|")[0])
        if match:
            depends[match[1]] = match[2]
    return depends


def sbom(inventory_file, lag_file, name, version, firmware, deb, windows_program, linux_program, output, artefacts):
    """A CycloneDX 1.5 bill of materials of the two programs, the firmware they carry and the
    release's files: what is compiled in by upstream project, version and CPE, traced by package
    URL to its Debian source package; what the Linux program loads as the Debian package depends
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


# The tools that the builds run, whose versions decide the bytes of a rebuild; the headers and
# libraries that they read are found from the builds themselves (read_by).
BUILD_TOOLS = ["g++-12", "gcc-12", "g++-mingw-w64-x86-64-posix", "gcc-mingw-w64-x86-64-posix", "binutils",
               "binutils-mingw-w64-x86-64", "cmake", "ninja-build", "dpkg-dev", "icoutils",
               "imagemagick", "wine64", "zip", "gzip", "tar", "python3", "xvfb", "fonts-dejavu-core"]


def owners(paths):
    """The installed packages that own these files, found with one dpkg-query -S per few hundred
    files, each path also tried on the other side of the merged /usr."""
    found = set()
    pending = sorted({os.path.normpath(p) for p in paths})
    for attempt in range(2):
        missed = []
        for chunk in range(0, len(pending), 300):
            batch = pending[chunk:chunk + 300]
            result = subprocess.run(["dpkg-query", "-S", *batch], capture_output=True, text=True)
            owned = set()
            for line in result.stdout.splitlines():
                packages, _, path = line.partition(": ")
                if path in batch:
                    owned.add(path)
                    found.update(p.strip().split(":")[0] for p in packages.split(","))
            missed += [p for p in batch if p not in owned]
        pending = sorted({os.path.realpath(p) for p in missed} | {re.sub(r"^/usr/lib/", "/lib/", p) for p in missed}
                         | {re.sub(r"^/lib/", "/usr/lib/", p) for p in missed}) if attempt == 0 else missed
    return found, pending


def read_by(build):
    """What a build read from the system: the headers in its compiler's dependency records
    (ninja -t deps), the JUCE sources it compiled, the CMake package configurations it found and
    the libraries on its link lines, the
    compiler's own included. Its own folders are left out, the MinGW libraries built from
    source inside it among them (Built-From-Source)."""
    build = pathlib.Path(build)
    inside = (str(build.resolve()), cache_value(build, "CMAKE_HOME_DIRECTORY"))
    deps = run("ninja", "-C", str(build), "-t", "deps")
    paths = {line.strip() for line in deps.splitlines() if line.startswith("    /")}
    modules_dir, modules = juce_modules(build)
    paths |= {str(pathlib.Path(modules_dir) / m / f"{m}.cpp") for m in modules}
    # The CMake package configurations that find_package read (JUCE's, the UTF-8 library's).
    for folder in re.findall(r"^\w+_DIR:PATH=(/\S+)$", (build / "CMakeCache.txt").read_text(), re.M):
        paths |= {str(f) for f in pathlib.Path(folder).glob("*.cmake")}
    compiler = re.search(r'set\(CMAKE_CXX_COMPILER "(.+?)"\)',
                         next(build.glob("CMakeFiles/*/CMakeCXXCompiler.cmake")).read_text())[1]
    implicit = re.search(r'set\(CMAKE_CXX_IMPLICIT_LINK_LIBRARIES "(.*?)"\)',
                         next(build.glob("CMakeFiles/*/CMakeCXXCompiler.cmake")).read_text())[1].split(";")
    commands = run("ninja", "-C", str(build), "-t", "commands")
    libraries = set(implicit) | set(re.findall(r"(?:^|\s)-l([\w+.-]+)", commands)) | {"ssp", "stdc++", "gcc"}
    paths |= set(re.findall(r"(?:^|\s)(/\S+\.(?:a|so))(?=\s|$)", commands, re.M))
    for library in libraries:
        for suffix in (".so", ".a"):
            path = run(compiler, f"-print-file-name=lib{library}{suffix}").strip()
            if os.path.isabs(path):
                paths.add(path)
    return {p for p in paths if not p.startswith(inside)}


def buildinfo(inventory_file, name, version, commit, output, builds, artefacts):
    """The build record, after Debian's .buildinfo: the commit, its time (the builds' date), the
    SHA-256 of everything the release made before it, and every installed package that the builds
    ran as a tool or read headers, sources or libraries from, at its version: what a rebuild needs
    to match."""
    packages = set()
    for package in BUILD_TOOLS:
        if subprocess.run(["dpkg-query", "-W", package], capture_output=True).returncode == 0:
            packages.add(package)
    for build in builds:
        found, missed = owners(read_by(build))
        packages |= found
        if missed:
            sys.exit(f"third-party: no installed package owns {missed[0]}, which the build in {build} read")
    installed = {}
    for package in sorted(packages):
        installed[package] = run("dpkg-query", "-W", "-f=${Version}", package)
    built_from = [f" {c['source']} (= {c['version']})" for c in load(inventory_file)
                  if c["linking"] == "static" and not c["package"]]
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    date = datetime.datetime.fromtimestamp(epoch, datetime.timezone.utc).strftime("%a, %d %b %Y %H:%M:%S +0000")
    lines = ["Format: 1.0", f"Source: {name}", f"Version: {version}", f"Commit: {commit}",
             "Build-Architecture: amd64", f"Build-Date: {date}",
             f"Build-Origin: {run('sh', '-c', '. /etc/os-release && echo $PRETTY_NAME').strip()}",
             "Checksums-Sha256:"]
    lines += [f" {sha256(a)} {os.path.getsize(a)} {os.path.basename(a)}" for a in artefacts]
    lines += ["Built-From-Source:"] + sorted(built_from) + ["Installed-Build-Depends:"]
    lines += [f" {package} (= {installed[package]})," for package in sorted(installed)]
    lines[-1] = lines[-1].rstrip(",")
    lines += ["Environment:", f' SOURCE_DATE_EPOCH="{epoch}"', ' TZ="UTC"', ' LC_ALL="C.UTF-8"', ' umask="022"']
    pathlib.Path(output).write_text("\n".join(lines) + "\n")


def main():
    command, *args = sys.argv[1:] or [""]
    if command == "inventory" and len(args) == 4:
        inventory(*args)
    elif command == "lag" and len(args) >= 2 and len(args) % 2 == 0 and all(a == "--accept" for a in args[2::2]):
        lag(args[0], args[1], args[3::2])
    elif command == "notices" and len(args) == 5:
        notices(*args)
    elif command == "sources" and len(args) >= 4 and args[-2] == "--":
        fetch_sources(args[0], args[1], args[2:-2], args[-1])
    elif command == "sbom" and len(args) >= 9:
        sbom(*args[:9], args[9:])
    elif command == "buildinfo" and "--" in args and args.index("--") >= 6:
        split = args.index("--")
        buildinfo(*args[:5], args[5:split], args[split + 1:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
