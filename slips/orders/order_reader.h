// Reads what an order slip prints, once, before anything is drawn: the open
// order's header (its remark extended by the names of joined tables), the
// customer of a delivery or phone order, the lines of one round or of every
// round, and the store's standard order remarks. Every value is bound.
#pragma once

#include "data/recordset.h"
#include "slips/orders/order_lines.h"

#include <QString>
#include <QStringList>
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

// The English name of a menu item: the fourth "/" field of its remark,
// trimmed; empty when there is none (or after the error box).
QString GetEngName(const QString& itemName);

// True when the round (order date empty: the open day) has a line; False
// also after the error box.
bool CheckNewOrderData(const QString& orderDate, const QString& orderPID, const QString& orderTime);

} // namespace qdx
