/*
 * Numbers and marks kitchen label lines. A strip gets a fresh number the first time its line is
 * stamped and a reprint text afterwards. A list number reuses an existing mark before taking a new
 * one.
 */
#include "slips/kitchen/label_marks.h"

#include "core/trap.h"
#include "data/ap_log.h"
#include "slips/kitchen/kitchen_numbers.h"
#include "slips/kitchen/label_reader.h"

namespace qdx {

// When marking the line fails, the error is logged under errorName and the freshly taken number is
// still returned.
QString stampLabelStrip(const LabelLine& line, const QString& kport, const QString& errorName) {
    // A NULL mark reads as empty: the line counts as unmarked.
    if (line.ksMark.isEmpty()) {
        const QString sno = kitchenNoText(takeKitchenNumber(KitchenSeries::LabelStrip, kport));
        trappedLogged(errorName, [&] { markStripLine(line.rno, sno); });
        return sno;
    }
    logStripReprint(line.orderPID, line.itemName, line.rno);
    return stripReprintText(line.ksMark);
}

// The round's mark wins over the caller's; a new number is taken for the port only when both are
// empty.
qint64 labelListNumber(const QString& roundMark, const QString& callerMark, const QString& kport) {
    if (!roundMark.isEmpty()) return listNumberOfMark(roundMark);
    if (!callerMark.isEmpty()) return listNumberOfMark(callerMark);
    return takeKitchenNumber(KitchenSeries::LabelList, kport);
}

void markLabelAddOn(qint64 rno, const QString& mark) { markAddOnLine(rno, mark); }

void logLabelReprint(const LabelLine& line) {
    WriteAPLog(QStringLiteral("ZERIzerAdo"), QStringLiteral("補印標籤"),
               line.orderPID + QLatin1Char(':') + line.itemName + QLatin1Char('(') + QString::number(line.rno) + QLatin1Char(')'));
}

} // namespace qdx
