// Day-end files that leave the store for other systems: the e-invoice lines
// and the e-invoice log of a day (SQL-literal CSV, "InvD<YYYYMMDD>_<store>.txt"
// and "InvL<YYYYMMDD>_<store>.txt" in DAT), and one TABLECSV transfer file per
// advance order ("PO<order>_<store>.txt"), copied to a hand-over folder.
// A store code or order number that could leave the folder (a separator,
// "..", a control character) is refused with an error record and no file.
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

namespace qdx {

// File names of the e-invoice day files.
QString invEBackupName(const QDate& day, const QString& store);
QString invELogBackupName(const QDate& day, const QString& store);

// The e-invoice lines of `day` into DAT (or `folder` when DAT is missing);
// then the file of 200 days before goes, and the *.txt files of tomorrow's
// day-of-month folder under the per-user setting QDX6/IP/InvE_BakDir.
void DailyInvEBakup(const QVariant& day, const QString& folder);
// The e-invoice log of `day` the same way; the file of one month before goes.
void GenInvElogBakup(const QVariant& day, const QString& folder);
// The transfer file of one advance order in `folder`: True when its PO_H
// section was written; a gone order leaves the single line TABLECSV_DELETE
// and gives False.
bool GenPOFile(const QString& folder, const QString& orderNo);
// Every advance order changed on `day` (00:00 up to the next day) into DAT,
// each copied into the folder PO inside `handOver`.
void genUpdPOFiles(const QVariant& day, const QString& handOver);

} // namespace qdx
