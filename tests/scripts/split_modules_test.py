#!/usr/bin/env python3
"""The library split, run on a small tree of modules and a stand-in Qt include folder."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
SPLIT = os.path.join(SOURCE, "scripts", "split_modules.py")

# Header names the split looks up in the Qt include folders.
QT_HEADERS = {"QtCore": ["QString"], "QtGui": ["QPainter", "QPdfWriter"],
              "QtWidgets": ["QWidget", "QMessageBox"], "QtPrintSupport": ["QPrinter"], "QtSql": ["QSqlQuery"]}

TREE = {
    "core/text.cpp": ["<QString>"],
    # Painting needs Qt Gui only, and so does a road that only paints.
    "platform/paint.h": [],
    "platform/paint.cpp": ['"platform/paint.h"', "<QPainter>", "<QPdfWriter>"],
    "app/road.h": [],
    "app/road.cpp": ['"app/road.h"', '"platform/paint.h"', '"core/text.h"'],
    "core/text.h": [],
    # A window brings Qt Gui with it, even when its own includes name
    # Widgets alone.
    "platform/box.cpp": ["<QMessageBox>"],
    "platform/window.cpp": ['"platform/window.h"', "<QWidget>"],
    "platform/window.h": ['"platform/paint.h"'],
    "platform/printer_dialog.cpp": ["<QPrinter>"],
    # Reaching a window reaches Widgets.
    "app/preview.h": [],
    "app/preview.cpp": ['"app/preview.h"', '"platform/window.h"'],
    "data/rows.h": [],
    "data/rows.cpp": ['"data/rows.h"', "<QSqlQuery>", '"platform/paint.h"'],
}


def split(tree):
    with tempfile.TemporaryDirectory() as root:
        qt = os.path.join(root, "qt")
        for module, headers in QT_HEADERS.items():
            os.makedirs(os.path.join(qt, module))
            for h in headers:
                open(os.path.join(qt, module, h), "w").close()
        for rel, includes in tree.items():
            path = os.path.join(root, "src", rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.writelines(f"#include {inc}\n" for inc in includes)
        out = os.path.join(root, "modules.cmake")
        subprocess.run([sys.executable, SPLIT, os.path.join(root, "src"), qt, out], check=True)
        with open(out, encoding="utf-8") as f:
            text = f.read()
    library, needs = {}, {}
    for name, body in re.findall(r"set\(QDX_SOURCES_(\S+)\n(.*?)\)", text, re.S):
        for line in body.split():
            library[line.replace("${CMAKE_SOURCE_DIR}/", "")] = name
    for name, body in re.findall(r"set\(QDX_NEEDS_(\S+) ?([^)]*)\)", text):
        needs[name] = body.split()
    order = re.search(r"set\(QDX_MODULE_LIBRARIES ([^)]*)\)", text).group(1).split()
    return library, needs, order


class SplitModules(unittest.TestCase):
    def test_qt_gui_and_the_windows_are_apart(self):
        library, needs, order = split(TREE)
        cases = [
            ("core/text.cpp", "qdxcore"),
            ("platform/paint.cpp", "qdx_gui"),
            ("app/road.cpp", "qdx_gui"),
            ("platform/box.cpp", "qdx_gui_widgets"),
            ("platform/window.cpp", "qdx_gui_widgets"),
            ("platform/printer_dialog.cpp", "qdx_gui_widgets"),
            ("app/preview.cpp", "qdx_gui_widgets"),
            ("data/rows.cpp", "qdx_gui_sql"),
        ]
        for rel, lib in cases:
            with self.subTest(rel):
                self.assertEqual(library[rel], lib)
        self.assertEqual(needs["qdx_gui"], ["gui"])
        self.assertEqual(needs["qdx_gui_widgets"], ["gui", "widgets"])
        # Link order: a library comes after every library whose needs are a
        # part of its own, so each may link those before it.
        for i, lib in enumerate(order):
            for other in order[i + 1:]:
                self.assertFalse(set(needs[other]) < set(needs[lib]), f"{other} listed after {lib}")


if __name__ == "__main__":
    unittest.main()
