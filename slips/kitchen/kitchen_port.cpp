#include "slips/kitchen/kitchen_port.h"

#include "common/format.h"
#include "core/flag.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/ui.h"
#include "core/val.h"
#include "data/lookups.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "slips/kitchen/kitchen_common.h"
#include "slips/kitchen/kitchen_edition.h"
#include "slips/kitchen/kitchen_esc.h"
#include "slips/kitchen/kitchen_form.h"
#include "slips/kitchen/kitchen_list.h"
#include "slips/kitchen/kitchen_numbers.h"
#include "slips/kitchen/kitchen_round_reader.h"
#include "slips/kitchen/kitchen_strip_pass.h"

namespace qdx {
namespace {

const QString kProc = QStringLiteral("PrintKPort");

KitchenRoutes defaultRoutes() {
    KitchenRoutes r;
    r.escKPort = [](KitchenSlipForm&, const KitchenPortArgs& a) { return ESCKPort(a); };
    r.stripPass = runStripPass;
    return r;
}

// Step 8: writes the held-back job; true when the row was written.
bool holdBack(const KitchenPortArgs& a, int minutes) {
    kitchenLog(QStringLiteral("延單處理:") + a.orderPID + QLatin1Char('/') + a.orderTime + QLatin1Char('/') + a.kport +
            QLatin1Char('/') + a.printer);
    KPDelayLogRec rec;
    using R = KPDelayLogRec;
    rec[R::DoTime] = Format(Now().addSecs(qint64(minutes) * 60), QStringLiteral("YYMMDD_hhmm"));
    rec[R::DoFlag] = QString();
    rec[R::OrderPID] = a.orderPID;
    rec[R::OrderTime] = a.orderTime;
    rec[R::KPort] = a.kport;
    rec[R::KPortType] = QStringLiteral("EPSONTM");
    rec[R::KPortPrinter] = a.printer;
    rec[R::PrintList] = a.printList;
    rec[R::PrintItem] = a.printItem;
    return addDelayedRound(rec);
}

// What the paper changes in the kitchen-port print. The 58-mm print always
// draws (no ESC/POS route), silences the bell for printer "NIP" too, keeps
// the edition overrides off, prints the 58-mm list and the 58-mm strip pass.
struct KitchenPortPaper {
    bool escRoute;              // KPPrintESC hands the print to the ESC/POS route
    bool nipRingsNoBell;        // printer "NIP" rings no bell
    bool editionOverrides;      // the edition's remark lines and check-number title
    const ListPolicy& (*listPolicy)();
    bool (*stripPass)(KitchenSlipForm&, KitchenPortJob&);  // nullptr: the routes' strip pass
};

const KitchenPortPaper kPort80 = {
    .escRoute = true,
    .nipRingsNoBell = false,
    .editionOverrides = true,
    .listPolicy = list80Policy,
    .stripPass = nullptr,
};
const KitchenPortPaper kPort58 = {
    .escRoute = false,
    .nipRingsNoBell = true,
    .editionOverrides = false,
    .listPolicy = list58Policy,
    .stripPass = runStripPass58,
};

} // namespace

KitchenRoutes& kitchenRoutes() {
    static KitchenRoutes routes = defaultRoutes();
    return routes;
}

void resetKitchenRoutes() { kitchenRoutes() = defaultRoutes(); }

int delayMinutesOf(const QString& storeID) {
    if (!storeID.startsWith(QLatin1Char('@'))) return 0;
    const double m = Val(storeID.mid(1));
    return m > 0 ? truncToInt(m) : 0;
}

bool kitchenPrinterReady(KitchenSlipForm& form, const QString& printer) {
    if (printer.isEmpty()) {
        kitchenLog(QStringLiteral("廚房印表機設定錯誤(pvPrinter), 無法列印:") + printer);
        return false;
    }
    if (!form.IsPrinterInstalled(printer)) {
        kitchenLog(QStringLiteral("廚房印表機尚未安裝(pvPrinter), 無法列印:") + printer);
        return false;
    }
    return true;
}

bool readOpenOrderHeader(KitchenSlipForm& form, KitchenPortJob& job, const QString& proc) {
    try {
        if (readKitchenOrderHeader(job.args.orderPID.trimmed(), job.header)) {
            form.OrderHRemark = job.header.remark;
            return true;
        }
    } catch (const QdxError& e) {
        // A header that cannot be read counts as not found.
        LogError(proc, e.error());
    }
    kitchenLog(QStringLiteral("無法讀取點單主檔:") + job.args.orderPID);
    return false;
}

RoundSelection selectRound(KitchenSlipForm& form, KitchenPortJob& job, bool withKO, const QString& proc) {
    const KitchenPortArgs& a = job.args;
    try {
        // The tables joined to this one.
        form.OrderHRemark += joinedTablesSuffix(form.OrderHRemark, job.header.tblName);
        // Take-away.
        job.takeAway = isTakeAwayOrder(job.header.areaNo, a.orderPID);
        if (flagOn(form.KPNoTakeOut) && job.takeAway) return RoundSelection::LeftOut;
        // The area's colour.
        job.areaRemark = areaRemarkOf(job.header.areaNo);
        job.lines = roundLines(a.orderPID, a.orderTime, a.kport, withKO);
    } catch (const QdxError& e) {
        // A failing query is not "nothing to print".
        LogError(proc, e.error());
        return RoundSelection::Failed;
    }
    if (job.lines.eof()) return RoundSelection::Empty;

    // The first line and the department.
    job.orderUserID = job.lines.text(QStringLiteral("OrderUserID"));
    job.refKPType = job.lines.text(QStringLiteral("RefKPType"));
    job.refCheckNo = job.lines.text(QStringLiteral("RefCheckNo"));
    job.kpMark = job.lines.text(QStringLiteral("KPMark"));
    if (!getCodeDscp(QStringLiteral("KPTYPE"), job.refKPType, job.deptName, &job.deptRemark)) {
        job.deptName = job.refKPType;
        job.deptRemark.clear();
    }
    job.lineCount = job.lines.recordCount();
    return RoundSelection::Selected;
}

// The 80-mm print and its 58-mm twin, each by its paper row.
static bool printKitchenPort(const KitchenPortArgs& a, const KitchenPortPaper& paper) {
    // 1-2.
    KitchenSlipForm& form = kitchenSlipForm();
    form.OrderHRemark.clear();
    PrintView& pv = form.view();
    pv.setPreview(a.preview);

    // 3. The printer.
    if (!kitchenPrinterReady(form, a.printer)) return false;
    // 4. The ESC/POS route.
    if (paper.escRoute && flagOn(form.KPPrintESC)) {
        KitchenPortArgs escArgs = a;
        escArgs.preview = false;
        return kitchenRoutes().escKPort(form, escArgs);
    }
    // 5-6.
    pv.setDeviceName(a.printer);
    DoEvents();
    form.BellDone = bellSilenced(a.printer) || (paper.nipRingsNoBell && a.printer == QLatin1String("NIP"));

    KitchenPortJob job;
    job.args = a;
    // 7. The open order header.
    if (!readOpenOrderHeader(form, job, kProc)) return false;

    // 8. Delayed kitchen printing.
    if (KPDelay == QLatin1String("Y") || KPDelay == QLatin1String("TO")) {
        kitchenLog(QStringLiteral("KPDelay:") + job.header.storeID);
        const int minutes = delayMinutesOf(job.header.storeID);
        if (minutes > 0) {
            if (holdBack(a, minutes)) return true;
            kitchenLog(QStringLiteral("延單處理錯誤, 無法加入資料."));
        }
    }

    // 9-14. The round's lines, the first line and the department.
    switch (selectRound(form, job, flagOn(form.KPUseKO), kProc)) {
    case RoundSelection::Failed: return false;
    case RoundSelection::LeftOut:
    case RoundSelection::Empty: return true;
    case RoundSelection::Selected: break;
    }

    // 15-16. Number and title, then the edition overrides.
    const ListPolicy& policy = paper.listPolicy();
    numberAndTitleList(form, job, policy);
    if (paper.editionOverrides) {
        const KitchenEdition& ed = kitchenEdition();
        if (ed.remarkLine) form.KPRemarkLine = QStringLiteral("Y");
        if (ed.checkNoTitle) form.ListTitle = QStringLiteral("單號: ") + job.refCheckNo;
    }

    // 17-21.
    bool ok = true;
    if (flagOn(a.printList)) ok = printKitchenList(form, job, policy);
    if (!flagOn(a.printItem)) return ok;
    if (a.printer == QLatin1String("CPrinter")) form.BellDone = true;
    if (flagOn(form.TakeOutNoSlip) && job.takeAway) return ok;
    if (paper.stripPass) return paper.stripPass(form, job) && ok;
    return kitchenRoutes().stripPass(form, job) && ok;
}

bool PrintKPort(const KitchenPortArgs& a) { return printKitchenPort(a, kPort80); }

bool PrintKPort58(const KitchenPortArgs& a) { return printKitchenPort(a, kPort58); }

} // namespace qdx
