// The suite's tables, written once as data and turned into DDL for SQLite
// and PostgreSQL: every table has the identity RNo and the stamps FileDate
// and UpdDate; the numbering table has a unique key on its series, and
// PostgreSQL gets the numbering function getnonext.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace qdx {

class DbConnection;

struct SchemaColumn {
    QString name;
    QString kind;   // "T" text of `width`, "M" long text, "I" whole number, "N" amount, "D" date, "DT" date and time
    int width = 0;
    QString extra;  // e.g. "NOT NULL DEFAULT ''"
};

struct SchemaTable {
    QString name;
    std::vector<SchemaColumn> columns;   // without RNo, FileDate, UpdDate
    QStringList indexes;                 // "col1,col2"
    QStringList uniqueKeys;              // "col1,col2"
};

const std::vector<SchemaTable>& schemaTables();
const SchemaTable* schemaTable(const QString& name);

// The statements that create everything on a database kind ("SQLITE" or
// "PG_SQL"); each may run again without harm.
QStringList schemaStatements(const QString& dbType);

// Creates the schema on a connection in one transaction. Raises QdxError.
void createSchema(DbConnection& conn);

// qdxcall InitSchema: on the shared connection; false after an error record.
bool InitSchema();

} // namespace qdx
