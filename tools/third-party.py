#!/usr/bin/python3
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
to upstream's tag, commit and archive, with each change made to it here. The builds are read
through CMake's file API, which describes a build that tools/cmake-file-api-query.sh asked it to
before CMake configured it.

"lag" stops (exit 3) when a library compiled into a program is older than the newest version
that the archive lists, naming both, unless --accept names that source and newer version; then
it records the lag, with the security identifiers of the newer version's changelog (or those
that --accept gives where no changelog is to be had), for the bill of materials to state.

Debian's python3-debian and python3-apt read the package data, hence /usr/bin/python3.
"""
# The front end: it reads the command line, and each command is a module of third_party/.
import argparse

from third_party.buildinfo import buildinfo
from third_party.inventory import inventory
from third_party.lag import lag
from third_party.notices import notices
from third_party.sbom import sbom
from third_party.sources import fetch_sources


def arguments():
    parser = argparse.ArgumentParser(prog="third-party.py", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True, metavar="COMMAND")

    def command(name, run, help):
        sub = commands.add_parser(name, help=help)
        sub.set_defaults(run=run)
        if name != "inventory":
            sub.add_argument("--inventory", required=True, metavar="JSON", help="what inventory wrote")
        return sub

    sub = command("inventory", lambda a: inventory(a.windows_build, a.linux_build, a.linux_program, a.output),
                  "what the two programs hold, from their builds")
    sub.add_argument("--windows-build", required=True, metavar="DIR")
    sub.add_argument("--linux-build", required=True, metavar="DIR")
    sub.add_argument("--linux-program", required=True, metavar="FILE")
    sub.add_argument("--output", required=True, metavar="JSON")

    sub = command("lag", lambda a: lag(a.inventory, a.output, a.accept),
                  "the security lag of what is compiled in against the archive's newest")
    sub.add_argument("--output", required=True, metavar="JSON")
    sub.add_argument("--accept", action="append", default=[], metavar="SOURCE=VERSION[:ID,...]",
                     help="the maker accepts this lag (again for each source)")

    sub = command("notices", lambda a: notices(a.inventory, a.program, a.name, a.firmware, a.output),
                  "one program's third-party notices")
    sub.add_argument("--program", required=True, choices=("windows", "linux"))
    sub.add_argument("--name", required=True, help="the release's name")
    sub.add_argument("--firmware", required=True, metavar="UF2")
    sub.add_argument("--output", required=True, metavar="TXT")

    sub = command("sources", lambda a: fetch_sources(a.inventory, a.cache, a.fetched, a.output),
                  "the Debian source packages of what is compiled in, in one tar")
    sub.add_argument("--cache", required=True, metavar="DIR", help="where apt-get source fetches to, kept")
    sub.add_argument("--fetched", action="append", default=[], metavar="DIR",
                     help="a folder of source packages fetched already (again for each)")
    sub.add_argument("--output", required=True, metavar="TAR")

    sub = command("sbom", lambda a: sbom(a.inventory, a.lag, a.name, a.version, a.firmware, a.deb, a.windows_program,
                                         a.linux_program, a.output, a.artefacts),
                  "the CycloneDX bill of materials")
    sub.add_argument("--lag", required=True, metavar="JSON", help="what lag wrote")
    sub.add_argument("--name", required=True, help="the product's name")
    sub.add_argument("--version", required=True)
    sub.add_argument("--firmware", required=True, metavar="UF2")
    sub.add_argument("--deb", required=True, metavar="FILE", help="the Debian package")
    sub.add_argument("--windows-program", required=True, metavar="EXE")
    sub.add_argument("--linux-program", required=True, metavar="FILE")
    sub.add_argument("--output", required=True, metavar="JSON")
    sub.add_argument("--artefacts", nargs="+", required=True, metavar="FILE", help="the release's files")

    sub = command("buildinfo", lambda a: buildinfo(a.inventory, a.name, a.version, a.commit, a.output, a.builds,
                                                   a.artefacts),
                  "the build record")
    sub.add_argument("--name", required=True, help="the release's name")
    sub.add_argument("--version", required=True)
    sub.add_argument("--commit", required=True)
    sub.add_argument("--output", required=True, metavar="FILE")
    sub.add_argument("--builds", nargs="+", required=True, metavar="DIR")
    sub.add_argument("--artefacts", nargs="+", required=True, metavar="FILE",
                     help="the release's files made before the record")
    return parser.parse_args()


def main():
    args = arguments()
    args.run(args)


if __name__ == "__main__":
    main()
