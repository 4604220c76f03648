/*
 * Prints the label-printer labels for one order round as a single print document. It first checks
 * that the label printer setting is filled and that the printer is installed. Inside one trapped
 * block it reads the order head, the round's label count and its label lines. It then walks the
 * lines: each non-separator item line absorbs the add-on lines after it into its note and is drawn
 * by drawLabels in the layout the caller names. The document is ended once, after the last line.
 */
#include "slips/kitchen/order_round_labels.h"

#include "common/format.h"
#include "core/flag.h"
#include "core/log.h"
#include "core/trap.h"
#include "core/run_error.h"
#include "core/ui.h"
#include "core/val.h"
#include "data/params.h"
#include "platform/print_view.h"
#include "platform/settings_store.h"
#include "slips/kitchen/drawn_labels.h"
#include "slips/kitchen/label_form.h"
#include "slips/kitchen/label_port.h"
#include "slips/kitchen/label_reader.h"
#include "slips/kitchen/label_rows.h"

namespace qdx {
namespace {

const QString kProc = QStringLiteral("PrintLabel");

// A line named "------" or "---" is a separator; the label loop skips it and prints no label for
// it.
bool isSeparatorLine(const QString& name) { return name == QLatin1String("------") || name == QLatin1String("---"); }

// The add-on lines after an item, each "name[-remark][*qty] "; the record
// set is left on the first line after them.
QString foldAddOns(RecordSet& rs) {
    QString text;
    // Stops at the first line whose ItemType is not an add-on type, or at eof. The caller must
    // therefore not call moveNext again before reading the next item.
    while (!rs.eof() && isLabelAddOnType(rs.text(QStringLiteral("ItemType")))) {
        const LabelLine a = labelLineOf(rs);
        text += a.itemName;
        if (!a.remark.isEmpty()) text += QLatin1Char('-') + a.remark;
        // The quantity is added only when it is above one. For example, add-on "pearl" with qty 2
        // and no remark gives "pearl*2 ". The trailing blank separates it from the next add-on.
        if (a.qty > 1) text += QLatin1Char('*') + plainNumber(a.qty);
        text += QLatin1Char(' ');
        rs.moveNext();
    }
    return text;
}

} // namespace

bool printlabel(const QString& tblName, const QString& tblSeq, const QString& orderTime, const QString& labelPrintType) {
    LabelForm& form = labelForm();
    DoEvents();
    const QString orderPID = tblName + QLatin1Char('-') + tblSeq;

    const QString printer = GetSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QStringLiteral("txtLabelPrinter"));
    if (printer.isEmpty()) {
        WriteLog(QStringLiteral("標籤印表機設錯, 無法列印:") + printer);
        return false;
    }
    if (!form.IsPrinterInstalled(printer)) {
        WriteLog(QStringLiteral("標籤印表機未安裝, 無法列印:") + printer);
        return false;
    }

    OrderRoundFilter filter{orderPID.trimmed(), orderTime.trimmed()};
    // When the chkLP_K setting is on, the filter is told to skip kitchen lines; the count query
    // and the lines query both take this filter.
    filter.skipKitchen = flagOn(GetSetting(QStringLiteral("QDX6"), QStringLiteral("LP"), QStringLiteral("chkLP_K")));
    // A failing query is a failure, never an empty round.
    std::optional<LabelOrderHead> head;
    // Stays true unless the lambda runs to its end, so any failure inside the trapped block
    // returns false. A missing head is still a completed read, reported separately below.
    bool readFailed = true;
    double total = 0;
    RecordSet rs;
    trappedLogged(kProc, [&] {
        head = readLabelOrderHead(filter.orderPID);
        if (head) {
            // takeAwayOnly is set when the head's area number is below 90 and its table number is
            // not zero. The count query and the lines query share the filter, so both see the
            // flag.
            filter.takeAwayOnly = Val(head->areaNo) < 90 && Val(head->tblNo) != 0;
            // The round's label count, handed to every drawn label as totalCount.
            total = orderRoundLabelCount(filter);
            rs = orderRoundLabelLines(filter);
        }
        readFailed = false;
    });
    if (readFailed) return false;
    if (!head) {
        WriteLog(QStringLiteral("無法讀取點單主檔:") + orderPID);
        return false;
    }
    // A round with no label lines counts as success and opens no document.
    if (rs.eof()) return true;

    const QString firstDept = rs.text(QStringLiteral("RefKPType"));
    QString dept;
    // The document name uses the description of the first line's RefKPType code. When no
    // description is found, the code itself is used.
    if (!getCodeDscp(QStringLiteral("KPTYPE"), firstDept, dept)) dept = firstDept;

    PrintView& pv = form.view();
    beginLabelDocument(pv, printer, QLatin1Char('.') + dept + QStringLiteral("標籤: "));
    pv.setFontName(QStringLiteral("細明體"));
    pv.setFontBold(false);

    // Characters 7 to 9 of the check number; a check number of seven characters or fewer gives an
    // empty string.
    const QString shortNo = head->checkNo.mid(7, 3);
    DrawnLabelArgs args;
    // With no short number, the table sequence is zero-padded to three digits, so "5" becomes
    // "005".
    args.checkNo = shortNo.isEmpty() ? Format(QVariant(Val(tblSeq)), QStringLiteral("000")) : shortNo;
    args.totalCount = total;
    args.tblName = head->tblName;
    // The number of labels drawn before the current line. For example, WINP40 lines with qty 2 and
    // 3 get printCount 0 and then 2.
    double printed = 0;
    while (!rs.eof()) {
        const LabelLine line = labelLineOf(rs);
        rs.moveNext();
        if (isSeparatorLine(line.itemName)) continue;
        const QString addOns = foldAddOns(rs);

        args.count = line.qty;
        args.itemName = line.itemName;
        args.price = line.priceText;
        args.priceCap = line.priceCap;
        // Remark and add-ons are joined by '/'. Remark "less ice" with add-ons "pearl " gives
        // "less ice/pearl "; when either part is empty, the other is used alone.
        args.itemNote = addOns.isEmpty() ? line.remark : line.remark.isEmpty() ? addOns : line.remark + QLatin1Char('/') + addOns;
        args.printCount = printed;

        // For WINP35, a set part (ItemType "PT") is drawn with the WINP35_NSP layout and counts as
        // one label whatever its quantity. Any other layout name draws nothing, but the document
        // is still ended.
        const bool setPart = line.itemType == QLatin1String("PT");
        if (labelPrintType == QLatin1String("WINP35")) {
            drawLabels(setPart ? QStringLiteral("WINP35_NSP") : QStringLiteral("WINP35"), form, args);
            printed += setPart ? 1 : line.qty;
        } else if (labelPrintType == QLatin1String("WINP40") || labelPrintType == QLatin1String("QLNP40")) {
            args.extra.clear();
            drawLabels(labelPrintType, form, args);
            printed += line.qty;
        }
    }
    // A refused job is logged as a device I/O error naming the printer.
    if (!pv.EndDocument()) {
        LogError(kProc, RunError{ErrDeviceIO, QStringLiteral("the label printer refused the job: ") + printer});
        return false;
    }
    return true;
}

} // namespace qdx
