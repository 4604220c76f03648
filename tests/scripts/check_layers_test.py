#!/usr/bin/env python3
"""The include checker, run on copies of the source tree with planted includes."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
CHECKER = os.path.join(SOURCE, "scripts", "check_layers.py")
FOLDERS = ["core", "platform", "common", "data", "devices", "slips", "app", "tests"]


class CheckLayers(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = self.tmp.name
        for folder in FOLDERS:
            src = os.path.join(SOURCE, folder)
            if os.path.isdir(src):
                shutil.copytree(src, os.path.join(self.root, folder),
                                ignore=shutil.ignore_patterns("*.png", "*.pdf", "golden"))

    def tearDown(self):
        self.tmp.cleanup()

    def run_checker(self):
        return subprocess.run([sys.executable, CHECKER, self.root], capture_output=True, text=True)

    def plant(self, rel, include, after_line):
        """Puts `#include "include"` after line `after_line`; returns its line number."""
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        lines = []
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                lines = f.read().splitlines(True)
        after_line = min(after_line, len(lines))
        lines.insert(after_line, f'#include "{include}"\n')
        with open(path, "w", encoding="utf-8") as f:
            f.writelines(lines)
        return after_line + 1

    def test_the_tree_as_it_stands_passes(self):
        r = self.run_checker()
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_an_upward_include_fails_naming_file_and_line(self):
        cases = [
            ("core/cp950.cpp", "platform/settings_store.h"),
            ("platform/print_view.cpp", "common/strings.h"),
            ("common/strings.cpp", "data/connection.h"),
            ("data/params.cpp", "devices/escpos_commands.h"),
            ("devices/pole_display.cpp", "slips/orders/print_form.h"),
            ("slips/orders/print_form.cpp", "app/slip_file.h"),
            ("core/log.cpp", "../app/slip_file.h"),
        ]
        for rel, include in cases:
            with self.subTest(file=rel, include=include):
                self.setUp()
                line = self.plant(rel, include, 2)
                r = self.run_checker()
                self.assertEqual(r.returncode, 1, r.stdout)
                self.assertIn(f"{rel}:{line}:", r.stdout)
                self.assertIn(include, r.stdout)
                self.tearDown()

    def test_includes_that_look_down_or_sideways_pass(self):
        for rel, include in [
            ("app/slip_file.cpp", "core/cp950.h"),
            ("slips/kitchen/new_layout.cpp", "slips/orders/print_form.h"),
            ("devices/qr_code.cpp", "data/params.h"),
            ("tests/common/strings_test.cpp", "app/slip_file.h"),
            ("common/strings.cpp", "moc_strings.cpp"),
        ]:
            with self.subTest(file=rel, include=include):
                self.setUp()
                self.plant(rel, include, 1)
                r = self.run_checker()
                self.assertEqual(r.returncode, 0, r.stdout)
                self.tearDown()


if __name__ == "__main__":
    unittest.main()
