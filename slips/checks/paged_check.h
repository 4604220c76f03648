// The paged guest checks: a framed page head (store, time, staff, bill
// number, page number, table, guests, column heading), the item table read
// by the grouped join of ORDERH and ORDERI (free lines, DelMark "f"/"F",
// listed after a rule) or the plain lines, and a totals block at a fixed
// height of the page. One engine, two rows:
//
//   row                   | head               | page break  | rule | totals
//   ----------------------+--------------------+-------------+------+------------------------------------
//   frmTM88II.PrintCheck  | framed, "桌次:"    | items > 7400 | 3800 | from 6280: consumption, service, ...
//   frmTMSlip.PrintCheck  | "包廂:" (no frame) | none        | 3700 | room rows, then from 5200 nine rows
//
// The kitchen-slip copy adds the private-room charges of ROOMTIME and sets
// the kitchen form's LeftOffset to 0 and PageFootY to the page height less
// 200 for the rest of the form's life (its kitchen slips follow them).
//
// Failures: an unknown printer shows "沒有安裝結帳單印表機:" and the name; a
// missing check gives False silently; the kitchen copy of a check with
// neither lines nor room rows shows "無法找到包廂計費檔"; any other failure
// writes and shows the error record and discards the begun document. The
// printer of the control is put back only after a printed check.
#pragma once

#include "slips/checks/check_reader.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace qdx {

class OrderPrintForm;
class KitchenSlipForm;

// The check-head values of the kitchen form's copy (the print form keeps
// its own); they keep the last check's values.
struct KitchenCheckHead {
    QVariant HeadCheckNo, HeadBillTime, HeadOrderPID, HeadCustTotal, HeadCheckAmt, HeadServID, HeadUserID, HeadPayLabel;
};
KitchenCheckHead& kitchenCheckHead();

// Everything a paged check draws, read before the document begins: the
// head first (the check row, its lines and the order they begin with),
// then what the lines and the totals need besides.
struct PagedCheckData {
    CheckRecord check;
    std::optional<QString> payDescription;   // of the payment type, when the code table has one
    bool grouped = false;                    // PrintCheckSort
    QList<CheckLine> lines;
    std::optional<CheckOrder> firstOrder;    // print form: the check's first order, when it has no lines
    QList<RoomRecord> rooms;                 // kitchen copy: every room row, when the check has no lines
    // Per line: the guests of the order a plain line moves to, when that
    // order is the check's; the remarks behind a negative line.
    QList<std::optional<double>> guests;
    QList<QList<LineRemark>> remarks;
    QList<CheckLine> freeLines;              // grouped: the free list of the orders
    QList<RoomRecord> openRooms;             // kitchen copy: the rooms without an operation date
};

bool PrintCheckPaged(OrderPrintForm& form, const QString& printer, const QString& checkNo, bool preview);
bool PrintCheckOnKitchenForm(KitchenSlipForm& form, const QString& printer, const QString& checkNo, bool preview);

} // namespace qdx
