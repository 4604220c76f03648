#!/usr/bin/env bash
# Instructions per check: callgrind counts only inside buildCheck, over
# N checks, and the total is divided by N.
# Usage: bench/escpos_check_callgrind.sh build/bench/escpos_check_bench [N]
set -euo pipefail
exec "$(dirname "$0")/callgrind_per_call.sh" "${1:?path of escpos_check_bench}" 'qdxbench::buildCheck*' --checks check "${2:-200}"
