#!/usr/bin/env bash
# Peak memory and time of the report preview's documents, run through
# qdxcall without a display (the window holds the document; nothing waits):
#   text:B     frmVSPBlank.PrintFile of a Big5 text file of B bytes (report
#              lines of about 45 bytes)
#   report:N   PrintReport of a grid of N rows and five marked columns,
#              loaded from a CSV file
# by default text:1300000 text:13000000 report:9000 report:90000. With
# several build folders (before, after) each runs the same cases. With
# PDF=1 the previewed document is also written as PDF (PreviewPdf: every
# page drawn, as printing it on a driver's queue does); with TRACE=1 its
# dump is written too (QDX_TRACE_DIR).
# Prints per run: the case, wall and CPU seconds, peak resident KB and the
# exit code.
# Usage: [CASES="text:1300000 report:9000"] [PDF=1] [TRACE=1] bench/preview_memory.sh [BUILD_DIR...]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
builds=()
for b in "$@"; do builds+=("$(cd "$b" && pwd)"); done
[ ${#builds[@]} -gt 0 ] || builds=("$top/build")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QDX_HEADLESS=1 QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"

input() {   # KIND SIZE FILE
  case "$1" in
    text)
      python3 - "$2" "$3" <<'PY'
import sys
n, out = int(sys.argv[1]), sys.argv[2]
lines, i = [], 0
size = 0
while size < n:
    i += 1
    l = ("%06d 2026/03/%02d 招牌牛肉麵 大碗 加辣   x%d  %6d\r\n" % (i, i % 28 + 1, i % 9 + 1, (i % 9 + 1) * 160)).encode("big5")
    lines.append(l)
    size += len(l)
open(out, "wb").write(b"".join(lines)[:n])
PY
      ;;
    report)
      python3 - "$2" "$3" <<'PY'
import sys
n, out = int(sys.argv[1]), sys.argv[2]
rows = ["日期,品名,數量,單價,金額"]
for r in range(1, n + 1):
    rows.append("2026/03/%02d,招牌牛肉麵%d,%d,160,%d" % (r % 28 + 1, r, r % 9 + 1, (r % 9 + 1) * 160))
open(out, "wb").write(("\r\n".join(rows) + "\r\n").encode("big5"))
PY
      ;;
    *) echo "unknown case $1" >&2; exit 1 ;;
  esac
}

calls() {   # KIND FILE
  case "$1" in
    text)
      printf 'frmVSPBlank.PrintFile\t%s\n' "$2"
      if [ "${PDF:-}" = 1 ]; then printf 'frmVSPBlank.PreviewPdf\t%s\n' "$work/out.pdf"; fi ;;
    report)
      printf 'LoadFG_CSV\t%s\tg\n' "$2"
      local col w=(1400 3000 1000 1200 1400)
      for col in 0 1 2 3 4; do printf 'GridSet\tg\t%s\twidth\t%s\n' "$col" "${w[$col]}"; done
      printf 'SetPrintField\tg\t0\tTrue\nPrintReport\tg\t銷售明細表\n'
      if [ "${PDF:-}" = 1 ]; then printf 'PreviewPdf\t%s\n' "$work/out.pdf"; fi ;;
  esac
}

printf '%-36s %-16s %9s %9s %11s %4s\n' build case wall_s cpu_s peak_kb exit
for c in ${CASES:-text:1300000 text:13000000 report:9000 report:90000}; do
  kind="${c%%:*}"
  input "$kind" "${c#*:}" "$work/case.in"
  calls "$kind" "$work/case.in" >"$work/calls"
  for b in "${builds[@]}"; do
    home="$work/prog"; rm -rf "$home" "$work/trace"; mkdir -p "$home"
    : >"$work/t"
    rc=0
    if [ "${TRACE:-}" = 1 ]; then export QDX_TRACE_DIR="$work/trace"; else unset QDX_TRACE_DIR; fi
    QDX_HOME="$home" "$b/bench/run_timed" "$work/t" /bin/sh -c 'exec "$0" - <"$1"' "$b/bin/qdxcall" "$work/calls" || rc=$?
    read -r wall cpu peak <"$work/t"
    awk -v b="$(basename "$(dirname "$b")")/$(basename "$b")" -v n="$c" -v w="$wall" -v c="$cpu" -v p="$peak" -v r="$rc" \
      'BEGIN { printf "%-36s %-16s %9.2f %9.2f %11d %4d\n", b, n, w / 1000, c / 1000, p, r }'
  done
done
