#include "data/numbering.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/run_error.h"
#include "common/strings.h"
#include "core/val.h"
#include "core/trap.h"
#include "data/ap_log.h"
#include "data/connection.h"
#include "data/dialect.h"
#include "data/qdx6_settings.h"

namespace qdx {

QString noText(const QString& noBy, qint64 number) {
    if (number <= 999) return noBy + QLatin1Char('-') + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
    return noBy + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

namespace {

// One number of the series from xxNO. One statement inserts a new series
// with NoNext 2 (number 1) or steps the existing row, and gives NoNext back;
// the unique key on (NoType, NoCode, NoBy) is what it meets. On SQLite the
// statement runs inside one write transaction of its own (beginTrans takes
// the write lock at once), so a second station waits on the busy timeout
// instead of failing half-way.
// xxNO is stamped with this computer's time.
qint64 drawFromTable(DbConnection& db, const QString& noType, const QString& noCode, const QString& noBy) {
    static const QString upsert = QStringLiteral(
        "INSERT INTO xxNO (NoType, NoCode, NoBy, NoNext, FileDate, UpdDate) VALUES (?, ?, ?, 2, ?, ?) "
        "ON CONFLICT (NoType, NoCode, NoBy) DO UPDATE SET NoNext = xxNO.NoNext + 1, UpdDate = excluded.UpdDate "
        "RETURNING NoNext");
    const QDateTime now = Now();
    const QVariantList values{trimSpaces(noType), trimSpaces(noCode), trimSpaces(noBy), now, now};
    // Inside a transaction of the caller's the statement simply joins it.
    bool own = false;
    if (db.kind() == DbKind::SQLite) {
        try {
            db.beginTrans();
            own = true;
        } catch (const QdxError& e) {
            // Only a transaction already open is expected; any other failure goes on.
            if (!e.description().contains(QLatin1String("within a transaction"))) throw;
        }
    }
    try {
        RecordSet rs = db.query(upsert, values);
        if (rs.eof()) throw QdxError(ErrDatabase, QStringLiteral("xxNO gave no number"));
        const qint64 number = static_cast<qint64>(rs.number(QStringLiteral("NoNext"))) - 1;
        rs.close();
        if (own) db.commitTrans();
        return number;
    } catch (const QdxError&) {
        // No number drawn: our own transaction is rolled back and the failure goes on.
        if (own) {
            try {
                db.rollbackTrans();
            } catch (const QdxError&) {
                // A failed rollback must not hide the failure that caused it.
            }
        }
        throw;
    }
}

void writeNumberingFailure(const QString& actionId, const QString& noCode, const QString& noBy) {
    MsgText = QStringLiteral("編號程序錯誤-") + QStringLiteral("NoCode:") + noCode + QStringLiteral("/NoBy:") + noBy;
    WriteAPLog(programId(), actionId, MsgText);
}

// The table road with its error record: getNoMDB logs, getNextNo shows.
bool drawTableNumber(const QString& procedure, bool show, const QString& noType, const QString& noCode, const QString& noBy,
                     qint64& number, QString* text) {
    const auto draw = [&] {
        const qint64 n = drawFromTable(requireConnection(), noType, noCode, noBy);
        number = n;
        if (text) *text = noText(trimSpaces(noBy), n);
        return true;
    };
    return show ? trapped(procedure, draw, false) : trappedLogged(procedure, draw, false);
}

} // namespace

bool getNoMDB(const QString& noCode, const QString& noBy, qint64& number, QString* text) {
    return drawTableNumber(QStringLiteral("getNoMDB"), false, QString(), noCode, noBy, number, text);
}

bool getNextNo(const QString& noType, const QString& noCode, const QString& noBy, qint64& number, QString* text) {
    return drawTableNumber(QStringLiteral("getNextNo"), true, noType, noCode, noBy, number, text);
}

bool getNoNext(const QString& noCode, const QString& noBy, QString& text, qint64* number) {
    return trappedLogged(QStringLiteral("getNoNext"), [&] {
        // The procedure's two outputs are named, so their order in its
        // declaration does not matter.
        RecordSet rs = requireConnection().query(
            QStringLiteral("SET NOCOUNT ON; DECLARE @pNoStr nvarchar(60), @pNoNext int; "
                           "EXEC getNoNext ?, ?, @pNoStr = @pNoStr OUTPUT, @pNoNext = @pNoNext OUTPUT; "
                           "SELECT @pNoStr AS pNoStr, @pNoNext AS pNoNext"),
            {trimSpaces(noCode), trimSpaces(noBy)});
        if (rs.eof()) throw QdxError(ErrDatabase, QStringLiteral("getNoNext gave no result"));
        text = rs.text(QStringLiteral("pNoStr"));
        if (number) *number = static_cast<qint64>(rs.number(QStringLiteral("pNoNext")));
        return true;
    }, false);
}

bool getXXNo(const QString& noCode, const QString& noBy, qint64& number, QString& text) {
    return trappedLogged(QStringLiteral("basADODB_getXXNo"), [&] {
        if (DBType == QLatin1String("SQLITE") || (SQLNow == QLatin1String("now()") && DateQuote != QLatin1String("'"))) {
            // The numbering table (SQLite has no server procedures; Access
            // took the same road).
            qint64 n = 0;
            QString t;
            if (!getNoMDB(noCode, noBy, n, &t)) {
                writeNumberingFailure(QStringLiteral("getNoMDB"), noCode, noBy);
                return false;
            }
            number = n;
            text = t;
            return true;
        }
        if (SQLNow != QLatin1String("now()")) {
            qint64 n = 0;
            QString t;
            if (!getNoNext(noCode, noBy, t, &n)) {
                MsgText = QStringLiteral("SQL編號程序錯誤-") + QStringLiteral("NoCode:") + noCode + QStringLiteral("/NoBy:") + noBy;
                WriteLog(QStringLiteral("GetNextXXNo:") + MsgText);
                return false;
            }
            number = n;
            text = t;
            return true;
        }
        RecordSet rs = requireConnection().query(QStringLiteral("Select * From getnonext( ?, ? )"), {trimSpaces(noCode), trimSpaces(noBy)});
        if (rs.eof()) {
            rs.close();
            writeNumberingFailure(QStringLiteral("getNo_PGSQL"), noCode, noBy);
            return false;
        }
        number = truncToInt64(Val(rs.text(QStringLiteral("pnonext"))));
        text = rs.text(QStringLiteral("pnonextstr"));
        return true;
    }, false);
}

qint64 nextOrderSlipNumber() {
    qint64 number = 0;
    QString text;
    if (getXXNo(QStringLiteral("O"), OPDateNoBy, number, text)) return number;
    MsgText = QStringLiteral("點單自動跳號錯誤:") + OPDateNoBy;
    WriteAPLog(programId(), QStringLiteral("GetNextXXNo"), MsgText);
    return 0;
}

} // namespace qdx
