"""Shared by the commands: running a tool, the build's CMake cache and JUCE modules, and
reading and hashing files."""
import hashlib
import json
import pathlib
import re
import subprocess
import sys


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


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


def cpe(vendor, product, version):
    escaped = re.sub(r"([^A-Za-z0-9._-])", r"\\\1", version)
    return f"cpe:2.3:a:{vendor}:{product}:{escaped}:*:*:*:*:*:*:*"


def load(path):
    return json.loads(pathlib.Path(path).read_text())


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as data:
        for chunk in iter(lambda: data.read(1 << 20), b""):
            digest.update(chunk)
    return digest.hexdigest()
