#include "slips/checks/check_layouts.h"

#include <array>

namespace qdx {
namespace {

// The drawn edition checks: the S1 check with the rules in which they differ.
CheckLayoutPolicy editionCheck(const char* name, bool uz) {
    CheckLayoutPolicy p{QString::fromLatin1(name), QStringLiteral(" -"), QStringLiteral("*"), QStringLiteral(" ("), QStringLiteral(") "),
                        DepositRule::NameEquals, false, SetHeadCount::Never, true, true, 20, 13, true, true};
    p.readNoSkipParam = false;
    p.readVoidMark = false;
    p.readInvoices = uz;
    p.creditNoteBlock = uz;
    p.treatFreeItems = uz;
    p.freeListMarkedOnly = !uz;
    p.freeRemarkCutAtStar = uz;
    p.freeListSumByEdition = false;
    p.ruleAfterFreeRow = false;
    p.valueBalanceOldFirst = false;
    if (!uz) p.pointsCaption = QStringLiteral("累積點數: ");
    p.tableLineSize = 17;
    p.tableLineCForm = true;
    p.staffByCheckState = true;
    p.resetBorderAtEnd = uz;
    p.editionRemainingPoints = p.editionMarketPriceWord = p.editionSubtotalRow = p.editionSignatureBlanks = p.editionClosingStamp = false;
    return p;
}

const std::array<CheckLayoutPolicy, 4>& layoutTable() {
    static const std::array<CheckLayoutPolicy, 4> rows{{
        {QStringLiteral("S1"), QStringLiteral("－"), QStringLiteral("*"), QStringLiteral(" ("), QStringLiteral(") "),
         DepositRule::NameBegins, true, SetHeadCount::ByEdition, true, true, 0, 13, true, true},
        {QStringLiteral("VSPDC"), QStringLiteral(" -"), QStringLiteral("*ND"), QStringLiteral(" ("), QStringLiteral(")"),
         DepositRule::None, false, SetHeadCount::Never, false, true, 0, 16, false, false, true, true, true, true},
        editionCheck("VQ", false),
        editionCheck("UZ", true),
    }};
    return rows;
}

} // namespace

const CheckLayoutPolicy& checkLayout(const QString& name) {
    for (const CheckLayoutPolicy& row : layoutTable())
        if (row.name.compare(name, Qt::CaseInsensitive) == 0) return row;
    return layoutTable().front();
}

const CheckLayoutPolicy& s1Layout() { return layoutTable().front(); }
const CheckLayoutPolicy& vspdcLayout() { return layoutTable().at(1); }
const CheckLayoutPolicy& vqLayout() { return layoutTable().at(2); }
const CheckLayoutPolicy& uzLayout() { return layoutTable().at(3); }

} // namespace qdx
