#!/usr/bin/python3
"""The pieces of tools/third-party.py that read what others write: Debian's versions, control
fields, .dsc files and changelogs, and CMake's file API. Each is given made-up input here (a
throwaway Debian package, source package and CMake project in a folder of its own) and must find
exactly what it holds; the real data goes through them in the release test.

    /usr/bin/python3 tests/release/third-party-tools-test.py    (Debian's Python: python3-debian, python3-apt)
"""
import contextlib
import io
import json
import os
import pathlib
import signal
import subprocess
import sys
import tarfile
import tempfile
import textwrap
import unittest
import unittest.mock

REPO = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tools"))

from third_party import cmake_build, debian_versions  # noqa: E402
from third_party.lag import security_ids  # noqa: E402
from third_party.sbom import depends_of  # noqa: E402
from third_party.sources import fetch_sources  # noqa: E402


class Versions(unittest.TestCase):
    # Each list in dpkg's order, newest first: epochs, tildes, revisions, letters and digits.
    ORDERS = [
        ["1:0.5", "2.0", "1.10", "1.9"],
        ["1.0-1+deb12u10", "1.0-1+deb12u9", "1.0-1", "1.0~rc2-1", "1.0~rc1-1", "1.0~~a-1"],
        ["1.6.39-2+deb12u6", "1.6.39-2+deb12u5", "1.6.39-2", "1.6.39-1"],
        ["2.1.5a", "2.1.5-2", "2.1.5", "2.1"],
    ]
    UPSTREAM = [("1:2.1.5-2", "2.1.5"), ("1.2.13+dfsg-1", "1.2.13"), ("7.0.5+ds-1", "7.0.5"), ("25.2", "25.2"),
                ("1:1.2.13.dfsg-1", "1.2.13.dfsg"), ("2.0~repack1-3", "2.0"), ("1.6.39-2+deb12u5", "1.6.39"),
                ("1:8.0-rc1-4", "8.0-rc1")]

    def test_newest_first(self):
        for order in self.ORDERS:
            with self.subTest(order=order):
                self.assertEqual(debian_versions.newest_first(reversed(order)), order)
                self.assertEqual(debian_versions.newest_first(order[1:] + order[:1]), order)

    def test_newer_agrees_with_dpkg(self):
        for order in self.ORDERS:
            for a, b in zip(order, order[1:]):
                with self.subTest(a=a, b=b):
                    self.assertEqual(subprocess.run(["dpkg", "--compare-versions", a, "gt", b]).returncode, 0)
                    self.assertTrue(debian_versions.newer(a, b))
                    self.assertFalse(debian_versions.newer(b, a))
                    self.assertFalse(debian_versions.newer(a, a))

    def test_filter_as_tools_build_mingw_deps_uses_it(self):
        listed = "1.0-1\n\n1:0.5\n1.0-1\n1.0~rc1-1\n1.0-1+deb12u1\n"
        got = subprocess.run(["/usr/bin/python3", REPO / "tools/third_party/debian_versions.py"], input=listed,
                             capture_output=True, text=True, check=True).stdout
        self.assertEqual(got, "1:0.5\n1.0-1+deb12u1\n1.0-1\n1.0~rc1-1\n")

    def test_upstream_version(self):
        for version, upstream in self.UPSTREAM:
            with self.subTest(version=version):
                self.assertEqual(debian_versions.upstream_version(version), upstream)


class Packages(unittest.TestCase):
    # The Depends of a Debian package, and what the bill of materials takes from it: each
    # package (of alternatives the first) with the version it must be at least, if any.
    DEPENDS = [
        ("libc6 (>= 2.34), libfreetype6 (>= 2.2.1)", {"libc6": "2.34", "libfreetype6": "2.2.1"}),
        ("libgcc-s1 (>= 3.0) | libgcc1, zlib1g", {"libgcc-s1": "3.0", "zlib1g": None}),
        ("libstdc++6 (= 12.2.0-14), libpng16-16 (<< 1.7)", {"libstdc++6": None, "libpng16-16": None}),
        ("libx11-6:any (>= 2:1.6.0),\n libjpeg62-turbo (>=1.3.1)", {"libx11-6": "2:1.6.0", "libjpeg62-turbo": "1.3.1"}),
        ("libc6 (>= 2.34), libc6 (<< 3)", {"libc6": None}),
        (None, {}),
    ]

    def test_depends_of(self):
        for depends, expected in self.DEPENDS:
            with self.subTest(depends=depends), tempfile.TemporaryDirectory() as folder:
                root = pathlib.Path(folder) / "root"
                (root / "DEBIAN").mkdir(parents=True)
                fields = ["Package: demo", "Version: 1.0", "Architecture: amd64", "Maintainer: Nobody <nobody@example.test>",
                          "Description: a package made for a test"] + ([f"Depends: {depends}"] if depends else [])
                (root / "DEBIAN/control").write_text("\n".join(fields) + "\n")
                deb = pathlib.Path(folder) / "demo.deb"
                subprocess.run(["dpkg-deb", "--root-owner-group", "-b", root, deb], check=True, capture_output=True)
                self.assertEqual(depends_of(deb), expected)

    CHANGELOG = textwrap.dedent("""\
        demo (1.0-2+deb12u3) bookworm-security; urgency=medium

          * Fix CVE-2026-0003 and CVE-2026-0002 again (DSA-5999-1).

         -- Someone <someone@example.test>  Mon, 02 Mar 2026 10:00:00 +0000

        demo (1.0-2+deb12u2) bookworm-security; urgency=medium

          * Fix CVE-2026-0002.
          * demo (1.0-2+deb12u9) is not an entry of its own.

         -- Someone <someone@example.test>  Mon, 02 Feb 2026 10:00:00 +0000

        demo (1.0-2+deb12u1) bookworm; urgency=medium

          * Fix CVE-2026-0001 (DLA-4000-1).

         -- Someone <someone@example.test>  Mon, 05 Jan 2026 10:00:00 +0000

        demo (1.0-2) unstable; urgency=medium

          * Fix CVE-2025-9999, CVE-2025-12345.

         -- Someone <someone@example.test>  Mon, 01 Dec 2025 10:00:00 +0000
        """)
    # (current, newest, the identifiers of the entries after current up to newest)
    SECURITY_IDS = [
        ("1.0-2+deb12u1", "1.0-2+deb12u3", ["CVE-2026-0003", "CVE-2026-0002", "DSA-5999-1"]),
        ("1.0-2+deb12u1", "1.0-2+deb12u2", ["CVE-2026-0002"]),
        ("1.0-1", "1.0-2+deb12u1", ["CVE-2026-0001", "DLA-4000-1", "CVE-2025-9999", "CVE-2025-12345"]),
        ("1.0-2+deb12u3", "1.0-2+deb12u3", []),
    ]

    def test_security_ids(self):
        for current, newest, ids in self.SECURITY_IDS:
            with self.subTest(current=current, newest=newest):
                self.assertEqual(security_ids(self.CHANGELOG, current, newest), ids)


class SourcePackages(unittest.TestCase):
    DSC = textwrap.dedent("""\
        Format: 3.0 (quilt)
        Source: demo
        Version: 1:1.0-1
        Checksums-Sha256:
         0000000000000000000000000000000000000000000000000000000000000000 4 demo_1.0.orig.tar.gz
         1111111111111111111111111111111111111111111111111111111111111111 4 demo_1.0-1.debian.tar.xz
        Files:
         00000000000000000000000000000000 4 demo_1.0.orig.tar.gz
         11111111111111111111111111111111 4 demo_1.0-1.debian.tar.xz
        """)

    def test_members_of_plain_and_signed_dsc(self):
        signed = ("-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n" + self.DSC +
                  "\n-----BEGIN PGP SIGNATURE-----\n\nAAAA\n-----END PGP SIGNATURE-----\n")
        for kind, dsc in (("plain", self.DSC), ("signed", signed)):
            with self.subTest(dsc=kind), tempfile.TemporaryDirectory() as folder:
                folder = pathlib.Path(folder)
                (folder / "fetched").mkdir()
                (folder / "fetched/demo_1.0-1.dsc").write_text(dsc)
                (folder / "fetched/demo_1.0.orig.tar.gz").write_text("orig")
                (folder / "inventory.json").write_text(json.dumps(
                    [{"source": "demo", "version": "1:1.0-1", "linking": "static"},
                     {"source": "elsewhere", "version": "1.0", "linking": "dynamic"}]))
                said = io.StringIO()
                with unittest.mock.patch.dict(os.environ, {"SOURCE_DATE_EPOCH": "1700000000"}), \
                        contextlib.redirect_stderr(said):
                    fetch_sources(folder / "inventory.json", folder / "cache", [folder / "fetched"], folder / "out.tar")
                self.assertEqual(said.getvalue(), "third-party: warning: the archive lists "
                                                  "demo/demo_1.0-1.debian.tar.xz but does not serve it\n")
                with tarfile.open(folder / "out.tar") as tar:
                    self.assertEqual(tar.getnames(), ["demo/demo_1.0-1.dsc", "demo/demo_1.0.orig.tar.gz", "NOT-SERVED.txt"])
                    self.assertEqual({m.mtime for m in tar.getmembers()}, {1700000000})
                    self.assertIn("  demo/demo_1.0-1.debian.tar.xz\n", tar.extractfile("NOT-SERVED.txt").read().decode())


class FileApi(unittest.TestCase):
    """A small CMake project configured with the query, and once without."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.addClassCleanup(cls.folder.cleanup)
        source = pathlib.Path(cls.folder.name) / "source"
        (source / "lib").mkdir(parents=True)
        (source / "CMakeLists.txt").write_text(textwrap.dedent("""\
            cmake_minimum_required(VERSION 3.22)
            project(demo CXX)
            find_package(utf8cpp CONFIG REQUIRED)
            set(DEMO_SETTING "a value" CACHE STRING "a setting")
            add_library(part STATIC lib/part.cpp)
            add_executable(demo main.cpp)
            target_link_libraries(demo PRIVATE part m /usr/lib/x86_64-linux-gnu/libc_nonshared.a)
            add_custom_target(never_built SOURCES lib/notes.txt)
            """))
        (source / "lib/part.cpp").write_text("int part() { return 1; }\n")
        (source / "lib/notes.txt").write_text("not compiled\n")
        (source / "main.cpp").write_text("int part();\nint main() { return part() - 1; }\n")
        cls.source, cls.build, cls.unasked = source, source.parent / "build", source.parent / "unasked"
        subprocess.run([REPO / "tools/cmake-file-api-query.sh", cls.build], check=True)
        for build in (cls.build, cls.unasked):
            subprocess.run(["cmake", "-S", source, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release"],
                           check=True, capture_output=True)

    def test_cache(self):
        self.assertEqual(cmake_build.cache_value(self.build, "DEMO_SETTING"), "a value")
        self.assertEqual(cmake_build.cache_value(self.build, "CMAKE_BUILD_TYPE"), "Release")
        self.assertIn(str(pathlib.Path(cmake_build.cache_value(self.build, "utf8cpp_DIR"))),
                      cmake_build.package_folders(self.build))
        with self.assertRaises(SystemExit) as refused:
            cmake_build.cache_value(self.build, "NOT_SET_ANYWHERE")
        self.assertIn("NOT_SET_ANYWHERE", str(refused.exception))

    def test_source_and_compiler(self):
        self.assertEqual(cmake_build.source_folder(self.build), str(self.source))
        path, implicit = cmake_build.compiler(self.build)
        self.assertTrue(pathlib.Path(path).is_absolute() and pathlib.Path(path).is_file(), path)
        self.assertIn("stdc++", implicit)
        with self.assertRaises(SystemExit):
            cmake_build.compiler(self.build, "Fortran")

    def test_link_lines_and_sources(self):
        libraries = cmake_build.link_libraries(self.build)
        self.assertIn("-lm", libraries)
        self.assertIn("/usr/lib/x86_64-linux-gnu/libc_nonshared.a", libraries)
        self.assertIn("libpart.a", libraries)
        self.assertEqual(sorted(cmake_build.compiled_sources(self.build)), ["lib/part.cpp", "main.cpp"])

    def test_build_configured_without_the_query(self):
        with self.assertRaises(SystemExit) as refused:
            cmake_build.cache_value(self.unasked, "CMAKE_BUILD_TYPE")
        self.assertIn("tools/cmake-file-api-query.sh", str(refused.exception))


if __name__ == "__main__":
    # A stop from outside (CTest's timeout) removes the throwaway folders as an interruption does.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    unittest.main()
