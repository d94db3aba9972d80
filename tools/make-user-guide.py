#!/usr/bin/env python3
"""Makes the user guide: one HTML page whose pictures are screenshots from an end-to-end run
(tests/e2e/run-e2e.sh), so that they always show the current program. In the page's source an
image's src is "e2e:<scenario>/<step>", the screenshot <NN>-<step>.png that the run kept for that
scenario; it is cut to the program's windows and written into the page as a data URL, so that
the guide is one file. @VERSION@ becomes the version, @FIRMWARE_SIZE@ and @FIRMWARE_SHA256@ the
size and SHA-256 of the firmware image that the program carries, @FIRMWARE_VERSION@,
@FIRMWARE_SUPPLIER@, @FIRMWARE_COPYRIGHT@ and @FIRMWARE_LICENCE@ what its maker states about it
beside it (firmware_statement.py).

    make-user-guide.py <guide source> <e2e artifacts folder> <version> <firmware> <output>
"""
import base64
import hashlib
import html
import pathlib
import re
import subprocess
import sys

import firmware_statement


def screenshot(artifacts, scenario, step):
    found = sorted((artifacts / scenario).glob(f"[0-9][0-9]-{step}.png"))
    if not found:
        sys.exit(f"make-user-guide: the end-to-end run kept no '{step}' screenshot of '{scenario}'")
    return found[0]


def cut_to_windows(picture):
    # Outside the program's windows the virtual display is one colour: trimmed away. Stripping
    # the PNG's text and time chunks keeps the bytes the same from run to run.
    return subprocess.run(
        ["convert", str(picture), "-trim", "+repage", "-strip", "-define", "png:exclude-chunks=date,time", "png:-"],
        check=True, capture_output=True).stdout


def main():
    source, artifacts, version, firmware, output = sys.argv[1:]
    artifacts = pathlib.Path(artifacts)

    def embed(match):
        scenario, step = match[1], match[2]
        data = base64.b64encode(cut_to_windows(screenshot(artifacts, scenario, step))).decode("ascii")
        return f'src="data:image/png;base64,{data}"'

    image = pathlib.Path(firmware).read_bytes()
    try:
        statement = firmware_statement.read(firmware)
    except firmware_statement.Missing as missing:
        sys.exit(f"make-user-guide: {missing}")
    page = pathlib.Path(source).read_text(encoding="utf-8")
    for placeholder, value in (("@VERSION@", version), ("@FIRMWARE_SIZE@", f"{len(image):,}"),
                               ("@FIRMWARE_SHA256@", hashlib.sha256(image).hexdigest()),
                               ("@FIRMWARE_VERSION@", html.escape(statement["version"])),
                               ("@FIRMWARE_SUPPLIER@", html.escape(statement["supplier_name"])),
                               ("@FIRMWARE_COPYRIGHT@", html.escape(statement["copyright"])),
                               ("@FIRMWARE_LICENCE@", html.escape(statement["licence"]))):
        page = page.replace(placeholder, value)
    page = re.sub(r'src="e2e:([\w-]+)/([\w-]+)"', embed, page)
    pathlib.Path(output).write_text(page, encoding="utf-8")


if __name__ == "__main__":
    main()
