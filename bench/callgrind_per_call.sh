#!/usr/bin/env bash
# Instructions per call: callgrind counts only inside FUNCTION while BENCH
# runs it N times (BENCH FLAG N), and the total is divided by N.
# Usage: bench/callgrind_per_call.sh BENCH FUNCTION FLAG WORD [N]
#   WORD names one call in the output ("check", "receipt").
set -euo pipefail
bench=${1:?path of the benchmark program}
function=${2:?function to count, as callgrind names it}
flag=${3:?flag that makes the program run the function N times}
word=${4:?what one call builds}
n=${5:-200}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --callgrind-out-file="$out/cg.out" \
  --toggle-collect="$function" "$bench" "$flag" "$n" >/dev/null 2>"$out/log"
total=$(grep -m1 '^summary:' "$out/cg.out" | awk '{print $2}')
echo "instructions per $word: $(( total / n )) (over $n ${word}s)"
