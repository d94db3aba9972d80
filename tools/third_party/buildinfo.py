"""The build record, after Debian's .buildinfo."""
import datetime
import os
import pathlib
import re
import shlex
import subprocess
import sys

from . import cmake_build
from .common import load, run, sha256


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
    (ninja -t deps), the CMake package configurations it found and the libraries on its link
    lines, the compiler's own included. Its own folders are left out: JUCE's tree in its source
    (Built-From-Tree), and the MinGW libraries built from source inside it (Built-From-Source)."""
    build = pathlib.Path(build)
    inside = (str(build.resolve()), cmake_build.source_folder(build))
    deps = run("ninja", "-C", str(build), "-t", "deps")
    paths = {line.strip() for line in deps.splitlines() if line.startswith("    /")}
    # The CMake package configurations that find_package read (the UTF-8 library's among them).
    for folder in cmake_build.package_folders(build):
        paths |= {str(f) for f in pathlib.Path(folder).glob("*.cmake")}
    compiler, implicit = cmake_build.compiler(build)
    libraries = set(implicit) | {"ssp", "stdc++", "gcc"}
    for word in (word for fragment in cmake_build.link_libraries(build) for word in shlex.split(fragment)):
        if word.startswith("-l"):
            libraries.add(word[2:])
        elif word.startswith("/") and word.endswith((".a", ".so")):
            paths.add(word)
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
    to match; and the third-party source that the project's own tree holds, as upstream released
    it (JUCE)."""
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
    components = load(inventory_file)
    built_from = [f" {c['source']} (= {c['version']})" for c in components
                  if c["linking"] == "static" and c["source"] and not c["package"]]
    trees = sorted({(c["tree"]["path"], c["upstream_version"], c["tree"]["commit"], c["tree"]["archive"]["name"],
                     c["tree"]["archive"]["sha256"]) for c in components if c.get("tree")})
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    date = datetime.datetime.fromtimestamp(epoch, datetime.timezone.utc).strftime("%a, %d %b %Y %H:%M:%S +0000")
    lines = ["Format: 1.0", f"Source: {name}", f"Version: {version}", f"Commit: {commit}",
             "Build-Architecture: amd64", f"Build-Date: {date}",
             f"Build-Origin: {run('sh', '-c', '. /etc/os-release && echo $PRETTY_NAME').strip()}",
             "Checksums-Sha256:"]
    lines += [f" {sha256(a)} {os.path.getsize(a)} {os.path.basename(a)}" for a in artefacts]
    lines += ["Built-From-Source:"] + sorted(built_from)
    lines += ["Built-From-Tree:"] + [f" {path} (= {version}) commit {commit} {archive} sha256 {digest}"
                                     for path, version, commit, archive, digest in trees]
    lines += ["Installed-Build-Depends:"]
    lines += [f" {package} (= {installed[package]})," for package in sorted(installed)]
    lines[-1] = lines[-1].rstrip(",")
    lines += ["Environment:", f' SOURCE_DATE_EPOCH="{epoch}"', ' TZ="UTC"', ' LC_ALL="C.UTF-8"', ' umask="022"']
    pathlib.Path(output).write_text("\n".join(lines) + "\n")
