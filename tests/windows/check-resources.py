#!/usr/bin/env python3
"""Checks the Windows resources bound into VorlanRX47Updater.exe: the resource list, both icon
groups and their images, the version block and the manifest (with Windows 10 and 11 as the
supported systems), read through icoutils' wrestool;
its import table: only Windows' known DLLs imported directly, and the start-up calls that keep
the process safe present; and its hardening: high-entropy ASLR and DEP in the PE header, and
GCC's stack protector and FORTIFY runtime (libssp) linked in. Prints every difference and exits 1 when there is any.

    check-resources.py <VorlanRX47Updater.exe> <the manifest that must be bound in>
"""
import re
import struct
import subprocess
import sys

from project_version import fixed_file_version, project_version

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
ENGLISH_US = 1033

EXPECTED_RESOURCES = sorted(
    [(RT_ICON, str(n)) for n in range(1, 9)]
    + [(RT_GROUP_ICON, "IDI_ICON1"), (RT_GROUP_ICON, "IDI_ICON2"), (RT_VERSION, "1"), (RT_MANIFEST, "1")])

# (pixels, byte count of the bitmap image or None for the PNG)
ICON_ENTRIES = [(16, 1128), (32, 4264), (48, 9640), (256, None)]

VERSION_STRINGS = [
    ("CompanyName", "Ardentwave"),
    ("LegalCopyright", "2026 Ardentwave"),
    ("FileDescription", "VorlanRX47Updater"),
    ("FileVersion", project_version()),
    ("ProductName", "VorlanRX47Updater"),
    ("ProductVersion", project_version()),
]

# Windows loads these from the system folder whatever the search order; any other DLL that the
# loader resolved before the program's entry would be looked for beside the executable first.
KNOWN_DLLS = {
    "advapi32.dll", "clbcatq.dll", "combase.dll", "comdlg32.dll", "coml2.dll", "difxapi.dll",
    "gdi32.dll", "gdiplus.dll", "imagehlp.dll", "imm32.dll", "kernel32.dll", "msctf.dll",
    "msvcrt.dll", "normaliz.dll", "nsi.dll", "ntdll.dll", "ole32.dll", "oleaut32.dll",
    "psapi.dll", "rpcrt4.dll", "sechost.dll", "setupapi.dll", "shcore.dll", "shell32.dll",
    "shlwapi.dll", "user32.dll", "wldap32.dll", "ws2_32.dll",
}

# Restricting the DLL search to the system folder, and no ghost window during an update.
REQUIRED_IMPORTS = [("kernel32.dll", "SetDefaultDllDirectories"),
                    ("user32.dll", "DisableProcessWindowsGhosting")]

# The identifier by which a manifest declares Windows 10 and Windows 11.
WINDOWS_10_AND_11 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"

problems = []


def expect(condition, what):
    if not condition:
        problems.append(what)
    return condition


def list_resources(exe):
    listing = subprocess.run(["wrestool", "-l", exe], check=True, capture_output=True, text=True).stdout
    resources = []
    for line in listing.splitlines():
        found = re.match(r"--type=(\d+) --name=(?:'([^']*)'|(\d+)) --language=(\d+)", line)
        if expect(found, f"unreadable resource line: {line}"):
            resources.append((int(found[1]), found[2] or found[3], int(found[4])))
    return resources


def extract(exe, type_id, name):
    return subprocess.run(["wrestool", "-x", "--raw", f"--type={type_id}", f"--name={name}", exe],
                          check=True, capture_output=True).stdout


def png_chunks(data):
    chunks, at = [], 8
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks.append((kind.decode("latin-1"), data[at + 8:at + 8 + length]))
        at += 12 + length
    return chunks


def check_bitmap(image, pixels, size, where):
    expect(len(image) == size, f"{where}: {len(image)} bytes, not {size}")
    header = struct.unpack("<IiiHHI", image[:20])
    expect(header == (40, pixels, 2 * pixels, 1, 32, 0),
           f"{where}: header (size, width, height, planes, bits, compression) is {header}")
    colours = image[40:40 + pixels * pixels * 4]
    mask_row = (pixels + 31) // 32 * 4
    mask = image[40 + len(colours):]
    alphas = colours[3::4]
    expect(0 in alphas and 255 in alphas, f"{where}: no transparent and opaque pixels both")
    # The AND mask marks the mostly transparent pixels, for whatever ignores the alpha channel.
    for row in range(pixels):
        for column in range(pixels):
            masked = mask[row * mask_row + column // 8] >> (7 - column % 8) & 1
            if masked != (alphas[row * pixels + column] < 128):
                expect(False, f"{where}: AND mask disagrees with alpha at row {row}, column {column}")
                return


def check_png(image, where):
    expect(image[:8] == b"\x89PNG\r\n\x1a\n", f"{where}: not a PNG")
    chunks = png_chunks(image)
    names = [kind for kind, _ in chunks]
    expect(names == ["IHDR", "sBIT", "IDAT", "IEND"], f"{where}: chunks {names}")
    if names and names[0] == "IHDR":
        width, height, depth, colour_type = struct.unpack(">IIBB", chunks[0][1][:10])
        expect((width, height, depth, colour_type) == (256, 256, 8, 6),
               f"{where}: IHDR width, height, depth, colour type are {(width, height, depth, colour_type)}")


def check_icon_group(exe, name, first_image):
    group = extract(exe, RT_GROUP_ICON, name)
    expect(group[:6] == struct.pack("<HHH", 0, 1, 4), f"{name}: header {group[:6].hex()}")
    images = []
    for index, (pixels, bitmap_size) in enumerate(ICON_ENTRIES):
        where = f"{name} entry {index + 1}"
        width, height, colours, reserved, planes, bits, size, image_id = struct.unpack(
            "<BBBBHHIH", group[6 + 14 * index:20 + 14 * index])
        written = pixels % 256
        expect((width, height, colours, reserved, planes, bits) == (written, written, 0, 0, 1, 32),
               f"{where}: (width, height, colours, reserved, planes, bits) are "
               f"{(width, height, colours, reserved, planes, bits)}")
        expect(image_id == first_image + index, f"{where}: image {image_id}, not {first_image + index}")
        image = extract(exe, RT_ICON, image_id)
        expect(size == len(image), f"{where}: says {size} bytes, image has {len(image)}")
        if bitmap_size is None:
            check_png(image, where)
        else:
            check_bitmap(image, pixels, bitmap_size, where)
        images.append(image)
    return images


def read_block(data, at):
    """One node of the version block: (key, value bytes, children, end)."""
    length, value_length, is_text = struct.unpack("<HHH", data[at:at + 6])
    end = at + length
    key_end = data.index(b"\0\0", at + 6)
    while (key_end - at - 6) % 2:
        key_end = data.index(b"\0\0", key_end + 1)
    key = data[at + 6:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_bytes = value_length * 2 if is_text else value_length
    value = data[value_at:value_at + value_bytes]
    children, child = [], (value_at + value_bytes + 3) & ~3
    while child < end:
        node = read_block(data, child)
        children.append(node)
        child = (node[3] + 3) & ~3
    return key, value, children, end


def check_version(exe):
    key, fixed, children, _ = read_block(extract(exe, RT_VERSION, 1), 0)
    expect(key == "VS_VERSION_INFO", f"version block key {key!r}")
    fields = struct.unpack("<13I", fixed) if len(fixed) == 52 else None
    expected = (0xFEEF04BD, 0x00010000, *fixed_file_version(), 0, 0, 0, 0, 0, 0, 0, 0, 0)
    expect(fields == expected, f"fixed part {fields and [hex(f) for f in fields]}")
    expect([child[0] for child in children] == ["StringFileInfo", "VarFileInfo"],
           f"version block children {[child[0] for child in children]}")
    for child_key, _, grandchildren, _ in children:
        if child_key == "StringFileInfo":
            expect([table[0] for table in grandchildren] == ["040904E4"],
                   f"string tables {[table[0] for table in grandchildren]}")
            strings = [(entry[0], entry[1].decode("utf-16-le").rstrip("\0"))
                       for entry in (grandchildren[0][2] if grandchildren else [])]
            expect(strings == VERSION_STRINGS, f"strings {strings}")
        elif child_key == "VarFileInfo":
            translation = [(entry[0], entry[1]) for entry in grandchildren]
            expect(translation == [("Translation", struct.pack("<HH", 0x0409, 0x04E4))],
                   f"VarFileInfo {translation}")


def check_manifest(exe, manifest_file):
    bound = extract(exe, RT_MANIFEST, 1)
    with open(manifest_file, "rb") as file:
        expect(bound == file.read(), "bound manifest differs from " + manifest_file)
    text = bound.decode("utf-8")
    expect(text.startswith('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'), "XML declaration")
    expect(text.endswith("\r\n") and "\n" not in text.replace("\r\n", ""), "line ends are not all CR LF")
    for needed in ['<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">',
                   '<trustInfo xmlns="urn:schemas-microsoft-com:asm.v3">',
                   '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>',
                   'type="Win32" name="Microsoft.Windows.Common-Controls" version="6.0.0.0" '
                   'processorArchitecture="*" publicKeyToken="6595b64144ccf1df" language="*"']:
        expect(needed in text, f"manifest lacks {needed}")
    for absent in ["dpiAware", "dpiAwareness"]:
        expect(absent not in text, f"manifest has {absent}")
    # The Windows versions the program is made for: 10 and 11, which share one identifier.
    supported = re.findall(r'<supportedOS Id="(\{[0-9a-f-]+\})"/>', text)
    expect(supported == [WINDOWS_10_AND_11], f"manifest declares the Windows versions {supported}, not 10 and 11 alone")
    expect('<compatibility xmlns="urn:schemas-microsoft-com:compatibility.v1">' in text,
           "manifest lacks the compatibility section in its namespace")


def read_imports(exe):
    """The directly imported DLLs of a 64-bit PE file: {lower-case DLL name: [function names]}."""
    with open(exe, "rb") as file:
        data = file.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        expect(False, "not a PE file")
        return {}
    sections_count, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    if struct.unpack_from("<H", data, optional)[0] != 0x20B:
        expect(False, "not a 64-bit executable")
        return {}
    import_rva = struct.unpack_from("<I", data, optional + 112 + 8)[0]
    sections = [struct.unpack_from("<8xIIII", data, optional + optional_size + 40 * index)
                for index in range(sections_count)]

    def offset(rva):
        for size, address, raw_size, raw_at in sections:
            if address <= rva < address + max(size, raw_size):
                return raw_at + rva - address
        raise ValueError(f"RVA {rva:#x} in no section")

    def text(rva):
        at = offset(rva)
        return data[at:data.index(b"\0", at)].decode("ascii")

    imports, at = {}, offset(import_rva) if import_rva else None
    while at is not None:
        lookup, _, _, name, first_thunk = struct.unpack_from("<IIIII", data, at)
        if name == 0:
            break
        functions, thunk = [], offset(lookup or first_thunk)
        while True:
            entry = struct.unpack_from("<Q", data, thunk)[0]
            if entry == 0:
                break
            functions.append(f"#{entry & 0xFFFF}" if entry >> 63 else text((entry & 0x7FFFFFFF) + 2))
            thunk += 8
        imports.setdefault(text(name).lower(), []).extend(functions)
        at += 20
    return imports


# DllCharacteristics of the PE header: 64-bit address space layout randomisation, relocatable,
# no execution of data.
HIGH_ENTROPY_VA, DYNAMIC_BASE, NX_COMPAT = 0x20, 0x40, 0x100
# What libssp says when a check fails: there only when the stack protector and FORTIFY's checked
# functions are linked in.
SSP_MESSAGES = [b"*** stack smashing detected ***", b"*** buffer overflow detected ***"]


def check_hardening(exe):
    with open(exe, "rb") as file:
        data = file.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    flags = struct.unpack_from("<H", data, pe + 24 + 70)[0]
    for flag, name in ((HIGH_ENTROPY_VA, "HIGH_ENTROPY_VA"), (DYNAMIC_BASE, "DYNAMIC_BASE"), (NX_COMPAT, "NX_COMPAT")):
        expect(flags & flag, f"DllCharacteristics {flags:#06x} lacks {name}")
    for message in SSP_MESSAGES:
        expect(message in data, f"no {message.decode()!r}: the stack protector's runtime is not linked in")


def check_imports(exe):
    imports = read_imports(exe)
    for dll in sorted(imports):
        expect(dll in KNOWN_DLLS, f"imports {dll} directly, which is not a known DLL: delay-load it")
    for dll, function in REQUIRED_IMPORTS:
        expect(function in imports.get(dll, []), f"does not call {function} from {dll}")
    return imports


def main():
    exe, manifest_file = sys.argv[1], sys.argv[2]
    resources = list_resources(exe)
    expect(all(language == ENGLISH_US for _, _, language in resources), f"languages {resources}")
    listed = sorted((type_id, name) for type_id, name, _ in resources)
    expect(listed == EXPECTED_RESOURCES, f"resources {listed}")
    if not problems:
        first = check_icon_group(exe, "IDI_ICON1", 1)
        second = check_icon_group(exe, "IDI_ICON2", 5)
        expect(first == second, "images 5 to 8 differ from images 1 to 4")
        check_version(exe)
        check_manifest(exe, manifest_file)
    imports = check_imports(exe)
    check_hardening(exe)
    for problem in problems:
        print("resource check:", problem)
    if problems:
        return 1
    print(f"resource check: {exe} has the expected {len(resources)} resources"
          f", imports only known DLLs directly ({len(imports)}) and is hardened")
    return 0


if __name__ == "__main__":
    sys.exit(main())
