#!/usr/bin/env python3
"""Writes the web build's fonts: each font of <data>/fonts cut down to the
characters the page can show, which keeps the download small (the whole font
is most of a megabyte, nearly all of it scripts the game never writes).

    subset_fonts.py <data folder> <output folder>

Kept: printable ASCII and Latin-1 (numbers, names, anything typed), and every
character of every string in the data's JSON files, so that whatever the data
says can be drawn. pyftsubset (Debian's fonttools) does the cutting.
"""
import json
import pathlib
import subprocess
import sys


def strings(value, out):
    if isinstance(value, str):
        out.update(value)
    elif isinstance(value, list):
        for item in value:
            strings(item, out)
    elif isinstance(value, dict):
        for key, item in value.items():
            out.update(key)
            strings(item, out)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    data, output = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    chars = set()
    for path in sorted(data.rglob("*.json")):
        try:
            strings(json.loads(path.read_text(encoding="utf-8")), chars)
        except (OSError, ValueError) as e:
            sys.exit(f"subset_fonts: cannot read {path}: {e}")
    codes = {c for c in range(0x20, 0x7F)} | {c for c in range(0xA0, 0x100)}
    codes |= {ord(c) for c in chars if ord(c) >= 0x20}
    unicodes = ",".join(f"U+{c:04X}" for c in sorted(codes))
    output.mkdir(parents=True, exist_ok=True)
    fonts = sorted((data / "fonts").glob("*.ttf"))
    if not fonts:
        sys.exit(f"subset_fonts: no fonts in {data / 'fonts'}")
    for font in fonts:
        target = output / font.name
        done = subprocess.run(["pyftsubset", str(font), f"--unicodes={unicodes}", "--layout-features=*",
                               f"--output-file={target}"], capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit(f"subset_fonts: pyftsubset failed on {font}: {done.stderr.strip()}")


if __name__ == "__main__":
    main()
