#!/usr/bin/env bash
# Runs every test: starts cupsd and PostgreSQL, builds, runs CTest.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/deps.sh"
pgenv="$("$top/scripts/services.sh" | grep '^export QDX_TEST_PG_')"
eval "$pgenv"
"$top/scripts/build.sh"
cd "${BUILD_DIR:-$top/build}"
ctest --output-on-failure -j "$(nproc)" "$@"
