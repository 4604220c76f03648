// The canonical text dump of a printing-control document: a head line, then
// one line per item in page order and, within a page, printing order.
// Numbers are whole twips; texts are quoted with \" \\ \r \n \t escaped.
// Layout tests compare these dumps, so the format only ever grows at the end
// of a line.
//
//   document job="..." device="..." pages=N size=WxH margins=L,T,R,B
//   p1 text x=90 y=0 w=1625 h=325 font="細明體" size=13 bold=0 align=L "text"
//   p1 row x=90 y=325 h=325 font="細明體" size=12 bold=0 border=0 cols="<2250|^700|>700" cells="品名|數量|金額"
//   p1 line x=90 y=650 x2=3770 y2=650
//   p1 box x=90 y=100 x2=3890 y2=8100
//   p1 textbox x=.. y=.. w=.. h=.. font=.. size=.. bold=.. align=C "text"
//   p1 picture x=800 y=500 w=1200 h=600 image=64x32
//   p1 raw n=3 hex="1B 40 0A"
// Text items add white=1 when white on black and color=RRGGBB when not black;
// rows add shade=RRGGBB and header=1 when set.
#pragma once

#include "platform/print_document.h"

#include <QString>

namespace qdx {

QString dumpDocument(const PrintModel& doc);

// Writes the dump into QDX_TRACE_DIR (when set) as one new file per job;
// returns the file's path, or empty when nothing was written.
QString writeTraceDump(const PrintModel& doc);

} // namespace qdx
