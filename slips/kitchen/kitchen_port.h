// The 80-mm kitchen-port print (frmTMSlip.PrintKPort): for one ordering
// round of an open order and one kitchen port, check the printer, read the
// order header, hold a delayed order back in KPDelayLog, select the round's
// lines, number and title the list, print the list slip and hand the lines
// to the strip pass.
//
// The ESC/POS route and the strip pass are reached through kitchenRoutes(),
// so the modules that build them plug in without this entry changing.
#pragma once

#include "data/recordset.h"
#include "slips/kitchen/kitchen_round_reader.h"

#include <QString>

#include <functional>

namespace qdx {

class KitchenSlipForm;

struct KitchenPortArgs {
    QString orderPID;    // table name, "-", table sequence
    QString orderTime;   // the ordering round
    QString kport;       // kitchen port code
    QString printer;     // CUPS destination of the port
    QString printList;   // "Y": the list slip
    QString printItem;   // "Y": the item strips
    bool preview = false;
    QString noSort;      // "Y": the list keeps ListNO order
};

// The open order header's values a print keeps.
// Everything one kitchen-port print has gathered for the list and strips.
struct KitchenPortJob {
    KitchenPortArgs args;
    KitchenOrderHeader header;
    bool takeAway = false;
    QString areaRemark;
    // From the first selected line.
    QString orderUserID, refKPType, refCheckNo, kpMark;
    QString deptName, deptRemark;
    qint64 lineCount = 0;
    RecordSet lines;   // static: the list and the strips walk it, may replace it
};

// The routes of the print: the strip pass, and the ESC/POS route
// (kitchen_esc); a test may put others in their place.
struct KitchenRoutes {
    // frmTMSlip.ESCKPort: the whole print as ESC/POS.
    std::function<bool(KitchenSlipForm&, const KitchenPortArgs&)> escKPort;
    // The item-strip pass over the job's lines.
    std::function<bool(KitchenSlipForm&, KitchenPortJob&)> stripPass;
};
KitchenRoutes& kitchenRoutes();
// Puts the routes back to their "not built" defaults.
void resetKitchenRoutes();

// frmTMSlip.PrintKPort. True when printed, held back, or nothing to print;
// False for a missing printer or header, a failed query, a refused job, or
// a route that failed.
bool PrintKPort(const KitchenPortArgs& args);
// PrintKPort58: the same print for 58-mm paper, always drawn.
bool PrintKPort58(const KitchenPortArgs& args);

// The start the kitchen prints share. False, logged, for an empty printer
// name or a printer that is not installed.
bool kitchenPrinterReady(KitchenSlipForm& form, const QString& printer);
// Reads the
// open order header of job.args into the job and form.OrderHRemark; false,
// logged "無法讀取點單主檔:", when there is none or it cannot be read.
bool readOpenOrderHeader(KitchenSlipForm& form, KitchenPortJob& job, const QString& proc);
// Joins the joined tables to the order remark, leaves out a take-away order
// under KPNoTakeOut, reads the area's remark and the round's lines (port
// 'PKO' too with `withKO`), then the first line's values and department.
enum class RoundSelection { Failed, LeftOut, Empty, Selected };
RoundSelection selectRound(KitchenSlipForm& form, KitchenPortJob& job, bool withKO, const QString& proc);

// The delay of an order from its StoreID ("@" and minutes); 0 when none.
int delayMinutesOf(const QString& storeID);

} // namespace qdx
