#!/usr/bin/env bash
# Builds the Debian package from the build folder (build/, or BUILD_DIR),
# checks it with lintian (any error or warning fails, and so does a
# hardening tag: every program and library is fortified where it calls a
# fortifiable libc function, with relro and bind-now; the Big5 samples'
# national-encoding is overridden in the package itself), unpacks it into a
# throw-away root with dpkg-deb -x and checks the unpacked
# tree on its own (scripts/check_installed.sh: RUNPATHs, the sample slip
# printed from the installed files alone, the man pages, the installed quick
# start). Then installs it with dpkg into a second throw-away root and purges
# it again: the shop's data under /var/lib/qdxprintslip stays. The .deb is
# left in the build folder.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${BUILD_DIR:-$top/build}" && pwd)"
log="$(mktemp)"
cmake --build "$build" -j "$(nproc)" >"$log" 2>&1 || { cat "$log"; rm -f "$log"; exit 1; }
rm -f "$log"
rm -f "$build"/qdxprintslip_*.deb
(cd "$build" && cpack -G DEB >/dev/null 2>&1) || (cd "$build" && cpack -G DEB)
deb="$(ls "$build"/qdxprintslip_*.deb)"
echo "== $deb ($(du -k "$deb" | cut -f1) KB)"
dpkg-deb --field "$deb" Package Version Architecture Depends

command -v lintian >/dev/null || { echo "package: lintian is not installed (scripts/deps.sh installs it)" >&2; exit 1; }
lint_rc=0
lint="$(lintian --display-info --tag-display-limit 0 --fail-on none "$deb" 2>&1)" || lint_rc=$?
# What fails: lintian itself failing, an error or a warning, a hardening tag,
# and an override that no longer fits (unused-override, mismatched-override).
faults="$(grep -E '^(E|W): |^I: [^ ]+: (hardening-[a-z-]+|[a-z-]*override)( |$)' <<<"$lint" || true)"
if [ "$lint_rc" -ne 0 ] || [ -n "$faults" ]; then
  printf '%s\n' "$lint"
  echo "package: lintian (exit code $lint_rc) found:" >&2
  printf '%s\n' "$faults" >&2
  exit 1
fi
echo "== lintian: no error, warning or hardening tag ($(grep -c '^I: ' <<<"$lint" || true) info tags)"
root="$(mktemp -d)"
dpkgroot="$(mktemp -d)"
trap 'rm -rf "$root" "$dpkgroot"' EXIT
dpkg-deb -x "$deb" "$root"
"$top/scripts/check_installed.sh" "$root" "$build"

# A purge keeps the shop's data: dpkg removes the package's files and the
# folders left empty, never a file the shop wrote.
mkdir -p "$dpkgroot/var/lib/dpkg/info" "$dpkgroot/var/lib/dpkg/updates"
: > "$dpkgroot/var/lib/dpkg/status"
dpkg_here() { dpkg --root="$dpkgroot" --force-depends --force-script-chrootless --force-not-root "$@" >"$dpkgroot/dpkg.log" 2>&1 \
  || { cat "$dpkgroot/dpkg.log"; echo "package: dpkg $* failed" >&2; exit 1; }; }
dpkg_here -i "$deb"
state="$dpkgroot/var/lib/qdxprintslip"
printf '[PARAM]\r\nGCNT=Provider=SQLite3;Data Source=QDX6.db;\r\n' > "$state/DAT/IDPARAM.INI"
printf '[PORTS]\r\nCOM1=/dev/ttyUSB0\r\n' > "$state/home/ports.ini"
: > "$state/home/BAK/A0001.txt"
dpkg_here --purge qdxprintslip
for f in DAT/IDPARAM.INI home/ports.ini home/BAK/A0001.txt; do
  [ -f "$state/$f" ] || { echo "package: a purge deleted /var/lib/qdxprintslip/$f" >&2; exit 1; }
done
[ ! -e "$dpkgroot/usr/bin/qdxprintslip" ] && [ ! -e "$state/LOG" ] || { echo "package: the purge left the package's files" >&2; exit 1; }
echo "== purged: the shop's data in /var/lib/qdxprintslip stays"
