// The kitchen slips written as ESC/POS text straight to a receipt printer
// on a port (or the file or socket that ports.ini puts in its place): the
// kitchen slip of one port with its item strips, and the kitchen lists of
// a round (the pass list and the 80-mm and 58-mm meal lists).
#pragma once

#include <QString>

namespace qdx {

class OrderPrintForm;

struct PortKitchenArgs {
    QString orderPID;
    QString orderTime;
    QString kport;       // kitchen port code; also the code of the slip's number series
    QString port;
    QString printList;   // "Y": the list slip
    QString printItem;   // "Y": one strip per line
};

// The kitchen slip (出菜單) of a round's lines for one kitchen port, and its
// item strips. Sets the form's KPortSlipNo, OrderSlipTitle and OrderSlipTime.
// True also when the round has no line for the port; False when the port
// or the order failed, or when any item strip could not be printed (each
// failure is logged and the other strips still print).
bool TM_LPTKPort(OrderPrintForm& form, const PortKitchenArgs& args);

// The kitchen lists of a round (`orderTime` empty: every line of the order).
bool TM_LptKLIST(const QString& orderPID, const QString& orderTime, const QString& port);
bool TM_KLIST_WQ(const QString& orderPID, const QString& orderTime, const QString& port);
bool TM_KLIST_WQ58(const QString& orderPID, const QString& orderTime, const QString& port);

} // namespace qdx
