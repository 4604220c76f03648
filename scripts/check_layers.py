#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own.

The source folders form a stack, lowest first; a file may include headers of
its own folder and of the folders below it, never of one above. The folders
under slips/ are one layer. Tests, benchmarks and fuzz harnesses sit beside
the stack and may include anything, so they are not scanned.

Usage: check_layers.py [SOURCE_ROOT]   (default: the folder above this script)
Prints one line per upward include, as FILE:LINE, and exits 1 when any.
"""
import os
import re
import sys

LAYERS = ["core", "platform", "common", "data", "devices", "slips", "app"]
RANK = {name: i for i, name in enumerate(LAYERS)}
SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(rel_path):
    top = rel_path.split("/", 1)[0]
    return top if top in RANK else None


def upward_includes(root):
    """Yields (file, line, included, file's layer, included's layer)."""
    for layer in LAYERS:
        base = os.path.join(root, layer)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames.sort()
            for name in sorted(filenames):
                if not name.endswith(SUFFIXES):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, text in enumerate(f, 1):
                        m = INCLUDE.match(text)
                        if not m:
                            continue
                        target = m.group(1)
                        # A path that climbs out of the file's folder is read
                        # from where the file stands.
                        if target.startswith("."):
                            target = os.path.relpath(os.path.normpath(os.path.join(dirpath, target)), root)
                            target = target.replace(os.sep, "/")
                        included = layer_of(target)
                        if included and RANK[included] > RANK[layer]:
                            yield rel, number, m.group(1), layer, included


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    root = os.path.abspath(root)
    bad = list(upward_includes(root))
    for rel, number, target, layer, included in bad:
        print(f'{rel}:{number}: includes "{target}": {layer}/ may not include {included}/ (a layer above it)')
    if bad:
        print(f"{len(bad)} upward include(s); order, lowest first: {' < '.join(LAYERS)}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
