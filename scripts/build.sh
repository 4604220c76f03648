#!/usr/bin/env bash
# Configures and builds into build/ (override with BUILD_DIR; BUILD_TYPE,
# default RelWithDebInfo). QDX_WERROR=ON makes any compiler warning fail the
# build (CI).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$top/build}"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DQDX_WERROR="${QDX_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j "$(nproc)"
