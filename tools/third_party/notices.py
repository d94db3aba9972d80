"""The third-party notices of one program, standing alone: every licence text that Debian's
copyright files and JUCE's terms refer to is in the file itself."""
import os
import pathlib
import re
import sys

import firmware_statement

from .common import load


COMMON_LICENCES = pathlib.Path("/usr/share/common-licenses")


DEBIAN_PATH = re.compile(r"/usr/share/common-licenses/([A-Za-z0-9+-]+(?:\.[0-9]+)*)")


def standalone(text, needed):
    """A Debian copyright file made to stand alone: each licence that it refers to by its path on
    a Debian system is named instead, and its text is added to those the notices give in full."""
    def name(match):
        needed.add(match[1])
        return f'"{match[1]}" (its full text is under "Licence texts" at the end of this file)'
    return DEBIAN_PATH.sub(name, text)


def notices(inventory_file, program, name, firmware, output):
    """The notices that the licences of the libraries inside the program ask to go with it, whole:
    every licence text that they refer to is in the file itself."""
    chosen = [c for c in load(inventory_file) if program in c["programs"] and c["linking"] == "static"]
    statement = firmware_statement.read(firmware)
    system = {"windows": "Windows", "linux": "Linux"}[program]
    rule = "=" * 78

    def origin(c):
        if c.get("tree"):
            tree = c["tree"]
            return (f"upstream source {tree['path']} in the program's source tarball, tag {tree['tag']}, "
                    f"commit {tree['commit']}")
        return f"Debian source package {c['source']} {c['version']}"

    lines = [f"{name} for {system}: third-party notices", "",
             "The program contains the following software, compiled or linked into it. Each is",
             "taken from Debian's archive, or where the list says so from its upstream project, its",
             "source in the program's own source tarball; below the list, each one's own notice and",
             "its copyright and licence as Debian's copyright file or its upstream's own licence",
             "file states them, and at the end the full text of every licence that those refer to.", ""]
    statements = [c["statement"] for c in chosen if c["statement"]]
    for sentence in statements:
        lines += [sentence, ""]
    for number, c in enumerate(chosen, 1):
        lines.append(f"{number:2}. {c['name']} {c['upstream_version']}, {origin(c)}: {c['licence']}")
    lines += ["", "It also carries the instrument's firmware, which it writes into the instrument:",
              f"    {firmware_statement.sentence(statement)}."]
    given, needed = {}, set()
    for c in chosen:
        lines += ["", rule, f"{c['name']} {c['upstream_version']} ({origin(c)})", f"Licence: {c['licence']}"]
        if c.get("built_from"):
            lines.append(f"Built from GCC {c['upstream_version']} (Debian source package {c['built_from']['source']} "
                         f"{c['built_from']['version']}), under the GCC Runtime Library Exception 3.1, whose text follows.")
        for module, facts in sorted(c.get("modules", {}).items()):
            lines.append(f"  {module}: {facts['licence']}, Copyright {facts['copyright']}")
        if c.get("tree"):
            tree = c["tree"]
            lines += [f"Upstream: {tree['repository']}, tag {tree['tag']} (commit {tree['commit']}, {tree['date']}),",
                      f"  as the archive {tree['archive']['name']} (SHA-256 {tree['archive']['sha256']})"]
            for patch in tree["patches"]:
                lines.append(f"Changed here: {', '.join(patch['files'])}: {patch['reason']}")
            if "GPL-3" in c["licence_texts"]:
                lines.append("The modules that JUCE offers under its own licence or the GPL v3 are used here under "
                             'the GPL v3, as "GPL-3" (its full text is under "Licence texts" at the end of this file).')
            needed.update(c["licence_texts"])
        if c["statement"]:
            lines.append(c["statement"])
        lines.append(rule)
        for module, facts in sorted(c.get("modules", {}).items()):
            lines += ["", f"JUCE's own notice in {module}/{module}.h:", "", facts["notice"]]
        for licence_file in c.get("licence_files", []):
            lines += ["", f"{c['name']}'s own licence ({os.path.basename(licence_file)}):", "",
                      pathlib.Path(licence_file).read_text(encoding="utf-8", errors="replace").rstrip()]
        if not c["copyright_file"]:
            continue
        copyright_file = os.path.realpath(c["copyright_file"])
        if copyright_file in given:
            lines += ["", f"Copyright and licence: as for {given[copyright_file]} above."]
        else:
            given[copyright_file] = c["name"]
            lines += ["", "Debian's copyright file:", "",
                      standalone(pathlib.Path(copyright_file).read_text(encoding="utf-8", errors="replace").rstrip(), needed)]
    lines += ["", rule, f"The firmware image {statement['image']}", f"Licence: {statement['licence']}", rule, "",
              firmware_statement.sentence(statement) + "."]
    for ref, text in sorted(statement["terms"].items()):
        lines += ["", f"{ref}:", "", text]
    if needed:
        lines += ["", rule, "Licence texts", rule]
        shown = {}
        for licence in sorted(needed):
            path = COMMON_LICENCES / licence
            if not path.is_file():
                sys.exit(f"third-party: a licence refers to {path}, which is not there")
            # Debian's short names for the latest versions ("GPL") are links to the versioned ones.
            text = path.read_text(encoding="utf-8", errors="replace").rstrip()
            if text in shown:
                lines += ["", f"--- {licence} ---", "", f"The same text as {shown[text]}."]
            else:
                shown[text] = licence
                lines += ["", f"--- {licence} ---", "", text]
    pathlib.Path(output).write_text("\n".join(lines) + "\n", encoding="utf-8")
