#!/usr/bin/env python3
"""Sorts the print library's source files into libraries by what they use.

A file's needs are the outside libraries its own includes name (Qt Gui,
Widgets, PrintSupport, Sql, CUPS, sodium, OpenSSL, xlsxwriter, libzip, zint,
qrencode) plus the needs of every file it reaches: the headers it includes
and the .cpp files that implement them (a header's sibling, and any .cpp
whose first include of our own is that header). Files that need nothing
outside Qt Core form the core library, which the serial slip road loads
alone; the rest go to a library named after what they need. A file needs at
least what every file it reaches needs, so these libraries only ever depend
on libraries that need less: the split has no cycles.

New files are sorted by the same rule when CMake runs; nothing is listed by
hand. A source that reaches the windows only through a run-time load (the
message boxes, the drawn road) stays in the core.

Usage: split_modules.py SOURCE_ROOT QT_INCLUDE_ROOT OUTPUT.cmake
"""
import os
import re
import sys

FOLDERS = ["core", "platform", "common", "data", "devices", "slips", "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
REGISTERS = re.compile(r'^\s*QDX_REGISTER_CALLS\b', re.M)

# Outside headers by prefix, and the need each brings. Qt headers are looked
# up in the Qt include folders, as their names do not say their module.
PREFIX_NEEDS = [
    ("cups/", "cups"), ("sodium", "crypto"), ("openssl/", "crypto"),
    ("xlsxwriter", "office"), ("zip.h", "office"), ("zint", "codes"), ("qrencode", "codes"),
    ("fontconfig/", "gui"),   # fontconfig comes with Qt Gui
]
QT_MODULE_NEEDS = {"QtGui": "gui", "QtWidgets": "gui", "QtPrintSupport": "gui", "QtSql": "sql"}
# Fixed order of needs in a library's name.
NEED_ORDER = ["gui", "sql", "cups", "crypto", "office", "codes"]


def qt_need(qt_root, header):
    if "/" in header:
        module = header.split("/", 1)[0]
        return QT_MODULE_NEEDS.get(module)
    for module, need in QT_MODULE_NEEDS.items():
        if os.path.exists(os.path.join(qt_root, module, header)):
            return need
    return None


def scan(root, qt_root):
    own, needs, registers = {}, {}, set()
    for folder in FOLDERS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            dirnames.sort()
            rel_dir = os.path.relpath(dirpath, root).replace(os.sep, "/")
            if rel_dir == "app/bin" or rel_dir.startswith("app/bin/"):
                continue
            for name in sorted(filenames):
                if not name.endswith((".h", ".cpp")):
                    continue
                rel = f"{rel_dir}/{name}"
                includes, outside = [], set()
                with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
                    text = f.read()
                if REGISTERS.search(text):
                    registers.add(rel)
                for line in text.splitlines():
                    if True:
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(2)
                        if m.group(1) == '"':
                            includes.append(target)
                            continue
                        for prefix, need in PREFIX_NEEDS:
                            if target.startswith(prefix):
                                outside.add(need)
                        if target.startswith("Q"):
                            need = qt_need(qt_root, target)
                            if need:
                                outside.add(need)
                own[rel], needs[rel] = includes, outside
    return own, needs, registers


def classify(own, needs, registers):
    files = set(own)
    implementers = {}
    for rel in files:
        # A file of qdxcall registrations implements no header: nothing
        # reaches it, it only reaches the routines it registers.
        if not rel.endswith(".cpp") or rel in registers:
            continue
        sibling = rel[:-4] + ".h"
        if sibling in files:
            implementers.setdefault(sibling, set()).add(rel)
        first = next((i for i in own[rel] if i in files), None)
        if first and first.endswith(".h"):
            implementers.setdefault(first, set()).add(rel)
    reach = {}
    for rel in files:
        out = set()
        for inc in own[rel]:
            if inc in files:
                out.add(inc)
                out |= implementers.get(inc, set())
        if rel.endswith(".h"):
            out |= implementers.get(rel, set())
        out.discard(rel)
        reach[rel] = out
    total = {rel: set(needs[rel]) for rel in files}
    changed = True
    while changed:
        changed = False
        for rel in files:
            before = len(total[rel])
            for other in reach[rel]:
                total[rel] |= total[other]
            if len(total[rel]) != before:
                changed = True
    return total, implementers


def library_of(need_set):
    if not need_set:
        return "qdxcore"
    return "qdx_" + "_".join(n for n in NEED_ORDER if n in need_set)


def main(argv):
    root, qt_root, output = argv[1], argv[2], argv[3]
    own, needs, registers = scan(root, qt_root)
    total, implementers = classify(own, needs, registers)
    libraries = {}
    for rel in sorted(total):
        if rel.endswith(".cpp"):
            lib = library_of(total[rel])
        else:
            # A header goes with the library of the file that implements it
            # (moc runs there); a header alone goes by its own needs.
            impl = sorted(implementers.get(rel, ()))
            sibling = rel[:-2] + ".cpp"
            owner = sibling if sibling in total else (impl[0] if impl else None)
            lib = library_of(total[owner] if owner else total[rel])
        libraries.setdefault(lib, []).append(rel)
    # Libraries in link order: fewer needs first.
    names = sorted(libraries, key=lambda n: (n != "qdxcore", n.count("_"), n))
    lines = ["# Written by scripts/split_modules.py when CMake runs; do not edit.",
             f"set(QDX_MODULE_LIBRARIES {' '.join(names)})"]
    for name in names:
        need = [] if name == "qdxcore" else name[len("qdx_"):].split("_")
        lines.append(f"set(QDX_NEEDS_{name} {' '.join(need)})")
        lines.append(f"set(QDX_SOURCES_{name}")
        lines += [f"  ${{CMAKE_SOURCE_DIR}}/{rel}" for rel in libraries[name]]
        lines.append(")")
    text = "\n".join(lines) + "\n"
    try:
        with open(output, encoding="utf-8") as f:
            if f.read() == text:
                return 0
    except OSError:
        pass
    with open(output, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
