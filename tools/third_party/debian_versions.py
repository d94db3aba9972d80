"""Debian version strings, compared and taken apart as dpkg does, by APT's own library.
As a filter, it puts the versions on its standard input (one a line) newest first:
    apt-cache showsrc libpng1.6 | sed -n 's/^Version: //p' | /usr/bin/python3 tools/third_party/debian_versions.py"""
import functools
import re
import sys

import apt_pkg

apt_pkg.init_system()


def newer(a, b):
    return apt_pkg.version_compare(a, b) > 0


def newest_first(versions):
    return sorted(set(versions), key=functools.cmp_to_key(apt_pkg.version_compare), reverse=True)


def upstream_version(version):
    """The upstream part of a Debian version: no epoch, no Debian revision, no repacking mark."""
    return re.sub(r"[+~](ds|dfsg|repack).*$", "", apt_pkg.upstream_version(version))


if __name__ == "__main__":
    print(*newest_first(line.strip() for line in sys.stdin if line.strip()), sep="\n")
