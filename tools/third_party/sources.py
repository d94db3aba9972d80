"""The third-party source: the Debian source packages of every library compiled in, in one tar.
What the project's tree holds (JUCE) is in the release's own source tarball instead."""
import io
import os
import pathlib
import re
import subprocess
import sys
import tarfile

from debian.deb822 import Dsc

from .common import load


def fetch_sources(inventory_file, cache, fetched_dirs, output):
    """The Debian source packages of every library compiled in, as apt-get source gives them, in
    one tar that does not depend on when or where it is made. A file that the archive lists but
    does not serve is named in NOT-SERVED.txt in the tar, and said aloud."""
    cache = pathlib.Path(cache)
    cache.mkdir(parents=True, exist_ok=True)
    wanted = sorted({(c["source"], c["version"]) for c in load(inventory_file) if c["linking"] == "static" and c["source"]})
    files, not_served = [], []
    for source, version in wanted:
        dsc = f"{source}_{re.sub(r'^[0-9]+:', '', version)}.dsc"
        here = next((pathlib.Path(d) for d in fetched_dirs if (pathlib.Path(d) / dsc).is_file()), cache)

        def members():
            if not (here / dsc).is_file():
                return [dsc]
            with open(here / dsc) as control:
                return [dsc] + [entry["name"] for entry in Dsc(control)["Files"]]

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
