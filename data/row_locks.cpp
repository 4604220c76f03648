/*
 * Takes and releases soft row locks by writing a holder name and SQLNow into a row's EditInfo and
 * EditTime columns. Rows are found either by the numeric RNo or by one "Column=Value" key. A take
 * first reads the row's current holder and warns when one is set. A release clears the holder
 * unconditionally. Each public routine runs its body through trapped under its own name, with
 * false given as the fallback result. Table and column names are checked with isSqlName before
 * being pasted into SQL, and every value is bound.
 */
#include "data/row_locks.h"

#include "common/globals.h"
#include "core/log.h"
#include "core/run_error.h"
#include "common/strings.h"
#include "core/ui.h"
#include "core/trap.h"
#include "data/connection.h"
#include "data/dialect.h"
#include "data/generic_queries.h"
#include "data/local_msg.h"

namespace qdx {

namespace {

// Separator between the lines of the message boxes.
const QString kCrLf = QStringLiteral("\r\n");

// A table name is pasted into the statement, so it must be a plain name.
void checkTable(const QString& table) {
    if (!isSqlName(table)) throw QdxError(ErrInvalidArgument, QStringLiteral("not a table name: ") + table);
}

struct RowKey {
    QString column;
    QString value;
};

// "Column=Value": the column checked as a name, the value kept for binding.
RowKey parseKey(const QString& key) {
    // Only the first '=' splits the key, so "Code=a=b" gives column "Code" and value "a=b". With
    // no '=', or with '=' first, the column stays empty and goes to isSqlName as is.
    const qsizetype eq = key.indexOf(QLatin1Char('='));
    RowKey k;
    if (eq > 0) {
        k.column = key.left(eq).trimmed();
        k.value = trimSpaces(key.mid(eq + 1));
    }
    if (!isSqlName(k.column)) throw QdxError(ErrInvalidArgument, QStringLiteral("not a row key (Column=Value): ") + key);
    return k;
}

void release(const QString& table, const QString& where, const QVariantList& values) {
    // Release has no holder check: whoever calls it clears the mark and restamps EditTime with the
    // database's current time.
    requireConnection().execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET EditInfo = '', EditTime = ") + SQLNow + where, values);
}

} // namespace

bool TXChkLock(const QString& table, const QVariant& rno) {
    return trapped(QStringLiteral("TXChkLock"), [&] {
        checkTable(table);
        const QVariant row = sqlNumber(rno);
        const QString where = QStringLiteral(" WHERE RNo = ") + sqlNumberMark(row);
        DbConnection& db = requireConnection();
        RecordSet rs = db.query(QStringLiteral("SELECT EditInfo, EditTime FROM ") + table + where, {row});
        // An RNo with no row shows the ErrorRNo message and writes nothing.
        if (rs.eof()) {
            MsgText = IDMSG(QStringLiteral("ErrorRNo"));
            MsgBox(MsgText);
            return false;
        }
        const QString holder = rs.text(QStringLiteral("EditInfo"));
        const QString since = rs.text(QStringLiteral("EditTime"));
        rs.close();
        // Any holder, this station included, triggers the Yes/No question. No returns False with
        // the row untouched; Yes takes the row over.
        if (!holder.isEmpty()) {
            MsgText = QStringLiteral("<TXChkLOCK>") + kCrLf + QStringLiteral("本筆記錄已被工作站(") + holder + QStringLiteral(")鎖定編輯") +
                      kCrLf + QStringLiteral("    鎖定時間:") + since + kCrLf + QStringLiteral("    是否要繼續執行作業?");
            if (MsgBox(MsgText, vbYesNo + vbExclamation, QStringLiteral("資料使用中")) == vbNo) return false;
        }
        // The take overwrites any previous holder with this station's ComputerName and stamps the
        // database time.
        db.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET EditInfo = ?, EditTime = ") + SQLNow + where,
                   {trimSpaces(ComputerName), row});
        return true;
    }, false);
}

bool TXUnLock(const QString& table, const QVariant& rno) {
    return trapped(QStringLiteral("TXUnLock"), [&] {
        checkTable(table);
        const QVariant row = sqlNumber(rno);
        release(table, QStringLiteral(" WHERE RNo = ") + sqlNumberMark(row), {row});
        return true;
    }, false);
}

bool TXChkLockByKey(const QString& table, const QString& key) {
    return trapped(QStringLiteral("TXChkLockByKey"), [&] {
        checkTable(table);
        const RowKey k = parseKey(key);
        const QString where = QStringLiteral(" WHERE ") + k.column + QStringLiteral(" = ?");
        DbConnection& db = requireConnection();
        RecordSet rs = db.query(QStringLiteral("SELECT EditInfo, EditTime FROM ") + table + where, {k.value});
        // The key must match exactly one row: none, or a second row after the first, fails the
        // same way.
        bool found = !rs.eof();
        QString holder, since;
        if (found) {
            holder = rs.text(QStringLiteral("EditInfo"));
            since = rs.text(QStringLiteral("EditTime"));
            rs.moveNext();
            // A key that names several rows identifies none of them.
            found = rs.eof();
        }
        rs.close();
        if (!found) {
            MsgText = QStringLiteral("ErrorKey");
            MsgBox(MsgText);
            return false;
        }
        if (!holder.isEmpty()) {
            MsgText = QStringLiteral("<TXChkLOCKByKey>") + kCrLf + QStringLiteral("USERID") + holder + kCrLf + QStringLiteral("EDITTIME") +
                      since + kCrLf + QStringLiteral("ConfirmEXEC?");
            if (MsgBox(MsgText, vbYesNo + vbQuestion) == vbNo) return false;
        }
        // Lock by key records the user (CurUserID), whereas lock by RNo records the station.
        db.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET EditInfo = ?, EditTime = ") + SQLNow + where,
                   {trimSpaces(CurUserID), k.value});
        return true;
    }, false);
}

bool TXUnLockByKEY(const QString& table, const QString& key) {
    return trapped(QStringLiteral("TXUnLockByKEY"), [&] {
        checkTable(table);
        const RowKey k = parseKey(key);
        // Release by key updates every row matching the key, whereas taking requires exactly one
        // match.
        release(table, QStringLiteral(" WHERE ") + k.column + QStringLiteral(" = ?"), {k.value});
        return true;
    }, false);
}

} // namespace qdx
