/*
 * Builds the guest-check layout policy table once, as a function-local static, and answers lookups
 * by name. Most rows start from the S1 row and apply a setter. The VSPDC row is written out field
 * by field. The getters return references into the table, which lives as long as the program, so
 * callers may keep them. A name that is not in the table gives the first row, S1.
 */
#include "slips/checks/check_layouts.h"

#include <vector>

namespace qdx {
namespace {

// The S1 row with the changes of another layout.
CheckLayoutPolicy variant(const char* name, void (*set)(CheckLayoutPolicy&)) {
    // Positional fields in declaration order: the set-part prefix "－", the ND mark "*", the add-on
    // brackets " (" and ") ", deposits whose name begins with the word, ".." lines skipped, set
    // heads counted by edition, the tax-free sum and the free list on, whole grouped remarks (0),
    // card masking from 13 characters, and both edition deposit rules on.
    CheckLayoutPolicy p{QStringLiteral("S1"), QStringLiteral("－"), QStringLiteral("*"), QStringLiteral(" ("), QStringLiteral(") "),
                        DepositRule::NameBegins, true, SetHeadCount::ByEdition, true, true, 0, 13, true, true};
    // The name is set before the setter runs, so every variant starts from the S1 values but
    // carries its own name.
    p.name = QString::fromLatin1(name);
    // A null setter keeps the plain S1 row, as the table's first entry does.
    if (set) set(p);
    return p;
}

// What the invoice-style, compact and no-preview checks share: no invoices,
// ".." lines kept, set heads never counted, " -" before set parts, no
// deposit lines, no edition prepaid exemption or market-price word, no
// subtotal, no vouchers.
void narrowContent(CheckLayoutPolicy& p) {
    p.readInvoices = false;
    p.readNoSkipParam = false;
    p.skipDotDotLines = false;
    p.setHeads = SetHeadCount::Never;
    p.setPartPrefix = QStringLiteral(" -");
    p.depositRule = DepositRule::None;
    p.editionDepositAsItem = false;
    p.editionPrepaidExemption = false;
    p.editionMarketPriceWord = false;
    // This switches the rule on rather than off. INV, INV_S and NF get it only through this
    // helper, and no other row sets it.
    p.wideHidesGroupedNegative = true;
    p.subtotalRow = false;
    p.freeValue = FreeValueRule::Never;
    p.editionVouchers = false;
}

// The drawn edition checks VQ and UZ.
void editionCheck(CheckLayoutPolicy& p, bool uz) {
    p.setPartPrefix = QStringLiteral(" -");
    p.depositRule = DepositRule::NameEquals;
    p.skipDotDotLines = false;
    p.setHeads = SetHeadCount::Never;
    p.groupedRemarkCut = 20;
    p.readNoSkipParam = false;
    p.readVoidMark = false;
    // `uz` picks the UZ side: invoices, the credit-note block, treated free items and the
    // free-list remark cut at "*". VQ instead keeps the marked-only free list and the "累積點數: "
    // caption.
    p.readInvoices = uz;
    p.creditNoteBlock = uz;
    p.treatFreeItems = uz;
    p.freeListMarkedOnly = !uz;
    p.freeRemarkCutAtStar = uz;
    p.freeValue = FreeValueRule::EditionChecks;
    p.ruleAfterFreeRow = false;
    p.valueBalanceOldFirst = false;
    if (!uz) p.pointsCaption = QStringLiteral("累積點數: ");
    p.subtotalRow = false;
    p.editionMarketPriceWord = false;
    p.guestLines = GuestLines::NoRemaining;
}

const std::vector<CheckLayoutPolicy>& layoutTable() {
    // S1 must stay first, because front() is the fallback of both lookups and of s1Layout(). The
    // VSPDC entry fills the positional fields through footQuantity: " -", "*ND", deposits none,
    // ".." lines kept, set heads never, no tax-free sum, card mask from 16, and all four ESC/POS
    // rules on.
    static const std::vector<CheckLayoutPolicy> rows{
        variant("S1", nullptr),
        {QStringLiteral("VSPDC"), QStringLiteral(" -"), QStringLiteral("*ND"), QStringLiteral(" ("), QStringLiteral(")"),
         DepositRule::None, false, SetHeadCount::Never, false, true, 0, 16, false, false, true, true, true, true},
        variant("58S1", [](CheckLayoutPolicy& p) {
            p.readNoSkipParam = false;   // ".." lines with amount 0 always go
            p.freeValue = FreeValueRule::Narrow;
            p.narrowSubtotal = true;
            p.guestLines = GuestLines::NoRemaining;
            p.editionInvoiceLines = true;
            p.editionHidesCardNumber = true;
        }),
        variant("INV", [](CheckLayoutPolicy& p) {
            // narrowContent runs first, so the assignments after it override its values. For
            // example, guestLines becomes None here.
            narrowContent(p);
            p.deductByTypeOnly = true;
            p.deductPerRemarkRow = true;
            p.itemCount = ItemCountSource::Database;
            p.freeListRemarks = false;
            p.freeValueZeroStore = QStringLiteral("藍榧圃");
            p.cashPositiveBreakdown = true;
            p.guestLines = GuestLines::None;
            p.movement = MovementRule::Plain;
            p.memberRecordLines = false;
        }),
        variant("INV_S", [](CheckLayoutPolicy& p) {
            narrowContent(p);
            p.freeList = false;
            p.guestLines = GuestLines::Points;
            p.movement = MovementRule::Compact;
        }),
        variant("NF", [](CheckLayoutPolicy& p) {
            narrowContent(p);
            p.mergeRows = false;
            p.deductByTypeOnly = true;
            p.deductPerRemarkRow = true;
            p.itemCount = ItemCountSource::Database;
            p.freeListRemarks = false;
            p.consumptionRow = false;
            p.cashPositiveBreakdown = true;
            p.guestLines = GuestLines::None;
            p.movement = MovementRule::Batch;
            p.memberRecordLines = false;
        }),
        variant("VQ", [](CheckLayoutPolicy& p) { editionCheck(p, false); }),
        variant("UZ", [](CheckLayoutPolicy& p) { editionCheck(p, true); }),
    };
    return rows;
}

// This is an exact, case-sensitive match on the fixed names used by the getters below. A name that
// matches no row gives the S1 row.
const CheckLayoutPolicy& row(const char* name) {
    for (const CheckLayoutPolicy& p : layoutTable())
        if (p.name == QLatin1String(name)) return p;
    return layoutTable().front();
}

} // namespace

// The match ignores case, so "inv_s" finds the INV_S row, and an unknown name such as "XYZ" gives
// S1.
const CheckLayoutPolicy& checkLayout(const QString& name) {
    for (const CheckLayoutPolicy& row : layoutTable())
        if (row.name.compare(name, Qt::CaseInsensitive) == 0) return row;
    return layoutTable().front();
}

const CheckLayoutPolicy& s1Layout() { return layoutTable().front(); }
const CheckLayoutPolicy& check58Layout() { return row("58S1"); }
const CheckLayoutPolicy& invoiceLayout() { return row("INV"); }
const CheckLayoutPolicy& compactLayout() { return row("INV_S"); }
const CheckLayoutPolicy& noPreviewLayout() { return row("NF"); }
const CheckLayoutPolicy& vspdcLayout() { return row("VSPDC"); }
const CheckLayoutPolicy& vqLayout() { return row("VQ"); }
const CheckLayoutPolicy& uzLayout() { return row("UZ"); }

} // namespace qdx
