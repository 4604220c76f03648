#!/usr/bin/env bash
# Instructions per check: callgrind counts only inside buildCheck, over
# N checks, and the total is divided by N.
# Usage: bench/escpos_check_callgrind.sh build/bench/escpos_check_bench [N]
set -euo pipefail
bench=${1:?path of escpos_check_bench}
n=${2:-200}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --callgrind-out-file="$out/cg.out" \
  --toggle-collect='qdxbench::buildCheck*' "$bench" --checks "$n" >/dev/null 2>"$out/log"
total=$(grep -m1 '^summary:' "$out/cg.out" | awk '{print $2}')
echo "instructions per check: $(( total / n )) (over $n checks)"
