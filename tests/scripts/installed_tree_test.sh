#!/usr/bin/env bash
# Installs the build into a throw-away root (as the package lays it out) and
# checks that tree on its own: RUNPATHs, the sample slip, the libraries and
# plugin found beside the programs, the man pages.
#   installed_tree_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src="$1"
build="$2"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr --strip >/dev/null
"$src/scripts/check_installed.sh" "$root" "$build"
