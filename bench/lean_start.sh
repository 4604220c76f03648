#!/usr/bin/env bash
# Start-up of the program's roads against the floor of the same work, on one
# machine, runs alternating:
#   serial road (qdxprintslip SLIP COM1 on a file-mapped port, the plain
#     program on libc alone) vs a C program writing the same bytes to the
#     same file;
#   drawn road (qdxprintslip SLIP QUEUE, start to job accepted by CUPS; the
#     plain qdxprintslip-drawn once qdxprintslip-qt has drawn the slip and
#     recorded its faces) vs lp of the same PDF to the same raw queue (to a
#     discard port);
#   qdxcall GetFileName vs the same C program.
# Prints medians (wall ms, CPU ms, peak KB) and ratios, then callgrind
# instruction counts of the serial road, of qdxcall GetFileName and of the
# drawn road (its count moves a little with the number of CUPS queues).
# Usage: bench/lean_start.sh [BUILD_DIR] [RUNS]   (needs valgrind for the counts)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$top/build}" && pwd)"
runs=${2:-40}
bin="$build/bin"
floor="$build/bench/write_bytes"
. "$top/bench/drawn_bench_lib.sh"
queue="qdx-bench-lean-$$"

export QDX_HOME="$work/prog" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" QDX_HEADLESS=1 QT_QPA_PLATFORM=offscreen
mkdir -p "$QDX_HOME" "$XDG_CONFIG_HOME" "$work/in" "$work/DAT" "$work/LOG"
printf '[PORTS]\r\nCOM1=%s\r\n' "$work/port.bin" >"$QDX_HOME/ports.ini"

# A 40-line Big5 slip.
bench_demo_slip "$work/slip.txt"

# One timed run: appends "wall_ms cpu_ms peak_kb" to FILE (bench/run_timed,
# to the microsecond; /usr/bin/time, to ten milliseconds, where it is not built).
timer="$build/bench/run_timed"
timed() {
  local file=$1; shift
  if [ -x "$timer" ]; then
    "$timer" "$file" "$(command -v "$1")" "${@:2}" || { echo "failed: $*" >&2; exit 1; }
    return
  fi
  /usr/bin/time -f '%e %U %S %M' -o "$work/t" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  awk '{printf "%.1f %.1f %d\n", $1*1000, ($2+$3)*1000, $4}' "$work/t" >>"$file"
}
# Medians of the three columns of FILE.
medians() {
  local n; n=$(wc -l <"$1")
  for c in 1 2 3; do cut -d' ' -f$c "$1" | sort -g | awk -v n="$n" '{a[NR]=$1} END{m=(n%2)?a[(n+1)/2]:(a[n/2]+a[n/2+1])/2; printf "%s ", m}'; done
}
report() {   # name file floor-name floor-file
  read -r w1 c1 m1 <<<"$(medians "$2")"
  read -r w2 c2 m2 <<<"$(medians "$4")"
  printf '%-28s wall %7.2f ms  cpu %7.2f ms  peak %6d KB\n' "$1" "$w1" "$c1" "$m1"
  printf '%-28s wall %7.2f ms  cpu %7.2f ms  peak %6d KB\n' "$3" "$w2" "$c2" "$m2"
  awk -v a="$w1" -v b="$w2" -v c="$c1" -v d="$c2" 'BEGIN{printf "%-28s wall %.2fx  cpu %.2fx\n\n", "ratio", a/(b>0?b:1), c/(d>0?d:1)}'
}

serial() { cp "$work/slip.txt" "$work/in/slip.txt"; timed "$1" "$bin/qdxprintslip" "$work/in/slip.txt" COM1; }
cp "$work/slip.txt" "$work/in/slip.txt"; "$bin/qdxprintslip" "$work/in/slip.txt" COM1
cp "$work/port.bin" "$work/bytes.bin"
echo "slip: $(wc -l <"$work/slip.txt") lines, $(wc -c <"$work/bytes.bin") ESC/POS bytes; $runs runs each, alternating"
echo

: >"$work/serial"; : >"$work/floor"; : >"$work/call"; : >"$work/floor2"
for _ in $(seq 1 "$runs"); do
  serial "$work/serial"
  timed "$work/floor" "$floor" "$work/bytes.bin" "$work/port.bin"
  timed "$work/call" "$bin/qdxcall" GetFileName /a/b/c.txt
  timed "$work/floor2" "$floor" "$work/bytes.bin" "$work/port.bin"
done
report "serial road" "$work/serial" "C program" "$work/floor"
report "qdxcall GetFileName" "$work/call" "C program" "$work/floor2"

# The drawn road on a raw queue to a discard port; a job that cannot be
# delivered is dropped, so the queue stays open for the next run.
if command -v lpadmin >/dev/null && lpstat -r 2>/dev/null | grep -q "is running"; then
  bench_add_queue "$queue"
  "$bin/qdxcall" SaveSetting QDX6 PRINTERS "$queue" PDF >/dev/null
  "$bin/qdxcall" PreviewSlip "$work/slip.txt" "$work/drawn" >/dev/null
  # One run of the Qt program records the slip's faces; the plain drawn
  # program then draws it itself (said when it does not).
  bench_warm_faces "$bin" "$work/slip.txt" "$queue"
  cp "$work/slip.txt" "$work/in/slip.txt"
  if LD_DEBUG=files "$bin/qdxprintslip" "$work/in/slip.txt" "$queue" 2>&1 | grep -q 'file=libQt6Core'; then
    echo "drawn road: handed to qdxprintslip-qt (no usable face cache)"
  fi
  : >"$work/drawn"; : >"$work/lp"
  for _ in $(seq 1 "$runs"); do
    cp "$work/slip.txt" "$work/in/slip.txt"; timed "$work/drawn" "$bin/qdxprintslip" "$work/in/slip.txt" "$queue"
    timed "$work/lp" lp -d "$queue" "$work/drawn.pdf"
  done
  cancel -a "$queue" >/dev/null 2>&1 || true
  report "drawn road" "$work/drawn" "lp of the same PDF" "$work/lp"
else
  echo "drawn road: skipped (no CUPS)"; echo
fi

if command -v valgrind >/dev/null; then
  cp "$work/slip.txt" "$work/in/slip.txt"
  printf '%-28s %12s instructions\n' "serial road" "$(bench_count "$bin/qdxprintslip" "$work/in/slip.txt" COM1)"
  printf '%-28s %12s instructions\n' "qdxcall GetFileName" "$(bench_count "$bin/qdxcall" GetFileName /a/b/c.txt)"
  printf '%-28s %12s instructions\n' "C program" "$(bench_count "$floor" "$work/bytes.bin" "$work/port.bin")"
  if lpstat -p "$queue" >/dev/null 2>&1; then
    cp "$work/slip.txt" "$work/in/slip.txt"
    printf '%-28s %12s instructions\n' "drawn road" "$(bench_count "$bin/qdxprintslip" "$work/in/slip.txt" "$queue")"
    cancel -a "$queue" >/dev/null 2>&1 || true
  fi
fi
