// The reads of the guest-check family that the layouts share: the check
// row, the item lines (plain, grouped, or grouped through the orders), the
// order of a check, the remarks behind a negative line, the free list, the
// counted quantity, the member's balance, the gift vouchers and the private
// rooms. Every value is bound; each read returns plain values, so a layout
// draws them without touching the connection.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace qdx {

// The OCHECK row as the checks read it: texts as read, numbers as the
// leading number of their text.
struct CheckRecord {
    QString checkNo, checkDate, billTime, custNo, servID, userID, remark, delMark, vipNo, payType, fileDate;
    QString custTotalText;   // as read: empty for NULL
    double checkAmt = 0, service = 0, orderAmt = 0, tax = 0, discount = 0, deductAmt = 0, custTotal = 0, cashAmt = 0, miscAmt = 0;
    double roomAmt = 0, roomDiscount = 0, roomService = 0;
    double payAmt[4] = {0, 0, 0, 0};
};

// The check number as it is bound: trimmed, as its literal was.
QVariant checkKeyOf(const QString& checkNo);

// Reads the check row into `out`; false when the check has none.
bool readCheckRecord(const QVariant& key, CheckRecord& out);
// The check amount alone; false when the check has no row.
bool readCheckAmount(const QVariant& key, double& checkAmt);

// One line of a check's item table: an order line, or in grouped mode a
// group of them (quantity and amount summed). A column the query does not
// select reads empty.
struct CheckLine {
    QString orderPID, tblName, tblSeq, itemName, itemType, priceCap, servType, refKPType, remark;
    double typeNo = 0, price = 0, qty = 0, amt = 0, custTotal = 0;
};

struct CheckLineQuery {
    bool grouped = false;
    // Grouped by order line: table name and sequence selected and grouped
    // too; the kitchen type (RefKPType) selected and grouped.
    bool tableColumns = false;
    bool kitchenType = true;
    // Grouped through the orders of the check (ORDERH joined with ORDERI):
    // free lines (DelMark "f"/"F") left out, the order's guests carried,
    // the price averaged.
    bool throughOrders = false;
};

// The item lines of a check: plain mode in order, time and list order;
// grouped mode by order, type number and name. Free lines (a price without
// an amount) are left out of the grouped lines.
QList<CheckLine> readCheckLines(const QVariant& key, const CheckLineQuery& query);

// The first order of the check (by order id): false when it has none.
struct CheckOrder {
    QString orderPID, tblName, tblSeq, remark;
};
bool readFirstCheckOrder(const QVariant& key, CheckOrder& out);

// The guest count of one order of the check; false when the order is not
// the check's.
bool readOrderGuests(const QVariant& key, const QString& orderPID, double& guests);

// The remarks and amounts of the order lines behind a line, found by order,
// name and (when `byPrice`) price, in order time.
struct LineRemark {
    QString remark;
    double amt = 0;
};
QList<LineRemark> readLineRemarks(const QVariant& key, const QString& orderPID, const QString& itemName, double price, bool byPrice = true);

// The free list of a grouped check: lines with a price and no amount,
// grouped by order, name, price type, caption, service type and price
// (and remark, with `withRemark`); `markedOnly` keeps lines with a delete
// mark.
QList<CheckLine> readFreeLines(const QVariant& key, bool withRemark = false, bool markedOnly = false);
// The free list of the orders of the check: lines marked "f"/"F".
QList<CheckLine> readOrderFreeLines(const QVariant& key);

// The counted quantity: every line but those of the "DO" and "NI" kitchen
// types (a line without type counts).
double readCountedQuantity(const QVariant& key);
// The quantity of the lines with a price of 0 or more.
double readPricedQuantity(const QVariant& key);
// The quantity of the lines of one item name.
double readItemQuantity(const QVariant& key, const QString& itemName);

// The member row (CUST) of a member number; false when there is none.
struct MemberRecord {
    QString custName, goodThru;
    double bonusAmt = 0, points = 0;
};
bool readMember(const QString& custNo, MemberRecord& out);

// The gift-voucher numbers of the check, issued on `checkDate`; with a
// store, of that store only.
QStringList readVoucherNumbers(const QVariant& key, const QString& checkDate, const QString* storeId = nullptr);

// The private-room rows of the check; `openOnly` keeps those without an
// operation date.
struct RoomRecord {
    QString orderPID, tblName, timeB, timeE;
    double roomAmt = 0, roomDiscount = 0;
};
QList<RoomRecord> readRooms(const QVariant& key, bool openOnly);

// The invoices of the check that are not deleted, by invoice number.
struct InvoiceRecord {
    QString invNo, cardType, remark, bNo;
};
QList<InvoiceRecord> readInvoices(const QVariant& key);

} // namespace qdx
