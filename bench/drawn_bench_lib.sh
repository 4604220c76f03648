# Shared by the drawn-road benchmarks (sourced, not run): a work folder and
# the CUPS queues a benchmark makes, both removed when it ends, the bench's
# 40-line demo slip, and instruction counts over every process of a run.

work=$(mktemp -d)
bench_queues=()
bench_on_exit=()   # more to do when the benchmark ends (e.g. stop a listener)
bench_cleanup() {
  local step q
  for step in "${bench_on_exit[@]}"; do eval "$step" || true; done
  for q in "${bench_queues[@]}"; do cancel -a "$q" >/dev/null 2>&1 || true; lpadmin -x "$q" 2>/dev/null || true; done
  rm -rf "$work"
}
trap bench_cleanup EXIT

# bench_add_queue NAME [DEVICE_URI]: a raw queue, by default to a discard
# port (a job that cannot be delivered is dropped and the queue stays open).
bench_add_queue() {
  lpadmin -p "$1" -E -v "${2:-socket://127.0.0.1:9}" -m raw -o printer-error-policy=abort-job 2>/dev/null
  bench_queues+=("$1")
}

# bench_demo_slip FILE: the bench's slip, centred, double size, 38 lines of one dish.
bench_demo_slip() {
  { printf '<CENTER>\r\n<X2>\r\n'
    for i in $(seq 1 38); do printf '%02d 牛肉麵 大碗 加辣      x1   %3d\r\n' "$i" $((i * 5 + 80)); done
  } | iconv -f UTF-8 -t BIG5 >"$1"
}

# bench_warm_faces BIN_DIR SLIP QUEUE: one run of the Qt program records the
# slip's faces (in $XDG_CACHE_HOME), so that the plain drawn program then
# draws the slip itself; the job it sent is cancelled.
bench_warm_faces() {
  cp "$2" "$work/in/slip.txt"
  "$1/qdxprintslip-qt" "$work/in/slip.txt" "$3" >/dev/null 2>&1 || true
  cancel -a "$3" >/dev/null 2>&1 || true
}

# bench_count COMMAND...: callgrind instructions summed over the run's
# processes (the plain qdxprintslip hands the drawn road to qdxprintslip-qt,
# and a failure's report to a child); the files stay in $work/cg.*.
bench_count() {
  rm -f "$work"/cg.*
  valgrind --tool=callgrind --trace-children=yes --callgrind-out-file="$work/cg.%p" "$@" >/dev/null 2>&1
  cat "$work"/cg.* 2>/dev/null | awk '/^summary:/ {n += $2} END {print n}'
}
