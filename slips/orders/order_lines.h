// The order-line rules: how the lines of one order become the printed rows
// of an order slip, with the item count, the quantity total and the rounded
// slip total. One pure function serves every order-style slip; what differs
// between layouts and editions is a row of the policy table.
#pragma once

#include <QList>
#include <QString>

namespace qdx {

// One order line as read from ORDERI (numbers already taken from the text).
struct OrderLine {
    QString itemName;
    QString itemType;
    double qty = 0;
    double price = 0;
    double amt = 0;
    QString priceCap;
    QString remark;
    QString delMark;
};

// The slip families that print order lines.
enum class OrderLayout { Slip80, Slip58, VQ, QK };

// What the rules do differently per layout and edition.
struct OrderLinePolicy {
    QString setPartPrefix;          // in front of a set part ("S2", "SX")
    bool keepMarketPrice = false;   // keep a "時價" caption on a name not ending with ")"
    bool bracketMarketPrice = true; // "時價" as name(時價); otherwise name-時價
    bool numberLines = false;       // "01." in front of each printed name
    bool countEveryRow = false;     // a negative price counts too
    bool noAmounts = false;         // name and quantity only
};

// The policy of a layout for an edition code (CustApp) and the switch
// PrintOrderNoAmt ("Y": no amounts).
OrderLinePolicy orderLinePolicy(OrderLayout layout, const QString& custApp, const QString& printOrderNoAmt);

// One printed row.
struct OrderRow {
    enum Kind { Item, Rule } kind = Item;
    QString name;      // the name as built (prefixes, brackets), before the caption
    QString text;      // the table row text, "|" between cells, ending in ";"
    QString remark;    // the remark row text, empty when none
};

struct OrderRows {
    QList<OrderRow> rows;
    int itemCount = 0;
    double qtyTotal = 0;   // quantities of the items that are not set heads or options
    double total = 0;      // summed amounts, rounded by roundSlipTotal
};

// Applies the rules to the lines in their order. `amtFmt` and `calAmtMode`
// round the total as the slips do.
OrderRows buildOrderRows(const QList<OrderLine>& lines, const OrderLinePolicy& policy, const QString& amtFmt,
                         const QString& calAmtMode);

// True for a line the order queries leave out (a name ending with "..").
bool isUnselectedLine(const QString& itemName);

} // namespace qdx
