#!/usr/bin/env bash
# Quick start: one order of the sample shop (A02-1, settled with check 0001)
# printed as an order slip, a kitchen list, a label and a guest check on the
# CUPS PDF printer QDX-PDF (an 80-mm roll), the label on QDX-PDF-LABEL (40 x 30
# mm labels); each is made when missing. Names each PDF.
#
# Runs from a checkout (scripts/quickstart.sh, with the programs of build/bin)
# or as the package installs it (/usr/share/qdxprintslip/quickstart.sh, with
# the installed programs).
#
# Environment (all optional):
#   BUILD_DIR                      a checkout's build folder (default: build/ of the checkout)
#   QDX_QUICKSTART_DIR             the demo folder (default: $BUILD_DIR/quickstart in a
#                                  checkout, ~/qdxprintslip-quickstart when installed): made
#                                  when missing; an empty folder or an earlier demo (one that
#                                  holds the script's mark) is used, any other folder is
#                                  refused. Only what the script makes is ever deleted, never
#                                  the folder or a file of the user's.
#   QDX_QUICKSTART_PRINTER         the printer of the four documents (default: QDX-PDF)
#   QDX_QUICKSTART_LABEL_PRINTER   the label's printer (default: QDX-PDF-LABEL, a
#                                  cups-pdf queue on 40 x 30 mm labels, made when missing)
#   QDX_NOW                        the clock (default: 2026-03-04 13:00:00)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ -f "$here/../CMakeLists.txt" ]; then
  # A checkout: scripts/ beside the build folder.
  top="$(cd "$here/.." && pwd)"
  build="${BUILD_DIR:-$top/build}"
  qdxcall="$build/bin/qdxcall"
  roll_ppd="$top/scripts/roll_ppd.py"
  demo="${QDX_QUICKSTART_DIR:-$build/quickstart}"
  missing="run scripts/setup.sh (or scripts/build.sh) first"
else
  # Installed: PREFIX/share/qdxprintslip, the programs in PREFIX/bin.
  qdxcall="$(cd "$here/../../bin" 2>/dev/null && pwd)/qdxcall"
  roll_ppd="$here/roll_ppd.py"
  demo="${QDX_QUICKSTART_DIR:-$HOME/qdxprintslip-quickstart}"
  missing="is the package qdxprintslip installed whole?"
fi
printer="${QDX_QUICKSTART_PRINTER:-QDX-PDF}"
label_printer="${QDX_QUICKSTART_LABEL_PRINTER:-}"
cups_pdf_ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd

# What the script makes in the demo folder; only these are ever deleted, to
# start afresh. The folder is the demo's only when it is empty or holds the
# mark the script leaves: a regular file of this user's, never a link (a
# link there could name any file). Names alone prove nothing: a shop's own
# folder holds prog/ and DAT/ too. A folder whose entries cannot be listed
# (another user's drop folder, mode 0733) is not empty: it is refused.
mark=".qdxprintslip-quickstart"
made=(prog DAT LOG config trace pdf)
demo_is_ours() {
  local m="$demo/$mark" entries
  if [ -L "$m" ] || [ -e "$m" ]; then
    [ ! -L "$m" ] && [ -f "$m" ] && [ -O "$m" ]
    return
  fi
  entries="$(ls -A -- "$demo" 2>/dev/null)" || return 1
  [ -z "$entries" ]
}
if [ -e "$demo" ] && [ ! -d "$demo" ]; then
  echo "quickstart: $demo is not a folder; set QDX_QUICKSTART_DIR to a new or empty folder" >&2
  exit 1
fi
if [ -d "$demo" ] && ! demo_is_ours; then
  echo "quickstart: $demo holds files of its own and is no earlier demo; nothing in it was touched." >&2
  echo "quickstart: set QDX_QUICKSTART_DIR to a new or empty folder" >&2
  exit 1
fi

if [ ! -x "$qdxcall" ]; then
  echo "quickstart: $qdxcall is missing; $missing" >&2
  exit 1
fi
if ! lpstat -r 2>/dev/null | grep -q "is running"; then
  echo "quickstart: the CUPS scheduler is not running (packages cups and printer-driver-cups-pdf; systemctl start cups)" >&2
  exit 1
fi

SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
# A cups-pdf printer whose default paper is a roll of WIDTH x LENGTH mm.
make_pdf_printer() {
  local name="$1" width="$2" length="$3" ppd
  if [ ! -f "$cups_pdf_ppd" ]; then
    echo "quickstart: $cups_pdf_ppd is missing (package printer-driver-cups-pdf)" >&2
    return 1
  fi
  ppd="$(mktemp -d)"
  python3 "$roll_ppd" "$cups_pdf_ppd" "$ppd/roll.ppd" "$width" "$length" &&
    $SUDO lpadmin -p "$name" -E -v cups-pdf:/ -P "$ppd/roll.ppd" 2>/dev/null || true
  rm -rf "$ppd"
  lpstat -v "$name" >/dev/null 2>&1
}
if ! lpstat -v "$printer" >/dev/null 2>&1; then
  if [ "$printer" != "QDX-PDF" ] || ! make_pdf_printer QDX-PDF 80 297; then
    echo "quickstart: the CUPS printer $printer does not exist and could not be made" >&2
    exit 1
  fi
  echo "== made the CUPS PDF printer QDX-PDF (an 80-mm roll)"
fi

# A label printer's document is a page per label: on the 80-mm roll of
# QDX-PDF each label would take a 297-mm page, so the label goes to a PDF
# printer with label paper.
if [ -z "$label_printer" ]; then
  label_printer="$printer"
  if [ "$printer" = "QDX-PDF" ]; then
    if ! lpstat -v QDX-PDF-LABEL >/dev/null 2>&1 && make_pdf_printer QDX-PDF-LABEL 40 30; then
      echo "== made the CUPS PDF printer QDX-PDF-LABEL (40 x 30 mm labels)"
    fi
    lpstat -v QDX-PDF-LABEL >/dev/null 2>&1 && label_printer="QDX-PDF-LABEL"
  fi
fi

# A program folder of its own: prog/ (QDX_HOME) and DAT/ beside it, with
# DAT/IDPARAM.INI (Big5) naming the shop and the SQLite file DAT/QDX6.db.
mkdir -p "$demo"
# The mark is put in place by a rename, which replaces whatever stands at
# its name and never writes through a link.
mark_tmp="$(mktemp "$demo/.qdxprintslip-mark.XXXXXX")"
echo "made by the QDXPrintSlip quick start; its prog, DAT, LOG, config, trace and pdf are deleted on each run" > "$mark_tmp"
mv -fT -- "$mark_tmp" "$demo/$mark"
for name in "${made[@]}"; do rm -rf "${demo:?}/$name"; done
rm -f "$demo"/stderr-[0-9]*.txt
mkdir -p "$demo/prog" "$demo/DAT"
printf '[PARAM]\r\nCustName=好味小館\r\nGCNT=Provider=SQLite3;Data Source=QDX6.db;\r\n' |
  iconv -f UTF-8 -t CP950 > "$demo/DAT/IDPARAM.INI"
export QDX_HOME="$demo/prog"
export QDX_HEADLESS=1                       # message boxes go to standard error
export XDG_CONFIG_HOME="$demo/config"       # per-user settings of the demo only
export QDX_TRACE_DIR="$demo/trace"          # a text dump of each drawn document
export QDX_NOW="${QDX_NOW:-2026-03-04 13:00:00}"

# cups-pdf writes each job of a cups-pdf queue into ~/PDF of the sending user
# ("Out" in /etc/cups/cups-pdf.conf); a job title that begins with "." gives
# a hidden file, so the folder is listed with find.
pdfdir="$(getent passwd "$(id -un)" | cut -d: -f6)/PDF"
is_pdf_queue() { lpstat -v "$1" 2>/dev/null | grep -q "cups-pdf:"; }
# Before the first cups-pdf job the folder is not there yet: no PDFs.
pdfs() { { find "$pdfdir" -maxdepth 1 -name '*.pdf' 2>/dev/null || true; } | sort; }

step=0
failed=0
declare -a summary
# Runs one qdxcall session (lines on standard input) that prints one
# document on $2, then names the PDF it became.
print_doc() {
  local what="$1" queue="$2" file="$3" input="$4"
  local before out new=""
  step=$((step + 1))
  before="$(pdfs)"
  echo "== $step. $what on $queue"
  out="$(printf '%b' "$input" | "$qdxcall" - 2>"$demo/stderr-$step.txt")" || true
  # The printing call is the session's last: its result is the last
  # True/False line, its by-reference values follow it (the settings
  # loaded before it print theirs too, left out here).
  out="$(echo "$out" | awk '/^(True|False)$/ { n = NR } { line[NR] = $0 } END { for (i = n; i <= NR; i++) print line[i] }')"
  echo "$out" | sed 's/^/   /'
  if [ "$(echo "$out" | head -1)" != "True" ]; then
    echo "   not printed; see $demo/stderr-$step.txt and $demo/LOG/qdxcall.ERR" >&2
    failed=1
    summary+=("$what: NOT PRINTED")
    return
  fi
  if ! is_pdf_queue "$queue"; then
    summary+=("$what: sent to $queue")
    return
  fi
  # The PDF is whole once it is there and CUPS holds no job of the queue.
  for _ in $(seq 150); do
    new="$(comm -13 <(echo "$before") <(pdfs) | tail -1)"
    [ -n "$new" ] && [ -z "$(lpstat -o "$queue" 2>/dev/null)" ] && break
    sleep 0.2
  done
  if [ -z "$new" ]; then
    echo "   no PDF yet in $pdfdir (see /var/log/cups/cups-pdf-${queue}_log)" >&2
    failed=1
    summary+=("$what: no PDF in $pdfdir")
    return
  fi
  mkdir -p "$demo/pdf"
  cp "$new" "$demo/pdf/$file"
  echo "   PDF: $new"
  summary+=("$what: $demo/pdf/$file")
}

echo "== the sample shop in $demo/DAT/QDX6.db (clock $QDX_NOW)"
printf 'InitSchema\nLoadSample\n' | "$qdxcall" - | paste -sd' ' | sed 's/^/   InitSchema, LoadSample: /'
# The label's bell (a raw job of drawer-pulse bytes) would become an empty PDF.
"$qdxcall" SaveSetting QDX6 KP chkNoBell Y >/dev/null

print_doc "order slip of A02-1 (PrintOrderS1)" "$printer" 1-order-slip.pdf \
  "InitGlobal\nInitQDX6\nPrintOrderS1\tA02-1\t11:45:00\tFalse\t\t\t$printer\n"
print_doc "kitchen list of A02-1, port K1 (frmTMSlip.PrintKPort)" "$printer" 2-kitchen-list.pdf \
  "InitGlobal\nInitQDX6\nfrmTMSlip.PrintKPort\tA02-1\t11:45:00\tK1\t$printer\tY\tN\n"
print_doc "labels of A02-1, port K2 (frmL90.PrintKPort)" "$label_printer" 3-labels.pdf \
  "InitGlobal\nInitQDX6\nfrmL90.PrintKPort\tA02-1\t11:45:00\tK2\t$label_printer\t\tWINP35\n"
print_doc "guest check 0001 (PrintCheckS1)" "$printer" 4-guest-check.pdf \
  "PrintCheckS1\t$printer\t0001\tFalse\n"

echo "== what was drawn, as text: $QDX_TRACE_DIR"
echo "== the four documents:"
for line in "${summary[@]}"; do echo "   $line"; done
exit "$failed"
