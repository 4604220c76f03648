#!/usr/bin/env bash
# Builds the Debian package from the build folder (build/, or BUILD_DIR),
# unpacks it into a throw-away root with dpkg-deb -x and checks the unpacked
# tree on its own (scripts/check_installed.sh: RUNPATHs, the sample slip
# printed from the installed files alone, the man pages). The .deb is left in
# the build folder.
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
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
"$top/scripts/check_installed.sh" "$root" "$build"
