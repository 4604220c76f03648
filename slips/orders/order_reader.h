// Reads what an order slip prints, once, before anything is drawn: the open
// order's header (its remark extended by the names of joined tables), the
// customer of a delivery or phone order, the lines of one round or of every
// round, and the store's standard order remarks. Every value is bound.
#pragma once

#include "data/recordset.h"
#include "slips/orders/order_lines.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace qdx {

struct OrderSlipData {
    QString orderPID, tblName, custTotal, areaNo, tblNo;
    QString remark;          // the order remark, with " /" and each joined table
    QString customerName;    // of "外送+" and "來電+" orders (remark = customer number)
    QList<OrderLine> lines;
    QString staff;           // OrderUserID of the first line
    QStringList standardRemarks;
};

// The QDX6\KP switches of the drawn order slips, read once per slip.
struct OrderSlipSwitches {
    bool noSeqNo = false;           // chkNoSeqNo: title, guests and staff on lines of their own
    bool printOrderTotal = false;   // chkPrintOrderTotal: the "小計:" row
    bool printOrderSVC = false;     // chkPrintOrderSVC: the service rows after it
    bool printTableAgain = false;   // chkPrintTableAgain: the table once more under the slip
};
OrderSlipSwitches readOrderSlipSwitches();

enum class OrderReadResult { Read, NoOrder, NoLines };

// `orderDate` empty: the open business day's lines, otherwise that day's;
// `orderTime` absent: every round in the order of FileDate and ListNo. The
// header is always the open order's. Raises QdxError on a database failure.
OrderReadResult readOrderSlip(const QString& orderPID, const QString& orderDate, const std::optional<QString>& orderTime,
                              OrderSlipData& data);

// The lines of one round, or of every round (`orderTime` absent), without
// those whose name ends with "..". Raises QdxError on a database failure.
RecordSet queryOrderLines(const QString& orderDate, const QString& orderPID, const std::optional<QString>& orderTime);

// An order's header (ORDERH) as the slips use it; texts as read.
struct OrderHead {
    QString orderPID, tblName, tblSeq, areaNo, tblNo, custTotal, remark, userID, billTime;
    QVariant orderDate;   // as read: a date, or a date and time
};
// The header of the open business day (`orderDate` empty) or of that order
// date; false when there is none.
bool readOrderHead(const QString& orderPID, const QString& orderDate, OrderHead& out);
// The names of the tables joined to the main table `tblName`, in area and
// table order.
QStringList readJoinedTableNames(const QString& tblName, const QString& orderDate);
// The lines of queryOrderLines; `staff` receives OrderUserID of the first.
QList<OrderLine> readOrderLines(const QString& orderDate, const QString& orderPID, const std::optional<QString>& orderTime,
                                QString* staff = nullptr);

// The header of an order of that order date (the reprint's term, also for
// an empty date); false when there is none.
bool readOrderHeadOnDay(const QString& orderPID, const QString& orderDate, OrderHead& out);

// The header of an order: of the open business day (`orderDate` empty) or
// of that order date.
RecordSet queryOrderHeader(const QString& orderPID, const QString& orderDate);
// The header of an order of that order date (the reprint's term, also for
// an empty date).
RecordSet queryOrderHeaderOnDay(const QString& orderPID, const QString& orderDate);
// The tables joined to the main table `tblName` ("主:" + name in their
// remark), of the open day (`orderDate` empty) or of that order date.
RecordSet queryJoinedTables(const QString& tblName, const QString& orderDate);
// The store's standard order remarks, in the order of their codes.
QStringList readStandardRemarks();

// The lines a packing slip packs: not those named "^..."; one round
// (`orderTime` not empty) or all; a dine-in order only its take-away lines.
// The drawn slip binds the order time trimmed; the port slip binds it as
// given.
RecordSet queryPackLines(const QString& orderPID, const QString& orderTime, bool takeAway);
RecordSet queryPortPackLines(const QString& orderPID, const QString& orderTime, bool takeAway);
// The lines of queryPackLines and queryPortPackLines; `staff` receives
// OrderUserID of the first.
QList<OrderLine> readPackLines(const QString& orderPID, const QString& orderTime, bool takeAway, QString* staff = nullptr);
QList<OrderLine> readPortPackLines(const QString& orderPID, const QString& orderTime, bool takeAway);
// True when some day holds an order of the table whose number is not 0 and
// whose area is 90 and up or whose name begins "外帶", "外賣" or "外送".
bool hasDeliveryOrder(const QString& tblName);

// The delivery customer of a packing slip.
struct PackCustomer {
    QString name, tel, addr1, addr2, remark;
};
// By name: the telephone is Tel1, or Mobile when Tel1 is empty.
bool readCustomerByName(const QString& name, PackCustomer& c);
// By number: the customer number stands on the telephone line.
bool readCustomerByNumber(const QString& custNo, PackCustomer& c);
// The name of a customer by number; empty when there is none.
QString readCustomerName(const QString& custNo);

// A line of the paged order and kitchen slips: an order line and its ListNo.
struct PagedLine : OrderLine {
    double listNo = 0;
};
// The lines of the paged order slip and of the paged kitchen slip of one
// round of the open order, every row read before the first is drawn.
QList<PagedLine> readPagedOrderLines(const QString& orderPID, const QString& orderTime);
QList<PagedLine> readPagedKitchenLines(const QString& orderPID, const QString& orderTime, const QString& kport, bool byType);

// One line of a reprint; `remark` is read only for lines one by one.
struct ReprintLine {
    double typeNo = 0;
    QString itemName, itemType, priceCap, servType, remark;
    double price = 0, qty = 0, amt = 0;
};
// The lines of a reprint on `orderDate`: summed by item, in the order of
// TypeNo, name, caption, service type and price (by code point, whatever
// the database's collation), or one by one in order time, only those with
// `splitRemark` when it is not empty.
QList<ReprintLine> readReprintLines(const QString& orderPID, const QString& orderDate, bool summed, const QString& splitRemark);

// ItemType and Amt of every line of an order, open day or that order date.
RecordSet queryOrderAmounts(const QString& opDate, const QString& orderPID);

// One line of an advance order (PO_I), numbers already taken from the text.
struct AdvanceOrderLine {
    QString itemName, priceCap, remark;
    double price = 0;
    double qty = 0;
};
// An advance order (PO_H) as its slip prints it; texts as read.
struct AdvanceOrder {
    QString orderNo, shipTime, shipTerm, custName, tel1, tel2, shipCustName, shipAddr, shipTel1, shipTel2, payType, invType;
    QString payedAmt, amt, remark;
    QVariant orderDate, shipDate;   // as read: a date, or a date and time
    QList<AdvanceOrderLine> lines;  // in ListNo order
};
// The order and its lines; false (its lines not read) when there is no
// order of that number. Raises QdxError on a database failure.
bool readAdvanceOrder(const QString& orderNo, AdvanceOrder& out);

// The quantity of an item on the open lines of a check.
double readCheckItemQty(const QString& checkNo, const QString& itemName);
// The name of the first menu item of an item code; false when there is none.
bool readMenuItemName(const QString& itemCode, QString& itemName);
// The OrderPID of a check's first order; empty when it has none.
QString readFirstOrderOfCheck(const QString& checkNo);
// A check (OCHECK) as its slips print it; texts as read.
struct CheckHead {
    QVariant checkDate;   // as read
    QString billTime, vipNo, checkAmt;
};
bool readCheck(const QString& checkNo, CheckHead& out);
// The first order of a check (by OrderPID) and its table; false when the
// check has none.
bool readFirstOrderTableOfCheck(const QString& checkNo, QString& orderPID, QString& tblName);

// The name and value of one row of the parameter table by its id; false
// when there is none.
struct ParamRow {
    QString name, value;
};
bool readParamRow(const QString& paramID, ParamRow& out);

// The English name of a menu item: the fourth "/" field of its remark,
// trimmed; empty when there is none (or after the error box).
QString GetEngName(const QString& itemName);

// True when the round (order date empty: the open day) has a line; False
// also after the error box.
bool CheckNewOrderData(const QString& orderDate, const QString& orderPID, const QString& orderTime);

} // namespace qdx
