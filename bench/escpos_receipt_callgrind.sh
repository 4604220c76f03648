#!/usr/bin/env bash
# Instructions per receipt: callgrind counts only inside buildReceipt, over
# N receipts, and the total is divided by N.
# Usage: bench/escpos_receipt_callgrind.sh build/bench/escpos_receipt_bench [N]
set -euo pipefail
exec "$(dirname "$0")/callgrind_per_call.sh" "${1:?path of escpos_receipt_bench}" 'qdxbench::buildReceipt*' --receipts receipt "${2:-200}"
