#include "slips/checks/check_editions.h"

#include <vector>

namespace qdx {
namespace {

CheckEdition row(const char* code, void (*set)(CheckEdition&)) {
    CheckEdition e;
    e.code = QString::fromUtf8(code);
    set(e);
    return e;
}

const std::vector<CheckEdition>& editionTable() {
    static const std::vector<CheckEdition> rows{
        row("ZEM", [](CheckEdition& e) { e.ownBillLines = true; }),
        row("QOR", [](CheckEdition& e) { e.orderRemarkLine = true; }),
        row("3R57", [](CheckEdition& e) { e.wide = e.sumFreeValue = e.sumFreeValueNarrow = true; }),
        row("PRATEL", [](CheckEdition& e) { e.countSetHeads = true; }),
        row("翠礫", [](CheckEdition& e) { e.depositAsItem = true; }),
        row("杉岬", [](CheckEdition& e) { e.noPrepaidSum = true; }),
        row("WUK", [](CheckEdition& e) { e.marketPriceWord = true; }),
        row("MORAV", [](CheckEdition& e) { e.keepDotDotLines = e.subtotalRow = e.sumFreeValue = e.sumFreeValueNarrow = e.subtotalRowNarrow = true; }),
        row("NOKAF", [](CheckEdition& e) { e.keepDotDotLines = e.subtotalRow = e.sumFreeValue = true; }),
        row("MEXO", [](CheckEdition& e) { e.remainingPoints = true; }),
        row("ROZU", [](CheckEdition& e) { e.sumFreeValue = e.bigCheckAmount = e.sumFreeValueNarrow = e.sumFreeValueEverywhere = true; }),
        row("KEW", [](CheckEdition& e) { e.vouchers = true; }),
        row("TREVOL", [](CheckEdition& e) { e.signatureBlanks = true; }),
        row("DUVK", [](CheckEdition& e) { e.closingStamp = true; }),
        row("霓磬", [](CheckEdition& e) { e.prefixMatch = e.freeRemarks = true; }),
        row("QUNO", [](CheckEdition& e) { e.ownLayout = true; }),
        row("UZ", [](CheckEdition& e) { e.ownLayout = e.sumFreeValueNarrow = e.creditNoteLines = e.freeItemsAsTreat = true; }),
        row("VQ", [](CheckEdition& e) { e.ownLayout = true; }),
    };
    return rows;
}

} // namespace

const CheckEdition& checkEdition(const QString& custApp) {
    static const CheckEdition standard;
    if (custApp.isEmpty()) return standard;
    for (const CheckEdition& e : editionTable()) {
        // The free-remark editions are known by their first two characters.
        if (e.prefixMatch ? custApp.left(e.code.size()) == e.code : custApp == e.code) return e;
    }
    return standard;
}

} // namespace qdx
