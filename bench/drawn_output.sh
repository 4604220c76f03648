#!/usr/bin/env bash
# Writes what the drawn road puts on paper, to compare a build before and
# after a change to how it draws: the bench's 40-line slip as the program
# sends it to a CUPS raw queue (caught on a local socket), by the Qt program
# (road-qt, which records the slip's faces) and then by qdxprintslip itself
# (road: the plain drawn program where the build has it), the same slip by
# PreviewSlip, and the sample document of fonts, a table and a barcode
# (qdxtestfonts, built with the tests); for each the PDF, its text (pdftotext -layout), its
# fonts (pdffonts) and its pages at 150 dpi (pdftoppm).
# Usage: bench/drawn_output.sh BUILD_DIR OUT_DIR
#        then: diff -r OUT_BEFORE OUT_AFTER -x '*.pdf'
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?build dir}" && pwd)"
out="${2:?output dir}"
mkdir -p "$out"; out="$(cd "$out" && pwd)"
bin="$build/bin"
. "$top/bench/drawn_bench_lib.sh"
queue="qdx-drawn-output-$$"
bench_on_exit+=('[ -n "${catcher:-}" ] && kill "$catcher" 2>/dev/null')

export QDX_HOME="$work/prog" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" QDX_HEADLESS=1 QT_QPA_PLATFORM=offscreen
mkdir -p "$QDX_HOME" "$XDG_CONFIG_HOME" "$work/in"
bench_demo_slip "$work/slip.txt"

pages() {   # name pdf
  pdftotext -layout "$2" "$out/$1.txt"
  pdffonts "$2" | awk 'NR>2 {print $1, $2, $3, $4}' >"$out/$1.fonts"
  pdftoppm -r 150 -png "$2" "$out/$1"
  cp "$2" "$out/$1.pdf"
}

"$bin/qdxcall" PreviewSlip "$work/slip.txt" "$work/preview" >/dev/null
pages preview "$work/preview.pdf"
"$bin/qdxtestfonts" own sample "$work/sample.pdf"
pages sample "$work/sample.pdf"

if lpstat -r 2>/dev/null | grep -q "is running"; then
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  python3 - "$port" "$work/job-qt.pdf" "$work/job.pdf" <<'PY' &
import socket, sys
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1]))); s.listen(1)
for name in sys.argv[2:]:   # one job a connection, in order
    c, _ = s.accept()
    with open(name, "wb") as f:
        while True:
            b = c.recv(65536)
            if not b: break
            f.write(b)
    c.close()
PY
  catcher=$!
  sleep 0.3
  bench_add_queue "$queue" "socket://127.0.0.1:$port"
  "$bin/qdxcall" SaveSetting QDX6 PRINTERS "$queue" PDF >/dev/null
  cp "$work/slip.txt" "$work/in/slip.txt"
  "$bin/qdxprintslip-qt" "$work/in/slip.txt" "$queue"
  while [ ! -s "$work/job-qt.pdf" ] || lpstat -o "$queue" 2>/dev/null | grep -q .; do sleep 0.1; done
  cp "$work/slip.txt" "$work/in/slip.txt"
  "$bin/qdxprintslip" "$work/in/slip.txt" "$queue"
  for _ in $(seq 1 100); do kill -0 "$catcher" 2>/dev/null || break; sleep 0.1; done
  wait "$catcher" 2>/dev/null || true; catcher=
  pages road-qt "$work/job-qt.pdf"
  pages road "$work/job.pdf"
else
  echo "road: skipped (no CUPS)" >&2
fi
ls "$out"
