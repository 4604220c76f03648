// The order, packing and take-away slips written as ESC/POS text straight
// to a receipt printer on a port (or the file or socket that ports.ini puts
// in its place), 80-mm paper. Each is a short list of steps over the
// line-stream engine (devices/line_stream.h).
#pragma once

#include <QString>

#include <optional>

namespace qdx {

class OrderPrintForm;

struct PortOrderArgs {
    QString orderPID;
    QString orderTime;                  // empty: every round, as a reprint
    QString port;
    std::optional<QString> copy;        // "Y": a copy of the slip just printed
    std::optional<QString> orderDate;   // absent or empty: the open order
};

// The order slip (點單). Sets the form's OrderSlipTitle (a copy keeps it).
bool TM_LPTorder(OrderPrintForm& form, const PortOrderArgs& args);
// The packing slip (打包單) of a round: the take-away lines of a table
// order, every line of an order without a table.
bool TM_LPTpack(const QString& tblName, const QString& tblSeq, const QString& orderTime, const QString& port);
// The take-away number slip (號碼單); reads nothing from the database.
bool TM_LPTtogo(const QString& tblName, const QString& tblSeq, const QString& orderTime, const QString& port);

} // namespace qdx
