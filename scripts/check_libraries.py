#!/usr/bin/env python3
"""Checks that every source file's includes fit the library it is declared in.

CMakeLists.txt declares the print library's libraries (qdx_library) and what
each may use outside: Core, Gui, Widgets, Sql, Cups, Crypto, Office, Codes, Zlib
(with those of the libraries it builds on). A static library is plain C++
that a program without Qt links: it includes only its own headers and those
of the static libraries it builds on. CMake writes the file-to-library
table as it configures (build/qdx_libraries.txt). A file fits its library when
every outside header it includes, and every outside header that the headers
of ours it includes reach in turn, belongs to a library its library uses.
Each misfit is named as FILE:LINE with the header, what it needs and the
library that has it.

Usage: check_libraries.py SOURCE_ROOT QT_INCLUDE_ROOT TABLE
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

# Outside headers by prefix, and the word of what brings them.
PREFIX_USES = [
    ("cups/", "Cups"), ("sodium", "Crypto"), ("openssl/", "Crypto"),
    ("xlsxwriter", "Office"), ("zip.h", "Office"), ("zint", "Codes"),
    ("qrencode", "QREncode"),   # used by no library (zint makes the QR codes): an include of it is refused
    ("fontconfig/", "Gui"),   # fontconfig comes with Qt Gui
    ("zlib.h", "Zlib"),
]
# Qt headers are looked up in the Qt include folders, as their names do not
# say their module. Qt Print Support is used by no library.
QT_MODULE_USES = {"QtCore": "Core", "QtGui": "Gui", "QtWidgets": "Widgets", "QtSql": "Sql",
                  "QtPrintSupport": "PrintSupport"}


def qt_uses(qt_root, header):
    if "/" in header:
        return QT_MODULE_USES.get(header.split("/", 1)[0])
    for module, word in QT_MODULE_USES.items():
        if os.path.exists(os.path.join(qt_root, module, header)):
            return word
    return None


def outside_word(qt_root, header):
    for prefix, word in PREFIX_USES:
        if header.startswith(prefix):
            return word
    if header.startswith("Q"):
        return qt_uses(qt_root, header)
    return None


def read_includes(root, rel):
    """[(line number, kind, target)] of a file's includes."""
    out = []
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        for n, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                out.append((n, m.group(1), m.group(2)))
    return out


def check(root, qt_root, files, uses, links=None, static=frozenset()):
    """Misfits as text lines. files: {rel: library}; uses: {library: set of words};
    links: {library: set of the libraries it builds on}; static: the static libraries."""
    includes = {rel: read_includes(root, rel) for rel in files}
    links = links or {}
    reached = {}   # header -> {word: chain of headers to the outside header}

    def needs_of_header(rel, seen):
        if rel in reached:
            return reached[rel]
        if rel in seen or rel not in includes:
            return {}
        seen = seen | {rel}
        out = {}
        for _, kind, target in includes[rel]:
            if kind == "<":
                word = outside_word(qt_root, target)
                if word and word not in out:
                    out[word] = [f"<{target}>"]
            elif target in includes:
                for word, chain in needs_of_header(target, seen).items():
                    if word not in out:
                        out[word] = [target] + chain
        reached[rel] = out
        return out

    misfits = []
    for rel in sorted(files):
        lib = files[rel]
        for n, kind, target in includes[rel]:
            if kind == "<":
                word = outside_word(qt_root, target)
                found = {word: [f"<{target}>"]} if word else {}
            else:
                found = needs_of_header(target, frozenset()) if target in includes else {}
                found = {w: [target] + chain for w, chain in found.items()}
            # A static library holds every header of ours it includes, or
            # a static library it builds on holds it: it is linked into a
            # program without Qt.
            if kind == '"' and target in files and lib in static:
                owner = files[target]
                if owner != lib and owner not in links.get(lib, set()):
                    misfits.append(f"{rel}:{n}: {target} is in {owner}, which {lib} does not build on")
            for word, chain in sorted(found.items()):
                if word not in uses[lib]:
                    have = sorted(l for l, u in uses.items() if word in u) or ["no library"]
                    misfits.append(f"{rel}:{n}: {' -> '.join(chain)} needs {word}, which {lib} does not use "
                                   f"(it uses {' '.join(sorted(uses[lib]))}); {word} is in {', '.join(have)}")
    return misfits


def read_table(path):
    files, uses, links, static = {}, {}, {}, set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            cells = line.rstrip("\n").split("\t")
            if cells[0] == "file":
                files[cells[1]] = cells[2]
            elif cells[0] == "library":
                uses[cells[1]] = set(cells[2].split()) if len(cells) > 2 else set()
                if len(cells) > 3:
                    links[cells[1]] = set(cells[3].split())
                if len(cells) > 4 and cells[4] == "static":
                    static.add(cells[1])
    return files, uses, links, static


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    root, qt_root, table = argv[1:]
    files, uses, links, static = read_table(table)
    misfits = check(root, qt_root, files, uses, links, static)
    for m in misfits:
        print(m, file=sys.stderr)
    return 1 if misfits else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
