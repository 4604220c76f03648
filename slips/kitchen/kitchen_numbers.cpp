/*
 * Number series and print marks of the kitchen prints. The kSeries table, looked up by rowOf,
 * gives each series its letter, long-port mark, fixed code and whether a failure is logged.
 * kitchenSeriesKeys turns a row, a port and a day into the code and issuer that takeKitchenNumber
 * passes to getXXNo. The mark writers update ORDERI through requireConnection with bound values,
 * and the last helpers log reprints, write held-back rounds and read list numbers from marks.
 */
#include "slips/kitchen/kitchen_numbers.h"

#include "common/format.h"
#include "core/log.h"
#include "core/val.h"
#include "data/ap_log.h"
#include "data/connection.h"
#include "data/lookups.h"
#include "data/numbering.h"
#include "data/qdx6_settings.h"
#include "slips/kitchen/kitchen_round_reader.h"


namespace qdx {
namespace {

struct SeriesRow {
    KitchenSeries series;
    const char* letter;   // put in front of the port from its 2nd character; "" keeps the port whole
    const char* mark;     // series mark of a long port; nullptr: not the port rule
    const char* fixedCode;  // a series that does not depend on the port
    bool logsFailure;
};

// rowOf returns the first row (List) for any series it does not find, so that row must stay first.
const SeriesRow kSeries[] = {
    {KitchenSeries::List, "", "KP", nullptr, true},
    {KitchenSeries::ItemList, "I", "LI", nullptr, true},
    {KitchenSeries::Strip, "S", "KS", nullptr, false},
    {KitchenSeries::KitchenDisplay, "K", "KD", nullptr, false},
    {KitchenSeries::LabelList, "", nullptr, nullptr, true},
    {KitchenSeries::LabelStrip, "S", nullptr, nullptr, false},
    {KitchenSeries::PassList, "", nullptr, "KL", false},
    {KitchenSeries::PassList2, "", nullptr, "KL2", false},
};

const SeriesRow& rowOf(KitchenSeries s) {
    for (const SeriesRow& r : kSeries)
        if (r.series == s) return r;
    return kSeries[0];
}

bool isPassList(KitchenSeries s) { return s == KitchenSeries::PassList || s == KitchenSeries::PassList2; }

} // namespace

// Examples: List with "K01" gives code "K01" and the day. Strip with "K01" gives "S01". Strip with
// the six-character "KITCH5" gives "TCH5" and the day's last six characters plus "KS". LabelList
// keeps any port whole, because its mark is null. PassList always gives "KL" and the day.
SeriesKeys kitchenSeriesKeys(KitchenSeries series, const QString& port, const QString& opDateNoBy) {
    const SeriesRow& row = rowOf(series);
    if (row.fixedCode) return {QString::fromLatin1(row.fixedCode), opDateNoBy};
    const QString letter = QString::fromLatin1(row.letter);
    const QString shortCode = letter.isEmpty() ? port : letter + port.mid(1);
    if (!row.mark || port.size() <= 4) return {shortCode, opDateNoBy};
    return {port.right(4), opDateNoBy.right(6) + QString::fromLatin1(row.mark)};
}

qint64 failedNumber(KitchenSeries series) { return isPassList(series) ? 9999 : 0; }

qint64 takeKitchenNumber(KitchenSeries series, const QString& port) {
    bool failed = false;
    return takeKitchenNumber(series, port, failed);
}

// `failed` is cleared first and set only when getXXNo refuses. Rows with logsFailure (List,
// ItemList, LabelList) put the message in the global MsgText and WriteLog. The pass-station lists
// write an application-log row instead, and the strip series log nothing. Every failure returns
// failedNumber.
qint64 takeKitchenNumber(KitchenSeries series, const QString& port, bool& failed) {
    const SeriesKeys keys = kitchenSeriesKeys(series, port, OPDateNoBy);
    qint64 number = 0;
    QString text;
    failed = false;
    if (getXXNo(keys.code, keys.issuer, number, text)) return number;
    failed = true;
    if (rowOf(series).logsFailure) {
        MsgText = QStringLiteral("編號程序錯誤-") + QStringLiteral("KPort:") + port + QStringLiteral("/NoBy:") + OPDateNoBy;
        WriteLog(MsgText);
    } else if (isPassList(series)) {
        WriteAPLog(programId(), QStringLiteral("GetNextXXNo"), QStringLiteral("菜口單自動跳號錯誤:") + OPDateNoBy);
    }
    return failedNumber(series);
}

// 7 prints as "0007"; 12345 keeps all five digits.
QString kitchenNoText(qint64 number) { return Format(QVariant(number), QStringLiteral("0000")); }

// The mark is trimmed before it is bound, and the single line is chosen by its RNo.
void markStripLine(qint64 rno, const QString& mark) {
    // A NULL mark counts as no mark, so the guard keeps the first number.
    requireConnection().execute(
        QStringLiteral("UPDATE ORDERI SET KSMark = ? WHERE RNo = ? AND (KSMark = '' OR KSMark IS NULL)"),
        {mark.trimmed(), rno});
}

// No KSMark guard here: an earlier mark is overwritten.
void markAddOnLine(qint64 rno, const QString& mark) {
    requireConnection().execute(QStringLiteral("UPDATE ORDERI SET KSMark = ? WHERE RNo = ?"), {mark.trimmed(), rno});
}

// The bound values are the mark, then the trimmed order id, time and port, then each non-null
// group value in group order. That order must match the placeholders. A null value adds "IS NULL"
// with nothing bound, and the column names go into the SQL exactly as given.
void markStripGroup(const QString& mark, const QString& orderPID, const QString& orderTime, const QString& port,
                    const QList<GroupColumn>& group) {
    QVariantList values = {mark, orderPID.trimmed(), orderTime.trimmed(), port.trimmed()};
    QString terms;
    for (const GroupColumn& g : group) {
        if (g.value.isNull()) {
            terms += QStringLiteral(" AND ") + g.column + QStringLiteral(" IS NULL");
        } else {
            terms += QStringLiteral(" AND ") + g.column + QStringLiteral(" = ?");
            values << g.value;
        }
    }
    requireConnection().execute(
        QStringLiteral("UPDATE ORDERI SET KSMark = ? WHERE OrderPID = ?   AND OPDate Is Null   AND OrderTime = ?   AND KPort = ?"
                       "   AND (KSMark = '' OR KSMark IS NULL)") +
            terms,
        values);
}

void markKdsLines(const QString& mark, qint64 begin, qint64 end, const QString& item, const QString& port) {
    QVariantList values{mark};
    // The selection must begin with " FROM ORDERI": that prefix is cut, so " FROM ORDERI WHERE …"
    // becomes "UPDATE ORDERI SET KSMark = ? WHERE …". Because the mark is put in values before the
    // selection fills it, its placeholder comes first.
    const QString from = kdsStripSelection(begin, end, item, port, values);
    requireConnection().execute(QStringLiteral("UPDATE ORDERI SET KSMark = ?") + from.mid(QStringLiteral(" FROM ORDERI").size()),
                                values);
}

void markRushed(const QList<qint64>& rnos) {
    QVariantList values;
    // COALESCE makes a NULL remark "*>", and OPDate IS NULL leaves closed lines unmarked.
    requireConnection().execute(
        QStringLiteral("UPDATE ORDERI SET Remark = '*>' || COALESCE(Remark, '') WHERE OPDate IS NULL AND RNo IN ") +
            rnoInList(rnos, values),
        values);
}

bool addDelayedRound(KPDelayLogRec& rec) { return ADD_KPDelayLog(rec, requireConnection()); }

void logStripReprint(const QString& orderPID, const QString& itemName, qint64 rno) {
    // The row text reads "<orderPID>:<itemName>(<rno>)".
    WriteAPLog(QStringLiteral("ZERIzerAdo"), QStringLiteral("補印菜條"),
               orderPID + QLatin1Char(':') + itemName + QLatin1Char('(') + QString::number(rno) + QLatin1Char(')'));
}

QString stripReprintText(const QString& ksMark) { return QStringLiteral("補") + ksMark; }

// The mark text is read with Val and truncated to an integer.
qint64 listNumberOfMark(const QString& kpMark) { return truncToInt64(Val(kpMark)); }

} // namespace qdx
