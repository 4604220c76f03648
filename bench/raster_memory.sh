#!/usr/bin/env bash
# Peak memory and time of a long drawn slip on a receipt printer:
# `qdxprintslip SLIP QUEUE` on a raw queue (the slip goes as ESC/POS raster)
# whose printer is a local sink that counts and drops the bytes. The slips
# (CASES, words of KIND:SIZE):
#   lines:N      N lines of 13 pt that fit the roll, under a double-size title
#   oneline:B    one line of B bytes (Big5 words and blanks, no line end)
#   onetags:B    one line of B bytes of tag words run together ("<X2><BOLD>...")
#   taglines:B   B bytes of 64 KB lines of such tag words
# by default lines:10000 lines:100000 oneline:1000000 oneline:5000000
# taglines:3500000 (LINES="..." gives lines:N cases alone, as before). With
# PDF=1 the queue is set to PDF, to measure the PDF road on the same slips.
# With several build folders (before, after) each runs the same slips.
# Prints per run: the case, wall and CPU seconds, peak resident KB (of the
# program and the Qt program it hands the slip to: one process), the job's
# bytes and the exit code.
# Usage: [CASES="lines:10000 oneline:1000000"] [PDF=1] bench/raster_memory.sh [BUILD_DIR...]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
builds=()
for b in "$@"; do builds+=("$(cd "$b" && pwd)"); done
[ ${#builds[@]} -gt 0 ] || builds=("$top/build")
lpstat -r 2>/dev/null | grep -q "is running" || { echo "needs a running CUPS" >&2; exit 1; }

. "$top/bench/drawn_bench_lib.sh"
queue="qdx-bench-raster-$$"
bench_on_exit+=('[ -n "${sink:-}" ] && kill "$sink" 2>/dev/null')
export QDX_HEADLESS=1 QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"

# The printer: one job a connection, its size appended to $work/jobs.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 - "$port" "$work/jobs" <<'PY' &
import socket, sys
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1]))); s.listen(4)
while True:
    c, _ = s.accept()
    n = 0
    while True:
        b = c.recv(1 << 20)
        if not b: break
        n += len(b)
    c.close()
    with open(sys.argv[2], "a") as f: f.write("%d\n" % n)
PY
sink=$!
sleep 0.3
bench_add_queue "$queue" "socket://127.0.0.1:$port"
: >"$work/jobs"

slip() {   # KIND SIZE FILE
  case "$1" in
    lines)
      { printf '<CENTER>\r\n<X2>\r\n點單號 - 0007\r\n<RESET>\r\n'
        for i in $(seq 1 $(($2 - 4))); do printf '%06d 牛肉麵 大碗 x1 %4d\r\n' "$i" $((i % 900 + 80)); done
      } | iconv -f UTF-8 -t BIG5 >"$3" ;;
    oneline)
      printf '牛肉麵 大碗 加辣 ' | iconv -f UTF-8 -t BIG5 >"$work/word"
      python3 -c 'import sys; w = open(sys.argv[1], "rb").read(); n = int(sys.argv[2]); sys.stdout.buffer.write((w * (n // len(w) + 1))[:n])' \
        "$work/word" "$2" >"$3" ;;
    onetags)
      python3 -c 'import sys; n = int(sys.argv[1]); sys.stdout.buffer.write((b"<X2><BOLD><CENTER><RESET>" * (n // 25 + 1))[:n])' "$2" >"$3" ;;
    taglines)
      python3 -c 'import sys; n = int(sys.argv[1]); line = (b"<X2><BOLD><CENTER><RESET>" * 2622)[:65534] + b"\r\n"; sys.stdout.buffer.write((line * (n // len(line) + 1))[:n])' \
        "$2" >"$3" ;;
    *) echo "unknown case $1" >&2; exit 1 ;;
  esac
}

if [ -n "${LINES:-}" ] && [ -z "${CASES:-}" ]; then CASES=$(for n in $LINES; do printf 'lines:%s ' "$n"; done); fi
printf '%-36s %-18s %9s %9s %11s %11s %4s\n' build case wall_s cpu_s peak_kb job_bytes exit
for c in ${CASES:-lines:10000 lines:100000 oneline:1000000 oneline:5000000 taglines:3500000}; do
  slip "${c%%:*}" "${c#*:}" "$work/slip-case.txt"
  for b in "${builds[@]}"; do
    home="$work/prog"; rm -rf "$home" "$work/in"; mkdir -p "$home" "$work/in"
    [ "${PDF:-}" = 1 ] && QDX_HOME="$home" "$b/bin/qdxcall" SaveSetting QDX6 PRINTERS "$queue" PDF >/dev/null
    cp "$work/slip-case.txt" "$work/in/slip.txt"
    jobs_before=$(wc -l <"$work/jobs")
    : >"$work/t"
    rc=0
    QDX_HOME="$home" "$b/bench/run_timed" "$work/t" "$b/bin/qdxprintslip" "$work/in/slip.txt" "$queue" || rc=$?
    # The job is the printer's once CUPS has passed it on.
    bytes=-
    if [ "$rc" = 0 ]; then
      for _ in $(seq 1 600); do [ "$(wc -l <"$work/jobs")" -gt "$jobs_before" ] && break; sleep 0.1; done
      bytes=$(tail -1 "$work/jobs")
    fi
    read -r wall cpu peak <"$work/t"
    awk -v b="$(basename "$(dirname "$b")")/$(basename "$b")" -v n="$c" -v w="$wall" -v c="$cpu" -v p="$peak" -v j="$bytes" -v r="$rc" \
      'BEGIN { printf "%-36s %-18s %9.2f %9.2f %11d %11s %4d\n", b, n, w / 1000, c / 1000, p, j, r }'
    cancel -a "$queue" >/dev/null 2>&1 || true
  done
done
