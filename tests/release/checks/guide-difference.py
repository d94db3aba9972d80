#!/usr/bin/env python3
"""Says where the release's user guide differs from the one made from the test run's screenshots,
picture by picture: for each screenshot that is not the same bytes, its alt text and the
rectangle of the pixels that differ, with both pictures and their difference kept in the given
folder to look at. A timing-dependent screenshot shows
here as one picture with one small rectangle, where cmp gives only a byte offset.

    guide-difference.py <release's guide> <test run's guide> <folder>
"""
import base64
import pathlib
import re
import subprocess
import sys

PICTURE = re.compile(r'<img src="data:image/png;base64,([^"]*)" alt="([^"]*)"')


def main():
    first, second, folder = (pathlib.Path(a) for a in sys.argv[1:])
    pictures = [PICTURE.findall(guide.read_text(encoding="utf-8")) for guide in (first, second)]
    if len(pictures[0]) != len(pictures[1]):
        print(f"    {len(pictures[0])} pictures against {len(pictures[1])}")
    if [alt for _, alt in pictures[0]] != [alt for _, alt in pictures[1]]:
        print("    the pictures' alt texts differ")
    folder.mkdir(parents=True, exist_ok=True)
    for number, ((one, alt), (other, _)) in enumerate(zip(*pictures), 1):
        if one == other:
            continue
        paths = [folder / f"{number}-{side}.png" for side in ("release", "test-run", "difference")]
        for path, data in zip(paths, (one, other)):
            path.write_bytes(base64.b64decode(data))
        # The rectangle of the pixels that differ at all, or the pictures' two sizes.
        region = subprocess.run(
            ["convert", str(paths[0]), str(paths[1]), "-compose", "difference", "-composite",
             "-threshold", "0", "-write", str(paths[2]), "-trim", "-format", "%wx%h%X%Y", "info:"],
            capture_output=True, text=True).stdout or "pictures of different sizes"
        print(f"    picture {number} ({alt}): differs in {region}; see {paths[0].parent}/{number}-*.png")
    if pictures[0] == pictures[1]:
        print("    every picture the same: the text differs")


main()
