// Kitchen slip numbers and print marks: every number series of the kitchen
// prints (list, item list, strip, kitchen display, label list and strip,
// pass-station lists) with its code and issuer key, what a failure gives and
// logs, the marks in ORDERI that make a second print a reprint, the rush
// mark and the row of a held-back round.
//
// Port rule: a port code of at most 4 characters keys its series by the
// code (with a series letter in front of the code from its second character
// on, but for the list) and the business day "YYYYMMDD"; a longer code keys
// by its last 4 characters and the day's "YYMMDD" followed by a two-letter
// series mark, so the series of one long port stay apart.
#pragma once

#include "data/order_records.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace qdx {

enum class KitchenSeries {
    List,            // list slips: the port code, mark "KP"
    ItemList,        // item list slips: "I" + port from its 2nd character, mark "LI"
    Strip,           // item strips: "S" + port from its 2nd character, mark "KS"
    KitchenDisplay,  // kitchen-display strips: "K" + port from its 2nd character, mark "KD"
    LabelList,       // label lists: the port code whatever its length, the day
    LabelStrip,      // label strips: "S" + port from its 2nd character, the day
    PassList,        // pass-station lists: "KL", the day
    PassList2,       // second pass-station list: "KL2", the day
};

struct SeriesKeys {
    QString code;
    QString issuer;
    bool operator==(const SeriesKeys&) const = default;
};

// The code and issuer key of a series for a port on a business day
// ("YYYYMMDD", OPDateNoBy by default).
SeriesKeys kitchenSeriesKeys(KitchenSeries series, const QString& port, const QString& opDateNoBy);

// What a number of the series is when none could be drawn: 0, or 9999 for
// the pass-station lists.
qint64 failedNumber(KitchenSeries series);

// Takes the next number of a series for a port on the open business day
// (OPDateNoBy). On failure: the series' failed number, after the log line
// of the list series ("編號程序錯誤-KPort:<port>/NoBy:<day>") or the
// application-log row of the pass-station lists; nothing for the strips.
qint64 takeKitchenNumber(KitchenSeries series, const QString& port);
// The same, telling a drawn number from the failed one: `failed` is set
// when no number could be drawn (a real number 9999 stays a number).
qint64 takeKitchenNumber(KitchenSeries series, const QString& port, bool& failed);

// A slip number as printed: at least four digits with leading zeros.
QString kitchenNoText(qint64 number);

// Writes a line's strip mark unless it already has one (an empty or NULL
// KSMark); the value and RNo are bound. Raises QdxError on failure.
void markStripLine(qint64 rno, const QString& mark);
// Writes the mark of an add-on listed on a strip, whatever it held.
void markAddOnLine(qint64 rno, const QString& mark);

// A column of a group of like lines and the group's value in it (a null
// value matches NULL).
struct GroupColumn {
    QString column;
    QVariant value;
};
// Writes the strip mark of every open unmarked line of a round's port that
// holds the group's values. The columns are the caller's own names; the
// values are bound. Raises QdxError on failure.
void markStripGroup(const QString& mark, const QString& orderPID, const QString& orderTime, const QString& port,
                    const QList<GroupColumn>& group);

// Writes the kitchen-display strip's number on every line it printed (the
// lines of kdsStripSelection). Raises QdxError on failure.
void markKdsLines(const QString& mark, qint64 begin, qint64 end, const QString& item, const QString& port);

// Puts the rush mark "*>" in front of the remark of each open line of the
// numbers (a NULL remark too). Raises QdxError on failure.
void markRushed(const QList<qint64>& rnos);

// Writes the row of a round held back for delayed kitchen printing; true
// when the row was written.
bool addDelayedRound(KPDelayLogRec& rec);

// The application-log row of a reprinted strip ("補印菜條").
void logStripReprint(const QString& orderPID, const QString& itemName, qint64 rno);

// Texts of reprints: the strip number "補" + mark; the list number of a
// marked round is Val of its mark.
QString stripReprintText(const QString& ksMark);
qint64 listNumberOfMark(const QString& kpMark);

} // namespace qdx
