// What the label prints read from the database, read in one place with
// every outside value bound: the open order header, the lines of a round
// for a port or for the workstation's label printer, the label count of a
// round, and the menu remarks. The layouts draw from these and hold no SQL.
//
// Every read raises QdxError when its query fails, so that a failure is
// never taken for "no order" or "no lines".
#pragma once

#include "data/recordset.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace qdx {

// An order line as the labels use it.
struct LabelLine {
    qint64 rno = 0;
    QString itemName, itemType, priceCap, remark, tblName, orderPID, delMark, typeNo, refKPType, ksMark;
    QString priceText;   // the price as stored, for layouts that print it as given
    QVariant orderTime;
    double qty = 0, price = 0, amt = 0, tblSeq = 0;
};

// The line the record set is on; a column the set lacks reads as empty.
LabelLine labelLineOf(const RecordSet& rs);

// The open order header (OPDate NULL).
struct LabelOrderHead {
    QString areaNo, tblNo, tblName, custTotal, remark, checkNo;
};
std::optional<LabelOrderHead> readLabelOrderHead(const QString& orderPID);

// One round of an order for a kitchen port.
struct LabelRound {
    QString orderPID, orderTime, kport;
    bool takeAwayOnly = false;   // only the take-away service types
};

// The labels of a port's round: the units of its items but add-ons and set
// parts, and one for each set part.
double labelRoundCount(const LabelRound& round);

// The label lines of a round for a port: no "^" names, quantity above 0,
// with `takeAwayOnly` only take-away service types, in ListNO order.
RecordSet labelRoundLines(const QString& orderPID, const QString& orderTime, const QString& kport, bool takeAwayOnly);

// Every line of a round for a port but "^" names, any quantity, in the
// edition's stamp order.
RecordSet labelStampLines(const QString& orderPID, const QString& orderTime, const QString& kport);

// The round of an order for the workstation's label printer (printlabel):
// lines with a quantity, without kitchen departments ("K...") when
// `skipKitchen`, and on a dine-in order only the take-away lines.
struct OrderRoundFilter {
    QString orderPID, orderTime;
    bool skipKitchen = false;
    bool takeAwayOnly = false;
};
double orderRoundLabelCount(const OrderRoundFilter& filter);
RecordSet orderRoundLabelLines(const OrderRoundFilter& filter);

// One line of a round by its RNo (an empty set when it is not there).
RecordSet labelLineByRNo(const QString& orderPID, const QString& orderTime, qint64 rno);

// The menu item's remark for a port label line: a set item by name among
// the edition's set type numbers, any other by type number and name (a type
// that is not a number matches nothing). "" without a row.
QString labelLineMenuRemark(const LabelLine& line);
// The menu item's remark by name; "" without a row.
QString menuRemarkByName(const QString& itemName);

} // namespace qdx
