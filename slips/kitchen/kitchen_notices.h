// Small kitchen prints of the kitchen-slip form: per-unit token slips, the
// table-change notice and the printer test pages.
#pragma once

#include <QString>

#include <optional>

namespace qdx {

// frmTMSlip.PrintKListRonVis: one slip (its own job) per whole unit of the
// summed quantity of the order time's kitchen lines ("K…" departments, not
// port "補單", no "^" names), each with a short rule and the table name.
// True also when there is nothing to print; False on a failing query or
// job (slips already printed stay printed).
bool PrintKListRonVis(const QString& orderPID, const QString& orderTime, const QString& printer);

// frmTMSlip.PrintChgNote: "<換桌通知>", the old and the new table, a free
// note and the time of printing; the bell unless silenced.
bool PrintChgNote(const QString& printer, const QString& tblName, const QString& newTblName, const QString& note);

// frmTMSlip.TestPrint / TestPrintWin7: a sample strip (with red print, or
// without the red driver font); the test number is `qty`, 101 when missing.
// The bell always rings.
bool TestPrint(const QString& printer, std::optional<double> qty = std::nullopt);
bool TestPrintWin7(const QString& printer, std::optional<double> qty = std::nullopt);

// frmTMSlip.Test_L90P35: three pages of font sizes and margins for a label
// printer; a printer not installed gives the box "<name>未安裝" and False.
bool Test_L90P35(const QString& printer);

} // namespace qdx
