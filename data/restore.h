// Loads of text files into the database: the SQL-literal CSV of one table,
// the business-day and menu back-ups (TABLECSV sections), head office's
// shared-data, settings, customer and "TABLECSV:" files.
//
// Every file is read whole and checked before anything is written: the
// tables come from the schema (matched without regard to case), every
// header name must be a column of its table, and every piece must be a
// literal that fits its column (data/sql_literal_reader.h). Values reach the
// database bound, dates in the dialect's form (on SQLite the ISO text the
// rest of the program writes; date columns without a time). A file that
// does not read, or an insert that fails, leaves the database as it was:
// the deletes and inserts of one load run in one transaction.
#pragma once

#include <QString>
#include <QVariant>

namespace qdx {

class DbConnection;

// One table's SQL-literal CSV into `table` on `conn` (null: the shared
// connection) in one transaction; `rowsRead` gets the data rows. Error box
// "LoadTextToDB".
bool LoadTextToDB(const QString& path, const QString& table, DbConnection* conn, qint64& rowsRead);
// The checking twin: a row whose count of values differs from the header's,
// or that does not read, is logged ("行號:" n "欄位數不符," line) and
// skipped; a failed insert logs the line, the statement and the error and
// the next row follows. True when the file was read to its end.
bool LoadText2DB(const QString& path, const QString& table, DbConnection* conn, qint64& rowsRead, qint64& notInserted);

// Restores one business day from its back-up: the day comes from characters
// 3 to 10 of the file name (YYYYMMDD); the day's rows are deleted and every
// section inserted in one transaction. `lastSectionRows` gets the rows of
// the last section.
bool LoadDDfile(const QString& path, qint64& lastSectionRows);
// Deletes one business day's transaction rows on the shared connection (in
// one transaction). False when `day` is not a date.
bool ClearTxnData(const QVariant& day);
// Replaces each table of a TABLECSV file on `conn` (null: shared) with the
// file's rows, all in one transaction. The secret parameters of xxPARAM
// (isSecretParamId) that the file does not carry keep their rows.
bool LoadMenu(const QString& path, DbConnection* conn);
// Head office's shared-data file on the shared connection, like LoadMenu;
// FILEDATE lines are skipped. False when the file does not exist.
bool LoadStoreMenu(const QString& path);
// True when the shared-data file's FILEDATE is later (as text) than the
// parameter LastFileDate, or either is missing; `fileDate` gets the date.
bool CanUpdateData(const QString& path, QString& fileDate);
// Head office's settings file: "PARAM,id,value" and
// "CODE,type,code,description,remark" lines. Secret values are logged as
// "***" and stored as given.
bool LoadStoreXXFile(const QString& path);
// New customers from a customer file; existing ones are never changed.
bool LoadCustUpdate(const QString& path, qint64& rowsRead, qint64& added, qint64& failed);
// A "TABLECSV:" file on `conn`, one transaction per table (a failing table
// is rolled back, the tables before it stay).
bool LoadCSVtables(const QString& path, DbConnection* conn);

} // namespace qdx
