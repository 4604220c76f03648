#!/usr/bin/env bash
# Instruction counts (callgrind) of the drawn road, start to job accepted by
# CUPS, for slips of 40 and 1,000 lines (after one run of qdxprintslip-qt
# has recorded the slip's faces), and where the instructions go (the
# largest inclusive costs of our code and of Qt's PDF writer). With several
# build folders (before, after) each is counted on the same slips and queue.
# Usage: bench/drawn_count.sh [BUILD_DIR...]   (needs valgrind and a running CUPS)
# KEEP_CALLGRIND=DIR keeps each callgrind file there for callgrind_annotate.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
builds=()
for b in "$@"; do builds+=("$(cd "$b" && pwd)"); done
[ ${#builds[@]} -gt 0 ] || builds=("$top/build")
command -v valgrind >/dev/null || { echo "needs valgrind" >&2; exit 1; }
lpstat -r 2>/dev/null | grep -q "is running" || { echo "needs a running CUPS" >&2; exit 1; }

. "$top/bench/drawn_bench_lib.sh"
queue="qdx-bench-drawn-count-$$"
bench_add_queue "$queue"
export QDX_HEADLESS=1 QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"

slip() {   # lines file
  { printf '<CENTER>\r\n<X2>\r\n'
    for i in $(seq 1 $(($1 - 2))); do printf '%04d 牛肉麵 大碗 加辣      x1   %3d\r\n' "$i" $((i % 900 + 80)); done
  } | iconv -f UTF-8 -t BIG5 >"$2"
}
slip 40 "$work/s40.txt"
slip 1000 "$work/s1000.txt"

for b in "${builds[@]}"; do
  for n in 40 1000; do
    home="$work/prog"; rm -rf "$home" "$work/in"; mkdir -p "$home" "$work/in"
    QDX_HOME="$home" "$b/bin/qdxcall" SaveSetting QDX6 PRINTERS "$queue" PDF >/dev/null
    # One run of the Qt program first records the slip's faces (the
    # plain drawn program draws from them where the build has it).
    rm -rf "$work/cache"
    QDX_HOME="$home" bench_warm_faces "$b/bin" "$work/s$n.txt" "$queue"
    cp "$work/s$n.txt" "$work/in/slip.txt"
    # Every process of the run is counted; qdxprintslip-qt's file holds the
    # breakdown.
    total=$(QDX_HOME="$home" bench_count "$b/bin/qdxprintslip" "$work/in/slip.txt" "$queue")
    cancel -a "$queue" >/dev/null 2>&1 || true
    biggest=$(ls -S "$work"/cg.* | head -1)
    [ -n "${KEEP_CALLGRIND:-}" ] && cp "$biggest" "$KEEP_CALLGRIND/$(basename "$(dirname "$b")")-$(basename "$b")-$n.cg"
    printf '%-40s %5d lines %12s instructions\n' "$b" "$n" "$total"
    callgrind_annotate --inclusive=yes "$biggest" 2>/dev/null |
      grep -E 'placeSegment|drawPrintItem|QPainter::drawText\(|drawGlyphRun|embedFont|QPdfEngine::drawTextItem|qt_deflate|compress|_dl_relocate_object |FcConfig|renderPdf' |
      grep -v '=>' | head -12 | sed 's/^/    /'
  done
done
