#!/usr/bin/env bash
# Instructions per receipt: callgrind counts only inside buildReceipt, over
# N receipts, and the total is divided by N.
# Usage: bench/escpos_receipt_callgrind.sh build/bench/escpos_receipt_bench [N]
set -euo pipefail
bench=${1:?path of escpos_receipt_bench}
n=${2:-200}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --callgrind-out-file="$out/cg.out" \
  --toggle-collect='qdxbench::buildReceipt*' "$bench" --receipts "$n" >/dev/null 2>"$out/log"
total=$(grep -m1 '^summary:' "$out/cg.out" | awk '{print $2}')
echo "instructions per receipt: $(( total / n )) (over $n receipts)"
