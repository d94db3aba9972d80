#!/usr/bin/env python3
"""Shows that the resource check refuses damaged executables: each case changes a few bytes of
a copy of the built program (and, for what the manifest says, of the manifest beside it) and
expects the check to fail on it, while the intact copy passes.

    check-resources-test.py <VorlanRX47Updater.exe> <manifest>
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

from project_version import fixed_file_version, project_version

here = os.path.dirname(os.path.abspath(__file__))
check = os.path.join(here, "check-resources.py")


def utf16(text):
    return text.encode("utf-16-le")


GROUP_ENTRY_16 = struct.pack("<BBBBHHI", 16, 16, 0, 0, 1, 32, 1128)
BITMAP_HEADER_48 = struct.pack("<Iii", 40, 48, 96)

# (what, bytes to find, their replacement, which occurrence counts: 0 first, -1 last)
CASES = [
    ("company name", utf16("Ardentwave\0"), utf16("Ardentwavf\0"), 0),
    ("copyright year", utf16("2026 Ardent"), utf16("2025 Ardent"), 0),
    ("product version string", utf16(project_version() + "\0"), utf16(project_version()[:-1] + "X\0"), -1),
    ("string table language", utf16("040904E4"), utf16("040904B0"), 0),
    ("file version in the fixed part", struct.pack("<III", 0xFEEF04BD, 0x00010000, fixed_file_version()[0]),
     struct.pack("<III", 0xFEEF04BD, 0x00010000, fixed_file_version()[0] + 1), 0),
    ("manifest execution level", b'level="asInvoker"', b'level="asInvokeX"', 0),
    ("manifest line end", b'standalone="yes"?>\r\n', b'standalone="yes"?> \n', 0),
    ("icon group entry size", GROUP_ENTRY_16, struct.pack("<BBBBHHI", 16, 16, 0, 0, 1, 24, 1128), 0),
    ("second group's bitmap", BITMAP_HEADER_48, struct.pack("<Iii", 40, 48, 48), -1),
    ("PNG chunk list", b"sBIT", b"sBIt", -1),
    ("icon group name", utf16("IDI_ICON2"), utf16("IDI_ICON3"), 0),
    ("a DLL outside the known list imported directly", b"SHLWAPI.dll\0", b"SHLWAPX.dll\0", 0),
    ("no restricted DLL search", b"SetDefaultDllDirectories\0", b"SetDefaultDllDirectorieZ\0", 0),
    ("no stack protector runtime", b"*** stack smashing detected ***", b"*** stack smashing detecteX ***", 0),
    ("no FORTIFY runtime", b"*** buffer overflow detected ***", b"*** buffer overflow detecteX ***", 0),
    ("windows ghosting left on", b"DisableProcessWindowsGhosting\0", b"DisableProcessWindowsGhostinZ\0", 0),
]

HEADER_CASES = [("no high-entropy ASLR", 0x20), ("no ASLR", 0x40), ("no DEP", 0x100)]

# Changes made to the bound manifest and to the manifest file alike, so that only what the
# manifest says can fail the check: (what, bytes to find, their replacement)
MANIFEST_CASES = [
    ("no supported Windows declared", b"<supportedOS Id=", b"<supportedOX Id="),
    ("Windows 8.1 declared instead of 10 and 11", b"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
     b"{1f676c76-80e1-4239-95bb-83d0f6d0da78}"),
    ("compatibility section outside its namespace", b"compatibility.v1", b"compatibility.v2"),
]


def run_check(exe, manifest):
    return subprocess.run([sys.executable, check, exe, manifest], capture_output=True, text=True)


def main():
    exe, manifest = sys.argv[1], sys.argv[2]
    with open(exe, "rb") as file:
        original = file.read()
    failures = 0
    if run_check(exe, manifest).returncode != 0:
        print("resource check test: the intact program fails the check")
        failures += 1
    with tempfile.TemporaryDirectory() as folder:
        damaged = os.path.join(folder, "damaged.exe")
        for what, find, replace, occurrence in CASES:
            at = original.find(find) if occurrence == 0 else original.rfind(find)
            if at < 0:
                print(f"resource check test: {what}: bytes to damage not found")
                failures += 1
                continue
            with open(damaged, "wb") as file:
                file.write(original[:at] + replace + original[at + len(find):])
            if run_check(damaged, manifest).returncode == 0:
                print(f"resource check test: {what}: damaged copy passes the check")
                failures += 1
        # The PE header's hardening flags (DllCharacteristics), one taken away at a time.
        characteristics = struct.unpack_from("<I", original, 0x3C)[0] + 24 + 70
        for what, flag in HEADER_CASES:
            patched = bytearray(original)
            struct.pack_into("<H", patched, characteristics, struct.unpack_from("<H", patched, characteristics)[0] & ~flag)
            with open(damaged, "wb") as file:
                file.write(patched)
            if run_check(damaged, manifest).returncode == 0:
                print(f"resource check test: {what}: damaged copy passes the check")
                failures += 1
        with open(manifest, "rb") as file:
            manifest_text = file.read()
        damaged_manifest = os.path.join(folder, "damaged.manifest")
        for what, find, replace in MANIFEST_CASES:
            if find not in original or find not in manifest_text:
                print(f"resource check test: {what}: manifest bytes to change not found")
                failures += 1
                continue
            with open(damaged, "wb") as file:
                file.write(original.replace(find, replace, 1))
            with open(damaged_manifest, "wb") as file:
                file.write(manifest_text.replace(find, replace, 1))
            if run_check(damaged, damaged_manifest).returncode == 0:
                print(f"resource check test: {what}: a copy with that manifest passes the check")
                failures += 1
    print(f"resource check test: {len(CASES) + len(HEADER_CASES) + len(MANIFEST_CASES)} damaged copies, {failures} problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
