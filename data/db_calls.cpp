// qdxcall registrations of the connection layer, the generic routines and
// the schema commands. Routines that need the shared connection open it from
// GCNT the first time (EnsureDBConn).
#include "core/calls.h"
#include "core/log.h"
#include "common/conn_string.h"
#include "data/connection.h"
#include "data/db_call.h"
#include "common/credentials.h"
#include "data/dialect.h"
#include "data/generic_queries.h"
#include "data/sample_shop.h"
#include "data/schema.h"

#include <algorithm>
#include <iostream>
#include <string>

namespace qdx {
namespace {

// Copies the arguments from position `first` to the end as texts, to be bound to the statement's
// "?" placeholders. For getRst called with "sql", "5", "x", valuesFrom(a, 1) gives {"5", "x"};
// when `first` is past the last argument the list is empty.
QVariantList valuesFrom(const CallArgs& a, qsizetype first) {
    QVariantList v;
    for (qsizetype i = first; i < a.count(); ++i) v << a.str(i);
    return v;
}

// The current row of a record set as by-reference values: the column names
// and the row's texts, tab-separated.
void rowRefs(CallArgs& a, RecordSet& rs) {
    // A closed or exhausted set writes no references, so "fields" and "row" keep whatever the
    // caller held before.
    if (!rs.isOpen() || rs.eof()) return;
    QStringList names, values;
    // Both lists are filled in column order, so the n-th tab-separated name belongs to the n-th
    // value.
    for (int i = 0; i < rs.fieldCount(); ++i) {
        names << rs.fieldName(i);
        values << rs.text(i);
    }
    a.setRef(QStringLiteral("fields"), names.join(QLatin1Char('\t')));
    a.setRef(QStringLiteral("row"), values.join(QLatin1Char('\t')));
}

// One connection slot for the Connect* procedures below, created on first use and kept for the
// rest of the process. Each connector receives it by reference, so a later connect may replace
// what an earlier one left there.
DbConnPtr& scratchConnection() {
    static DbConnPtr c;
    return c;
}

// Hands the four process-wide dialect values back by reference, so the caller sees what the open
// or SetDBType chose.
void dialectRefs(CallArgs& a) {
    a.setRef(QStringLiteral("DBType"), DBType);
    a.setRef(QStringLiteral("SQLNow"), SQLNow);
    a.setRef(QStringLiteral("DateQuote"), DateQuote);
    a.setRef(QStringLiteral("SQLNewRNo"), SQLNewRNo);
}

} // namespace

QDX_REGISTER_CALLS {
    registerCall("EnsureDBConn", "", 0, [](CallArgs& a) -> CallResult {
        // Registered with registerCall because it opens the connection itself. The dialect
        // references are reported even when the open fails, and then hold whatever values were set
        // before.
        const bool ok = EnsureDBConn();
        dialectRefs(a);
        return ok;
    });
    registerDbCall("SetDBType", "[typeText]", 1, [](CallArgs& a) -> CallResult {
        // A null connection makes SetDBType use DBConn, and an empty text makes it read that
        // connection's string.
        SetDBType(nullptr, a.str(0));
        dialectRefs(a);
        return {};
    });
    registerCall("ConnectADO", "connStr [commandTimeout]", 2, [](CallArgs& a) -> CallResult {
        // The command time-out is passed only when a second argument exists; otherwise
        // ConnectADO's empty optional default applies.
        return a.has(1) ? ConnectADO(a.str(0), scratchConnection(), a.whole(1))
                        : ConnectADO(a.str(0), scratchConnection());
    });
    registerCall("ConnectADO3T", "connStr", 1, [](CallArgs& a) -> CallResult { return ConnectADO3T(a.str(0), scratchConnection()); });
    registerCall("ConnectADB", "connStr", 1, [](CallArgs& a) -> CallResult { return ConnectADB(a.str(0)); });
    // The password comes on the next input line, never on the command line.
    registerCall("ConnectSQL", "server catalog user (password on the next input line)", 3, [](CallArgs& a) -> CallResult {
        std::string line;
        // A missing input line leaves the password empty and the connect still runs.
        if (!std::getline(std::cin, line)) line.clear();
        // Drops the carriage return that CRLF input leaves at the end of the line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const QString password = QString::fromStdString(line);
        // The password has already been copied into a QString, so the std::string buffer is
        // overwritten with zeros before the call.
        std::fill(line.begin(), line.end(), '\0');
        return ConnectSQL(a.str(0), a.str(1), a.str(2), password, scratchConnection());
    });
    registerCall("ConnectMDB", "path", 1, [](CallArgs& a) -> CallResult { return ConnectMDB(a.str(0), scratchConnection()); });
    registerCall("InitGCNT", "[apid] [timeout]", 2, [](CallArgs& a) -> CallResult { return InitGCNT(a.str(0), a.str(1)); });
    registerCall("SetINIGCNT", "", 0, [](CallArgs&) -> CallResult { return SetINIGCNT(); });
    registerCall("InitINIgCNT", "", 0, [](CallArgs&) -> CallResult { return InitINIgCNT(); });
    registerCall("InitINIgCNT_S", "", 0, [](CallArgs&) -> CallResult { return InitINIgCNT_S(); });
    registerCall("HidePassword", "connStr", 1, [](CallArgs& a) -> CallResult { return HidePassword(a.str(0)); });
    registerDbCall("GetDBServerDate", "", 0, [](CallArgs&) -> CallResult {
        // The server date is turned into text; it is null when the kind of database cannot tell.
        return RecordSet::textOf(GetDBServerDate());
    });
    registerDbCall("CheckDBSizeMB", "[limitMB]", 1, [](CallArgs& a) -> CallResult {
        // With no argument CheckDBSizeMB uses its own default limit of 1228.
        return a.has(0) ? CheckDBSizeMB(a.number(0)) : CheckDBSizeMB();
    });
    registerCall("ShowADOErrors", "", 0, [](CallArgs&) -> CallResult {
        ShowADOErrors(DBConn.get());
        return {};
    });
    registerCall("SetDBPassword", "id (password on the next input line)", 1, [](CallArgs& a) -> CallResult {
        // The id defaults to "GCNT" when no argument is given.
        const QString id = a.str(0, QStringLiteral("GCNT"));
        std::string line;
        // Unlike ConnectSQL, a missing input line stores nothing and gives false.
        if (!std::getline(std::cin, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return storeDbPassword(id, QString::fromStdString(line));
    });

    registerDbCall("getRst", "sql [value...]", AnyNumberOfArgs, [](CallArgs& a) -> CallResult {
        RecordSet rs;
        // getRst fills rs; rowRefs then reports its current row only when the set is open and not
        // at its end.
        const bool found = getRst(a.str(0), rs, valuesFrom(a, 1));
        rowRefs(a, rs);
        return found;
    });
    registerDbCall("getRec", "table condition [value...]", AnyNumberOfArgs, [](CallArgs& a) -> CallResult {
        RecordSet rs;
        // The table and condition take positions 0 and 1, so the bound values start at position 2.
        const bool found = getRec(a.str(0), a.str(1), rs, valuesFrom(a, 2));
        rowRefs(a, rs);
        return found;
    });
    registerDbCall("getRecByRNo", "table rno", 2, [](CallArgs& a) -> CallResult {
        RecordSet rs;
        const bool found = getRecByRNo(a.str(0), a.str(1), rs);
        rowRefs(a, rs);
        return found;
    });
    registerDbCall("QryByKey", "table column number", 3, [](CallArgs& a) -> CallResult {
        RecordSet rs;
        const bool found = QryByKey(a.str(0), a.str(1), a.str(2), rs);
        rowRefs(a, rs);
        return found;
    });
    registerDbCall("QryByKeyText", "table column text", 3, [](CallArgs& a) -> CallResult {
        RecordSet rs;
        // QryByKeyText takes the record set by pointer, unlike the other lookups.
        const bool found = QryByKeyText(a.str(0), a.str(1), a.str(2), &rs);
        rowRefs(a, rs);
        return found;
    });
    registerDbCall("GetRecCount", "sql [value...]", AnyNumberOfArgs, [](CallArgs& a) -> CallResult {
        return GetRecCount(a.str(0), valuesFrom(a, 1));
    });
    registerDbCall("GetNextRNo", "table", 1, [](CallArgs& a) -> CallResult {
        return GetNextRNo(a.str(0));
    });
    registerDbCall("DelByRNo", "table rno", 2, [](CallArgs& a) -> CallResult {
        return DelByRNo(a.str(0), a.str(1));
    });
    registerDbCall("DelByKey", "table column text", 3, [](CallArgs& a) -> CallResult {
        return DelByKey(a.str(0), a.str(1), a.str(2));
    });
    registerDbCall("DelByPKey", "table column text", 3, [](CallArgs& a) -> CallResult {
        return DelByPKey(a.str(0), a.str(1), a.str(2));
    });
    registerDbCall("DelTable", "table [condition] [value...]", AnyNumberOfArgs, [](CallArgs& a) -> CallResult {
        // Values bound to the optional condition start at position 2; the third argument of
        // DelTable is passed as null.
        return DelTable(a.str(0), a.str(1), nullptr, valuesFrom(a, 2));
    });
    registerCall("FieldDscp", "value", 1, [](CallArgs& a) -> CallResult { return FieldDscp(a.str(0)); });

    // On a new machine the DAT folder of the SQLite file may not exist yet.
    registerCall("InitSchema", "", 0, [](CallArgs&) -> CallResult {
        // The folder must exist before the connection opens, so this runs before EnsureDBConn.
        // That is also why InitSchema is registered with registerCall and not registerDbCall.
        const QString made = makeDatFolderForSqlite();
        if (!made.isEmpty()) WriteLog(QStringLiteral("InitSchema: made the folder ") + made);
        EnsureDBConn();
        return InitSchema();
    });
    registerDbCall("LoadSample", "", 0, [](CallArgs&) -> CallResult {
        return LoadSample();
    });
    registerCall("SchemaSQL", "dbType (SQLITE or PG_SQL)", 1, [](CallArgs& a) -> CallResult {
        // Needs no connection. The type defaults to SQLITE and is upper-cased; the statements are
        // joined with ";\n" and a final ";" is added, so A and B give "A;\nB;".
        return schemaStatements(a.str(0, QStringLiteral("SQLITE")).toUpper()).join(QStringLiteral(";\n")) + QLatin1Char(';');
    });
}

} // namespace qdx
