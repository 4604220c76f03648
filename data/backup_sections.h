// One engine for every back-up and transfer file made of table sections: a
// routine is a table of sections (what to read, in which order, and what a
// failure of the section means) and a target (one TABLECSV file with a key
// line per section, or one SQL-literal CSV file per section in a folder).
// Every value reaches the database bound; the day conditions take a day
// stored with or without a time of day on every database. No secret
// parameter (a row of xxPARAM whose id ends in Pwd or Password) is written,
// whichever section reads that table.
#pragma once

#include <QString>
#include <QVariant>

#include <vector>

namespace qdx {

class DbConnection;

enum class SectionPolicy {
    Stop,           // any failure ends the routine with False
    KeepGoing,      // a failed query ends the routine; a file not written
                    // marks it False and the next section follows
    Optional,       // any failure writes an error record naming the
                    // section, marks the routine False, the next follows
    IfTableExists,  // Optional, and tried only when the table exists
};

struct BackupSection {
    QString key;        // "TABLECSV_" + key line, or key + ".TXT"
    QString table;
    // Select list and condition; tokens bound as values: {store} the store
    // code, {day} the business day as given (text), {on:Column} the column
    // falls on the business day, {arg} the routine's argument (an order
    // number), {bags} the pattern of plastic-bag lines.
    QString columns;
    QString condition;
    QString order;
    SectionPolicy policy = SectionPolicy::Stop;
    bool requiresRows = false;     // no rows ends the routine (nothing written)
    QString shortColumns;          // tried when the full list fails (older tables)
    QString hidePasswordColumn;    // a connection string written without passwords
    bool joinsPrevious = false;    // a second query of the previous row's section
};

struct BackupJob {
    QString procedure;             // named in error boxes and records
    bool errorBox = true;          // false: error records only
    DbConnection* conn = nullptr;  // null: the shared connection
    QVariant day;
    QString store;
    QString arg;
    // One TABLECSV file, appended to or created anew ...
    QString file;
    bool append = false;
    // ... or one SQL-literal CSV file per section in this folder. A section
    // without rows removes the older file of its table, so a later load
    // cannot bring back stale rows.
    QString folder;
    QString* errorList = nullptr;  // gets CR LF + key + "-轉出錯誤" per file not written
};

enum class BackupOutcome {
    Done,          // every section handled
    Incomplete,    // the file is complete except for sections that failed
    Stopped,       // a section stopped the routine (reported)
    NoRows,        // a section that requires rows had none; nothing written
};

BackupOutcome runBackup(const std::vector<BackupSection>& sections, const BackupJob& job);

// The header names of a select list, as the list spells them.
QStringList selectListNames(const QString& columns);

} // namespace qdx
