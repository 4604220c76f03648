/*
 * Prints a round's kitchen list and per-line item strips as ESC/POS bytes. ESCKPort reads the
 * order header and the round's lines, numbers and titles the list, then prints the list, the
 * strips or both according to the caller's flags. Each slip is one escJob: it opens a document on
 * the kitchen form's PrintView and feeds an EscPosWriter whose channel, FormBlocks, turns every
 * write into a passthrough block. Statements inside a job run through step, so one failing
 * statement is logged and the rest of the slip still goes out. The form's ListTitle, KPortSlipNo,
 * OrderHRemark and BellDone are shared state that ESCKPort sets before the slips read them.
 */
#include "slips/kitchen/kitchen_esc.h"

#include "common/fixed_width.h"
#include "common/format.h"
#include "core/trap.h"
#include "core/flag.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/ui.h"
#include "core/val.h"
#include "data/ap_log.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "devices/escpos_writer.h"
#include "devices/passthrough.h"
#include "platform/channel.h"
#include "slips/kitchen/kitchen_common.h"
#include "slips/kitchen/kitchen_form.h"
#include "slips/kitchen/kitchen_list.h"
#include "slips/kitchen/kitchen_numbers.h"
#include "slips/kitchen/kitchen_round_reader.h"

namespace qdx {
namespace {

// The route and strip names are the proc names that error records are filed under.
const QString kRoute = QStringLiteral("ESCKPort");
const QString kStrip = QStringLiteral("ESCKPortItem");
// These two names let a failed block be reported under the form's EscText or EscTextLF sender.
const QString kEscTextName = QStringLiteral("frmTMSlip_EscText");
const QString kEscTextLFName = QStringLiteral("frmTMSlip_EscTextLF");
constexpr int kRuleWidth = 42;   // the 80-mm kitchen paper at normal size
// Twenty Chinese characters take 40 bytes in CP950, so padding the first row to 40 bytes gives it
// a fixed byte width.
constexpr int kStripRowChars = 20;
constexpr int kStripRowBytes = 40;


// The writer's sink on this route: every command and every line is one
// passthrough block sent by the form's own senders, so a block that fails
// is shown and recorded there and the slip goes on with its next command.
class FormBlocks : public Channel {
public:
    explicit FormBlocks(qint64 deviceContext) : dc_(deviceContext) {}
    bool open() override { return true; }
    // The result is always true, so the writer keeps going after a failed block. escJob judges the
    // whole job by the document's error count instead.
    bool write(QByteArrayView bytes) override {
        // Text lines end in LF; no command of the route does.
        EscByte(dc_, bytes, bytes.endsWith('\n') ? kEscTextLFName : kEscTextName);
        return true;
    }
    void close() override {}
    bool isOpen() const override { return true; }
    QString name() const override { return QStringLiteral("frmTMSlip"); }

private:
    qint64 dc_;
};

// Runs one statement; a failure is recorded under `proc` and the job goes on.
template <typename Fn>
void step(const QString& proc, Fn&& fn) {
    trappedLogged(proc, std::forward<Fn>(fn));
}

// One raw job on the form's control: job name, document, its blocks, end,
// job name back to the program's. False (with an error record under `proc`)
// when the printer refused the job.
template <typename Body>
bool escJob(PrintView& pv, const QString& jobName, const QString& proc, Body&& body) {
    // The job name is set before BeginDocument so it applies to this document. It is reset to
    // programId() after EndDocument on every path, printed or not.
    pv.setJobName(jobName);
    pv.BeginDocument();
    FormBlocks blocks(pv.DeviceContext());
    DoEvents();
    // Every slip of this route, strips included, uses the 80-mm driver paper profile.
    EscPosWriter out(blocks, PaperProfile::byName(u"80mm-driver"));
    body(out);
    // Errors are counted from after the body, so faults raised while the blocks were sent do not
    // fail the job. Only EndDocument failing, or adding new errors, does.
    const int errorsBefore = pv.errorsInDocument();
    bool printed = pv.EndDocument() && pv.errorsInDocument() == errorsBefore;
    if (!printed) LogError(proc, RunError{pv.Error() ? pv.Error() : ErrDeviceIO, pv.ErrorText()});
    pv.setJobName(programId());
    return printed;
}

// One line feed is sent before the cut, and the cut is sent only when KPESC_CUT is on.
void endOfSlip(EscPosWriter& out, const KitchenSlipForm& form) {
    out.feed(1);
    if (flagOn(form.KPESC_CUT)) out.cut(CutForm::EscI);
}

QString field(const RecordSet& rs, const QString& name) { return rs.text(name); }

// The sort modes of this route; any other value keeps the round's lines.
bool routeSortMode(const QString& mode) {
    return mode == QLatin1String("Y") || mode == QLatin1String("G") || mode == QLatin1String("S") ||
           mode == QLatin1String("T");
}

// Prints in three separately trapped steps: header, rows and footer. A failure in the rows still
// lets the footer and the cut print. rows counts only the lines written before any failure, so the
// footer's item count matches what actually went out.
bool printList(KitchenSlipForm& form, KitchenPortJob& job) {
    PrintView& pv = form.view();
    const KitchenOrderHeader& h = job.header;
    const QString jobName = QStringLiteral("[出單機_") + job.args.printer + QStringLiteral("][部門_") + job.deptName +
                            QStringLiteral("][桌次_") + h.orderPID + QStringLiteral("] 總單號:") +
                            kitchenNoText(form.KPortSlipNo);
    // The guest count appears only with chkPrintKPortCust on; otherwise the table line ends after
    // two spaces.
    const QString guest = flagOn(form.chkPrintKPortCust) ? plainNumber(h.custTotal) + QStringLiteral("位") : QString();
    return escJob(pv, jobName, kRoute, [&](EscPosWriter& out) {
        step(kRoute, [&] {
            out.init();
            DoEvents();
            out.align(Align::Left);
            out.size(CharSize::DoubleWidth).lineSpacing(70);
            out.line(QStringLiteral(" <<") + form.ListTitle + QStringLiteral(">>"));
            out.size(CharSize::Double);
            out.line(QStringLiteral("桌次: [") + job.args.orderPID + QStringLiteral("]  ") + guest);
            out.size(CharSize::Normal).lineSpacing(70);
            out.line(QStringLiteral(" "));
            out.line(QStringLiteral("點單人員: ") + h.servID);
            // left(5) keeps the first five characters of the order time, so "12:34:56" becomes
            // "12:34".
            out.line(QStringLiteral("點單時間: ") + job.args.orderTime.left(5) + QStringLiteral("     印單:") +
                     FormatDate(Now(), QStringLiteral("hh:mm")));
            out.lineSpacing(20);
            out.line(QStringLiteral("               品名 x數量 "));
            out.rule(kRuleWidth);
            out.lineSpacing(80).size(CharSize::DoubleWidth);
        });
        qint64 rows = 0;
        step(kRoute, [&] {
            const QString mode = form.KPSortByType;
            // A sort mode re-queries the lines in that order and replaces job.lines. Otherwise the
            // set already read is rewound, and the recordCount guard keeps an empty set from being
            // moved.
            if (routeSortMode(mode)) {
                job.lines = sortedRoundLines(mode, job.args.orderPID, job.args.orderTime, job.args.kport, false);
            } else if (job.lines.recordCount() > 0) {
                job.lines.moveFirst();
            }
            RecordSet& rs = job.lines;
            for (; !rs.eof(); rs.moveNext()) {
                out.line(escItemText(field(rs, QStringLiteral("ItemName")), field(rs, QStringLiteral("ItemType")),
                                     field(rs, QStringLiteral("PriceCap")), Val(field(rs, QStringLiteral("Qty"))), false));
                const QString remark = field(rs, QStringLiteral("Remark"));
                if (!remark.isEmpty()) out.line(QStringLiteral("  ->") + remark);
                ++rows;
            }
        });
        step(kRoute, [&] {
            out.size(CharSize::Normal);
            out.rule(kRuleWidth);
            out.lineSpacing(20);
            out.text(QStringLiteral("  <本次點單共") + QString::number(rows) + QStringLiteral("項>"));
            out.lineSpacing(70);
            out.line(QStringLiteral("  <") + CurOPDate + QStringLiteral(">"));
            endOfSlip(out, form);
        });
        // BellDone is set after the list, so a strip printed later in the same call finds the bell
        // already done.
        form.BellDone = true;
    });
}

} // namespace

// Both senders use the same names as FormBlocks, so a direct call and a route block report
// failures alike.
void kitchenEscText(qint64 deviceContext, const QString& text) { EscText(deviceContext, text, kEscTextName); }

void kitchenEscTextLF(qint64 deviceContext, const QString& text) { EscTextLF(deviceContext, text, kEscTextLFName); }

// Set parts (S2, SX) get a leading " -" and add-ons (A1, T1, AN, TN) are bracketed. Example:
// "Rice", S2, caption "L", qty 2 gives " -Rice-L x2". The return form applies only to strips, so a
// list row shows a negative quantity as " x-1".
QString escItemText(const QString& name, const QString& itemType, const QString& priceCap, double qty, bool strip) {
    QString text = name;
    if (itemType == QLatin1String("S2") || itemType == QLatin1String("SX")) text = QStringLiteral(" -") + text;
    else if (itemType == QLatin1String("A1") || itemType == QLatin1String("T1") || itemType == QLatin1String("AN") ||
             itemType == QLatin1String("TN"))
        text = QStringLiteral(" (") + text + QStringLiteral(") ");
    if (!priceCap.isEmpty()) text += QLatin1Char('-') + priceCap;
    if (strip && qty < 0) return QStringLiteral("[退] ") + text + QLatin1Char(' ') + plainNumber(qty) + QStringLiteral("份!");
    return text + QStringLiteral(" x") + plainNumber(qty);
}

bool ESCKPortItem(RecordSet& rs, const StripArgs& args) {
    KitchenSlipForm& form = kitchenSlipForm();
    PrintView& pv = form.view();
    const QString name = field(rs, QStringLiteral("ItemName"));
    QString priceCap = field(rs, QStringLiteral("PriceCap"));
    // A size already in the name: "(大)" names need no "-例" / "-小".
    if (name.endsWith(QLatin1Char(')')) && (priceCap == QStringLiteral("例") || priceCap == QStringLiteral("小")))
        priceCap.clear();
    const QString orderPID = field(rs, QStringLiteral("OrderPID"));
    // Preview is switched off on the shared control before the job starts, so this strip goes to
    // the printer.
    pv.setPreview(false);
    const QString jobName = QStringLiteral("[出單機_") + pv.DeviceName() + QStringLiteral("][部門_") + args.kpName +
                            QStringLiteral("][桌次_") + orderPID + QStringLiteral("] 菜條號: ") + args.printSNo;
    return escJob(pv, jobName, kStrip, [&](EscPosWriter& out) {
        step(kStrip, [&] {
            out.init();
            DoEvents();
            out.align(Align::Left);
            out.size(CharSize::Double);
            out.line(QStringLiteral("     [") + orderPID + QStringLiteral("]"));
            out.size(CharSize::Normal);
            out.newLine();
            out.lineSpacing(70);
            // Ten spaces separate the order time from the print time on the normal-size line.
            out.line(QStringLiteral(" 點單時間:") + field(rs, QStringLiteral("OrderTime")).left(5) + QString(10, QLatin1Char(' ')) +
                     QStringLiteral("印單時間:") + FormatDate(Now(), QStringLiteral("hh:mm:ss")));
            out.line(QStringLiteral(" 出菜單號:") + form.ListTitle);
            out.rule(kRuleWidth);
            out.size(CharSize::Double);
            // Two rows at most: 20 characters filled to 40 bytes, then the
            // next 20; the rest does not fit the strip.
            const QString text = escItemText(name, field(rs, QStringLiteral("ItemType")), priceCap,
                                             Val(field(rs, QStringLiteral("Qty"))), true);
            out.line(AlignLeft(toCp950(text.left(kStripRowChars)), kStripRowBytes));
            // The second row is sent unpadded, as its 20 characters stand.
            if (text.size() > kStripRowChars) out.line(text.mid(kStripRowChars, kStripRowChars));
            const QString remark = field(rs, QStringLiteral("Remark"));
            if (!remark.isEmpty()) out.line(QStringLiteral(" <") + remark + QStringLiteral(">"));
            out.size(CharSize::Normal);
            out.rule(kRuleWidth);
            out.line(QStringLiteral("  <") + CurOPDate + QStringLiteral(">"));
            if (flagOn(form.KPAddTblName)) {
                out.line(QStringLiteral("   桌: ") + field(rs, QStringLiteral("TblName")));
                DoEvents();
            }
            endOfSlip(out, form);
        });
        // This route only marks the bell as done here; no bell block is written.
        if (!form.BellDone) {
            DoEvents();
            form.BellDone = true;
        }
    });
}

bool ESCKPort(const KitchenPortArgs& a) {
    KitchenSlipForm& form = kitchenSlipForm();
    // The remark is cleared first so that a failed header read leaves no remark from an earlier
    // order.
    form.OrderHRemark.clear();
    PrintView& pv = form.view();
    if (!kitchenPrinterReady(form, a.printer)) return false;
    pv.setDeviceName(a.printer);
    DoEvents();
    // BellDone starts true when the bell is silenced, so nothing later treats the bell as pending.
    form.BellDone = bellSilenced(a.printer);

    KitchenPortJob job;
    job.args = a;
    bool haveHeader = false;
    step(kRoute, [&] {
        // The order id is trimmed only for the header read; the lines below are queried with the
        // id as passed.
        haveHeader = readKitchenOrderHeader(a.orderPID.trimmed(), job.header);
    });
    // A trapped failure also leaves haveHeader false, so it is logged like a missing header.
    if (!haveHeader) {
        kitchenLog(QStringLiteral("無法讀取點單主檔:") + a.orderPID);
        return false;
    }
    step(kRoute, [&] {
        form.OrderHRemark = job.header.remark;
        form.OrderHRemark += joinedTablesSuffix(form.OrderHRemark, job.header.tblName);
    });
    job.takeAway = isTakeAwayOrder(job.header.areaNo, a.orderPID);
    // A take-away order with KPNoTakeOut on counts as printed, and no list number is drawn.
    if (job.takeAway && flagOn(form.KPNoTakeOut)) return true;

    bool read = false;
    step(kRoute, [&] {
        job.lines = roundLines(a.orderPID, a.orderTime, a.kport, false);
        read = true;
    });
    if (!read) return false;   // a failing query is not "nothing to print"
    // An empty round counts as success, with no list number drawn.
    if (job.lines.eof()) return true;

    // The department type and mark come from the first line only, which stands for the whole
    // round.
    job.refKPType = field(job.lines, QStringLiteral("RefKPType"));
    job.kpMark = field(job.lines, QStringLiteral("KPMark"));
    step(kRoute, [&] {
        // When KPTYPE has no description for the type, the raw type code serves as the department
        // name.
        if (!getCodeDscp(QStringLiteral("KPTYPE"), job.refKPType, job.deptName)) job.deptName = job.refKPType;
    });
    // The list is numbered and titled before either slip prints, so strips carry ListTitle even
    // when no list is printed.
    numberAndTitleList(form, job, list80Policy());

    bool ok = true;
    // ok collects the results: a refused list does not stop the strips, but it makes the result
    // false.
    if (flagOn(a.printList)) ok = printList(form, job);
    if (!flagOn(a.printItem)) return ok;
    if (job.takeAway && flagOn(form.TakeOutNoSlip)) return ok;
    step(kRoute, [&] {
        // The list may have left a grouped set behind: the strips walk the lines.
        if (flagOn(a.printList) && !form.KPSortByType.isEmpty())
            job.lines = roundLines(a.orderPID, a.orderTime, a.kport, false);
        else if (job.lines.recordCount() > 0)
            job.lines.moveFirst();
        const StripArgs strip{form.ListTitle, 0, plainNumber(job.header.custTotal), job.deptName};
        // ESCKPortItem is evaluated before the &&, so every line still prints after a refused
        // strip, and ok stays false once any strip fails.
        for (RecordSet& rs = job.lines; !rs.eof(); rs.moveNext()) ok = ESCKPortItem(rs, strip) && ok;
    });
    return ok;
}

} // namespace qdx
