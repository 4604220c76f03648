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

# The same slip drawn on a system printer: a CUPS PDF printer (cups-pdf),
# which writes each job as a PDF file.
echo "== the same slip drawn on the CUPS printer QDX-PDF (cups-pdf)"
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
if ! lpstat -r 2>/dev/null | grep -q "is running"; then
  $SUDO mkdir -p /run/cups
  $SUDO cupsd </dev/null >/dev/null 2>&1   # errors go to its error_log
  for _ in $(seq 50); do lpstat -r 2>/dev/null | grep -q "is running" && break; sleep 0.1; done
fi
# Its default paper is an 80-mm roll (80 x 297 mm), so the PDF looks like the
# slip a receipt printer gives; made again each time, so an older QDX-PDF on
# A4 gets the roll too.
rollppd="$demo/QDX-PDF-roll80.ppd"
python3 "$top/scripts/roll_ppd.py" /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd "$rollppd" 80 297
$SUDO lpadmin -p QDX-PDF -E -v cups-pdf:/ -P "$rollppd" 2>/dev/null
# cups-pdf writes into the home of the user who sent the job ("Out" in
# /etc/cups/cups-pdf.conf: ${HOME}/PDF).
pdfdir="$(getent passwd "$(id -un)" | cut -d: -f6)/PDF"
before="$(ls -t "$pdfdir"/*.pdf 2>/dev/null | head -1 || true)"
cp "$top/samples/sample-slip.txt" "$demo/slip.txt"
rc=0
QDX_HOME="$demo/prog" QDX_TRACE_DIR="$demo/trace" "$build/bin/qdxprintslip" "$demo/slip.txt" QDX-PDF || rc=$?
echo "exit code: $rc"
pdf=""
for _ in $(seq 100); do
  pdf="$(ls -t "$pdfdir"/*.pdf 2>/dev/null | head -1 || true)"
  [ -n "$pdf" ] && [ "$pdf" != "$before" ] && break
  pdf=""; sleep 0.2
done
if [ -n "$pdf" ]; then echo "== the PDF landed in: $pdf"; else echo "== no PDF yet in $pdfdir (see /var/log/cups/cups-pdf-QDX-PDF_log)"; fi
echo "== what the printing control drew ($demo/trace):"
cat "$demo/trace"/*.txt
