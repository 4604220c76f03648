/*
 * Prints one numbered kitchen-display strip for one item of a kitchen port over a range of order
 * lines. The lines are read as attribute groups, each group printed as one table row with its
 * quantity less deleted units, and a count and date footer. The number is taken from the
 * KitchenDisplay series only when at least one group exists. The lines are marked with that number
 * only after the job ended without a new document error. A job failure or an exception leaves the
 * lines unmarked, so a later call prints them again.
 */
#include "slips/kitchen/kitchen_kds.h"

#include "common/format.h"
#include "core/flag.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/run_error.h"
#include "core/ui.h"
#include "core/val.h"
#include "data/ap_log.h"
#include "data/qdx6_settings.h"
#include "slips/kitchen/kitchen_common.h"
#include "slips/kitchen/kitchen_form.h"
#include "slips/kitchen/kitchen_numbers.h"
#include "slips/kitchen/kitchen_port.h"
#include "slips/kitchen/kitchen_round_reader.h"
#include "slips/kitchen/kitchen_rush.h"

namespace qdx {
namespace {

// The name every failure of this entry is logged under.
const QString kProc = QStringLiteral("PrintKDSitem");

// The strip's table by KPortFORM: title size, format and titles; row size
// (0: KPFontSize) and format.
struct KdsTableForm {
    // The nullptr row must stay last: tableFormOf stops at the first row whose key is null, so any
    // entry after it would never be reached.
    const char* key;   // nullptr: any other value
    double titleSize;
    const char* titleFormat;
    const char* titles;
    double rowSize;
    const char* rowFormat;
};
const KdsTableForm kForms[] = {
    {"ORDER", 11, "<2150|^650|>850", "      品名|數量|金額;", 13, "2170|^570|^910"},
    {"KPAlertQty", 8, "<650|<3000", "數量|        品名;", 0, "<650|<3000"},
    {nullptr, 8, "<3000|<650", "        品名|數量;", 0, "<3000|<650"},
};

// Returns the first row whose key equals KPortFORM exactly, or the catch-all row; "ORDER" gives
// the priced three-column form, while "", "order" or any other text gives the plain
// name-then-quantity form.
const KdsTableForm& tableFormOf(const QString& kportForm) {
    for (const KdsTableForm& f : kForms)
        if (!f.key || kportForm == QLatin1String(f.key)) return f;
    return kForms[2];
}

// Draws a horizontal rule at the current pen height from the left margin to the form's LineWidth;
// it leaves CurrentY where it was, so callers add their own gap after it.
void rule(PrintView& pv, const KitchenSlipForm& form) {
    pv.DrawLine(pv.MarginLeft(), pv.CurrentY(), form.LineWidth, pv.CurrentY());
}

} // namespace

bool PrintKDSitem(const QString& itemName, const QString& beginRNo, const QString& endRNo, const QString& kport,
                  const QString& printer, const QString&, const QString&, QString& ksMark) {
    KitchenSlipForm& form = kitchenSlipForm();
    // OrderHRemark is cleared on every call, before the printer check, so a remark left by an
    // earlier list never reaches a later print.
    form.OrderHRemark.clear();
    if (!kitchenPrinterReady(form, printer)) return false;
    const auto begin = rnoList(beginRNo), end = rnoList(endRNo);
    // Each bound must parse to exactly one line number; "12" passes, while a list such as "12,13"
    // or text that does not parse is logged as an invalid argument and nothing is printed.
    if (!begin || !end || begin->size() != 1 || end->size() != 1) {
        LogError(kProc, RunError{ErrInvalidArgument, QStringLiteral("not a line number: ") + beginRNo + QLatin1Char('/') + endRNo});
        return false;
    }
    PrintView& pv = form.view();
    pv.setDeviceName(printer);
    DoEvents();
    // BellDone starts as the chkNoBell setting, so with that setting on the bell counts as already
    // rung for this print.
    form.BellDone = flagOn(kitchenRegistryValue(QStringLiteral("chkNoBell")));

    const qint64 first = begin->first(), last = end->first();
    try {
        RecordSet groups = kdsStripGroups(first, last, itemName, kport);
        // No matching lines is a success that takes no strip number and leaves ksMark as it was.
        if (groups.eof()) return true;

        // Numbers are kept per kitchen port in the KitchenDisplay series; a number taken here is
        // used up even if the job fails below.
        const QString no = kitchenNoText(takeKitchenNumber(KitchenSeries::KitchenDisplay, kport));
        pv.setPreview(false);
        pv.setJobName(QStringLiteral(".KDS菜條號: ") + no);
        pv.BeginDocument();
        pv.setSpacingValue(50);
        pv.setLineSpacing(110);
        pv.setTextAlign(0);
        pv.setFontBold(true);
        pv.setFontSize(16);
        pv.setCurrentX(300);
        // The first line is the port and the strip number in bold 16 point, e.g. "K1  0042" when
        // kitchenNoText gives "0042" for port K1.
        pv.WriteText(kport + QStringLiteral("  ") + no + QStringLiteral("\r\n"));
        pv.setFontBold(false);
        pv.setFontSize(10);
        pv.setTextAlign(6);
        pv.WriteText(QStringLiteral(" 印單時間:") + FormatDate(Now(), QStringLiteral("hh:mm:ss")) + QStringLiteral("\r\n"));
        pv.setCurrentY(pv.CurrentY() + 50);
        rule(pv, form);

        const KdsTableForm& tf = tableFormOf(form.KPortFORM);
        pv.setFontName(QStringLiteral("Arial"));
        pv.setTableBorder(0);
        pv.setFontSize(tf.titleSize);
        pv.PrintTable(QString::fromUtf8(tf.titleFormat), QString(), QString::fromUtf8(tf.titles));
        rule(pv, form);
        pv.setCurrentY(pv.CurrentY() + 50);
        pv.setTableBorder(0);
        pv.setTextAlign(6);
        // A row size of 0 falls back to KPFontSize, so only the ORDER form fixes its own size
        // (13).
        pv.setFontSize(tf.rowSize > 0 ? tf.rowSize : KPFontSize);
        pv.setFontBold(false);

        double total = 0;
        for (; !groups.eof(); groups.moveNext()) {
            const auto col = [&](const char* name) { return groups.text(QString::fromLatin1(name)); };
            QString name = col("ItemName");
            const QString priceCap = col("PriceCap");
            if (!priceCap.isEmpty()) name += QLatin1Char('-') + priceCap;
            // A market-price row shows its price in brackets, e.g. Price 380 gives "魚-時價(380)".
            if (priceCap == QStringLiteral("時價")) name += QLatin1Char('(') + plainNumber(Val(col("Price"))) + QLatin1Char(')');
            const QString remark = col("Remark");
            if (!remark.isEmpty()) name += QStringLiteral(" [") + remark + QLatin1Char(']');
            // The service type goes in front last, so it stays outside every suffix, e.g. "[外帶]麵-大
            // [少辣]".
            if (!col("ServType").isEmpty()) name = QLatin1Char('[') + col("ServType") + QLatin1Char(']') + name;

            // Less what was taken off the group's lines (DelMark holds a count).
            const double qtySum = Val(col("Qty"));
            // Deleted units are looked up by the same range, item and port plus the group's
            // remark. A group with Qty 3 and 1 deleted unit prints "2", but the footer total still
            // adds 3.
            const double deleted = kdsDeletedUnits(first, last, itemName, kport, remark);
            total += qtySum;
            const QString qty = plainNumber(qtySum - deleted);

            QString row;
            // The ORDER row leaves its third (amount) cell empty; the KPAlertQty row puts the
            // quantity first and adds " *" for a SET price cap.
            if (form.KPortFORM == QLatin1String("ORDER")) row = name + QLatin1Char('|') + qty + QStringLiteral("|;");
            else if (form.KPortFORM == QLatin1String("KPAlertQty"))
                row = qty + (priceCap == QLatin1String("SET") ? QStringLiteral(" *") : QString()) + QLatin1Char('|') + name +
                      QLatin1Char(';');
            else row = name + QLatin1Char('|') + qty + QLatin1Char(';');
            pv.PrintTable(QString::fromUtf8(tf.rowFormat), QString(), row);
        }

        rule(pv, form);
        pv.setCurrentY(pv.CurrentY() + 50);
        // The footer shows CurOPDate and the sum of group quantities before deletions, e.g. "
        // <...> 共5項".
        pv.WriteText(QStringLiteral("  <") + CurOPDate + QStringLiteral("> 共") + plainNumber(total) + QStringLiteral("項"));
        pv.setFontSize(12);
        // A short strip is padded to KPSlipMinLen so it is never cut shorter than that length.
        if (pv.CurrentY() <= form.KPSlipMinLen) pv.setCurrentY(form.KPSlipMinLen);
        const int errorsBefore = pv.errorsInDocument();
        // A new document error during EndDocument also counts as failure, even when EndDocument
        // itself returns true.
        const bool printed = pv.EndDocument() && pv.errorsInDocument() == errorsBefore;
        // The job name is reset to the program id before the success or failure branch, so the
        // strip's name never stays on the control.
        pv.setJobName(programId());
        if (!printed) {
            // A strip that did not print leaves its lines for the next call.
            LogError(kProc, RunError{pv.Error() ? pv.Error() : ErrDeviceIO, pv.ErrorText()});
            return false;
        }
        // Marking comes after a successful print, so every marked line has been printed under the
        // number stored in ksMark.
        markKdsLines(no, first, last, itemName, kport);
        ksMark = no;
    } catch (const QdxError& e) {
        // The open document is discarded before the record.
        if (pv.isDocumentOpen()) pv.KillDocument();
        pv.setJobName(programId());
        LogError(kProc, e.error());
        return false;
    }
    return true;
}

} // namespace qdx
