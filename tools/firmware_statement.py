#!/usr/bin/env python3
"""The maker's statement about the firmware image that the programs carry: its version, its
supplier, its copyright and the licence it ships under, kept beside the image in a REUSE-style
sidecar file (<image>.license) with SPDX tags:

    SPDX-FileCopyrightText: 2026 Ardentwave
    SPDX-License-Identifier: GPL-3.0-only
    SPDX-PackageSupplier: Organization: Ardentwave
    SPDX-PackageVersion: 1.0.1

A licence of the maker's own (LicenseRef-<name>) has its terms in resources/LICENSES/
LicenseRef-<name>.txt, as REUSE keeps licence texts. Every place that names the firmware (the
Debian copyright file, the notices, the bill of materials, the user guides) takes it from here.

    firmware_statement.py check IMAGE     the statement is whole, or why not
    firmware_statement.py stanza IMAGE    the Files paragraph of the Debian copyright file
"""
import pathlib
import re
import sys

TAGS = {"SPDX-FileCopyrightText": "copyright", "SPDX-License-Identifier": "licence",
        "SPDX-PackageSupplier": "supplier", "SPDX-PackageVersion": "version"}
# Licences whose paragraph packaging/copyright already has, by their Debian short name.
DEBIAN_NAMES = {"GPL-3.0-only": "GPL-3", "ISC": "ISC", "BSL-1.0": "BSL-1.0"}
# An SPDX licence expression: identifiers (or LicenseRef-), WITH, AND, OR and parentheses.
EXPRESSION = re.compile(r"^[A-Za-z0-9.+()\- ]+$")


class Missing(Exception):
    pass


def sidecar(image):
    return pathlib.Path(f"{image}.license")


def terms_file(image, ref):
    return pathlib.Path(image).parent / "LICENSES" / f"{ref}.txt"


def read(image):
    """The statement as a dict, with "terms" mapping each LicenseRef to its text; Missing names
    what is not there."""
    path = sidecar(image)
    if not path.is_file():
        raise Missing(f"no statement beside the image: {path} is missing")
    statement = {}
    for line in path.read_text(encoding="utf-8").splitlines():
        tag, _, value = line.partition(":")
        if tag.strip() in TAGS and value.strip():
            statement[TAGS[tag.strip()]] = value.strip()
    absent = [tag for tag, key in TAGS.items() if key not in statement]
    if absent:
        raise Missing(f"{path} does not state {', '.join(absent)}")
    if not EXPRESSION.match(statement["licence"]):
        raise Missing(f"{path}: '{statement['licence']}' is no SPDX licence expression")
    statement["supplier_name"] = re.sub(r"^(Organization|Person):\s*", "", statement["supplier"])
    statement["terms"] = {}
    for ref in re.findall(r"LicenseRef-[A-Za-z0-9.\-]+", statement["licence"]):
        terms = terms_file(image, ref)
        if not terms.is_file():
            raise Missing(f"the licence {ref} has no terms: {terms} is missing")
        statement["terms"][ref] = terms.read_text(encoding="utf-8").rstrip()
    statement["image"] = pathlib.Path(image).name
    return statement


def sentence(statement):
    """One line that names the image as its maker states it."""
    return (f"{statement['image']} version {statement['version']}, supplied by {statement['supplier_name']}, "
            f"Copyright {statement['copyright']}, licence {statement['licence']}")


def stanza(statement, path="resources/VorlanRX47.uf2"):
    licence = statement["licence"]
    lines = [f"Files: {path}", f"Copyright: {statement['copyright']}", f"License: {DEBIAN_NAMES.get(licence, licence)}"]
    if licence not in DEBIAN_NAMES and not statement["terms"]:
        lines.append(f" The licence {licence}: see https://spdx.org/licenses/ for its text.")
    for ref, text in sorted(statement["terms"].items()):
        lines += ["", f"License: {ref}"] + [f" {line}" if line.strip() else " ." for line in text.splitlines()]
    return "\n".join(lines)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("check", "stanza"):
        sys.exit(__doc__)
    try:
        statement = read(sys.argv[2])
    except Missing as missing:
        sys.exit(f"firmware statement: {missing}")
    print(sentence(statement) if sys.argv[1] == "check" else stanza(statement))


if __name__ == "__main__":
    main()
