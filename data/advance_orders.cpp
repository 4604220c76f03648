/*
 * UpdatePO_WAF returns the deposits of a voided check to their advance orders, and UpdateItemCode
 * fills the item codes of order lines from their department codes; each runs under trapped, so a
 * failure is shown and never reaches the caller. UpdatePO_WAF reads deposit amount and order
 * number from the void mark of each deposit line in ORDERI, updates PO_H, writes two xxAPLOG rows
 * and rewrites the order's file. Its first log row carries givenBackMark as remark, and that mark
 * is looked up before each line is handled, which keeps a deposit from being given back twice.
 */
#include "data/advance_orders.h"

#include "common/globals.h"
#include "core/flag.h"
#include "core/log.h"
#include "core/run_error.h"
#include "core/trap.h"
#include "data/ap_log.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "data/record_values.h"
#include "data/recordset.h"
#include "data/table_csv.h"
#include "data/transfer_files.h"
#include "platform/program_paths.h"

#include <QDir>

namespace qdx {
namespace {

const QString kDeposit = QStringLiteral("訂單訂金");
const QString kVoidAction = QStringLiteral("帳單作廢");

// The application-log remark that marks one deposit line as given back.
QString givenBackMark(const QString& checkNo, const QVariant& lineRNo) {
    return QStringLiteral("PO_WAF:") + checkNo + QLatin1Char('/') + lineRNo.toString();
}

} // namespace

void UpdatePO_WAF(const QString& checkNo) {
    trapped(QStringLiteral("fdQDX6_UpdatePO_WAF"), [&] {
        DbConnection& c = requireConnection();
        const QString no = checkNo.trimmed();
        RecordSet check = c.queryStatic(QStringLiteral("SELECT DelMark FROM OCHECK WHERE CheckNo = ?"), {no});
        // Deposits are given back only for a voided check.
        if (check.eof() || check.text(QStringLiteral("DelMark")) != QLatin1String("X")) return;
        // The database time is read once, so every order updated in this call gets the same
        // UpdDate.
        const QString now = sqlNowOf(c);
        QStringList files;
        c.inTransaction([&] {
            RecordSet lines = c.queryStatic(QStringLiteral("SELECT * FROM ORDERI WHERE RefCheckNo = ? ORDER BY RNo"), {no});
            for (; !lines.eof(); lines.moveNext()) {
                if (lines.text(QStringLiteral("ItemName")) != kDeposit) continue;
                // The void mark: "作廢:" Qty "|" Amt "|" old remark.
                const QString mark = lines.text(QStringLiteral("Remark"));
                // Both bars must be present; a remark with fewer is skipped. For
                // "…|1|300|PO-12345" the amount is 300 and the order number is "12345", the old
                // remark from its fourth character on.
                const qsizetype first = mark.indexOf(QLatin1Char('|'));
                const qsizetype second = first < 0 ? -1 : mark.indexOf(QLatin1Char('|'), first + 1);
                if (second < 0) continue;
                const double amount = mark.mid(first + 1, second - first - 1).trimmed().toDouble();
                const QString orderNo = mark.mid(second + 1).mid(3);
                if (orderNo.isEmpty()) continue;
                const QString doneMark = givenBackMark(no, lines.value(QStringLiteral("RNo")));
                // A log row with the void action and this line's mark means the deposit was
                // already given back.
                if (!c.queryStatic(QStringLiteral("SELECT RNo FROM xxAPLOG WHERE ActionID = ? AND Remark = ?"), {kVoidAction, doneMark}).eof())
                    continue;
                RecordSet po = c.queryStatic(QStringLiteral("SELECT * FROM PO_H WHERE OrderNo = ?"), {orderNo});
                if (po.eof()) continue;
                QString clear = po.text(QStringLiteral("ClearMark"));
                // A ClearMark that flagOn reads as set is emptied; any other value is kept.
                if (flagOn(clear)) clear.clear();
                // The paid amount never drops below zero: paid 500 less a 300 deposit gives 200
                // and keeps Status, while less 600 gives 0 and empties Status.
                double paid = po.value(QStringLiteral("PayedAmt")).toDouble() - amount;
                if (paid < 0) paid = 0;
                QString status = po.text(QStringLiteral("Status"));
                if (paid == 0) status.clear();
                // PayType is written on every update: A005 when CustApp is WAF, otherwise an empty
                // string.
                const QString payType = CustApp == QLatin1String("WAF") ? QStringLiteral("A005") : QString();
                // The time is spliced into the SQL text; every other value is bound in the order
                // of the placeholders.
                c.execute(QStringLiteral("UPDATE PO_H SET ClearMark = ?, PayedAmt = ?, Status = ?, PayType = ?, UpdDate = ") + now +
                              QStringLiteral(", UpdUserID = ? WHERE OrderNo = ?"),
                          {clear, sqlLiteral(paid, ValueClass::Number), status, payType, CurUserID, orderNo});
                WriteAPLog(programId(), kVoidAction,
                           QStringLiteral("訂單訂金取消:") + orderNo + QStringLiteral(" 金額:") + sqlLiteral(amount, ValueClass::Number), doneMark);
                // The DAT folder is made before each file is written, so GenPOFile finds it even
                // on a new station.
                const QString dat = datFolder();
                QDir().mkpath(dat);
                GenPOFile(dat, orderNo);
                // The second row names the file as PO, the order number, "_", CurStoreID and
                // ".txt".
                WriteAPLog(programId(), kVoidAction,
                           QStringLiteral("訂單訂金取消:PO") + orderNo + QLatin1Char('_') + CurStoreID + QStringLiteral(".txt"));
            }
        });
    });
}

void UpdateItemCode(const QVariant& firstDay, const QVariant& lastDay) {
    trapped(QStringLiteral("UpdateItemCode"), [&] {
        const QDate first = dateOf(firstDay), last = dateOf(lastDay);
        // A day that dateOf cannot read stops the run with error 13, shown by the trap.
        if (!first.isValid() || !last.isValid())
            throw QdxError(13, QStringLiteral("Type mismatch: the days \"%1\" and \"%2\"").arg(firstDay.toString(), lastDay.toString()));
        DbConnection& c = requireConnection();
        // The end bound is the day after lastDay with a strict "<", so rows with a time on the
        // last day are included; first and last the same day covers just that day.
        const QVariantList range{first, last.addDays(1)};
        const QString inRange = QStringLiteral("OPDate >= ? AND OPDate < ?");
        c.inTransaction([&] {
            // Only priced lines whose department is set and is neither NI nor DO are coded; each
            // distinct type, item and department is updated once.
            RecordSet items = c.queryStatic(QStringLiteral("SELECT DISTINCT TypeNo, ItemName, RefKPType FROM ORDERI WHERE ") + inRange +
                                                QStringLiteral(" AND Price > 0 AND RefKPType <> '' AND RefKPType <> 'NI' AND RefKPType <> 'DO'"),
                                            range);
            for (; !items.eof(); items.moveNext()) {
                const QString dept = items.text(QStringLiteral("RefKPType"));
                RecordSet code = c.queryStatic(QStringLiteral("SELECT Dscp, Remark FROM xxCODE WHERE CodeType = 'KPTYPE' AND Code = ?"), {dept});
                QString itemCode = dept + QStringLiteral("部門");
                if (!code.eof()) {
                    // Remark is preferred, Dscp used when Remark is empty; a code row with both
                    // empty leaves an empty item code.
                    itemCode = code.text(QStringLiteral("Remark"));
                    if (itemCode.isEmpty()) itemCode = code.text(QStringLiteral("Dscp"));
                }
                c.execute(QStringLiteral("UPDATE ORDERI SET ItemCode = ? WHERE ") + inRange +
                              QStringLiteral(" AND TypeNo = ? AND ItemName = ? AND RefKPType = ?"),
                          QVariantList{itemCode} + range + QVariantList{items.value(QStringLiteral("TypeNo")), items.value(QStringLiteral("ItemName")), dept});
            }
        });
    });
}

} // namespace qdx
