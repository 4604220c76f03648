/*
 * Prints a kitchen port's labels for one round of an order, and runs the 35-mm stamp job.
 * LabelPrintKPort reads the open header and counts the round's labels. It takes a list number,
 * then walks the round's lines in ListNO order. Each line gets a strip number, its following
 * add-ons are folded into text and amount, and the port type's row policy draws one page per unit.
 * PrintP35 walks the stamp lines instead: it marks new lines and their add-ons, logs reprints, and
 * only begins and ends an empty document. Both use the label form's shared PrintView.
 */
#include "slips/kitchen/label_port.h"

#include "common/format.h"
#include "core/flag.h"
#include "core/log.h"
#include "core/trap.h"
#include "core/ui.h"
#include "core/val.h"
#include "data/ap_log.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "devices/cash_drawer.h"
#include "platform/print_view.h"
#include "slips/kitchen/kitchen_common.h"
#include "slips/kitchen/kitchen_form.h"
#include "slips/kitchen/kitchen_numbers.h"
#include "slips/kitchen/label_form.h"
#include "slips/kitchen/label_marks.h"
#include "slips/kitchen/label_rows.h"

namespace qdx {
namespace {

const QString kProc = QStringLiteral("PrintKPort");

// Ends the document; a refused job is recorded and gives False.
bool endLabelDocument(PrintView& pv, const QString& proc) {
    // The error count is taken before ending, so an error raised while the job is sent counts as a
    // refusal even when EndDocument itself returns true.
    const int errorsBefore = pv.errorsInDocument();
    const bool printed = pv.EndDocument() && pv.errorsInDocument() == errorsBefore;
    // A view that reports no error code is logged as a device I/O error.
    if (!printed) LogError(proc, RunError{pv.Error() ? pv.Error() : ErrDeviceIO, pv.ErrorText()});
    return printed;
}

// The add-ons folded into an item's label: text and amount.
struct FoldedAddOns {
    QString text;
    double amount = 0;
    // The caller moves count + 1 rows after drawing to reach the next main line.
    int count = 0;
};

// Reads ahead over the consecutive add-on rows and returns the set to the item; steps also counts
// the read that stopped the loop. Example: item on row 5, add-ons on 6 and 7, a main line on 8
// gives steps 3 and count 2, and three movePrevious calls land on row 5. Each add-on adds
// "name-remark*qty " to the text and, when priced, qty × price to the amount.
FoldedAddOns foldAddOns(RecordSet& rs) {
    FoldedAddOns f;
    int steps = 0;
    for (;;) {
        rs.moveNext();
        ++steps;
        if (rs.eof() || !isLabelAddOnType(rs.text(QStringLiteral("ItemType")))) break;
        const double qty = Val(rs.text(QStringLiteral("Qty")));
        const double price = Val(rs.text(QStringLiteral("Price")));
        const QString remark = rs.text(QStringLiteral("Remark"));
        f.text += rs.text(QStringLiteral("ItemName"));
        if (!remark.isEmpty()) f.text += QLatin1Char('-') + remark;
        if (qty > 1) f.text += QLatin1Char('*') + plainNumber(qty);
        f.text += QLatin1Char(' ');
        if (price != 0) f.amount += qty * price;
        ++f.count;
    }
    for (int i = 0; i < steps; ++i) rs.movePrevious();
    return f;
}

// Separator rows get neither a label nor a strip number.
bool isSeparator(const QString& name) { return name == QLatin1String("------") || name == QLatin1String("---"); }

} // namespace

void beginLabelDocument(PrintView& pv, const QString& printer, const QString& jobName, bool preview) {
    pv.setDeviceName(printer);
    pv.setPreview(preview);
    pv.setJobName(jobName);
    pv.setMarginLeft(0);
    pv.setMarginRight(0);
    pv.setMarginTop(0);
    pv.setMarginBottom(0);
    pv.BeginDocument();
}

bool LabelPrintKPort(const LabelPortArgs& a) {
    // 1-2. The form, then the bell before any check.
    LabelForm& form = labelForm();
    // The bell rings before the header or printer are checked, unless chkNoBell is set, so it
    // rings even when nothing is printed afterwards.
    DoEvents();
    if (!flagOn(kitchenRegistryValue(QStringLiteral("chkNoBell")))) OPENCASHDRAWER_WINDRV(a.printer);

    // 3. The open order header and the joined tables.
    const std::optional<LabelOrderHead> head = trappedLogged(kProc, [&] { return readLabelOrderHead(a.orderPID); });
    // A missing open header and a trapped read failure both end here with False.
    if (!head) {
        kitchenLog(QStringLiteral("無法讀取點單主檔:") + a.orderPID);
        return false;
    }
    QString hRemark = head->remark;
    trappedLogged(kProc, [&] { hRemark += joinedTablesSuffix(hRemark, head->tblName); });

    // 4. Take-away mode: a dine-in order below area 90 labels only its
    // take-away lines.
    const QString kind = a.orderPID.left(2);
    LabelRound round{a.orderPID, a.orderTime, a.kport};
    round.takeAwayOnly = form.takeOutOnly() && !kind.isEmpty() && kind != QStringLiteral("外賣") && kind != QStringLiteral("外帶") &&
                         kind != QStringLiteral("外送") && Val(head->areaNo) < 90;

    // 5. Labels of the round: units of the items, one per set part.
    const double total = trappedLogged(kProc, [&] { return labelRoundCount(round); });

    // 6. The lines; a failing query is not "no lines".
    std::optional<RecordSet> lines = trappedLogged(kProc, [&] {
        return std::optional<RecordSet>(labelRoundLines(a.orderPID, a.orderTime, a.kport, round.takeAwayOnly));
    });
    // A trapped query failure gives False, while an empty round gives True: nothing to label
    // counts as printed.
    if (!lines) return false;
    RecordSet& rs = *lines;
    if (rs.eof()) return true;

    // 7. The department and the round's old list mark.
    QString dept;
    // The department comes from the first line only; when the code has no description, the raw
    // code names the job.
    const QString refKPType = rs.text(QStringLiteral("RefKPType"));
    if (!getCodeDscp(QStringLiteral("KPTYPE"), refKPType, dept)) dept = refKPType;

    // 8. The list number: the round's own mark wins over the caller's.
    form.KPortSlipNo = labelListNumber(rs.text(QStringLiteral("KPMark")), a.kpMark, a.kport);

    // 9. The printer.
    if (a.printer.isEmpty()) {
        // Reached after the list number is taken, so a round refused for its printer still leaves
        // its number in the form.
        kitchenLog(QStringLiteral("標籤印表機設錯, 無法列印:") + a.printer);
        return false;
    }
    if (!form.IsPrinterInstalled(a.printer)) {
        kitchenLog(QStringLiteral("標籤印表機未安裝, 無法列印:") + a.printer);
        return false;
    }

    // 10. One document, a page per label.
    PrintView& pv = form.view();
    pv.setFontName(QStringLiteral("細明體"));
    pv.setFontBold(false);
    beginLabelDocument(pv, a.printer, QLatin1Char('.') + dept + QStringLiteral("標籤: "), a.preview);

    // 11. Line by line.
    const LabelRowPolicy* row = labelRowForPortType(a.kportType);
    LabelRowArgs args;
    args.custTotal = head->custTotal;
    args.kpName = a.kport;
    args.totalQty = total;
    args.kportType = a.kportType;
    args.hRemark = hRemark;
    // A running label number across all lines. It skips NewPage before the first label and is the
    // counter's numerator.
    int labels = 0;
    while (!rs.eof()) {
        const LabelLine line = labelLineOf(rs);
        if (isSeparator(line.itemName)) {
            rs.moveNext();
            continue;
        }
        // Taken once per line before its units are drawn, so all units of a line share one strip
        // number.
        args.printSNo = stampLabelStrip(line, a.kport, kProc);
        // A set part (PT) always gets one label; any other line above 1 gets a label per whole
        // unit. Example: qty 3 draws pages with splitCount 1, 2 and 3; qty 2.5 draws two; qty 1
        // draws one with splitCount 0, the whole-line case.
        const bool byUnit = line.qty > 1 && line.itemType != QLatin1String("PT");
        const FoldedAddOns addOns = foldAddOns(rs);
        args.a1t1 = addOns.text;
        args.a1Amt = addOns.amount;
        const qint64 units = byUnit ? truncToInt64(line.qty) : 1;
        for (qint64 u = 1; u <= units; ++u) {
            if (labels > 0) pv.NewPage();
            ++labels;
            args.splitCount = byUnit ? double(u) : 0;
            args.printQty = labels;
            // A port type with no policy still adds a page per label, but draws nothing on it.
            if (row) drawLabelRow(*row, form, rs, args);
        }
        // Moves past the item and each folded add-on, so add-on rows never get labels of their
        // own.
        for (int i = 0; i <= addOns.count; ++i) rs.moveNext();
    }

    // 12.
    return endLabelDocument(pv, kProc);
}

// The step count is discarded; the set stays on the last add-on read.
QString GetA1items(RecordSet& rs, const QString& printSNo) {
    return trappedLogged(QStringLiteral("GetA1items"), [&] {
        int steps = 0;
        return collectAddOns(rs, printSNo, steps);
    });
}

bool PrintP35(const QString& orderPID, const QString& orderTime, const QString& kport, const QString& printer) {
    const QString proc = QStringLiteral("PrintP35");
    // 1-3.
    LabelForm& form = labelForm();
    PrintView& pv = form.view();
    // Preview is turned off on the shared view before anything else, so an earlier preview setting
    // does not carry into this job.
    pv.setPreview(false);
    if (printer.isEmpty()) {
        kitchenLog(QStringLiteral("標籤印表機設定錯誤, 無法列印:") + printer);
        return false;
    }
    if (!form.IsPrinterInstalled(printer)) {
        kitchenLog(QStringLiteral("標籤印表機尚未安裝, 無法列印:") + printer);
        return false;
    }
    pv.setDeviceName(printer);
    DoEvents();

    // 4. The open order.
    const bool haveHeader = trappedLogged(proc, [&] { return readLabelOrderHead(orderPID).has_value(); });
    if (!haveHeader) {
        WriteAPLog(programId(), proc, QStringLiteral("無法讀取點單主檔:") + orderPID);
        return false;
    }

    // 5. Every line of the round and port, any quantity.
    std::optional<RecordSet> lines =
        trappedLogged(proc, [&] { return std::optional<RecordSet>(labelStampLines(orderPID, orderTime, kport)); });
    if (!lines) return false;
    RecordSet& rs = *lines;
    // An empty round returns True before any document is begun.
    if (rs.eof()) return true;

    // 6-7. The job, and the stamps.
    beginLabelDocument(pv, printer,
                       QStringLiteral(".出菜單號: ") + kitchenNoText(form.KPortSlipNo) + QStringLiteral(" ->") + orderPID);
    while (!rs.eof()) {
        const LabelLine line = labelLineOf(rs);
        // The stamp text for an unmarked line. A marked line switches to "補印", whose first
        // character makes collectAddOns leave the add-ons unmarked.
        QString sno = QStringLiteral("0909");
        trappedLogged(proc, [&] {
            if (line.ksMark.isEmpty()) {
                markLabelAddOn(line.rno, sno);
            } else {
                sno = QStringLiteral("補印");
                logLabelReprint(line);
            }
        });
        // Collects and stamps the add-ons and discards the text. The set is left on the last
        // add-on, so the moveNext below reaches the next main line.
        GetA1items(rs, sno);
        rs.moveNext();
    }
    // 8.
    return endLabelDocument(pv, proc);
}

} // namespace qdx
