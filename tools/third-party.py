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

  third-party.py inventory WINDOWS_BUILD LINUX_BUILD LINUX_PROGRAM OUT.json
  third-party.py notices INVENTORY windows|linux NAME OUT.txt
  third-party.py sources INVENTORY CACHE FETCHED_DIR... -- OUT.tar
  third-party.py sbom INVENTORY NAME VERSION FIRMWARE OUT.json ARTEFACT...
  third-party.py buildinfo INVENTORY NAME VERSION OUT
"""
import datetime
import fnmatch
import hashlib
import io
import json
import os
import pathlib
import re
import subprocess
import sys
import tarfile
import urllib.parse
import uuid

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
# A name for each component that says what it is, by source package.
TITLES = {
    "juce": "JUCE",
    "libpng1.6": "libpng",
    "libjpeg-turbo": "libjpeg-turbo",
    "libz-mingw-w64": "zlib (for MinGW-w64)",
    "utfcpp": "UTF8-CPP",
    "mingw-w64": "MinGW-w64 runtime (CRT and winpthreads)",
    "gcc-mingw-w64": "GCC runtime libraries (MinGW-w64)",
}
# Where one source package gives two components, by binary package.
PACKAGE_TITLES = {
    "g++-mingw-w64-x86-64-posix": "libstdc++, GCC's C++ runtime library (MinGW-w64)",
    "gcc-mingw-w64-x86-64-posix": "libgcc, GCC's low-level runtime library (MinGW-w64)",
}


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


def component(owner, programs, linking, copyright_file, **extra):
    record = {
        "name": PACKAGE_TITLES.get(owner.get("package"), TITLES.get(owner["source"], owner["source"])),
        "source": owner["source"],
        "version": owner["version"],
        "package": owner.get("package"),
        "package_version": owner.get("package_version"),
        "arch": owner.get("arch", "source"),
        "licence": LICENCES.get(owner["source"]),
        "linking": linking,
        "programs": programs,
        "copyright_file": str(copyright_file),
        "statement": STATEMENTS.get(owner["source"]),
    }
    record.update(extra)
    return record


def inventory(windows_build, linux_build, linux_program, output):
    components = {}

    def add(record):
        key = (record["source"], record["package"], record["linking"])
        if key in components:
            components[key]["programs"] = sorted(set(components[key]["programs"]) | set(record["programs"]))
        else:
            components[key] = record

    # JUCE and the UTF-8 library, compiled into both programs.
    for program, build in (("windows", windows_build), ("linux", linux_build)):
        modules_dir, modules = juce_modules(build)
        juce = package_of(pathlib.Path(modules_dir) / modules[0] / f"{modules[0]}.cpp")
        copyright_file = f"/usr/share/doc/{juce['package']}/copyright"
        per_module = juce_licence(copyright_file, modules)
        licence = " AND ".join(sorted({m["licence"] for m in per_module.values()}))
        add(component(juce, [program], "static", copyright_file, licence=licence, modules=per_module))
        utf8cpp = package_of(next(pathlib.Path(cache_value(build, "utf8cpp_DIR")).glob("*.cmake")))
        add(component(utf8cpp, [program], "static", f"/usr/share/doc/{utf8cpp['package']}/copyright"))

    # libpng and libjpeg, built from Debian's sources for the cross build.
    deps = pathlib.Path(cache_value(windows_build, "RX47_MINGW_PREFIX"))
    for line in (deps / "built-from.txt").read_text().splitlines():
        source, version = line.split(" ", 1)
        if source == "SOURCE_DATE_EPOCH":
            continue
        add(component({"source": source, "version": version}, ["windows"], "static",
                      deps / "share/doc" / source / "copyright",
                      source_packages=str(deps / "source-packages")))

    # What the cross compiler links statically: zlib, and its own runtime libraries.
    compiler = re.search(r'set\(CMAKE_CXX_COMPILER "(.+?)"\)',
                         next(pathlib.Path(windows_build).glob("CMakeFiles/*/CMakeCXXCompiler.cmake")).read_text())[1]
    linked = [cache_value(windows_build, "ZLIB_LIBRARY_RELEASE")]
    linked += [run(compiler, f"-print-file-name={name}").strip()
               for name in ("libstdc++.a", "libgcc.a", "libmingwex.a", "libmsvcrt.a", "libwinpthread.a")]
    for path in linked:
        owner = package_of(path)
        add(component(owner, ["windows"], "static", f"/usr/share/doc/{owner['package']}/copyright"))

    # The libraries that the Linux program loads.
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.+?)\]", run("readelf", "-d", linux_program))
    cache = run("ldconfig", "-p")
    for library in needed:
        match = re.search(rf"^\s*{re.escape(library)} \(libc6,x86-64\) => (\S+)$", cache, re.M)
        if not match:
            sys.exit(f"third-party: ldconfig knows no {library}")
        owner = package_of(match[1])
        add(component(owner, ["linux"], "dynamic", f"/usr/share/doc/{owner['package']}/copyright", library=library))

    for record in components.values():
        if record["linking"] == "static" and not record["licence"]:
            sys.exit(f"third-party: no licence known for {record['source']}: add it to LICENCES")
    ordered = sorted(components.values(), key=lambda c: (c["linking"], c["name"].lower(), c["package"] or ""))
    pathlib.Path(output).write_text(json.dumps(ordered, indent=1) + "\n")


def load(path):
    return json.loads(pathlib.Path(path).read_text())


def notices(inventory_file, program, name, output):
    """The notices that the licences of the libraries inside the program ask to go with it."""
    chosen = [c for c in load(inventory_file) if program in c["programs"] and c["linking"] == "static"]
    system = {"windows": "Windows", "linux": "Linux"}[program]
    rule = "=" * 78
    lines = [f"{name} for {system}: third-party notices", "",
             "The program contains the following software, compiled or linked into it. Each is",
             "taken from Debian's archive; below the list, each one's copyright and licence as",
             "Debian's copyright file for it states them.", ""]
    statements = [c["statement"] for c in chosen if c["statement"]]
    for statement in statements:
        lines += [statement, ""]
    for number, c in enumerate(chosen, 1):
        lines.append(f"{number:2}. {c['name']}, Debian source package {c['source']} {c['version']}: {c['licence']}")
    given = {}
    for c in chosen:
        lines += ["", rule, f"{c['name']} (Debian source package {c['source']} {c['version']})", f"Licence: {c['licence']}"]
        for module, facts in sorted(c.get("modules", {}).items()):
            lines.append(f"  {module}: {facts['licence']}, Copyright {facts['copyright']}")
        if c["statement"]:
            lines.append(c["statement"])
        lines.append(rule)
        copyright_file = os.path.realpath(c["copyright_file"])
        if copyright_file in given:
            lines += ["", f"Copyright and licence: as for {given[copyright_file]} above."]
        else:
            given[copyright_file] = c["name"]
            lines += ["", pathlib.Path(copyright_file).read_text(encoding="utf-8", errors="replace").rstrip()]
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


def purl(c):
    package = c["package"] or c["source"]
    arch = c["arch"] if c["package"] else "source"
    return (f"pkg:deb/debian/{package}@{urllib.parse.quote(c['package_version'] or c['version'], safe='')}"
            f"?arch={arch}&distro=debian-12")


def sbom(inventory_file, name, version, firmware, output, artefacts):
    """A CycloneDX 1.5 bill of materials of the two programs, the firmware they carry and the
    release's files."""
    components = load(inventory_file)
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    serial = uuid.uuid5(uuid.NAMESPACE_URL, f"urn:vorlanrx47updater:{version}:" + "".join(sha256(a) for a in artefacts))

    def ref(c, program):
        return f"{program}:{c['source']}:{c['package'] or 'source'}:{c['linking']}"

    def entry(c, program):
        record = {"type": "library", "bom-ref": ref(c, program), "name": c["package"] or c["source"],
                  "version": c["package_version"] or c["version"],
                  "description": c["name"], "supplier": {"name": "Debian"}, "purl": purl(c),
                  "properties": [{"name": "vorlanrx47updater:linking", "value": c["linking"]},
                                 {"name": "vorlanrx47updater:debian-source", "value": f"{c['source']} {c['version']}"}]}
        if c["licence"]:
            record["licenses"] = [{"expression": c["licence"]}]
        if c.get("modules"):
            record["properties"].append({"name": "vorlanrx47updater:juce-modules", "value": " ".join(sorted(c["modules"]))})
        return record

    programs = {"windows": "VorlanRX47Updater.exe", "linux": "VorlanRX47Updater (Debian package)"}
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
    for program, title in programs.items():
        inside = [c for c in components if program in c["programs"]]
        bom["components"].append({"type": "application", "bom-ref": f"program:{program}", "name": title,
                                  "version": version, "supplier": {"name": "Ardentwave"},
                                  "licenses": [{"license": {"id": "GPL-3.0-only"}}],
                                  "components": [entry(c, program) for c in inside]})
        bom["dependencies"].append({"ref": f"program:{program}",
                                    "dependsOn": sorted({ref(c, program) for c in inside} | {firmware_ref})})
    bom["components"].append({"type": "firmware", "bom-ref": firmware_ref, "name": "VorlanRX47.uf2",
                              "description": "the instrument's firmware as a UF2 image for the RP2040, compiled into both programs",
                              "hashes": [{"alg": "SHA-256", "content": sha256(firmware)}],
                              "properties": [{"name": "vorlanrx47updater:size", "value": str(os.path.getsize(firmware))}]})
    for artefact in artefacts:
        bom["components"].append({"type": "file", "bom-ref": f"file:{os.path.basename(artefact)}",
                                  "name": os.path.basename(artefact),
                                  "hashes": [{"alg": "SHA-256", "content": sha256(artefact)}]})
    bom["dependencies"].append({"ref": "release", "dependsOn": [f"program:{p}" for p in programs]})
    pathlib.Path(output).write_text(json.dumps(bom, indent=2, ensure_ascii=False) + "\n", encoding="utf-8")


# The tools whose versions decide the bytes of a rebuild, besides the libraries above.
BUILD_TOOLS = ["g++-12", "gcc-12", "g++-mingw-w64-x86-64-posix", "gcc-mingw-w64-x86-64-posix", "binutils",
               "binutils-mingw-w64-x86-64", "mingw-w64-x86-64-dev", "cmake", "ninja-build", "juce-modules-source",
               "juce-tools", "libutfcpp-dev", "libz-mingw-w64-dev", "libpng-dev", "libjpeg62-turbo-dev", "dpkg-dev",
               "icoutils", "imagemagick", "wine64", "zip", "gzip", "tar", "python3", "xvfb", "fonts-dejavu-core",
               "libfreetype-dev", "libx11-dev", "libc6-dev"]


def buildinfo(inventory_file, name, version, output):
    """The build environment, after Debian's .buildinfo: what a rebuild needs to match."""
    installed = {}
    for package in BUILD_TOOLS:
        result = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True, text=True)
        if result.returncode == 0 and result.stdout:
            installed[package] = result.stdout
    for c in load(inventory_file):
        if c["package"]:
            installed[c["package"]] = c["package_version"]
    built_from = [f" {c['source']} (= {c['version']})" for c in load(inventory_file)
                  if c["linking"] == "static" and not c["package"]]
    lines = ["Format: 1.0", f"Source: {name}", f"Version: {version}", "Build-Architecture: amd64",
             f"Build-Origin: {run('sh', '-c', '. /etc/os-release && echo $PRETTY_NAME').strip()}",
             "Built-From-Source:"] + sorted(built_from) + ["Installed-Build-Depends:"]
    lines += [f" {package} (= {installed[package]})," for package in sorted(installed)]
    lines[-1] = lines[-1].rstrip(",")
    lines += ["Environment:", f' SOURCE_DATE_EPOCH="{os.environ["SOURCE_DATE_EPOCH"]}"', ' TZ="UTC"',
              ' LC_ALL="C.UTF-8"', ' umask="022"']
    pathlib.Path(output).write_text("\n".join(lines) + "\n")


def main():
    command, *args = sys.argv[1:] or [""]
    if command == "inventory" and len(args) == 4:
        inventory(*args)
    elif command == "notices" and len(args) == 4:
        notices(*args)
    elif command == "sources" and len(args) >= 4 and args[-2] == "--":
        fetch_sources(args[0], args[1], args[2:-2], args[-1])
    elif command == "sbom" and len(args) >= 5:
        sbom(*args[:5], args[5:])
    elif command == "buildinfo" and len(args) == 4:
        buildinfo(*args)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
