#!/usr/bin/env bash
# The drawn road's instruction count (callgrind, start to job accepted) with
# few and with many CUPS queues on the server: the printer test looks the
# slip's printer up by its name, so the count should not grow with the number
# of queues. Makes the extra raw queues (to a discard port) and removes them.
# Usage: bench/printer_lookup.sh [BUILD_DIR...] [-- MANY]   (default MANY=25)
# With several build folders (before, after) each is counted the same way.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
builds=(); many=25
while [ $# -gt 0 ]; do
  if [ "$1" = -- ]; then many=$2; shift 2; continue; fi
  builds+=("$(cd "$1" && pwd)"); shift
done
[ ${#builds[@]} -gt 0 ] || builds=("$top/build")
command -v valgrind >/dev/null || { echo "needs valgrind" >&2; exit 1; }
lpstat -r 2>/dev/null | grep -q "is running" || { echo "needs a running CUPS" >&2; exit 1; }

work=$(mktemp -d)
prefix="qdx-bench-lookup-$$"
queue="$prefix-0"
made=()
cleanup() {
  for q in "${made[@]}"; do cancel -a "$q" >/dev/null 2>&1 || true; lpadmin -x "$q" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
addq() { lpadmin -p "$1" -E -v socket://127.0.0.1:9 -m raw -o printer-error-policy=abort-job 2>/dev/null; made+=("$1"); }

export QDX_HEADLESS=1 QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config"
{
  printf '<CENTER>\r\n<X2>\r\n'
  for i in $(seq 1 38); do printf '%02d 牛肉麵 大碗 加辣      x1   %3d\r\n' "$i" $((i * 5 + 80)); done
} | iconv -f UTF-8 -t BIG5 >"$work/slip.txt"

addq "$queue"
count() {   # build -> instructions of one drawn slip
  local bin="$1/bin" home="$work/prog"
  rm -rf "$home"; mkdir -p "$home" "$work/in"
  QDX_HOME="$home" "$bin/qdxcall" SaveSetting QDX6 PRINTERS "$queue" PDF >/dev/null
  cp "$work/slip.txt" "$work/in/slip.txt"
  # Summed over the run's processes: the plain qdxprintslip hands the drawn
  # road to qdxprintslip-qt.
  rm -f "$work"/cg.*
  QDX_HOME="$home" valgrind --tool=callgrind --trace-children=yes --callgrind-out-file="$work/cg.%p" "$bin/qdxprintslip" "$work/in/slip.txt" "$queue" >/dev/null 2>&1
  cancel -a "$queue" >/dev/null 2>&1 || true
  cat "$work"/cg.* | awk '/^summary:/ {n += $2} END {print n}'
}
row() {
  local n; n=$(lpstat -e | wc -l)
  for b in "${builds[@]}"; do printf '%3d queues  %-40s %12s instructions\n' "$n" "$b" "$(count "$b")"; done
}
row
i=1
while [ "$(lpstat -e | wc -l)" -lt "$many" ]; do addq "$prefix-$i"; i=$((i + 1)); done
row
