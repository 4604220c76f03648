#!/usr/bin/env python3
"""Writes a copy of a PPD whose default paper is a receipt roll.

A receipt roll has no page size of its own in a generic driver; CUPS reports
the default media of a queue from its PPD's default page size, so the copy
gains one more size, "RollWIDTH" (WIDTH x LENGTH mm, printed to its edges),
and makes it the default. The printing control lays a drawn document out on
that media (docs/INTEGRATING.md, "Receipt printers as CUPS queues").

Usage: roll_ppd.py SOURCE.ppd OUTPUT.ppd [WIDTH_MM [LENGTH_MM]]   (80 x 297)
"""
import sys


def roll_ppd(text, width_mm, length_mm):
    name = f"Roll{width_mm:g}"
    w, h = width_mm * 72 / 25.4, length_mm * 72 / 25.4
    size = f"{w:.2f} {h:.2f}"
    label = f"{width_mm:g} x {length_mm:g} mm roll"
    code = f'"<</PageSize[{size}]/ImagingBBox null>>setpagedevice"'
    out = []
    for line in text.splitlines():
        for key in ("PageSize", "PageRegion", "ImageableArea", "PaperDimension"):
            if line.startswith(f"*Default{key}:"):
                line = f"*Default{key}: {name}"
        out.append(line)
        if line.startswith("*OpenUI *PageSize"):
            out.append(f"*PageSize {name}/{label}: {code}")
        elif line.startswith("*OpenUI *PageRegion"):
            out.append(f"*PageRegion {name}/{label}: {code}")
        elif line.startswith("*DefaultImageableArea:"):
            out.append(f'*ImageableArea {name}/{label}: "0 0 {size}"')
        elif line.startswith("*DefaultPaperDimension:"):
            out.append(f'*PaperDimension {name}/{label}: "{size}"')
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    width = float(argv[3]) if len(argv) > 3 else 80.0
    length = float(argv[4]) if len(argv) > 4 else 297.0
    with open(argv[1], encoding="latin-1") as f:
        text = f.read()
    with open(argv[2], "w", encoding="latin-1") as f:
        f.write(roll_ppd(text, width, length))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
