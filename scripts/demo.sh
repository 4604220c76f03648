#!/usr/bin/env bash
# Prints the sample slip as ESC/POS bytes to COM1, mapped to a file in a demo
# program folder, and shows the bytes and the log.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$top/build}"
demo="$build/demo"
rm -rf "$demo"
mkdir -p "$demo/prog" "$demo/DAT"
printf '[PORTS]\r\nCOM1=%s\r\n' "$demo/COM1.bin" > "$demo/prog/ports.ini"
cp "$top/samples/sample-slip.txt" "$demo/slip.txt"

echo "== qdxprintslip $demo/slip.txt COM1"
rc=0
QDX_HOME="$demo/prog" "$build/bin/qdxprintslip" "$demo/slip.txt" COM1 || rc=$?
echo "exit code: $rc"
echo "== bytes sent to COM1 ($demo/COM1.bin):"
xxd "$demo/COM1.bin"
echo "== log ($demo/prog/QDXPrintSlip.log, Big5):"
iconv -f CP950 -t UTF-8 "$demo/prog/QDXPrintSlip.log"
echo "== the slip moved into $demo/prog/BAK:"
ls "$demo/prog/BAK"
