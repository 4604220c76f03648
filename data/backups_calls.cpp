// qdxcall registrations of the back-up and transfer writers. A record set is
// given as a SELECT statement, a file number as the path of a file that is
// appended to; the routines read on the shared connection, which is opened
// (and the parameter-table settings loaded) the first time one needs it.
#include "core/calls.h"
#include "core/log.h"
#include "core/run_error.h"
#include "core/trap.h"
#include "data/backups.h"
#include "data/call_settings.h"
#include "data/connection.h"
#include "data/db_call.h"
#include "data/local_export.h"
#include "data/qdx6_settings.h"
#include "data/table_csv.h"
#include "data/transfer_files.h"

#include <QFile>

namespace qdx {
namespace {

// A record set from a SELECT statement given on the command line; other
// statements are refused so a back-up call can never change data.
RecordSet selectSet(const QString& sql) {
    const QString head = sql.trimmed().left(6);
    if (head.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) != 0)
        throw QdxError(ErrInvalidArgument, QStringLiteral("a record set is given as a SELECT statement"));
    EnsureDBConn();
    return requireConnection().query(sql);
}

// Runs `work` on a SELECT's record set and the file at `path` opened for
// appending (the caller's open file number).
template <class Work>
CallResult withSetAndFile(const QString& proc, const QString& sql, const QString& path, Work work) {
    return trapped(proc, [&] {
        RecordSet rs = selectSet(sql);
        std::unique_ptr<SafeFileWriter> f = openTextOut(path, true);
        // What the routine wrote stays, whatever its result.
        const CallResult result = work(rs, f->device(), tableOfSelect(sql));
        f->commit();
        return result;
    }, CallResult(false));
}

DbConnPtr& givenConnection() {
    static DbConnPtr c;
    return c;
}

} // namespace

QDX_REGISTER_CALLS {
    registerCall("SaveRST2CSV", "select path [append]", 3, [](CallArgs& a) -> CallResult {
        const bool append = a.flag(2);
        return trapped(QStringLiteral("SaveRST2CSV:") + a.str(1), [&] {
            RecordSet rs = selectSet(a.str(0));
            return CallResult(SaveRST2CSV(rs, a.str(1), append, tableOfSelect(a.str(0))));
        }, CallResult(false));
    });
    registerCall("SaveDDTable", "title select path", 3, [](CallArgs& a) -> CallResult {
        return withSetAndFile(QStringLiteral("SaveDDTable"), a.str(1), a.str(2), [&](RecordSet& rs, QIODevice& f, const QString& table) {
            return CallResult(SaveDDTable(a.str(0), rs, f, table));
        });
    });
    registerCall("SaveDD_RSTData", "select path [noHeader]", 3, [](CallArgs& a) -> CallResult {
        const bool noHeader = a.flag(2);
        return withSetAndFile(QStringLiteral("SaveDD_RSTData"), a.str(0), a.str(1), [&](RecordSet& rs, QIODevice& f, const QString& table) {
            return CallResult(SaveDD_RSTData(rs, f, noHeader, table));
        });
    });
    registerDbCall("DumpTable", "table path", 2, [](CallArgs& a) -> CallResult {
        qint64 ms = 0;
        const bool ok = DumpTable(DBConn.get(), a.str(0), a.str(1), &ms);
        a.setRef(QStringLiteral("Elapsed"), QString::number(ms / 1000.0, 'f', 3));
        return ok;
    });
    registerCall("DailTXNbackup", "day path", 2, [](CallArgs& a) -> CallResult {
        ensureCallSettings();
        return DailTXNbackup(a.str(0), a.str(1));
    });
    registerDbCall("DailyMenuBackup", "unused path", 2, [](CallArgs& a) -> CallResult {
        return DailyMenuBackup(a.str(0), a.str(1));
    });
    registerCall("GenDDMenu", "unused path [connStr]", 3, [](CallArgs& a) -> CallResult {
        if (a.str(2).isEmpty()) {
            EnsureDBConn();
            return GenDDMenu(a.str(0), a.str(1), DBConn.get());
        }
        if (!ConnectADO(a.str(2), givenConnection())) return false;
        return GenDDMenu(a.str(0), a.str(1), givenConnection().get());
    });
    registerCall("DailyIDMenuBackup", "folder [connStr]", 2, [](CallArgs& a) -> CallResult {
        EnsureDBConn();   // the application log of a failed connect
        return DailyIDMenuBackup(a.str(0), a.str(1));
    });
    registerDbCall("SaveLocalData", "folder", 1, [](CallArgs& a) -> CallResult {
        QString errText;
        const bool ok = SaveLocalData(a.str(0), errText);
        a.setRef(QStringLiteral("ErrText"), errText);
        return ok;
    });
    registerCall("DailyInvEBakup", "day folder", 2, [](CallArgs& a) -> CallResult {
        ensureCallSettings();
        DailyInvEBakup(a.str(0), a.str(1));
        return {};
    });
    registerCall("GenInvElogBakup", "day folder", 2, [](CallArgs& a) -> CallResult {
        ensureCallSettings();
        GenInvElogBakup(a.str(0), a.str(1));
        return {};
    });
    registerCall("GenPOFile", "folder orderNo", 2, [](CallArgs& a) -> CallResult {
        ensureCallSettings();
        return GenPOFile(a.str(0), a.str(1));
    });
    registerCall("genUpdPOFiles", "day handOverFolder", 2, [](CallArgs& a) -> CallResult {
        ensureCallSettings();
        genUpdPOFiles(a.str(0), a.str(1));
        return {};
    });
}

} // namespace qdx
