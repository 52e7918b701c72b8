#!/usr/bin/python3
"""Cuts a TrueType font to the characters the glyph atlas bakes, for builds that download the font (the web):
DejaVu Sans is 760 KB whole and about 20 KB for printable ASCII. The range is read from the atlas's header
(kFirstChar, kCharCount), so the two cannot drift apart. Hinting goes too: stb_truetype does not use it.
Needs Debian's python3-fonttools (run with /usr/bin/python3).
Usage: subset_font.py IN.ttf OUT.ttf --atlas engine/render/glyph_atlas.h"""
import argparse
import pathlib
import re
import sys

from fontTools import subset


def atlas_range(header):
    text = pathlib.Path(header).read_text(encoding="utf-8")
    found = {}
    for name in ("kFirstChar", "kCharCount"):
        match = re.search(r"\b" + name + r"\s*=\s*(\d+)\s*;", text)
        if match is None:
            sys.exit(f"subset_font: no {name} in {header}")
        found[name] = int(match.group(1))
    first, count = found["kFirstChar"], found["kCharCount"]
    if count <= 0 or first < 0 or first + count > 0x110000:
        sys.exit(f"subset_font: {header} gives an empty or impossible range")
    return range(first, first + count)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("font")
    parser.add_argument("out")
    parser.add_argument("--atlas", required=True, help="the glyph atlas header with kFirstChar and kCharCount")
    args = parser.parse_args()
    options = subset.Options()
    options.hinting = False
    options.layout_features = []  # stb_truetype reads no OpenType layout
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6, 13, 14]  # copyright, names, version and the licence
    options.drop_tables += ["FFTM"]  # a font editor's timestamps
    options.notdef_outline = True
    font = subset.load_font(args.font, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=list(atlas_range(args.atlas)))
    subsetter.subset(font)
    pathlib.Path(args.out).parent.mkdir(parents=True, exist_ok=True)
    subset.save_font(font, args.out + ".tmp", options)
    pathlib.Path(args.out + ".tmp").replace(args.out)


if __name__ == "__main__":
    main()
