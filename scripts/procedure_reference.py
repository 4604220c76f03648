#!/usr/bin/env python3
"""Writes the procedure reference (docs/PROCEDURES.md) from the registrations.

    scripts/procedure_reference.py QDXCALL OUT           write the reference
    scripts/procedure_reference.py --check QDXCALL DOC [GENERATED]
                                   fail when DOC is not current (GENERATED: where
                                   to leave the generated text to compare)

QDXCALL is a built qdxcall (build/bin/qdxcall). The reference lists every
procedure `qdxcall --reference` names, with its arguments and the most it
takes (as its registration declares them), grouped by the
library that registers it (qdxcall.modules beside QDXCALL; a procedure not in
that table is the core's). A form procedure's bare name is shown on its
FORM.NAME row instead of a row of its own.
"""
import os
import subprocess
import sys

REGENERATE = "python3 scripts/procedure_reference.py build/bin/qdxcall docs/PROCEDURES.md"

LIBRARIES = [
    ("libqdxcore", "always loaded: text and Big5, files, logs, INI files and settings, ports, ESC/POS, the serial road"),
    ("libqdxprinting", "the printing control, printers and jobs, channels, cash drawers and pole displays, the drawn road"),
    ("libqdxdata", "the database layer, users and rights, back-ups and restores, the e-invoice QR key, the self-update"),
    ("libqdxslips", "the slip layouts: order slips, kitchen slips and lists, labels, guest checks"),
    ("libqdxoffice", "grids and printed reports, exports"),
]


def read_registrations(qdxcall):
    env = dict(os.environ, QDX_HEADLESS="1", QT_QPA_PLATFORM="offscreen")
    run = subprocess.run([qdxcall, "--reference"], capture_output=True, env=env)
    if run.returncode != 0 or run.stderr:
        sys.exit("procedure_reference: %s --reference failed (exit %d): %s"
                 % (qdxcall, run.returncode, run.stderr.decode("utf-8", "replace").strip()))
    rows = []
    for line in run.stdout.decode("utf-8").splitlines():
        if not line:
            continue
        parts = line.split("\t")
        if len(parts) != 4:
            sys.exit("procedure_reference: unexpected line from qdxcall --reference: %r" % line)
        rows.append(parts)
    return rows


def read_modules(qdxcall):
    table = os.path.join(os.path.dirname(os.path.abspath(qdxcall)), "qdxcall.modules")
    modules = {}
    with open(table, encoding="utf-8") as f:
        for line in f:
            name, _, library = line.rstrip("\n").partition("\t")
            if name:
                modules[name.lower()] = library.split(".so")[0]
    return modules


def cell(text):
    return "`" + text.replace("|", "\\|") + "`" if text else ""


def render(rows, modules):
    bare_names = {}
    for name, _usage, bare_of, _most in rows:
        if bare_of:
            bare_names[bare_of.lower()] = name
    by_library = {lib: [] for lib, _ in LIBRARIES}
    for name, usage, bare_of, most in rows:
        if bare_of:
            continue  # shown on its FORM.NAME row
        library = modules.get(name.lower(), "libqdxcore")
        if library not in by_library:
            sys.exit("procedure_reference: %s is registered by %s, which the reference does not know" % (name, library))
        by_library[library].append((name, usage, most, bare_names.get(name.lower(), "")))
    count = sum(len(v) for v in by_library.values())
    out = [
        "# Procedures",
        "",
        "Every public procedure `qdxcall` runs, with its arguments (`[ARG]` may be",
        "left off) and the most it takes (qdxcall refuses a call with more), by the",
        "library that registers it. `qdxcall --help NAME` shows",
        "one; how `qdxcall` takes arguments and prints results is in",
        "[the integrator's guide](INTEGRATING.md#qdxcall). A form procedure",
        "goes by `FORM.NAME` and, where the last column names it, by its bare name",
        "too.",
        "",
        "%d procedures." % count,
    ]
    for library, what in LIBRARIES:
        entries = by_library[library]
        out += ["", "## %s" % library, "", what[0].upper() + what[1:] + ".", ""]
        out += ["| procedure | arguments | at most | also as |", "|---|---|---|---|"]
        for name, usage, most, bare in entries:
            out.append("| %s | %s | %s | %s |" % (cell(name), cell(usage), most, cell(bare)))
    # Last, under a heading of its own: the package holds no checkout to run it in.
    out += ["", "## Regenerating this file, in a source checkout", "",
            "This file is generated from the registrations; do not edit it. After",
            "adding or changing a procedure, rebuild and run", "", "```sh", REGENERATE, "```"]
    return "\n".join(out) + "\n"


def main(argv):
    check = len(argv) in (4, 5) and argv[1] == "--check"
    if not check and len(argv) != 3:
        sys.exit(__doc__)
    qdxcall, target = (argv[2], argv[3]) if check else (argv[1], argv[2])
    text = render(read_registrations(qdxcall), read_modules(qdxcall))
    if check and len(argv) == 5:
        with open(argv[4], "w", encoding="utf-8") as f:
            f.write(text)
    if not check:
        with open(target, "w", encoding="utf-8") as f:
            f.write(text)
        return 0
    with open(target, encoding="utf-8") as f:
        committed = f.read()
    if committed == text:
        return 0
    import difflib
    diff = difflib.unified_diff(committed.splitlines(), text.splitlines(), target, "generated", lineterm="", n=0)
    sys.stderr.write("\n".join(list(diff)[:40]) + "\n")
    sys.stderr.write("%s is not current with the registrations; regenerate it with:\n    %s\n" % (target, REGENERATE))
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
