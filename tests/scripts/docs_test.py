#!/usr/bin/env python3
"""The documentation stays findable.

    docs_test.py SOURCE_DIR      check the tree
    docs_test.py --self-test     plant faults in a small tree, expect each named

Checks: README.md is one page (at most 120 lines) and keeps the two set-up
commands; every relative link of README.md and docs/*.md resolves, to a file
and, with a #fragment, to a heading of that file; every heading listed in
tests/scripts/doc_headings.txt is a heading of some docs/*.md file, so a
section may move between files but not vanish; every Markdown table of those
pages is whole (a header, its delimiter row, then rows of as many cells up
to an empty line); every man page under man/ renders without a warning
(`man --warnings -l`).
"""
import glob
import os
import re
import subprocess
import sys
import tempfile

README_MAX_LINES = 120
SETUP_COMMANDS = ("scripts/setup.sh", "scripts/test.sh")
LINK = re.compile(r"\]\(([^)\s]+)\)")
# A path into a folder only a checkout has: scripts/x, ./build/bin, $PWD/bench/x,
# ../tests/x; not a folder of that name inside another path (/usr/share/.../x).
CHECKOUT_PATH = re.compile(r"(?<![\w.~/-])(?:\$PWD/|\.\.?/)*(?:scripts|build|bench|tests)/")
CHECKOUT_HEADING = "source checkout"


def headings(path):
    """The headings of a Markdown file, outside fenced code."""
    found, fence = [], False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("```"):
                fence = not fence
            elif not fence:
                m = re.match(r"^#{1,6} (.*?)\s*$", line)
                if m:
                    found.append(m.group(1))
    return found


def slug(heading):
    """The anchor a heading gets on GitHub."""
    s = heading.strip().lower()
    s = re.sub(r"[^\w\- ]", "", s)
    return s.replace(" ", "-")


def anchors(path):
    seen, result = {}, set()
    for h in headings(path):
        base = slug(h)
        n = seen.get(base, 0)
        seen[base] = n + 1
        result.add(base if n == 0 else "%s-%d" % (base, n))
    return result


def links(path):
    fence = False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if line.startswith("```"):
                fence = not fence
                continue
            if fence:
                continue
            for target in LINK.findall(line):
                yield number, target


TABLE_ROW = re.compile(r"^\s*\|")
TABLE_DELIMITER = re.compile(r"^\s*\|?\s*:?-+:?\s*(\|\s*:?-+:?\s*)*\|?\s*$")


def cell_count(row):
    """The cells of a table row: split at every | that is not escaped, as GitHub does (in code spans too)."""
    s = row.strip()
    if s.startswith("|"):
        s = s[1:]
    if s.endswith("|") and not s.endswith("\\|"):
        s = s[:-1]
    return len(re.split(r"(?<!\\)\|", s))


def table_faults(path, rel):
    """Tables that do not render as one: a line that is no row inside a
    table (a paragraph without an empty line before it), a row whose cells
    are not the header's, rows with no header and delimiter row above them."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    faults, fence, columns, i = [], False, None, 0
    while i < len(lines):
        line, number = lines[i], i + 1
        i += 1
        if line.lstrip().startswith("```"):
            fence, columns = not fence, None
            continue
        if fence:
            continue
        if columns is not None:
            if not line.strip():
                columns = None
            elif not TABLE_ROW.match(line):
                faults.append("%s:%d: a line inside a table that is no row (an empty line must end the table "
                              "before a paragraph): %s" % (rel, number, line[:60]))
            elif cell_count(line) != columns:
                faults.append("%s:%d: a table row of %d cells under a header of %d"
                              % (rel, number, cell_count(line), columns))
            continue
        if TABLE_ROW.match(line):
            following = lines[i] if i < len(lines) else ""
            if TABLE_DELIMITER.match(following):
                columns = cell_count(line)
                if cell_count(following) != columns:
                    faults.append("%s:%d: a delimiter row of %d cells under a header of %d"
                                  % (rel, number + 1, cell_count(following), columns))
                i += 1
            else:
                faults.append("%s:%d: a table row with no header and delimiter row above it: %s"
                              % (rel, number, line[:60]))
    return faults


def checkout_faults(path, rel):
    """Lines that name a checkout's folder outside a section headed for a source checkout."""
    faults, fence, open_headings = [], False, []  # (level, says checkout) of the headings around a line
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if line.startswith("```"):
                fence = not fence
            elif not fence:
                m = re.match(r"^(#{1,6}) (.*?)\s*$", line)
                if m:
                    level = len(m.group(1))
                    open_headings = [h for h in open_headings if h[0] < level]
                    open_headings.append((level, CHECKOUT_HEADING in m.group(2).lower()))
                    continue
            found = CHECKOUT_PATH.search(line)
            if found and not any(says for _, says in open_headings):
                faults.append("%s:%d: names %s outside a section whose heading says \"%s\" (an installed "
                              "page: write the program's name, or move it under such a heading): %s"
                              % (rel, number, found.group(0), CHECKOUT_HEADING, line.strip()[:80]))
    return faults


def man_page_faults(top):
    """What `man --warnings` says of each page under man/ (groff's warnings)."""
    faults = []
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
    for page in sorted(glob.glob(os.path.join(top, "man", "*.[1-9]"))):
        rel = os.path.relpath(page, top)
        try:
            r = subprocess.run(["man", "--warnings=w", "-l", page], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True, errors="replace", timeout=60)
        except OSError as e:
            faults.append("%s: cannot run man (package man-db): %s" % (rel, e))
            continue
        for line in r.stderr.splitlines():
            faults.append("%s: man --warnings: %s" % (rel, line))
        if r.returncode != 0 and not r.stderr.strip():
            faults.append("%s: man -l exits with %d" % (rel, r.returncode))
    return faults


def check(top):
    faults = []
    readme = os.path.join(top, "README.md")
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    lines = text.count("\n")
    if lines > README_MAX_LINES:
        faults.append("README.md has %d lines; it stays one page (at most %d): move sections into docs/"
                      % (lines, README_MAX_LINES))
    for command in SETUP_COMMANDS:
        if not re.search(r"^%s\b" % re.escape(command), text, re.M):
            faults.append("README.md lost its set-up command %s" % command)

    docs = sorted(glob.glob(os.path.join(top, "docs", "*.md")))
    for path in [readme] + docs:
        rel = os.path.relpath(path, top)
        faults += table_faults(path, rel)
        faults += checkout_faults(path, rel)
        for number, target in links(path):
            if re.match(r"^[a-z]+:", target):
                continue  # http:, mailto:
            file_part, _, fragment = target.partition("#")
            dest = os.path.normpath(os.path.join(os.path.dirname(path), file_part)) if file_part else path
            if not os.path.exists(dest):
                faults.append("%s:%d: link to a missing file: %s" % (rel, number, target))
            elif fragment and dest.endswith(".md") and fragment not in anchors(dest):
                faults.append("%s:%d: link to a missing heading: %s" % (rel, number, target))

    listed = os.path.join(top, "tests", "scripts", "doc_headings.txt")
    present = set()
    for path in docs:
        present.update(headings(path))
    with open(listed, encoding="utf-8") as f:
        for want in (line.rstrip("\n") for line in f):
            if want and want not in present:
                faults.append("no docs/*.md file has the heading %r (tests/scripts/doc_headings.txt)" % want)
    return faults + man_page_faults(top)


def self_test():
    """A small tree with one fault of each kind; each must be named."""
    with tempfile.TemporaryDirectory() as top:
        os.makedirs(os.path.join(top, "docs"))
        os.makedirs(os.path.join(top, "tests", "scripts"))
        def write(rel, text):
            with open(os.path.join(top, rel), "w", encoding="utf-8") as f:
                f.write(text)
        write("docs/guide.md", "# Guide\n\n## Ports: ports.ini\n\n```sh\n# Not a heading\n```\n"
                               "[ok](#ports-portsini) [bad](#no-such-part) [gone](other.md)\n")
        write("tests/scripts/doc_headings.txt", "Ports: ports.ini\nExit codes\nNot a heading\n")
        # Tables: a whole one (escaped | and an indented one in a list
        # included), a paragraph run into a table, a row short of a cell,
        # rows cut off from their header by an empty line.
        write("docs/tables.md", "| a | b |\n|---|---|\n| `x \\| y` | 2 |\n\n- item\n\n  | c | d |\n  |:-|-:|\n  | 1 | 2 |\n\n"
                                "| a | b |\n|---|---|\n| 1 | 2 |\nA paragraph.\n| 3 | 4 |\n| 5 |\n\n| 6 | 7 |\n")
        # A checkout's folder: allowed under a heading (or one above it)
        # that says "source checkout", in code too; named anywhere else.
        write("docs/checkout.md", "# Checkout\n\nRun `qdxcall X`.\n\n## Tests, in a Source Checkout\n\n"
                                  "```sh\nbuild/bin/qdxcall X\n# Not a heading\n```\n\n### Deeper\n\nbench/x.sh build\n\n"
                                  "## Printing\n\nSee /usr/share/qdxprintslip/scripts/x and $HOME/mybuild/x.\n"
                                  "```sh\n$PWD/build/bin/qdxprintslip s.txt PK\n```\n")
        os.makedirs(os.path.join(top, "man"))
        write("man/good.1", ".TH GOOD 1\n.SH NAME\ngood \\- a page\n.SH DESCRIPTION\n.TP\n.B a\nthe tag's text\n")
        write("man/bad.5", ".TH BAD 5\n.SH NAME\nbad \\- a page\n.SH DESCRIPTION\n.Tp\ntext\n")
        good = "# Set-up in a source checkout\nscripts/setup.sh\nscripts/test.sh\n[g](docs/guide.md#ports-portsini)\n"
        write("README.md", good)
        expected = ["guide.md:8: link to a missing heading: #no-such-part",
                    "guide.md:8: link to a missing file: other.md",
                    "heading 'Exit codes'", "heading 'Not a heading'",
                    "tables.md:14: a line inside a table that is no row",
                    "tables.md:16: a table row of 1 cells under a header of 2",
                    "tables.md:18: a table row with no header and delimiter row above it",
                    "checkout.md:20: names $PWD/build/ outside a section whose heading says",
                    "man/bad.5: man --warnings: troff: <standard input>:5: warning: macro 'Tp' not defined"]
        faults = check(top)
        problems = [e for e in expected if not any(e in f for f in faults)]
        if len(faults) != len(expected):
            problems.append("expected %d faults, got: %s" % (len(expected), faults))
        write("README.md", "scripts/test.sh\n" + "line\n" * README_MAX_LINES)
        faults = check(top)
        for e in ("README.md has %d lines" % (README_MAX_LINES + 1), "lost its set-up command scripts/setup.sh"):
            if not any(e in f for f in faults):
                problems.append("not named: " + e)
    for p in problems:
        print("docs_test self-test: " + p, file=sys.stderr)
    return 1 if problems else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2:
        sys.exit(__doc__)
    faults = check(argv[1])
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
