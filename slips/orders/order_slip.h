// The drawn order slips of the order print form: one engine reads an order
// once, turns its lines into rows by the order-line rules and draws the
// slip on the form's printing control. The 80-mm slip, the 58-mm slip and
// the VQ and QK slips are rows of its layout table plus a few steps of their
// own. Every slip takes the same arguments: the order id, the round's order
// time (empty: every round, printed as a reprint), preview, and the optional
// copy flag ("Y"), order date (empty: the open business day) and printer.
#pragma once

#include "slips/orders/print_form.h"
#include "data/order_records.h"
#include "slips/orders/order_lines.h"
#include "slips/orders/order_reader.h"

#include <QString>
#include <optional>

namespace qdx {

struct OrderSlipArgs {
    QString orderPID;
    QString orderTime;
    bool preview = false;
    std::optional<QString> copy;
    std::optional<QString> orderDate;
    std::optional<QString> printer;
};

// The 80-mm order slip; in edition VQ it hands the job to PrintOrder_VQ
// with preview off.
bool PrintOrderS1(OrderPrintForm& form, const OrderSlipArgs& args);
bool PrintOrder58S1(OrderPrintForm& form, const OrderSlipArgs& args);
bool PrintOrder_VQ(OrderPrintForm& form, const OrderSlipArgs& args);
bool PrintOrder_QK(OrderPrintForm& form, const OrderSlipArgs& args);

// Page header and footer of the paged order and kitchen slips, drawn into
// the form's open document.
void Order_Head(OrderPrintForm& form, const OrderHRec& order);
void Order_Tail(OrderPrintForm& form);

} // namespace qdx
