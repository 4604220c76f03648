/*
 * Turns order lines into printable table rows. orderLinePolicy takes the layout's row of
 * kLayoutRules and, only for layouts marked editionsApply, overlays the matching edition delta;
 * the no-amounts switch applies to every layout. buildOrderRows makes one pass over the lines,
 * dropping, captioning, prefixing and counting each one. It returns the rows together with the
 * item count, the quantity total and the total rounded once by roundSlipTotal.
 */
#include "slips/orders/order_lines.h"

#include "common/format.h"
#include "core/flag.h"

namespace qdx {
namespace {

const QString kMarketPrice = QStringLiteral("時價");

// The layouts' own rule sets, before the edition deltas.
struct LayoutRules {
    OrderLayout layout;
    const char* setPartPrefix;
    bool bracketMarketPrice;
    bool countEveryRow;
    bool editionsApply;   // MORAV, WUK and VESKA change the lines
};

// The 80-mm and 58-mm layouts bracket a market price and take edition deltas. VQ and QK use " -"
// as the set-part prefix, and only QK counts every row.
const LayoutRules kLayoutRules[] = {
    {OrderLayout::Slip80, "－", true, false, true},
    {OrderLayout::Slip58, "－", true, false, true},
    {OrderLayout::VQ, " -", false, false, false},
    {OrderLayout::QK, " -", false, true, false},
};

// Edition deltas of the drawn slips that follow the editions.
struct EditionDelta {
    const char* custApp;
    const char* setPartPrefix;   // null: the layout's
    bool keepMarketPrice;
    bool numberLines;
};

// An edition missing from this table keeps the layout's prefix, and both of its flags stay false.
const EditionDelta kEditionDeltas[] = {
    {"MORAV", "～", false, false},
    {"WUK", nullptr, true, false},
    {"VESKA", nullptr, false, true},
};

bool isSetPart(const QString& t) { return t == QLatin1String("S2") || t == QLatin1String("SX"); }
bool isAddOnOrOption(const QString& t) {
    return t == QLatin1String("A1") || t == QLatin1String("AN") || t == QLatin1String("T1") || t == QLatin1String("TN");
}
// Set heads and options carry no quantity of their own in the quantity total.
bool addsToQtyTotal(const QString& t) {
    return !(t == QLatin1String("S1") || t == QLatin1String("SN") || t == QLatin1String("T1") || t == QLatin1String("TN"));
}

} // namespace

OrderLinePolicy orderLinePolicy(OrderLayout layout, const QString& custApp, const QString& printOrderNoAmt) {
    OrderLinePolicy p;
    // Every OrderLayout value has a row here. noAmounts is set after the loop, whatever layout was
    // passed.
    for (const LayoutRules& r : kLayoutRules) {
        if (r.layout != layout) continue;
        p.setPartPrefix = QString::fromUtf8(r.setPartPrefix);
        p.bracketMarketPrice = r.bracketMarketPrice;
        p.countEveryRow = r.countEveryRow;
        // For example, MORAV on the VQ layout keeps " -", while on the 80-mm layout it gets "～".
        if (r.editionsApply) {
            for (const EditionDelta& d : kEditionDeltas) {
                if (custApp != QLatin1String(d.custApp)) continue;
                if (d.setPartPrefix) p.setPartPrefix = QString::fromUtf8(d.setPartPrefix);
                // These two flags are overwritten by the matching delta, so WUK turns on
                // keepMarketPrice and VESKA turns on numberLines.
                p.keepMarketPrice = d.keepMarketPrice;
                p.numberLines = d.numberLines;
            }
        }
    }
    p.noAmounts = flagOn(printOrderNoAmt);
    return p;
}

bool isUnselectedLine(const QString& itemName) { return itemName.endsWith(QLatin1String("..")); }

OrderRows buildOrderRows(const QList<OrderLine>& lines, const OrderLinePolicy& policy, const QString& amtFmt,
                         const QString& calAmtMode) {
    OrderRows out;
    int lineNo = 0;
    for (const OrderLine& line : lines) {
        if (isUnselectedLine(line.itemName)) continue;                    // rule 1
        if (line.itemName.endsWith(QLatin1String("-."))) continue;        // rule 2
        // A name of exactly six dashes becomes a Rule row with no cells, and it adds nothing to
        // the count, the quantity total or the amount total.
        if (line.itemName == QLatin1String("------")) {                   // rule 3
            OrderRow rule;
            rule.kind = OrderRow::Rule;
            out.rows.append(rule);
            continue;
        }

        // Rule 4: captions the name already says.
        QString cap = line.priceCap;
        // A "時價" caption survives only on a name ending in ")" or when keepMarketPrice is on. On a
        // name ending in ")" the "例" and "小" captions are dropped instead.
        if (line.itemName.endsWith(QLatin1Char(')'))) {
            if (cap == QStringLiteral("例") || cap == QStringLiteral("小")) cap.clear();
        } else if (cap == kMarketPrice && !policy.keepMarketPrice) {
            cap.clear();
        }

        QString name = line.itemName;
        // Only lines that reach this point take a number, so skipped lines and rule rows leave no
        // gap: 1 becomes "01." and 100 becomes "100.".
        if (policy.numberLines) name = FormatNumber(++lineNo, QStringLiteral("00")) + QLatin1Char('.') + name;   // rule 5

        // A line with a negative price is counted only under countEveryRow, which only QK sets.
        if (policy.countEveryRow || line.price >= 0) ++out.itemCount;      // rule 6

        QString remark = line.remark;                                      // rule 7
        if (isSetPart(line.itemType)) {
            name = policy.setPartPrefix + name;
            // For example, "－" plus "雞腿" is 3 characters, so the remark "少辣" is folded in as
            // "－雞腿[少辣]" and no remark row is printed. The length is counted in UTF-16 units.
            if (name.size() < 7 && !remark.isEmpty()) {
                name += QLatin1Char('[') + remark + QLatin1Char(']');
                remark.clear();
            }
        } else if (isAddOnOrOption(line.itemType)) {
            name = QStringLiteral(" (") + name + QLatin1Char(')');
        }
        // For example, S1 qty 1 with S2 qty 1 and A1 qty 2 gives a quantity total of 3.
        if (addsToQtyTotal(line.itemType)) out.qtyTotal += line.qty;

        // The marker is compared in upper case, so "f" also counts. A line marked F that still has
        // an amount prints that amount.
        const bool free = line.delMark.toUpper() == QLatin1String("F") && line.amt == 0;   // rule 8

        // Rules 9 and 10: the name part, then the cells.
        QString namePart = name;
        // With the bracket style the name becomes "魚(時價)", or "魚(時價250)" when amounts are off.
        // Otherwise it becomes "魚-時價".
        if (cap == kMarketPrice && policy.bracketMarketPrice)
            namePart += QLatin1Char('(') + kMarketPrice + (policy.noAmounts ? plainNumber(line.price) : QString()) + QLatin1Char(')');
        else if (!cap.isEmpty())
            namePart += QLatin1Char('-') + cap;

        OrderRow row;
        row.name = name;
        // Without amounts a row has two cells, with "[招待]" added to the name part. With amounts it
        // has three cells, and "招待" replaces the amount.
        if (policy.noAmounts)
            row.text = namePart + (free ? QStringLiteral("[招待]") : QString()) + QLatin1Char('|') + plainNumber(line.qty) + QLatin1Char(';');
        else
            row.text = namePart + QLatin1Char('|') + plainNumber(line.qty) + QLatin1Char('|') +
                       (free ? QStringLiteral("招待") : plainNumber(line.amt)) + QLatin1Char(';');

        if (!remark.isEmpty())                                             // rule 11
            row.remark = remark.size() > 12 ? remark : QStringLiteral(" -> ") + remark;

        // Every item line's amount is summed as it is, free and negative ones included.
        out.total += line.amt;                                             // rule 12
        out.rows.append(row);
    }
    out.total = roundSlipTotal(out.total, amtFmt, calAmtMode);
    return out;
}

} // namespace qdx
