#!/usr/bin/env python3
"""The library check names each file whose includes do not fit its library:
an outside header its library does not use, directly or through headers of
ours (a Qt Gui type in a core header reaching a database file), and lets
pass the files that fit. Runs the checker on a small planted tree.

Usage: check_libraries_test.py SOURCE_ROOT QT_INCLUDE_ROOT
"""
import os
import subprocess
import sys
import tempfile

TREE = {
    "core/grid.h": "#include <QString>\n#include <QColor>\n",
    "core/text.cpp": "#include <QString>\n",
    "data/loader.cpp": '#include "data/loader.h"\n#include "core/grid.h"\n#include <QSqlQuery>\n',
    "data/loader.h": "#include <QString>\n",
    "devices/port.cpp": "#include <cups/cups.h>\n",
    "platform/page.cpp": "#include <QImage>\n#include <zint.h>\n",
    "platform/box.cpp": "#include <QMessageBox>\n#include <QPrinter>\n",
    # Static libraries: their own headers, a static one they build on, zlib
    # where declared; no Qt and no header of a shared library.
    "core/plain.h": "#include <string>\n",
    "core/lean/slip.h": "#include <string>\n",
    "core/lean/slip.cpp": '#include "core/lean/slip.h"\n#include <zlib.h>\n',
    "platform/lean/pdf.cpp": '#include "core/lean/slip.h"\n#include <zlib.h>\n#include "core/plain.h"\n#include <QString>\n',
}
TABLE = """file\tcore/grid.h\tqdxcore
file\tcore/text.cpp\tqdxcore
file\tdata/loader.cpp\tqdxdata
file\tdata/loader.h\tqdxdata
file\tdevices/port.cpp\tqdxcore
file\tplatform/page.cpp\tqdxprinting
file\tplatform/box.cpp\tqdxwindows
file\tcore/plain.h\tqdxcore
file\tcore/lean/slip.h\tqdxlean
file\tcore/lean/slip.cpp\tqdxlean
file\tplatform/lean/pdf.cpp\tqdxleandraw
library\tqdxlean\t\t\tstatic
library\tqdxleandraw\tZlib\tqdxlean\tstatic
library\tqdxcore\tCore
library\tqdxdata\tSql Crypto Core
library\tqdxprinting\tCups Codes Gui Core
library\tqdxwindows\tWidgets Gui Core
"""
EXPECTED = [
    "core/grid.h:2: <QColor> needs Gui, which qdxcore does not use",
    "data/loader.cpp:2: core/grid.h -> <QColor> needs Gui, which qdxdata does not use",
    "devices/port.cpp:1: <cups/cups.h> needs Cups, which qdxcore does not use",
    "platform/box.cpp:2: <QPrinter> needs PrintSupport",
    "core/lean/slip.cpp:2: <zlib.h> needs Zlib, which qdxlean does not use",
    "platform/lean/pdf.cpp:3: core/plain.h is in qdxcore, which qdxleandraw does not build on",
    "platform/lean/pdf.cpp:4: <QString> needs Core, which qdxleandraw does not use",
]


def main(argv):
    source_root = argv[1]
    qt_root = argv[2]
    with tempfile.TemporaryDirectory() as root:
        for rel, text in TREE.items():
            os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        table = os.path.join(root, "table.txt")
        with open(table, "w") as f:
            f.write(TABLE)
        r = subprocess.run([sys.executable, os.path.join(source_root, "scripts/check_libraries.py"), root, qt_root, table],
                           capture_output=True, text=True)
    lines = r.stderr.splitlines()
    failures = []
    if r.returncode != 1:
        failures.append(f"exit {r.returncode}, expected 1")
    for want in EXPECTED:
        if not any(line.startswith(want) for line in lines):
            failures.append(f"not named: {want}")
    if len(lines) != len(EXPECTED):
        failures.append(f"{len(lines)} misfits named, expected {len(EXPECTED)}")
    for f in failures:
        print(f, file=sys.stderr)
    if failures:
        print(r.stderr, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
