#!/usr/bin/env bash
# Installs what is needed, builds, and prints the sample slip.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/deps.sh"
"$top/scripts/build.sh"
"$top/scripts/demo.sh"
