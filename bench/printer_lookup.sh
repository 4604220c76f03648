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

. "$top/bench/drawn_bench_lib.sh"
prefix="qdx-bench-lookup-$$"
queue="$prefix-0"

export QDX_HEADLESS=1 QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
bench_demo_slip "$work/slip.txt"

bench_add_queue "$queue"
count() {   # build -> instructions of one drawn slip
  local bin="$1/bin" home="$work/prog"
  rm -rf "$home"; mkdir -p "$home" "$work/in"
  QDX_HOME="$home" "$bin/qdxcall" SaveSetting QDX6 PRINTERS "$queue" PDF >/dev/null
  rm -rf "$work/cache"
  QDX_HOME="$home" bench_warm_faces "$bin" "$work/slip.txt" "$queue"
  cp "$work/slip.txt" "$work/in/slip.txt"
  QDX_HOME="$home" bench_count "$bin/qdxprintslip" "$work/in/slip.txt" "$queue"
  cancel -a "$queue" >/dev/null 2>&1 || true
}
row() {
  local n; n=$(lpstat -e | wc -l)
  for b in "${builds[@]}"; do printf '%3d queues  %-40s %12s instructions\n' "$n" "$b" "$(count "$b")"; done
}
row
i=1
while [ "$(lpstat -e | wc -l)" -lt "$many" ]; do bench_add_queue "$prefix-$i"; i=$((i + 1)); done
row
