#!/usr/bin/env bash
# Checks an installed tree (a `cmake --install` with DESTDIR, or a package
# unpacked with dpkg-deb -x) on its own: no binary has a RUNPATH outside
# itself, the programs start from their /usr/bin links with no
# LD_LIBRARY_PATH, the sample slip prints to a file port, the printing
# library, the qdxcall table and the windows plugin are found beside the
# programs, the man pages render dated and versioned, the links of the
# installed README and docs/ resolve inside the tree, the copyright file and
# the changelog are there, and the installed quick start prints the four
# documents of the sample order with the installed programs alone.
#   scripts/check_installed.sh ROOT [BUILD_DIR]
# BUILD_DIR, when given, must appear in no RUNPATH (any absolute entry fails
# anyway).
set -euo pipefail
root="$(cd "$1" && pwd)"
build="${2:-}"
lib="$root/usr/lib/qdxprintslip"
fail() { echo "check_installed: $*" >&2; exit 1; }

# 1. RUNPATH: only $ORIGIN-relative entries, in every ELF file of the tree;
# and none needs libqrencode (zint makes the QR codes).
elves=0
while IFS= read -r -d '' f; do
  head -c 4 "$f" | grep -q $'^\x7fELF' || continue
  elves=$((elves + 1))
  dynamic="$(readelf -d "$f")"
  if grep -q 'NEEDED.*\[libqrencode' <<<"$dynamic"; then fail "$f needs libqrencode"; fi
  paths="$(sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p' <<<"$dynamic")"
  IFS=: read -r -a entries <<<"$paths"
  for e in "${entries[@]}"; do
    [ -z "$e" ] && continue
    case "$e" in
      '$ORIGIN'|'$ORIGIN/'*) ;;
      *) fail "$f: RUNPATH entry outside the installed tree: $e" ;;
    esac
    if [ -n "$build" ] && [[ "$e" == *"$build"* ]]; then fail "$f: RUNPATH into the build tree: $e"; fi
  done
done < <(find "$root" -type f -print0)
[ "$elves" -ge 10 ] || fail "only $elves ELF files under $root"
# The plain slip program needs libc alone (no Qt, no libstdc++.so).
needed="$(readelf -d "$lib/qdxprintslip" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | grep -v -e '^libc\.so\.6$' -e '^ld-linux' || true)"
[ -z "$needed" ] || fail "qdxprintslip needs more than libc: $needed"
# The plain drawn road: libc, libcups and zlib, no Qt and no libstdc++.so.
needed="$(readelf -d "$lib/qdxprintslip-drawn" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | grep -v -e '^libc\.so\.6$' -e '^ld-linux' -e '^libcups\.so' -e '^libz\.so' -e '^libm\.so' || true)"
[ -z "$needed" ] || fail "qdxprintslip-drawn needs more than libc, libcups and zlib: $needed"
for f in qdxprintslip qdxprintslip-drawn qdxprintslip-qt qdxcall qdxcall.modules qdx-print-fonts.conf qdx-home.conf; do
  [ -f "$lib/$f" ] || fail "missing $lib/$f"
done
[ -L "$root/usr/bin/qdxprintslip" ] && [ -L "$root/usr/bin/qdxcall" ] || fail "no /usr/bin links"
[ "$(cat "$lib/qdx-home.conf")" = "/var/lib/qdxprintslip/home" ] || fail "qdx-home.conf: $(cat "$lib/qdx-home.conf")"
[ -d "$root/var/lib/qdxprintslip/home/BAK" ] && [ -d "$root/var/lib/qdxprintslip/DAT" ] || fail "no /var/lib/qdxprintslip folders"

# 2. The programs from their links, with nothing but the tree.
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
# Settings go to a folder of the check's own, never the user's.
export XDG_CONFIG_HOME="$tmp/config"
# Anything under usr/ newer than this was written by a run.
touch "$tmp/marker"
sleep 0.01
run() { env -u LD_LIBRARY_PATH -u QDX_TRACE_DIR QDX_HEADLESS=1 "$@"; }
version="$(run "$root/usr/bin/qdxprintslip" --version)"
[[ "$version" =~ ^qdxprintslip\ [0-9]+\.[0-9]+ ]] || fail "qdxprintslip --version: $version"
[ "$(run "$root/usr/bin/qdxcall" --version)" = "qdxcall ${version#qdxprintslip }" ] || fail "qdxcall --version differs"
run "$root/usr/bin/qdxprintslip" --help | grep -q "^usage: qdxprintslip SLIPFILE PRINTER" || fail "qdxprintslip --help"
run "$root/usr/bin/qdxcall" --help GetFileName | grep -q "^usage: qdxcall GetFileName " || fail "qdxcall --help NAME"

mkdir -p "$tmp/home" "$tmp/DAT"
printf '[PORTS]\r\nCOM1=%s\r\n' "$tmp/COM1.bin" > "$tmp/home/ports.ini"
cp "$root/usr/share/qdxprintslip/samples/sample-slip.txt" "$tmp/slip.txt"
rc=0
QDX_HOME="$tmp/home" QDX_NOW="2026-01-02 03:04:05" run "$root/usr/bin/qdxprintslip" "$tmp/slip.txt" COM1 || rc=$?
[ "$rc" -eq 0 ] || fail "the sample slip on COM1: exit code $rc ($(iconv -f CP950 -t UTF-8 "$tmp/home/QDXPrintSlip.Err" 2>/dev/null))"
[ "$(head -c 2 "$tmp/COM1.bin" | xxd -p)" = "1b40" ] || fail "COM1 does not start with ESC @"
xxd -p "$tmp/COM1.bin" | tr -d '\n' | grep -q "1b6901" || fail "COM1 has no cut"
[ -f "$tmp/home/BAK/slip.txt" ] && [ ! -e "$tmp/slip.txt" ] || fail "the slip did not move into BAK"
if [ -n "$build" ] && [ -x "$build/bin/qdxprintslip" ]; then
  # The same bytes as the build tree's program gives.
  mkdir -p "$tmp/b/home" "$tmp/b/DAT"
  printf '[PORTS]\r\nCOM1=%s\r\n' "$tmp/b/COM1.bin" > "$tmp/b/home/ports.ini"
  cp "$root/usr/share/qdxprintslip/samples/sample-slip.txt" "$tmp/b/slip.txt"
  QDX_HOME="$tmp/b/home" QDX_NOW="2026-01-02 03:04:05" run "$build/bin/qdxprintslip" "$tmp/b/slip.txt" COM1
  cmp -s "$tmp/COM1.bin" "$tmp/b/COM1.bin" || fail "the installed program's bytes differ from the build's"
fi

# The drawn road: an unknown CUPS printer loads the printing library from
# beside the program and answers 2, the slip staying where it was.
cp "$root/usr/share/qdxprintslip/samples/sample-slip.txt" "$tmp/slip2.txt"
rc=0
QDX_HOME="$tmp/home" run "$root/usr/bin/qdxprintslip" "$tmp/slip2.txt" QDX-NO-SUCH-PRINTER 2>/dev/null || rc=$?
[ "$rc" -eq 2 ] && [ -f "$tmp/slip2.txt" ] || fail "unknown printer: exit code $rc"
iconv -f CP950 -t UTF-8 "$tmp/home/QDXPrintSlip.Err" 2>/dev/null | grep -q "cannot be loaded" && fail "the printing library was not found"

# qdxcall: a procedure of the database library, found through the table.
out="$(QDX_HOME="$tmp/home" run "$root/usr/bin/qdxcall" QRSelfTest 2>/dev/null)" || fail "qdxcall QRSelfTest"
[ -n "$out" ] || fail "qdxcall QRSelfTest printed nothing"

# The windows plugin: a port that cannot be opened, on a display, shows a
# box (shown by qdxprintslip-qt, which the plain program reports through);
# the installed plugin must be the one mapped.
printf '[PORTS]\r\nCOM1=%s\r\n' "$tmp/no/such/dir/port.bin" > "$tmp/home/ports.ini"
cp "$root/usr/share/qdxprintslip/samples/sample-slip.txt" "$tmp/slip3.txt"
env -u LD_LIBRARY_PATH -u QDX_HEADLESS QDX_HOME="$tmp/home" DISPLAY=:97 QT_QPA_PLATFORM=offscreen \
  "$root/usr/bin/qdxprintslip" "$tmp/slip3.txt" COM1 >/dev/null 2>&1 &
pid=$!
plugin=""
for _ in $(seq 300); do
  for p in $pid $(cat "/proc/$pid/task/$pid/children" 2>/dev/null); do
    plugin="$(grep -o "$lib/libqdxwindows[^ ]*" "/proc/$p/maps" 2>/dev/null | head -1 || true)"
    [ -n "$plugin" ] && break
  done
  [ -n "$plugin" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
for p in $(cat "/proc/$pid/task/$pid/children" 2>/dev/null) $pid; do kill "$p" 2>/dev/null || true; done
wait "$pid" 2>/dev/null || true
[ -n "$plugin" ] || fail "the windows plugin was not loaded from $lib"

# 3. Without QDX_HOME the installed program uses the folder qdx-home.conf
# names (here one of the check's own), and writes nothing under usr/.
mkdir -p "$tmp/state/home" "$tmp/state/DAT"
printf '[PORTS]\r\nCOM1=%s\r\n' "$tmp/COM1-default.bin" > "$tmp/state/home/ports.ini"
printf '%s\n' "$tmp/state/home" > "$lib/qdx-home.conf"
cp "$root/usr/share/qdxprintslip/samples/sample-slip.txt" "$tmp/slip4.txt"
rc=0
(cd "$tmp" && env -u QDX_HOME -u LD_LIBRARY_PATH -u QDX_TRACE_DIR QDX_HEADLESS=1 \
  "$root/usr/bin/qdxprintslip" "$tmp/slip4.txt" COM1) || rc=$?
[ "$rc" -eq 0 ] && [ -s "$tmp/COM1-default.bin" ] || fail "default program folder: exit code $rc"
[ -f "$tmp/state/home/QDXPrintSlip.log" ] && [ -f "$tmp/state/home/BAK/slip4.txt" ] || fail "the log or BAK is not in the default program folder"
written="$(find "$root/usr" -newer "$tmp/marker" ! -name qdx-home.conf)"
[ -z "$written" ] || fail "written under usr/ at run time: $written"

# 4. The man pages, dated and carrying the programs' version in their
# footer.
for page in man1/qdxprintslip.1 man1/qdxcall.1 man5/ports.ini.5; do
  f="$root/usr/share/man/$page.gz"
  [ -f "$f" ] || fail "missing $f"
  rendered="$(MANWIDTH=80 man -l "$f" 2>/dev/null)"
  grep -q "^NAME" <<<"$rendered" || fail "$f does not render"
  footer="$(tail -n 1 <<<"$rendered")"
  [[ "$footer" =~ ^QDXPrintSlip\ ([^ ]+)\ +([0-9]{4}-[0-9]{2}-[0-9]{2})\ + ]] && [ "${BASH_REMATCH[1]}" = "${version#qdxprintslip }" ] \
    || fail "$page: the footer has not the version ${version#qdxprintslip } and a date: $footer"
done
# Found by name, as `man qdxprintslip` finds it once installed.
MANPATH="$root/usr/share/man" MANWIDTH=80 man qdxprintslip 2>/dev/null | grep -q "print one tagged" \
  || fail "man qdxprintslip"
MANPATH="$root/usr/share/man" MANWIDTH=80 man 5 ports.ini 2>/dev/null | grep -q "^NAME" || fail "man 5 ports.ini"
# 5. The documentation: README.md and docs/ under /usr/share/doc, and every
# relative link of those pages resolves to a file inside the installed tree.
doc="$root/usr/share/doc/qdxprintslip"
[ -f "$doc/README.md" ] && [ -f "$doc/docs/INSTALLING.md" ] || fail "no README.md or docs/ in $doc"
# Debian's copyright file (machine-readable) and the changelog of this version.
head -n 1 "$doc/copyright" 2>/dev/null | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
  || fail "no machine-readable $doc/copyright"
zcat "$doc/changelog.gz" 2>/dev/null | head -n 1 | grep -qF "qdxprintslip (${version#qdxprintslip }) " \
  || fail "$doc/changelog.gz is not of version ${version#qdxprintslip }"
# The installed README and INSTALLING.md give the package's own commands
# before a checkout's set-up.
for page in README.md docs/INSTALLING.md; do
  first_package="$(grep -n -m1 '^/usr/share/qdxprintslip/quickstart.sh' "$doc/$page" | cut -d: -f1)"
  first_checkout="$(grep -n -m1 '^scripts/setup.sh' "$doc/$page" | cut -d: -f1)"
  [ -n "$first_package" ] && [ "$first_package" -lt "${first_checkout:-999999}" ] \
    || fail "$page does not lead with the package's commands"
done
links=0
while IFS= read -r -d '' page; do
  while IFS= read -r target; do
    case "$target" in
      '#'*|*://*|mailto:*) continue ;;
    esac
    path="${target%%#*}"
    resolved="$(realpath -m "$(dirname "$page")/$path")"
    [[ "$resolved" == "$root"/* ]] || fail "${page#"$root"}: link $target leads outside the installed tree"
    [ -e "$resolved" ] || fail "${page#"$root"}: link $target resolves to nothing"
    links=$((links + 1))
  done < <(grep -o '\]([^) ]*)' "$page" | sed 's/^](\(.*\))$/\1/')
done < <(find "$doc" -name '*.md' -print0)
[ "$links" -ge 20 ] || fail "only $links relative links in $doc"

# 6. The quick start as a package user runs it: the installed script with
# the installed programs alone prints the four documents of the sample
# order, here on a raw CUPS queue of the check's own in front of a loopback
# sink (a PDF printer's files would land in the user's ~/PDF).
[ -x "$root/usr/share/qdxprintslip/quickstart.sh" ] && [ -f "$root/usr/share/qdxprintslip/roll_ppd.py" ] \
  || fail "no quick start in /usr/share/qdxprintslip"
[ -f "$root/usr/share/qdxprintslip/samples/head-office/StoreSS.txt" ] || fail "no head-office samples"
lpstat -r 2>/dev/null | grep -q "is running" || fail "the quick start needs a running cupsd (scripts/services.sh)"
queue="qdx-installed-quickstart-$$"
python3 -c '
import socket, sys, threading
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(8); s.settimeout(300)
print(s.getsockname()[1], flush=True)
def drain(c):
    with c:
        while c.recv(65536): pass
while True:
    try: c, _ = s.accept()
    except OSError: break
    threading.Thread(target=drain, args=(c,), daemon=True).start()
' >"$tmp/sink.port" &
sink=$!
cleanup() { lpadmin -x "$queue" 2>/dev/null || true; kill "$sink" 2>/dev/null || true; rm -rf "$tmp"; }
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$tmp/sink.port" ] && break; sleep 0.05; done
lpadmin -p "$queue" -E -v "socket://127.0.0.1:$(cat "$tmp/sink.port")" -m raw 2>"$tmp/lpadmin.err" \
  || fail "cannot make the CUPS queue $queue: $(cat "$tmp/lpadmin.err")"
rc=0
(cd "$tmp" && env -u LD_LIBRARY_PATH -u QDX_HOME -u QDX_TRACE_DIR -u BUILD_DIR HOME="$tmp" QDX_QUICKSTART_PRINTER="$queue" \
  "$root/usr/share/qdxprintslip/quickstart.sh") >"$tmp/quickstart.out" 2>&1 || rc=$?
sent="$(grep -c ": sent to $queue\$" "$tmp/quickstart.out" || true)"
[ "$rc" -eq 0 ] && [ "$sent" -eq 4 ] && [ -f "$tmp/qdxprintslip-quickstart/DAT/QDX6.db" ] \
  || fail "the installed quick start: exit code $rc, $sent of 4 documents sent:
$(cat "$tmp/quickstart.out")"

echo "check_installed: $root: $elves ELF files, sample slip printed, $links documentation links, quick start printed, $version"
