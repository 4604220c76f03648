// The drawn packing slips of the order print form: the packing slip of a
// take-away or delivery order read from the database (PrintPack), and the
// delivery slips of edition Q7 taken from the ordering screen's grid on 80-mm
// and 58-mm paper (PrintPackMimo, PrintPackMimo_58mm). One row builder turns
// order lines into packed rows with their counts; what differs between the
// slips is a row of the layout table.
#pragma once

#include "core/grid.h"
#include "slips/orders/print_form.h"

#include <QList>
#include <QString>
#include <optional>

namespace qdx {

// One line to pack, from ORDERI or from a grid row.
struct PackLine {
    QString itemName;
    QString itemType;
    QString qtyText;   // the quantity as it is printed
    double qty = 0;
    double amt = 0;
    double price = 0;
    QString priceCap;
    QString remark;
};

// How lines become packed rows.
struct PackRowPolicy {
    bool pricedOnly = false;     // a line with a negative price is not counted
    bool remarkRow = false;      // the remark on a row of its own; else in the name cell without "外帶"
    bool ruleRows = false;       // a line named "------" is a separator rule
    bool amountCell = false;     // a third cell with the line's amount
};

struct PackRow {
    enum Kind { Item, Rule } kind = Item;
    QString text;     // table body: cells joined by "|", ending in ";"
    QString remark;   // remark row body, empty when none
};

struct PackRows {
    QList<PackRow> rows;
    int lineCount = 0;
    double qtyTotal = 0;    // quantities of everything but add-ons and options
    double amtTotal = 0;    // summed amounts, not rounded
    double bigStraws = 0;   // quantities of "DS" lines and lines whose remark holds "@"
};

PackRows buildPackRows(const QList<PackLine>& lines, const PackRowPolicy& policy);

struct PackSlipArgs {
    QString tblName;
    QString tblSeq;
    QString orderTime;   // one round; empty: the whole order, printed as a repeat
    bool preview = false;
    std::optional<QString> printer;
};

// The packing slip of the open order tblName-tblSeq on PackPrinter (or the
// given printer when it is installed). True when the document was ended.
bool PrintPack(OrderPrintForm& form, const PackSlipArgs& args);

// The delivery slip of a take-away or delivery table from the ordering
// screen's grid (row 0 headings; columns 1 name, 2 price caption, 3
// quantity, 4 amount, 5 unit price, 7 item type, 10 remark).
void PrintPackMimo(OrderPrintForm& form, const QString& waitNo, const QString& tblName, const QString& printer,
                   const QString& custNo, const Grid& lines);
void PrintPackMimo_58mm(OrderPrintForm& form, const QString& waitNo, const QString& tblName, const QString& printer,
                        const QString& custNo, const Grid& lines);

// The lines of such a grid, rows 1 to the last.
QList<PackLine> packLinesOfGrid(const Grid& grid);

} // namespace qdx
