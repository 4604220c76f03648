// The store's day-end back-ups, each a table of sections run by one engine
// (data/backup_sections.h): the business-day TABLECSV file of 21 transaction
// tables, the menu and master TABLECSV file (from the shared connection or a
// given one), and the menu database's tables as one file per table.
#pragma once

#include "core/safe_file.h"
#include "data/backup_sections.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace qdx {

class DbConnection;

// The sections of the business-day back-up for an edition (`CustApp`) and
// the InvE2DD parameter ("S" lines below 1, "Y" every line, else none).
std::vector<BackupSection> businessDaySections(const QString& custApp, const QString& invE2dd);
// The menu and master sections; `full` adds the stamps of MENUTYPE and
// MENUITEM and xxCODE's ProgCode, and stops on a failed TBLAREA write.
std::vector<BackupSection> menuSections(bool full);
std::vector<BackupSection> idMenuSections();

// One business day (a date or a date text such as CurOPDate) into a new
// TABLECSV file at `path`. True when every section was written; a failing
// section of 14 to 21 is recorded in the error file, the later ones still
// follow, and the result is False.
bool DailTXNbackup(const QVariant& day, const QString& path);
// The menu and master tables appended to `path`; False with nothing written
// when TBLAREA is empty.
bool DailyMenuBackup(const QVariant& unused, const QString& path);
// The same from `conn` (null: the shared connection), without the extra
// columns.
bool GenDDMenu(const QVariant& unused, const QString& path, DbConnection* conn = nullptr);
// The menu database (connection string `connStr`, empty: MenuDBConnStr)
// into `folder`, one KEY.TXT per table, without any password.
bool DailyIDMenuBackup(const QString& folder, const QString& connStr = QString());

} // namespace qdx
