/*
 * Prints one kitchen port's item list slip. PrintListItem checks the printer, reads the order
 * header and the port's round lines, then numbers and titles the slip on the shared
 * KitchenSlipForm. Only after that does it open a document, when printList is on. drawRows writes
 * one table row per line into that open PrintView and adjusts the item and line counts that the
 * footer prints. The last step writes the bell text and ends the document.
 */
#include "slips/kitchen/item_list.h"

#include "common/format.h"
#include "core/flag.h"
#include "core/log.h"
#include "core/ui.h"
#include "slips/kitchen/kitchen_common.h"
#include "slips/kitchen/kitchen_form.h"
#include "slips/kitchen/kitchen_numbers.h"
#include "slips/kitchen/kitchen_port.h"
#include "slips/kitchen/kitchen_round_reader.h"

namespace qdx {
namespace {

const QString kProc = QStringLiteral("PrintListItem");
const QString kArial = QStringLiteral("Arial");

// Exact, case-sensitive match against each listed string; an empty set gives false.
bool isOneOf(const QString& v, std::initializer_list<const char*> set) {
    for (const char* s : set)
        if (v == QLatin1String(s)) return true;
    return false;
}

// Walks the whole record set from its first record. `items` rises only for lines that are neither
// set parts nor add-ons. `lines` falls by one for each line with qty <= 0, so five records with
// one refund give 4.
void drawRows(PrintView& pv, RecordSet& rs, const QString& prefix, int& items, qint64& lines) {
    const QString format = QStringLiteral("<2850|^800");
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QString name = rs.text(QStringLiteral("ItemName"));
        const QString type = rs.text(QStringLiteral("ItemType"));
        const double qty = rs.number(QStringLiteral("Qty"));
        const double amt = rs.number(QStringLiteral("Amt"));
        const QString priceCap = rs.text(QStringLiteral("PriceCap"));
        const QString remark = rs.text(QStringLiteral("Remark"));
        // Set parts get a " -" indent and add-ons are wrapped in parentheses; neither kind counts
        // as an item.
        if (isOneOf(type, {"S2", "S3", "SX"})) name = QStringLiteral(" -") + name;
        else if (isOneOf(type, {"A1", "T1", "AN", "TN"})) name = QStringLiteral(" -(") + name + QStringLiteral(")");
        else ++items;
        if (!priceCap.isEmpty()) name += QLatin1Char('-') + priceCap;
        QString row;
        // Only positive lines carry the table-name prefix and the remark in angle brackets.
        if (qty > 0) {
            row = prefix + name + (remark.isEmpty() ? QString() : QStringLiteral(" <") + remark + QStringLiteral(">")) +
                  QLatin1Char('|') + plainNumber(qty);
        } else {
            // A zero or refund line is preceded by a notice line in colour 255 and the red driver
            // font.
            --lines;
            pv.setTextColor(255);
            pv.setFontName(kRedDriverFont);
            pv.WriteText(QStringLiteral("  ..<<通知>>.. \r\n"));
            // Zero qty with zero amount is printed as "份|快". Any other case prints the negated qty
            // with 退, so qty -2 shows 2.
            row = qty == 0 && amt == 0
                      ? name + QStringLiteral(" ") + plainNumber(qty) + QStringLiteral("份|快")
                      : name + QStringLiteral(" 退") + plainNumber(-qty) + QStringLiteral("份|退");
            pv.setFontName(kArial);
            pv.setFontSize(14);
        }
        pv.PrintTable(format, QString(), row + QLatin1Char(';'));
        // Restores colour 0, then writes a blank line in the black driver font. Moving up 250
        // takes back the space that blank line used.
        if (qty <= 0) {
            pv.setTextColor(0);
            pv.setFontName(kBlackDriverFont);
            pv.WriteText(QStringLiteral("          \r\n"));
            pv.setCurrentY(pv.CurrentY() - 250);
            pv.setFontName(kArial);
            pv.setFontSize(14);
        }
    }
}

} // namespace

bool PrintListItem(const ItemListArgs& a) {
    ensureKitchenSettings();
    KitchenSlipForm& form = kitchenSlipForm();
    PrintView& pv = form.view();
    pv.setPreview(a.preview);
    if (!kitchenPrinterReady(form, a.printer)) return false;
    pv.setDeviceName(a.printer);
    QString tblName;
    RecordSet rs;
    try {
        KitchenOrderHeader h;
        if (!readKitchenOrderHeader(a.orderPID, h)) {
            kitchenLog(QStringLiteral("無法讀取點單主檔:") + a.orderPID);
            return false;
        }
        tblName = h.tblName;
        // Lines are sorted by type only when the form's KPSortByType is "Y".
        rs = portRoundLinesAll(a.orderPID, a.orderTime, a.kport, form.KPSortByType == QLatin1String("Y"));
    } catch (const QdxError& e) {
        // Recorded, and the list ends before any document begins.
        LogError(kProc, e.error());
        return false;
    }
    // With no lines the call is logged and returns false before any slip number is taken.
    if (rs.eof()) {
        kitchenLog(QStringLiteral("無法讀取點單明細檔:") + a.orderPID + QLatin1Char('/') + a.orderTime);
        return false;
    }
    const QString kpMark = rs.text(QStringLiteral("KPMark"));
    qint64 lines = rs.recordCount();
    // An unmarked round takes a new number from the series. A marked round reuses the number from
    // its mark and is titled as a reprint.
    if (kpMark.isEmpty()) {
        form.KPortSlipNo = takeKitchenNumber(KitchenSeries::ItemList, a.kport);
        form.ListTitle = a.kport + QStringLiteral("出菜單-") + kitchenNoText(form.KPortSlipNo);
    } else {
        form.KPortSlipNo = listNumberOfMark(kpMark);
        form.ListTitle = a.kport + QStringLiteral("補印單-") + kpMark;
    }
    // The number and title are set even when nothing is printed.
    if (!flagOn(a.printList)) return true;

    pv.setJobName(form.ListTitle + QStringLiteral(" ->") + a.orderPID);
    // The document begins before the try so that the catch can discard it.
    pv.BeginDocument();
    int items = 0;
    try {
        pv.setLineSpacing(110);
        pv.setSpacingValue(50);
        pv.setTextAlign(0);
        DoEvents();
        pv.setFontSize(10);
        pv.setFontBold(false);
        pv.WriteText(a.kport + QLatin1Char('-') + kitchenNoText(form.KPortSlipNo) + QStringLiteral("                 點單時間: ") +
                     Format(a.orderTime, QStringLiteral("hh:mm")) + QStringLiteral("\r\n"));
        pv.setCurrentY(pv.CurrentY() + 50);
        pv.DrawLine(pv.MarginLeft(), pv.CurrentY(), form.LineWidth, pv.CurrentY());
        pv.setTableBorder(0);
        pv.setCurrentY(pv.CurrentY() + 50);
        pv.setLineSpacing(150);
        pv.setSpacingValue(70);
        pv.setTextAlign(0);
        pv.setFontSize(14);
        pv.setFontBold(false);
        drawRows(pv, rs, tblName + QStringLiteral(". "), items, lines);
    } catch (const QdxError& e) {
        // A list that failed half way is discarded, not half printed.
        LogError(kProc, e.error());
        pv.KillDocument();
        return false;
    }
    pv.DrawLine(pv.MarginLeft(), pv.CurrentY(), form.LineWidth, pv.CurrentY());
    pv.setFontSize(12);
    pv.setTextAlign(0);
    pv.WriteText(QStringLiteral("總項次: ") + QString::number(items) + QStringLiteral(" 總數: ") + QString::number(lines) +
                 QStringLiteral("\r\n"));
    pv.setCurrentY(pv.CurrentY() + 100);
    pv.setFontName(kBellDriverFont);
    pv.WriteText(QStringLiteral("C"));
    pv.setFontName(kArial);
    // The result of ending the document is the call's result.
    return endKitchenDocument(pv, kProc);
}

} // namespace qdx
