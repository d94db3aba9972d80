#!/usr/bin/env python3
"""What third-party software the release's two programs hold, found from their builds, and the
release files made from it. Debian's package database names every package, version and copyright
file; JUCE's record third_party/JUCE.json and its modules' headers name JUCE, whose upstream
source is in the project's tree; the builds say which files they took:

  the Windows program  JUCE's modules compiled in, the UTF-8 library, libpng and libjpeg built
                       from source by tools/build-mingw-deps.sh (its built-from.txt), and what
                       the MinGW-w64 compiler links statically (zlib, libstdc++/libgcc, the CRT
                       and winpthreads);
  the Linux program    JUCE's modules and the UTF-8 library compiled in, and the libraries that
                       readelf -d shows it to load.

Each component is named by its upstream project and version, with the CPE that vulnerability
databases know it by, and traced to the Debian source package its bytes came from, or for JUCE
to upstream's tag, commit and archive, with each change made to it here.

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
# The front end: it reads the command line, and each command is a module of third_party/.
import sys

from third_party.buildinfo import buildinfo
from third_party.inventory import inventory
from third_party.lag import lag
from third_party.notices import notices
from third_party.sbom import sbom
from third_party.sources import fetch_sources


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
