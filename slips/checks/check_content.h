// What a guest check prints, read from the database as one plain value: the
// check row, the payment label, the invoice texts, the prepared item rows
// (merge rows, items, free rows), the running sums, the totals rows, the
// payments breakdown and the customer, member, card and voucher lines. No
// drawing happens here; each layout draws the value its own way.
//
// The reader runs its queries on the shared connection with every value
// bound. The settings it follows are the loaded ones (CustApp, PrintCheckSort,
// InputCardType, VIPPointRate, CustCheckType, BatchKey, DeductCaption, AmtFmt,
// CurOPDate), the parameter PrintCheckNoSkip and the per-user switches
// QDX6/KP chkCheckFreeRemark, chkNoDiscountNote, chkPrintSalesTotal and
// QDX6/WS chkCountItem, read at each call.
#pragma once

#include "slips/checks/check_editions.h"
#include "slips/checks/check_layouts.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace qdx {

// One row of the item table: text "name|qty|amount;".
struct CheckItemRow {
    enum Kind { Merge, Item, Free };
    Kind kind = Item;
    QString name, qty, amount;
    // Free rows of the ESC/POS checks: the item name (with "-" and the price
    // caption) and the free value, price times quantity.
    QString itemName{}, value{};
    QString text() const { return name + QLatin1Char('|') + qty + QLatin1Char('|') + amount + QLatin1Char(';'); }
};

// One row of the totals block: text caption "|" amount "元;".
struct CheckTotalsRow {
    enum Kind { Prepaid, Free, Consumption, Service, Subtotal, Discount, SalesTotal, Deduct, Deposit, Tax, CardDeduct, Balance, CheckAmount };
    Kind kind = Consumption;
    QString caption;
    QString amount;          // formatted, with "-" in front for discount and card deduction
    int border = 0;          // table border the row is drawn with
    bool ruleAfter = false;  // a rule follows the row
    QString text() const { return caption + QLatin1Char('|') + amount + QStringLiteral("元;"); }
};

struct GuestCheck {
    bool found = false;
    bool grouped = false;    // PrintCheckSort "Y"

    // The check row.
    QString checkNo, checkDate, billTime, custNo, servID, userID, remark, delMark, vipNo, payType;
    double checkAmt = 0, service = 0, orderAmt = 0, tax = 0, discount = 0, deductAmt = 0, custTotal = 0, cashAmt = 0;
    double payAmt[4] = {0, 0, 0, 0};
    bool settled() const { return !billTime.isEmpty(); }
    bool isVoid() const { return delMark == QLatin1String("X"); }

    QString payLabel;
    QString invoiceText, cardTypeText, creditNoteText;
    // Layouts with a credit-note block: "[" note "] " BNo per invoice, CR LF between.
    QString creditNoteBlock;

    // Order id of the first line (or order); empty when the check has none.
    // lastOrderPID is the order of the last line, as the head value after the
    // lines.
    QString orderPID, lastOrderPID;
    QString tableName;       // the part of orderPID before its first "-"

    QList<CheckItemRow> rows;       // merge and item rows in print order
    QList<CheckItemRow> freeRows;   // grouped mode: the free list
    double itemCount = 0, deductSum = 0, depositSum = 0, prepaidSum = 0, taxFreeSum = 0, freeSum = 0;
    bool countItems = false;        // chkCountItem: the "<共計:" line prints

    QList<CheckTotalsRow> totals;   // from "預代收:" to the balance rows
    CheckTotalsRow checkAmount;     // "結帳額:"
    QString breakdown;              // payments breakdown; empty when not printed

    // Head and tail lines, empty when they do not print.
    QString voidLine, orderRemark, cardLine, guestLine;
    QStringList creditNoteLines;    // 58 mm, edition UZ: "[" credit note "]" per valid invoice
    QStringList pointLines;
    QString signatureLine;
    QStringList movementLines, memberLines, voucherLines;
    double balance = 0;             // the member's TBonusAmt
    bool memberFound = false;       // the member's CUST row was read

    // Read for the ESC/POS checks.
    QString tblName, tblSeq;        // of the first line or order (layouts with tableFromColumns)
    QString fileDate;               // the check row's FileDate
    double miscAmt = 0;
    double footQuantity = 0;        // layouts with footQuantity
    QString payCaptions[4];         // captions of pay types 1 to 4, when the breakdown prints
    bool movementFound = false;     // the member card's movement of this check
    QString movementKind, movementRemark;
    double movementBefore = 0, movementAfter = 0;
};

// Reads check `checkNo` for a layout. `marker` (when given) is told each
// reading step as it starts, for the caller's error text. Raises QdxError
// when a query fails; a check without a row gives found = false.
GuestCheck readGuestCheck(const QString& checkNo, const CheckLayoutPolicy& layout = s1Layout(),
                          const std::function<void(const char*)>& marker = {});

// The value as name=value lines (qdxcall ReadGuestCheck).
QString guestCheckText(const GuestCheck& check);

// The payment label before card types are added: "(現收)"/"(結帳)" without a
// payment type, "(複式)" for a type without description (null), else
// "(" description ")" or "(" description "+現金)" when part was cash.
QString payLabelOf(const QString& payType, double checkAmt, double cashAmt, const QString* description);
// A card number as the card line prints it: masked to its last four
// characters when a payment type is set and it has `maskFrom` characters or
// more.
QString cardNumberText(const QString& custNo, const QString& payType, int maskFrom);
// The caption of the discount row.
QString discountCaption(const QString& remark, bool noDiscountNote);
// The table part of an order id: the text before its first "-", or the
// whole id when it has none or begins with it.
QString tablePartOf(const QString& orderPID);

} // namespace qdx
