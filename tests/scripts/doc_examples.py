#!/usr/bin/env python3
"""The examples of the documentation run as written.

    doc_examples.py SOURCE_DIR BIN_DIR [PAGE...]     run the marked examples (BIN_DIR: build/bin)
    doc_examples.py --self-test                      check the parser on small pages

A runnable example is a fenced `sh` block right after the marker
`<!-- example -->` (the sample shop on SQLite) or `<!-- example: postgresql -->`
(on the machine's PostgreSQL server, when QDX_TEST_PG_HOST and QDX_TEST_PG_DB
say one runs, as scripts/services.sh starts it; skipped with its reason
otherwise); `<!-- example: not run: REASON -->` marks one that cannot run
here, listed as skipped. In a block, `# TEXT` lines (`#` alone: an empty
line) after a command are the standard output it prints, all of it and in
order; a command without them runs unchecked.

The marked blocks of a page run in order in one shell session in one scratch
home per page (per page and database when a page has both kinds): program
folder prog/ (QDX_HOME) with DAT/ and LOG/ beside it, HOME, XDG_CONFIG_HOME,
XDG_CACHE_HOME and TMPDIR inside it, BIN_DIR first on PATH (an example names
the programs, as an installed package puts them on PATH), QDX_HEADLESS=1, a
fixed QDX_NOW and the scratch folder as the working folder, with a link
`samples` (of the checkout) in it; no `build` link, so an example that names
`build/bin/...` fails here as it would for a package user. The SQLite session
starts from the sample folder the pages name (DAT/IDPARAM.INI, the sample shop
loaded). The PostgreSQL session starts from nothing more than the folders and
a running server: its page's own examples make the role and the database,
write GCNT and the password, and load the sample shop, so a page that leaves
a step out fails. The role and database a page's PostgreSQL examples make
(`CREATE ROLE NAME`, `CREATE DATABASE NAME`) are dropped before its session
(left by a run that was killed) and after it; one session at a time uses the
server (a lock, waited for at most PAGE_TIMEOUT seconds). A sample password
(the value of a variable whose name ends in `pw` or `password`) is shown as
`***` in every report.
Each scratch home has a CUPS scheduler of its own (CUPS_SERVER names its
socket) that starts with no queue: the only queues a page prints to are the
ones its own commands make (`lpadmin`, as the page tells a reader to), so an
example that needs a queue the page never made fails. `sudo` in the session
runs the command as it is, the scheduler letting its user administer it.

Fails on every mismatch (page, line, command, expected and actual output), on
a page that cannot be set up, on a marker not followed by an `sh` block, on a
not-run marker whose reason the page does not show, and on an unmarked block
that shows a command and `# ` result lines.
"""
import ctypes
import fcntl
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

NOW = "2026-12-14 12:30:00"
SHOP = "好味小館"
PAGE_TIMEOUT = 300  # seconds for all commands of one page

MARKER = re.compile(r"^<!--\s*example(?::\s*(.*?))?\s*-->\s*$")
FENCE = re.compile(r"^(\s*)(```+)\s*([^\s`]*)")
RESULT = re.compile(r"^#(?: (.*)|)$")
SHELL_INFOS = ("", "sh", "bash", "shell", "console")


class Fault(Exception):
    pass


# ---------------------------------------------------------------- parsing

def fenced_blocks(lines):
    """(first line index, info string, body lines, marker or None, marker line index) of each fenced block."""
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        indent, ticks, info = m.groups()
        j = i + 1
        while j < len(lines) and not re.match(r"^\s*" + ticks + r"\s*$", lines[j]):
            j += 1
        body = [l[len(indent):] if l.startswith(indent) else l.lstrip() for l in lines[i + 1:j]]
        k = i - 1
        while k >= 0 and not lines[k].strip():
            k -= 1
        marker = MARKER.match(lines[k].strip()) if k >= 0 else None
        yield i, info, body, (marker.group(1) or "" if marker else None), k
        i = j + 1


def complete(text):
    """True when `text` is a whole bash command (quotes closed, no trailing backslash)."""
    if text.endswith("\\"):
        return False
    r = subprocess.run(["bash", "-n"], input=text + "\n", capture_output=True, text=True)
    # bash only warns about a here-document that runs to the end.
    return r.returncode == 0 and "here-document" not in r.stderr


def split_commands(body, first_line):
    """The commands of a block: [(line number, command text, expected lines or None)]."""
    commands, pending, start = [], [], None
    for n, line in enumerate(body):
        number = first_line + n
        r = RESULT.match(line)
        if r and not pending:
            if not commands:
                raise Fault("%d: a result line before any command: %s" % (number, line))
            cmd = commands[-1]
            if cmd[2] is None:
                commands[-1] = (cmd[0], cmd[1], [])
            commands[-1][2].append(r.group(1) or "")
            continue
        if not pending:
            if not line.strip():
                continue
            start = number
        pending.append(line)
        text = "\n".join(pending)
        if complete(text):
            commands.append((start, text, None))
            pending = []
    if pending:
        raise Fault("%d: the command does not end inside its block: %s" % (start, pending[0]))
    return commands


def page_examples(path, rel):
    """(examples, faults): examples are dicts of kind (sqlite/postgresql/not run), reason, line, commands."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    examples, faults = [], []
    markers_used = set()
    for start, info, body, marker, marker_line in fenced_blocks(lines):
        number = start + 2  # 1-based line of the block's first body line
        if marker is None:
            if info in SHELL_INFOS:
                for n in range(1, len(body)):
                    prev = body[n - 1]
                    if RESULT.match(body[n]) and prev.strip() and not prev.lstrip().startswith("#"):
                        faults.append("%s:%d: a block shows a command and its result but has no "
                                      "<!-- example --> marker (line %d: %s)"
                                      % (rel, start + 1, number + n, body[n].strip()))
                        break
            continue
        markers_used.add(marker_line)
        if info != "sh":
            faults.append("%s:%d: an example marker must be followed by a ```sh block (found %r)"
                          % (rel, marker_line + 1, info))
            continue
        m = re.match(r"^not run:\s*(.*)$", marker)
        if m:
            reason = m.group(1).strip()
            near = " ".join(" ".join(lines[max(0, marker_line - 6):marker_line] + body).split())
            if not reason:
                faults.append("%s:%d: a not-run example without its reason" % (rel, marker_line + 1))
            elif " ".join(reason.split()) not in near:
                faults.append("%s:%d: the reason of a not-run example is not shown on the page: %s"
                              % (rel, marker_line + 1, reason))
            examples.append({"kind": "not run", "reason": reason, "line": marker_line + 1, "commands": []})
            continue
        if marker not in ("", "postgresql"):
            faults.append("%s:%d: unknown example marker: %s" % (rel, marker_line + 1, marker))
            continue
        try:
            commands = split_commands(body, number)
        except Fault as e:
            faults.append("%s:%s" % (rel, e))
            continue
        examples.append({"kind": marker or "sqlite", "reason": "", "line": marker_line + 1, "commands": commands})
    for n, line in enumerate(lines):
        if MARKER.match(line.strip()) and n not in markers_used:
            faults.append("%s:%d: an example marker not followed by a fenced block" % (rel, n + 1))
    return examples, faults


# ---------------------------------------------------------------- printers

CUPSD_CONF = """LogLevel warn
Listen %(socket)s
Browsing No
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
"""
CUPS_FILES_CONF = """ServerRoot %(dir)s/root
RequestRoot %(dir)s/spool
TempDir %(dir)s/spool/tmp
CacheDir %(dir)s/cache
StateDir %(dir)s/state
AccessLog %(dir)s/log/access_log
ErrorLog %(dir)s/log/error_log
PageLog %(dir)s/log/page_log
"""
SCHEDULER_START = 20  # seconds for a new scheduler to take requests


def quiet(*argv, env=None):
    return subprocess.run(list(argv), stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env,
                          timeout=60)


def end_with_parent():
    """In a child before exec: SIGTERM when the run ends, even by SIGKILL."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


class Scheduler:
    """A cupsd of one scratch home, its files and socket in FOLDER, with no queue at first."""

    def __init__(self, folder):
        self.dir = folder
        self.socket = os.path.join(folder, "cups.sock")
        for sub in ("root/ppd", "spool/tmp", "cache", "state", "log"):
            os.makedirs(os.path.join(folder, sub))
        values = {"dir": folder, "socket": self.socket}
        with open(os.path.join(folder, "root", "cupsd.conf"), "w") as f:
            f.write(CUPSD_CONF % values)
        with open(os.path.join(folder, "root", "cups-files.conf"), "w") as f:
            f.write(CUPS_FILES_CONF % values)
        cupsd = shutil.which("cupsd") or "/usr/sbin/cupsd"
        try:
            self.process = subprocess.Popen(
                [cupsd, "-f", "-c", os.path.join(folder, "root", "cupsd.conf"),
                 "-s", os.path.join(folder, "root", "cups-files.conf")],
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                preexec_fn=end_with_parent)
        except OSError as e:
            raise Fault("cannot start a CUPS scheduler for the examples (package cups): %s" % e)
        env = dict(os.environ, CUPS_SERVER=self.socket)
        deadline = time.monotonic() + SCHEDULER_START
        while True:
            if self.process.poll() is not None:
                raise Fault("the examples' CUPS scheduler ended at once (exit %d): %s"
                            % (self.process.returncode, decode(self.process.stderr.read()).strip()))
            if os.path.exists(self.socket) and \
                    quiet("lpstat", "-r", env=env).stdout.strip() == "scheduler is running":
                break
            if time.monotonic() > deadline:
                self.stop()
                raise Fault("the examples' CUPS scheduler took no request within %d s" % SCHEDULER_START)
            time.sleep(0.02)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stderr.close()


# ---------------------------------------------------------------- running

def pg_settings():
    """(the running server's settings, else None; why it is not used)."""
    env = os.environ
    if not env.get("QDX_TEST_PG_HOST") or not env.get("QDX_TEST_PG_DB"):
        return None, "QDX_TEST_PG_HOST/QDX_TEST_PG_DB not set"
    pg = {"host": env["QDX_TEST_PG_HOST"], "port": env.get("QDX_TEST_PG_PORT", "5432"),
          "db": env["QDX_TEST_PG_DB"], "user": env.get("QDX_TEST_PG_USER", ""),
          "password": env.get("QDX_TEST_PG_PASSWORD", "")}
    # The pages reach the station's own server on its default port.
    if pg["port"] != "5432":
        return None, "the server runs on port %s, the pages name 5432" % pg["port"]
    return pg, ""


def psql(pg, sql, timeout=60):
    env = dict(os.environ, PGPASSWORD=pg["password"])
    try:
        r = subprocess.run(["psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", pg["host"], "-p", pg["port"],
                            "-U", pg["user"], "-d", pg["db"], "-c", sql],
                           env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Fault("psql %s: no answer within %d s" % (sql, timeout))
    if r.returncode != 0:
        raise Fault("psql %s: %s" % (sql, r.stdout.strip()))


MADE_ON_SERVER = re.compile(r"\bCREATE\s+(ROLE|DATABASE)\s+(\w+)", re.IGNORECASE)
SAMPLE_SECRET = re.compile(r"(?m)^\s*(?:export\s+)?\w*(?:pw|password)=(?:'([^']*)'|\"([^\"$`]*)\"|([^\s'\"$`;]+))",
                           re.IGNORECASE)
SERVER_LOCK = os.path.join(tempfile.gettempdir(), "qdx-doc-examples-postgresql.lock")


def made_on_server(commands):
    """(roles, databases) that the commands make on the server."""
    roles, databases = [], []
    for _, text, _ in commands:
        for kind, name in MADE_ON_SERVER.findall(text):
            (roles if kind.upper() == "ROLE" else databases).append(name.lower())
    return sorted(set(roles)), sorted(set(databases))


def sample_secrets(commands):
    """The sample passwords the commands set, never shown in a report."""
    found = set()
    for _, text, _ in commands:
        for m in SAMPLE_SECRET.finditer(text):
            value = next(v for v in m.groups() if v is not None)
            if value:
                found.add(value)
    return sorted(found, key=len, reverse=True)


def masked(text, secrets):
    for secret in secrets:
        text = text.replace(secret, "***")
    return text


def drop_made(pg, made):
    """Drops the databases, then the roles, a page's session makes. A
    database is dropped after a checkpoint, which a server busy with other
    tests takes long to make: it gets the time of a page."""
    roles, databases = made
    for name in databases:
        psql(pg, 'DROP DATABASE IF EXISTS "%s" WITH (FORCE)' % name, PAGE_TIMEOUT)
    for name in roles:
        psql(pg, 'DROP ROLE IF EXISTS "%s"' % name)


class ServerLock:
    """The server's turn for one page's PostgreSQL session: examples run at
    once (two checkouts) would make and drop the same role and database."""

    def __init__(self, timeout):
        self.file = open(SERVER_LOCK, "a")
        deadline = time.monotonic() + timeout
        while True:
            try:
                fcntl.flock(self.file, fcntl.LOCK_EX | fcntl.LOCK_NB)
                return
            except BlockingIOError:
                if time.monotonic() > deadline:
                    self.file.close()
                    raise Fault("another run of the examples held the PostgreSQL server past %d s" % timeout)
                time.sleep(0.1)

    def release(self):
        self.file.close()


def decode(data):
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("cp950", errors="replace")


def scratch_env(root, build, cups_socket=None):
    """The environment of a page's session in the scratch home ROOT: the
    build's programs first on PATH, as the package's are once installed,
    and its own scheduler when CUPS_SOCKET is given."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("QDX_") and k != "CUPS_SERVER"}
    env.update({
        "PATH": os.pathsep.join([build, os.path.join(root, "tools"), os.environ.get("PATH", "")]),
        "HOME": os.path.join(root, "home"),
        "TMPDIR": os.path.join(root, "tmp"),
        "QDX_HOME": os.path.join(root, "prog"),
        "XDG_CONFIG_HOME": os.path.join(root, "config"),
        "XDG_CACHE_HOME": os.path.join(root, "cache"),
        "QDX_HEADLESS": "1",
        "QDX_NOW": NOW,
        "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
    })
    if cups_socket:
        env["CUPS_SERVER"] = cups_socket
    return env


def make_tools(root):
    """tools/ of a scratch home: `sudo` runs its command as it is (the page's
    own scheduler lets its user administer it, and a real sudo would drop
    CUPS_SERVER and reach the machine's scheduler)."""
    tools = os.path.join(root, "tools")
    os.makedirs(tools)
    with open(os.path.join(tools, "sudo"), "w") as f:
        f.write('#!/bin/sh\nexec "$@"\n')
    os.chmod(os.path.join(tools, "sudo"), 0o755)


class Home:
    """The scratch home of one page and database. On PostgreSQL it holds the
    server's turn, and drops what the page's session makes there
    (`made`: roles and databases) before the session and after it."""

    def __init__(self, top, build, kind, pg, made=((), ())):
        self.root = tempfile.mkdtemp(prefix="qdx-doc-")
        self.pg = pg
        self.made = made if kind == "postgresql" else ((), ())
        self.lock = None
        self.scheduler = None
        try:
            self.set_up(top, build, kind)
        except BaseException:
            self.close()
            raise

    def set_up(self, top, build, kind):
        for sub in ("prog", "DAT", "LOG", "home", "config", "cache", "tmp"):
            os.makedirs(os.path.join(self.root, sub))
        make_tools(self.root)
        # Examples read samples/... as the sample files (installed:
        # /usr/share/qdxprintslip/samples); the programs come from PATH.
        os.symlink(os.path.join(top, "samples"), os.path.join(self.root, "samples"))
        self.scheduler = Scheduler(os.path.join(self.root, ".cups"))
        self.env = scratch_env(self.root, build, self.scheduler.socket)
        if kind == "postgresql":
            # Nothing of the shop: the page makes it on the server.
            self.lock = ServerLock(PAGE_TIMEOUT)
            drop_made(self.pg, self.made)
            return
        ini = "[PARAM]\r\nCustName=%s\r\nGCNT=Provider=SQLite3;Data Source=QDX6.db;\r\n" % SHOP
        with open(os.path.join(self.root, "DAT", "IDPARAM.INI"), "wb") as f:
            f.write(ini.encode("cp950"))
        out = self.qdxcall(["-"], "InitSchema\nLoadSample\n")
        if out.split() != ["True", "True"]:
            raise Fault("the sample shop could not be loaded (%s): %s" % (kind, out.strip()))

    def qdxcall(self, args, stdin):
        r = subprocess.run(["qdxcall"] + args, input=stdin.encode("utf-8"), env=self.env, cwd=self.root,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        if r.returncode != 0:
            raise Fault("qdxcall %s in the scratch home: exit %d: %s"
                        % (" ".join(args), r.returncode, decode(r.stderr).strip()))
        return decode(r.stdout)

    def close(self):
        if self.scheduler:
            self.scheduler.stop()
        if self.lock:
            try:
                drop_made(self.pg, self.made)
            except Fault as e:
                print("doc examples: " + str(e), file=sys.stderr)
            self.lock.release()
        shutil.rmtree(self.root, ignore_errors=True)


def run_session(home, commands):
    """Runs the commands in one bash session; [(stdout, stderr, exit code)] per command."""
    out_dir = os.path.join(home.root, ".doc-examples")
    os.makedirs(out_dir)
    script = []
    for n, (_, text, _) in enumerate(commands):
        base = os.path.join(out_dir, str(n))
        # The group runs in this shell, so cd, variables and functions carry on.
        script.append("{\n%s\n} >'%s.out' 2>'%s.err' </dev/null\necho $? >'%s.rc'" % (text, base, base, base))
    with open(os.path.join(out_dir, "page.sh"), "w", encoding="utf-8") as f:
        f.write("\n".join(script) + "\n")
    try:
        subprocess.run(["bash", os.path.join(out_dir, "page.sh")], env=home.env, cwd=home.root,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=PAGE_TIMEOUT)
    except subprocess.TimeoutExpired:
        pass
    results = []
    for n in range(len(commands)):
        base = os.path.join(out_dir, str(n))
        def read(ext):
            try:
                with open(base + ext, "rb") as f:
                    return f.read()
            except OSError:
                return None
        rc = read(".rc")
        results.append((decode(read(".out") or b""), decode(read(".err") or b""),
                        int(rc) if rc and rc.strip().isdigit() else None))
    return results


def output_lines(text):
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return [l.rstrip() for l in lines]


def compare(rel, kind, command, result):
    """The report of a command whose output is not the page's, else None."""
    (line, text, expected), (out, err, rc) = command, result
    shown = "    $ " + text.replace("\n", "\n      ")
    if rc is None:
        return ("%s:%d (%s): did not finish (page time-out %ds, or an earlier command ended the session)\n%s"
                % (rel, line, kind, PAGE_TIMEOUT, shown))
    if expected is None:
        return None
    actual, want = output_lines(out), [l.rstrip() for l in expected]
    if actual == want:
        return None
    report = ["%s:%d (%s): the output differs from the page" % (rel, line, kind), shown,
              "    expected:"] + ["      # " + l for l in want] + ["    actual (exit %d):" % rc]
    report += ["      # " + l for l in actual] or ["      (nothing)"]
    if err.strip():
        report += ["    standard error:"] + ["      " + l for l in output_lines(err)[-8:]]
    return "\n".join(report)


def run_page(top, rel, examples, build, pg):
    """(mismatches, counts) of one page."""
    faults, counts = [], {"commands": 0, "compared": 0}
    secrets = sample_secrets([c for e in examples for c in e["commands"]])
    for kind in ("sqlite", "postgresql"):
        commands = [c for e in examples if e["kind"] == kind for c in e["commands"]]
        if not commands:
            continue
        if kind == "postgresql" and pg is None:
            continue
        home = None
        try:
            home = Home(top, build, kind, pg, made_on_server(commands))
            results = run_session(home, commands)
        except Fault as e:
            faults.append(masked("%s: the scratch home (%s) could not be set up: %s" % (rel, kind, e), secrets))
            continue
        finally:
            if home:
                home.close()
        for command, result in zip(commands, results):
            counts["commands"] += 1
            counts["compared"] += command[2] is not None and result[2] is not None
            fault = compare(rel, kind, command, result)
            if fault:
                faults.append(masked(fault, secrets))
    return faults, counts


def pages(top, only):
    found = [os.path.join(top, "README.md")] + sorted(glob.glob(os.path.join(top, "docs", "*.md")))
    if only:
        found = [p for p in found if os.path.relpath(p, top) in only or os.path.basename(p) in only]
    return found


def run(top, build, only):
    started = time.monotonic()
    # A time-out's SIGTERM still stops the schedulers and removes the scratch homes.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("doc examples: stopped (SIGTERM)"))
    pg, pg_why_not = pg_settings()
    parsed, faults, skipped = [], [], []
    for path in pages(top, only):
        rel = os.path.relpath(path, top)
        examples, page_faults = page_examples(path, rel)
        faults += page_faults
        for e in examples:
            if e["kind"] == "not run":
                skipped.append("%s:%d: not run: %s" % (rel, e["line"], e["reason"]))
            elif e["kind"] == "postgresql" and pg is None:
                skipped.append("%s:%d: PostgreSQL example skipped: %s" % (rel, e["line"], pg_why_not))
        if any(e["commands"] for e in examples):
            parsed.append((rel, examples))
    totals = {"commands": 0, "compared": 0}
    for rel, examples in parsed:
        page_started = time.monotonic()
        page_faults, counts = run_page(top, rel, examples, build, pg)
        faults += page_faults
        for k in totals:
            totals[k] += counts[k]
        print("doc examples: %s: %d commands, %d outputs compared, %.1f s"
              % (rel, counts["commands"], counts["compared"], time.monotonic() - page_started))
    for s in skipped:
        print("doc examples: skipped " + s)
    for f in faults:
        print(f, file=sys.stderr)
    print("doc examples: %d pages with examples, %d commands run, %d outputs compared, %d skipped, "
          "%d faults, %.1f s" % (len(parsed), totals["commands"], totals["compared"], len(skipped),
                                 len(faults), time.monotonic() - started))
    return 1 if faults else 0


# ---------------------------------------------------------------- self-test

def self_test():
    """Small pages: each fault named, each command and its results found."""
    problems = []

    def expect(cond, what):
        if not cond:
            problems.append(what)

    with tempfile.TemporaryDirectory() as top:
        page = os.path.join(top, "page.md")

        def parse(text):
            with open(page, "w", encoding="utf-8") as f:
                f.write(text)
            return page_examples(page, "page.md")

        ex, faults = parse(
            "Text.\n\n<!-- example -->\n```sh\n"
            "qdxcall InitQDX6   # a note\n"
            "printf '%s\\n' 'a  b' \\\n  c\n# a  b\n# c\n#\n"
            "echo 'two\nlines'\n# two\n# lines\n"
            "cd /tmp\n"
            "qdxcall - <<'END'\nWriteLog\thi\n# not a result\nEND\n# True\n```\n\n"
            "<!-- example: postgresql -->\n```sh\necho pg\n# pg\n```\n\n"
            "<!-- example: not run: a real serial printer -->\n```sh\n"
            "# Not run by the tests: a real serial printer\nqdxprintslip s.txt COM1\n```\n\n"
            "```ini\n[PORTS]\nCOM1=/dev/ttyS0\n```\n\n"
            "```sh\nscripts/setup.sh   # installs\n                   # and builds\n```\n")
        expect(not faults, "a good page gave faults: %s" % faults)
        expect([e["kind"] for e in ex] == ["sqlite", "postgresql", "not run"], "kinds: %s" % ex)
        if len(ex) == 3:
            cmds = ex[0]["commands"]
            expect([c[0] for c in cmds] == [5, 6, 11, 15, 16], "command lines: %s" % [c[0] for c in cmds])
            expect([c[2] for c in cmds] == [None, ["a  b", "c", ""], ["two", "lines"], None, ["True"]],
                   "results: %s" % [c[2] for c in cmds])
            expect(cmds[2][1] == "echo 'two\nlines'", "a quoted string over two lines: %r" % cmds[2][1])
            expect(len(cmds) == 5 and cmds[4][1].endswith("# not a result\nEND"), "a here-document: %r" % cmds[4:])
            expect(ex[2]["reason"] == "a real serial printer", "reason: %r" % ex[2]["reason"])

        _, faults = parse("```sh\nqdxcall CutCmd 66 0\n# 1D 56 42 00\n```\n")
        expect(len(faults) == 1 and "page.md:1: a block shows a command and its result but has no" in faults[0]
               and "(line 3: # 1D 56 42 00)" in faults[0], "unmarked example not named: %s" % faults)
        _, faults = parse("```\n$ qdxcall X\n# True\n```\n")
        expect(len(faults) == 1, "unmarked example without info string not named: %s" % faults)
        _, faults = parse("<!-- example -->\n```ini\n[A]\n```\n")
        expect(len(faults) == 1 and "must be followed by a ```sh block" in faults[0], "ini after marker: %s" % faults)
        _, faults = parse("<!-- example: not run: a second station -->\n```sh\nqdxcall X\n```\n")
        expect(len(faults) == 1 and "reason of a not-run example is not shown" in faults[0],
               "hidden reason not named: %s" % faults)
        _, faults = parse("<!-- example -->\n```sh\n# True\nqdxcall X\n```\n")
        expect(len(faults) == 1 and "result line before any command" in faults[0], "leading result: %s" % faults)
        _, faults = parse("<!-- example -->\n```sh\necho 'open\n```\n")
        expect(len(faults) == 1 and "does not end inside its block" in faults[0], "open quote: %s" % faults)
        _, faults = parse("<!-- example: sqlserver -->\n```sh\necho x\n```\n")
        expect(len(faults) == 1 and "unknown example marker" in faults[0], "unknown marker: %s" % faults)
        _, faults = parse("<!-- example -->\n\nText.\n")
        expect(len(faults) == 1 and "not followed by a fenced block" in faults[0], "lonely marker: %s" % faults)

        # What a page's PostgreSQL session makes on the server, and the
        # sample passwords no report shows.
        ex, _ = parse("<!-- example: postgresql -->\n```sh\n"
                      "dbpw='sample pw'   # a sample\nDB_PASSWORD=\"other\"\nuserpw=$(cat f)\n"
                      "as_postgres psql -v pw=\"$dbpw\" <<'SQL'\nCREATE ROLE shop LOGIN;\n"
                      "create database Shop OWNER shop;\nSQL\n```\n")
        cmds = ex[0]["commands"] if ex else []
        expect(made_on_server(cmds) == (["shop"], ["shop"]), "made on the server: %s" % (made_on_server(cmds),))
        expect(sample_secrets(cmds) == ["sample pw", "other"], "sample secrets: %s" % sample_secrets(cmds))
        expect(masked("$ dbpw='sample pw'; other", sample_secrets(cmds)) == "$ dbpw='***'; ***",
               "masked: %s" % masked("$ dbpw='sample pw'; other", sample_secrets(cmds)))

        # The session: state carries on, outputs are compared, stderr only when redirected.
        class FakeHome:
            root = top
            env = dict(os.environ)
        ex, _ = parse("<!-- example -->\n```sh\nX=5; cd /\necho $X; pwd\n# 5\n# /\n"
                      "echo out; echo err >&2\n# out\nls /nonexistent-doc-example 2>&1 | wc -l\n# 1\n"
                      "printf 'no newline'\n# no newline\n```\n")
        results = run_session(FakeHome(), ex[0]["commands"])
        expect([r[0] for r in results] == ["", "5\n/\n", "out\n", "1\n", "no newline"],
               "session outputs: %s" % results)
        expect(results[2][1] == "err\n" and results[3][2] == 0, "stderr and exit codes: %s" % results)
        expect(all(compare("page.md", "sqlite", c, r) is None for c, r in zip(ex[0]["commands"], results)),
               "a matching session reported: %s" % results)
        fault = compare("page.md", "sqlite", (7, "qdxcall X", ["True", "A=1"]), ("False\n", "why\n", 1))
        expect(fault is not None and all(w in fault for w in (
            "page.md:7 (sqlite)", "$ qdxcall X", "# True", "# A=1", "actual (exit 1)", "# False", "why")),
            "a mismatch report lacks page, line, command, expected, actual or standard error: %s" % fault)
        # A program named alone is the build's: BIN_DIR comes first on PATH.
        bin_dir = os.path.join(top, "bin")
        os.makedirs(bin_dir)
        with open(os.path.join(bin_dir, "qdxcall"), "w") as f:
            f.write("#!/bin/sh\necho build qdxcall\n")
        os.chmod(os.path.join(bin_dir, "qdxcall"), 0o755)
        class BinHome:
            root = os.path.join(top, "scratch")
            env = scratch_env(root, bin_dir)
        os.makedirs(BinHome.root)
        ex, _ = parse("<!-- example -->\n```sh\nqdxcall --version\n# build qdxcall\n```\n")
        results = run_session(BinHome(), ex[0]["commands"])
        expect([r[0] for r in results] == ["build qdxcall\n"], "a program not taken from BIN_DIR: %s" % results)
        fault = compare("page.md", "sqlite", (9, "qdxcall Y", None), ("", "", None))
        expect(fault is not None and "did not finish" in fault, "an unfinished command not named: %s" % fault)

        # The scheduler of a scratch home starts with no queue; a queue the
        # session makes (through `sudo` too, as a page tells a user) serves
        # that session, is never the machine's, and is not there for the next home.
        queue = "QDX-SELFTEST-%d" % os.getpid()
        sessions = []
        for n in (1, 2):
            root = os.path.join(top, "cups-home-%d" % n)
            os.makedirs(os.path.join(root, "tmp"))
            make_tools(root)
            scheduler = Scheduler(os.path.join(root, ".cups"))
            try:
                class CupsHome:
                    pass
                CupsHome.root, CupsHome.env = root, scratch_env(root, bin_dir, scheduler.socket)
                ex, _ = parse("<!-- example -->\n```sh\nlpstat -e | wc -l\n# 0\n"
                              "sudo lpadmin -p %s -E -v file:/dev/null -m raw 2>/dev/null; lpstat -e\n# %s\n"
                              "echo x | lp -d %s >/dev/null; echo $?\n# 0\n```\n" % (queue, queue, queue))
                sessions.append([r[0] for r in run_session(CupsHome(), ex[0]["commands"])])
            finally:
                scheduler.stop()
            expect(scheduler.process.returncode is not None, "a scheduler left running")
        expect(sessions == [["0\n", queue + "\n", "0\n"]] * 2,
               "the scratch homes' schedulers do not start empty or do not take the session's queue: %s" % sessions)
        machine = subprocess.run(["lpstat", "-e"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                 env={k: v for k, v in os.environ.items() if k != "CUPS_SERVER"})
        expect(queue not in machine.stdout.split(), "a session's queue was made on the machine's scheduler")

    for p in problems:
        print("doc_examples self-test: " + p, file=sys.stderr)
    return 1 if problems else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) < 3:
        sys.exit(__doc__)
    return run(os.path.abspath(argv[1]), os.path.abspath(argv[2]), set(argv[3:]))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
