/*
 * Voids a settled guest check in place and brings it back, each inside one transaction on the
 * shared connection. CheckVoid stops at a check that is missing or whose Remark already begins
 * with 作廢. Otherwise it builds and checks the OCHECK mark before writing anything, then marks and
 * zeroes the check, its ORDERH rows, its ORDERI lines and, unless CustApp is WEPLO, its card
 * movements outside kKeptCardTypes. CheckUnVoid walks the same tables in the same order and reads
 * each mark back into the amounts and the old remark. Amounts that do not fit a mark raise
 * QdxError; a mark that cannot be read raises UnreadableMark, which ends the reversal with a
 * dialog and false.
 */
#include "data/voids.h"

#include "common/globals.h"
#include "common/sure_form.h"
#include "core/log.h"
#include "core/run_error.h"
#include "core/trap.h"
#include "data/ap_log.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "data/record_values.h"
#include "data/recordset.h"
#include "data/table_csv.h"

namespace qdx {
namespace {

// The order here is the order of the pieces in the OCHECK mark: CheckUnVoid restores piece i into
// kCheckAmounts[i], and checkVoidMark always writes positions 0, 4 and 13 (OrderAmt, CheckAmt,
// PrePayAmt).
const char* const kCheckAmounts[] = {"OrderAmt", "Service", "Discount", "Tax",      "CheckAmt",  "CustTotal", "CashAmt",
                                     "PayAmt1",  "PayAmt2", "PayAmt3",  "PayAmt4", "DeductAmt", "MiscAmt",   "PrePayAmt"};

// Where the marks go and how long they may be: the check mark and the old
// check remark keep the lengths the suite's other programs read; the other
// marks take what their columns hold.
constexpr int kCheckMarkMax = 80;
constexpr int kCheckOldRemarkMax = 20;
constexpr int kOrderMarkMax = 40;
constexpr int kOrderLineMarkMax = 255;
constexpr int kCardMarkMax = 120;

// Card movements that are never voided nor restored.
const QString kKeptCardTypes = QStringLiteral("TxnType NOT IN ('禮物卡抵扣', '禮物卡抵扣X', '禮物卡沖正', 'Payment', 'MPAY')");

// The log action name used for every entry about the check row itself.
const QString kVoidAction = QStringLiteral("帳單作廢");

// Amounts go into marks as the same number literal text a statement would use, so a zero reads
// "0", which checkVoidMark compares against.
QString numText(const QVariant& v) { return sqlLiteral(v, ValueClass::Number); }

// The user sees the text in the confirmation form with 確定 and 取消 captions; the answer is not used.
void showMessage(const QString& text) {
    frmSure().SHOWMSG(text, QString(), QStringLiteral("N"), nullptr, QStringLiteral("確定"), QStringLiteral("取消"), false, QString());
}

// Every log entry of this file is filed under the running program's id.
void apLog(const QString& action, const QString& msg) { WriteAPLog(programId(), action, msg); }

// "作廢:" a "|" b "|" the old remark, the remark cut to fit `max`; a mark
// whose numbers alone do not fit refuses the void.
QString lineMark(const QVariant& a, const QVariant& b, const QString& oldRemark, int max, const QString& what) {
    // Example: a = 12.5 and b = 3 give the head "作廢:12.5|3|" of 10 characters, so with max 40 at
    // most 30 characters of the old remark are kept.
    const QString head = QStringLiteral("作廢:") + numText(a) + QLatin1Char('|') + numText(b) + QLatin1Char('|');
    if (head.size() > max)
        throw QdxError(ErrInvalidArgument, QStringLiteral("the amounts of %1 do not fit its void mark (%2 characters)").arg(what).arg(max));
    return head + oldRemark.left(max - head.size());
}

// A mark "作廢:" a "|" b "|" remark read back; everything after the second
// "|" is the old remark. False when it has fewer than three pieces.
bool readLineMark(const QString& mark, QString& a, QString& b, QString& oldRemark) {
    // The old remark may itself hold "|", so only the first two bars split the mark, and
    // "作廢:5|2|x|y" gives a = 5, b = 2 and the old remark "x|y".
    const qsizetype first = mark.indexOf(QLatin1Char('|'));
    const qsizetype second = first < 0 ? -1 : mark.indexOf(QLatin1Char('|'), first + 1);
    if (second < 0) return false;
    // mid(3) drops the three characters "作廢:" without checking what they are.
    a = mark.left(first).mid(3);
    b = mark.mid(first + 1, second - first - 1);
    oldRemark = mark.mid(second + 1);
    return true;
}

// A piece of a mark as a bound number: empty is 0; anything else that is
// no number stops the reversal.
QVariant markNumber(const QString& piece) {
    const QString t = piece.trimmed();
    // An amount left out of a mark, as checkVoidMark does for zeros, comes back as 0.
    if (t.isEmpty()) return QStringLiteral("0");
    bool ok = false;
    // The conversion only proves the text is a number; the trimmed text itself is what gets bound.
    t.toDouble(&ok);
    if (!ok) throw QdxError(13, QStringLiteral("Type mismatch: the void mark holds \"%1\" for an amount").arg(piece));
    return t;
}

// Ends a reversal whose mark cannot be read: the dialog, and the work of
// this call undone.
struct UnreadableMark {
    QString message;
};

} // namespace

// Example: OrderAmt 100, CheckAmt 100, CashAmt 100 and all else 0 give
// "作廢100||||100||100|||||||0", still fourteen pieces because empty ones keep their bars.
QString checkVoidMark(const QVariantList& amounts14) {
    QStringList v;
    for (int i = 0; i < 14; ++i) {
        const QVariant a = amounts14.value(i);
        const bool always = i == 0 || i == 4 || i == 13;
        const QString t = numText(a);
        // A zero outside positions 0, 4 and 13 is written as an empty piece, which keeps the mark
        // short.
        v << ((always || t != QLatin1String("0")) ? t : QString());
    }
    return QStringLiteral("作廢") + v.join(QLatin1Char('|'));
}

// result stays false when the check is missing or already voided; those cases show or log a
// message and return without raising.
bool CheckVoid(const QString& checkNo) {
    bool result = false;
    return trapped(QStringLiteral("fdQDX6_CheckVoid"), [&] {
        DbConnection& c = requireConnection();
        // The connection's current-time expression, spliced into each UPDATE as SQL text rather
        // than bound.
        const QString now = sqlNowOf(c);
        const QString no = checkNo.trimmed();
        c.inTransaction([&] {
            RecordSet check = c.queryStatic(QStringLiteral("SELECT * FROM OCHECK WHERE CheckNo = ?"), {no});
            if (check.eof()) {
                showMessage(QStringLiteral("奇怪?找不到這張帳單?") + no);
                return;
            }
            const QString oldRemark = check.text(QStringLiteral("Remark"));
            // Voiding twice would take the already zeroed amounts as the mark and put the first
            // mark into StoreID, losing the stored values, so an existing mark ends the void here.
            if (oldRemark.startsWith(QStringLiteral("作廢"))) {
                apLog(kVoidAction, no + QStringLiteral("本筆帳單已作廢, 不需重覆備份"));
                return;
            }
            QVariantList amounts;
            for (const char* col : kCheckAmounts) amounts << check.value(QLatin1String(col));
            const QString mark = checkVoidMark(amounts);
            // This check comes before any write; later marks that do not fit raise inside the
            // transaction after rows were already changed.
            if (mark.size() > kCheckMarkMax)
                throw QdxError(ErrInvalidArgument,
                               QStringLiteral("the amounts of check %1 do not fit its void mark (%2 characters)").arg(no).arg(kCheckMarkMax));
            QString keptRemark = oldRemark;
            // Only the kept old remark is shortened; the full text goes into the log entry so it
            // is not lost entirely.
            if (keptRemark.size() > kCheckOldRemarkMax) {
                apLog(kVoidAction, QStringLiteral("備份欄位(") + oldRemark + QStringLiteral(")過長, 已縮小為20碼") + no);
                keptRemark = keptRemark.left(kCheckOldRemarkMax);
            }
            QString zeroes;
            for (const char* col : kCheckAmounts) zeroes += QStringLiteral(", ") + QLatin1String(col) + QStringLiteral(" = 0");
            // StoreID is given up to hold the old remark and Remark takes the mark; CheckUnVoid
            // reverses exactly this swap.
            const qint64 n = c.execute(QStringLiteral("UPDATE OCHECK SET DelMark = 'X'") + zeroes +
                                           QStringLiteral(", StoreID = ?, Remark = ?, UserID = ?, UpdDate = ") + now +
                                           QStringLiteral(" WHERE CheckNo = ?"),
                                       {keptRemark, mark, CurUserID, no});
            if (n > 0) apLog(kVoidAction, QStringLiteral("已備份:") + no);

            RecordSet orders = c.queryStatic(QStringLiteral("SELECT * FROM ORDERH WHERE CheckNo = ?"), {no});
            for (; !orders.eof(); orders.moveNext()) {
                // m is what gets stored, with the old remark cut to 40 characters; it raises when
                // the two amounts alone do not fit.
                const QString m = lineMark(orders.value(QStringLiteral("OrderAmt")), orders.value(QStringLiteral("CustTotal")),
                                           orders.text(QStringLiteral("Remark")), kOrderMarkMax, QStringLiteral("order ") + orders.text(QStringLiteral("OrderPID")));
                // The same mark with a limit that never cuts, built only to find out whether m
                // lost part of the old remark so the loss can be logged.
                const QString whole = lineMark(orders.value(QStringLiteral("OrderAmt")), orders.value(QStringLiteral("CustTotal")),
                                               orders.text(QStringLiteral("Remark")), 1 << 20, QString());
                if (whole.size() > kOrderMarkMax)
                    apLog(QStringLiteral("點單作廢"), QStringLiteral("備份欄位(") + m + QStringLiteral(")過長, 已縮小為40碼") + no);
                // CustCount01 to CustCount04 are zeroed but not kept in the mark, and the reversal
                // leaves them at 0.
                c.execute(QStringLiteral("UPDATE ORDERH SET OrderAmt = 0, CustTotal = 0, CustCount01 = 0, CustCount02 = 0, CustCount03 = 0, "
                                         "CustCount04 = 0, Remark = ?, UserID = ?, UpdDate = ") +
                              now + QStringLiteral(" WHERE RNo = ?"),
                          {m, CurUserID, orders.value(QStringLiteral("RNo"))});
                apLog(QStringLiteral("點單作廢"), QStringLiteral("點單桌次:") + orders.text(QStringLiteral("OrderPID")));
            }

            RecordSet lines = c.queryStatic(QStringLiteral("SELECT * FROM ORDERI WHERE RefCheckNo = ?"), {no});
            for (; !lines.eof(); lines.moveNext()) {
                // An order line keeps Qty first and Amt second; the reversal binds them back in
                // that order.
                const QString m = lineMark(lines.value(QStringLiteral("Qty")), lines.value(QStringLiteral("Amt")), lines.text(QStringLiteral("Remark")),
                                           kOrderLineMarkMax, QStringLiteral("an order line"));
                c.execute(QStringLiteral("UPDATE ORDERI SET Remark = ?, Amt = 0, Qty = 0, UpdDate = ") + now + QStringLiteral(" WHERE RNo = ?"),
                          {m, lines.value(QStringLiteral("RNo"))});
            }
            apLog(QStringLiteral("點單明細作廢"), QStringLiteral("帳單號碼:") + no);
            // result is set before the WEPLO return, so for that CustApp the void counts as done
            // without the card movements.
            result = true;
            if (CustApp == QLatin1String("WEPLO")) return;

            // Rows of the types in kKeptCardTypes are left as they are by both the void and the
            // reversal.
            RecordSet cards = c.queryStatic(QStringLiteral("SELECT * FROM VCardLog WHERE RefCheckNo = ? AND ") + kKeptCardTypes, {no});
            for (; !cards.eof(); cards.moveNext()) {
                const QString m = lineMark(cards.value(QStringLiteral("TxnAmt")), cards.value(QStringLiteral("TxnPoint")),
                                           cards.text(QStringLiteral("Remark")), kCardMarkMax, QStringLiteral("a card movement"));
                c.execute(QStringLiteral("UPDATE VCardLog SET Remark = ?, TxnAmt = 0, TxnPoint = 0 WHERE RNo = ?"), {m, cards.value(QStringLiteral("RNo"))});
            }
            apLog(QStringLiteral("VCardLog作廢"), QStringLiteral("帳單號碼:") + no);
        });
        return result;
    }, false);
}

// UnreadableMark is raised inside the transaction, leaves it and trapped, and is caught at the
// end, so the work of this call is dropped and the user gets the dialog.
bool CheckUnVoid(const QString& checkNo) {
    try {
        return trapped(QStringLiteral("fdQDX6_CheckUnVoid"), [&] {
            DbConnection& c = requireConnection();
            const QString now = sqlNowOf(c);
            const QString no = checkNo.trimmed();
            bool done = false;
            c.inTransaction([&] {
                RecordSet check = c.queryStatic(QStringLiteral("SELECT * FROM OCHECK WHERE CheckNo = ?"), {no});
                // A missing check is a refusal with a message here, not an error record.
                if (check.eof()) throw UnreadableMark{QStringLiteral("查詢交易帳單檔(OCHECK)錯誤.無法復原:\r\n") + no};
                // The void stored the check's old Remark in StoreID.
                const QString oldRemark = check.text(QStringLiteral("StoreID"));
                const QString mark = check.text(QStringLiteral("Remark"));
                if (!mark.startsWith(QStringLiteral("作廢"))) throw UnreadableMark{QStringLiteral("備份欄位前兩碼不是作廢, 格式錯誤")};
                // mid(2) drops the two characters 作廢, leaving the bar-separated amounts.
                const QString rest = mark.mid(2);
                const QStringList p = rest.split(QLatin1Char('|'));
                // Twelve pieces or more are accepted; a mark cut at its length limit may have lost
                // the last pieces.
                if (p.size() < 12) throw UnreadableMark{QStringLiteral("備份欄位錯誤.無法復原\r\n") + rest};
                // A mark of 12 pieces (cut at its length limit) restores MiscAmt
                // and PrePayAmt as 0.
                QString sets;
                QVariantList values;
                for (int i = 0; i < 14; ++i) {
                    sets += QStringLiteral(", ") + QLatin1String(kCheckAmounts[i]) + QStringLiteral(" = ?");
                    values << markNumber(i < p.size() ? p.at(i) : QString());
                }
                // Remark gets the old remark back, and StoreID, whose value the void gave up, is
                // set to CurStoreID.
                c.execute(QStringLiteral("UPDATE OCHECK SET DelMark = ''") + sets + QStringLiteral(", Remark = ?, StoreID = ?, UserID = ?, UpdDate = ") +
                              now + QStringLiteral(" WHERE CheckNo = ?"),
                          values + QVariantList{oldRemark, CurStoreID, CurUserID, no});
                apLog(QStringLiteral("帳單復原"), QStringLiteral("單號:") + no);

                // The three pieces are reused by every row below; each successful readLineMark
                // overwrites all three.
                QString a, b, old;
                RecordSet orders = c.queryStatic(QStringLiteral("SELECT * FROM ORDERH WHERE CheckNo = ?"), {no});
                for (; !orders.eof(); orders.moveNext()) {
                    const QString m = orders.text(QStringLiteral("Remark"));
                    // One ORDERH remark that is not a mark stops the whole reversal, including the
                    // check row already restored above.
                    if (!readLineMark(m, a, b, old)) throw UnreadableMark{QStringLiteral("備份欄位錯誤.無法復原\r\n") + m};
                    c.execute(QStringLiteral("UPDATE ORDERH SET OrderAmt = ?, CustTotal = ?, Remark = ?, UserID = ? WHERE RNo = ?"),
                              {markNumber(a), markNumber(b), old, CurUserID, orders.value(QStringLiteral("RNo"))});
                    apLog(QStringLiteral("點單復原"), QStringLiteral("單號:") + orders.text(QStringLiteral("OrderPID")));
                }
                RecordSet lines = c.queryStatic(QStringLiteral("SELECT * FROM ORDERI WHERE RefCheckNo = ?"), {no});
                for (; !lines.eof(); lines.moveNext()) {
                    const QString m = lines.text(QStringLiteral("Remark"));
                    if (!readLineMark(m, a, b, old)) throw UnreadableMark{QStringLiteral("備份欄位錯誤.無法復原\r\n") + m};
                    // The line's mark holds Qty first, so a goes to Qty and b to Amt.
                    c.execute(QStringLiteral("UPDATE ORDERI SET Amt = ?, Qty = ?, Remark = ? WHERE RNo = ?"),
                              {markNumber(b), markNumber(a), old, lines.value(QStringLiteral("RNo"))});
                }
                apLog(QStringLiteral("點單明細復原"), QStringLiteral("單號:") + no);
                done = true;
                // As in CheckVoid, done is set before the WEPLO return, so card movements are not
                // part of the result.
                if (CustApp == QLatin1String("WEPLO")) return;

                RecordSet cards = c.queryStatic(QStringLiteral("SELECT * FROM VCardLog WHERE RefCheckNo = ? AND ") + kKeptCardTypes, {no});
                for (; !cards.eof(); cards.moveNext()) {
                    const QString m = cards.text(QStringLiteral("Remark"));
                    if (!readLineMark(m, a, b, old)) throw UnreadableMark{QStringLiteral("備份欄位錯誤.無法復原\r\n") + m};
                    c.execute(QStringLiteral("UPDATE VCardLog SET TxnAmt = ?, TxnPoint = ?, Remark = ? WHERE RNo = ?"),
                              {markNumber(a), markNumber(b), old, cards.value(QStringLiteral("RNo"))});
                }
                apLog(QStringLiteral("VCardLog資料復原"), QStringLiteral("單號:") + no);
            });
            return done;
        }, false);
    } catch (const UnreadableMark& m) {
        // An unreadable mark is a message to the user, not an error record.
        showMessage(m.message);
    }
    // Reached only after an UnreadableMark.
    return false;
}

} // namespace qdx
