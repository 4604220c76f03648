/*
 * Prints the order slip and the kitchen-bar slip through one frame, printPagedSlip, which is fed a
 * PagedSlip holding each slip's printer, line reader, numbering, head and row drawer. The frame
 * checks the printer, reads the header and every line, takes the number, then drives a
 * PagedDocument with Order_Tail as its foot and ends the document. Title and round time reach the
 * heads through the form's OrderSlipTitle and OrderSlipTime, so both are set before the first head
 * is drawn.
 */
#include "slips/orders/paged_orders.h"

#include "common/dates.h"
#include "common/format.h"
#include "common/format_settings.h"
#include "core/flag.h"
#include "core/log.h"
#include "core/trap.h"
#include "core/ui.h"
#include "core/val.h"
#include "data/ap_log.h"
#include "data/local_msg.h"
#include "data/order_records.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "platform/print_preview.h"
#include "platform/settings_store.h"
#include "slips/orders/order_family_writer.h"
#include "slips/orders/order_reader.h"
#include "slips/orders/order_slip.h"
#include "slips/orders/paged_document.h"
#include "slips/orders/paged_rows.h"

#include <functional>

namespace qdx {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Reads a key from the KP section of the QDX6 settings; an empty value counts as no printer.
QString kpSetting(const QString& key) { return GetSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), key); }

// What differs between the two paged slips.
struct PagedSlip {
    QString errorName;
    QString printer;          // the printer setting's value
    QString noPrinterText;    // the box when it is not set
    double itemSize;
    bool copiesServID;
    std::function<QList<PagedLine>()> readLines;   // every line of the round, in print order
    bool noLinesIsDone;       // a round without lines ends with True
    std::function<bool()> number;   // sets the title; False stops the slip
    std::function<void(const OrderHRec&)> head;
    std::function<void(const PagedLine&)> line;
    double ruleEnd;
    QString doneText;
};

void fillHeader(const RecordSet& h, OrderHRec& rec, bool servID) {
    const std::pair<int, const char*> columns[] = {
        {OrderHRec::OPDate, "OPDate"},   {OrderHRec::OrderPID, "OrderPID"}, {OrderHRec::OrderDate, "OrderDate"},
        {OrderHRec::AreaNo, "AreaNo"},   {OrderHRec::TblNo, "TblNo"},       {OrderHRec::TblName, "TblName"},
        {OrderHRec::TblSeq, "TblSeq"},   {OrderHRec::CheckNo, "CheckNo"},   {OrderHRec::CustTotal, "CustTotal"},
        {OrderHRec::UserID, "UserID"},
    };
    for (const auto& [slot, name] : columns) rec[slot] = h.value(QString::fromLatin1(name));
    // ServID is taken as text, and only when the slip asks for it: the order slip does, the
    // kitchen slip does not.
    if (servID) rec[OrderHRec::ServID] = h.text(QStringLiteral("ServID"));
}

// The frame both slips share: printer, header, lines, title, the paged
// document, preview and the device given back.
bool printPagedSlip(OrderPrintForm& form, const QString& orderPID, const QString& orderTime, bool preview, PagedSlip& s) {
    PrintView& pv = form.view();
    // Each early return below gives False after its box; only an ended document gives True.
    const bool printed = trapped(s.errorName, [&] {
        const QString device = pv.DeviceName();
        if (preview) pv.setPreview(true);
        if (s.printer.isEmpty()) {
            MsgText = s.noPrinterText;
            MsgBox(MsgText, vbInformation);
            return false;
        }
        pv.setDeviceName(s.printer);

        OrderHRec header;
        {
            RecordSet h = queryOrderHeader(orderPID, QString());
            if (h.eof()) {
                MsgText = IDMSG(QStringLiteral("ErrorGetOrderH"));
                MsgBox(MsgText, vbCritical);
                return false;
            }
            fillHeader(h, header, s.copiesServID);
        }
        // Every line is read before the first is drawn: the numbering and
        // the drawing then run on a free connection.
        const QList<PagedLine> lines = s.readLines();
        // With no lines the kitchen slip returns True having printed nothing; the order slip shows
        // ErrorGetOrderI and returns False.
        if (lines.isEmpty()) {
            if (s.noLinesIsDone) return true;
            MsgText = IDMSG(QStringLiteral("ErrorGetOrderI"));
            MsgBox(MsgText, vbCritical);
            return false;
        }
        // Numbering runs only after the header and lines are found, so an empty round or a missing
        // header takes no number.
        if (!s.number()) return false;

        // The head lambda draws from the header read above on every page, and both slips share
        // Order_Tail as their foot.
        PagedDocument doc(pv, {.head = [&] { s.head(header); }, .foot = [&] { Order_Tail(form); }});
        // Set before begin so the first head already shows it; for example "12:34:56" prints as
        // "12:34".
        form.OrderSlipTime = orderTime.left(5);
        doc.begin();
        for (const PagedLine& line : lines) doc.row([&] { s.line(line); });
        // Closes the last row with a rule ending at ruleEnd, before the last page's foot.
        pv.DrawLine(form.LeftOffset, pv.CurrentY(), s.ruleEnd, pv.CurrentY());
        doc.finish();
        if (!pv.EndDocument()) {
            // A zero control error is logged as ErrDeviceIO.
            LogError(s.errorName, RunError{pv.Error() ? pv.Error() : int(ErrDeviceIO), pv.ErrorText()});
            return false;
        }
        if (pv.Preview()) {
            DispElaMsg(form.elaMsg, s.doneText, 2);
            DoEvents();
            showPrintPreview(pv, QStringLiteral("TM88列印預覽視窗"));
        }
        pv.setDeviceName(device);
        return true;
    }, false);
    // A slip stopped half way leaves no document behind.
    pv.KillDocument();
    return printed;
}

} // namespace

bool PrintOrder(OrderPrintForm& form, const QString& orderPID, const QString& orderTime, bool preview, const std::optional<QString>& copy) {
    PrintView& pv = form.view();
    PagedSlip s;
    s.errorName = QStringLiteral("frmTM88II_PrintOrder");
    s.printer = kpSetting(QStringLiteral("OPrinter"));
    s.noPrinterText = QStringLiteral("未設定點單印表機, 無法列印");
    s.copiesServID = true;
    s.readLines = [&] { return readPagedOrderLines(orderPID, orderTime); };
    s.noLinesIsDone = false;
    s.number = [&] {
        // A copy whose flag is on takes no number and keeps the title the form already holds.
        if (copy && flagOn(*copy)) return true;
        const qint64 number = takeOrderSlipNumber();
        // Number 42 gives "點菜單號 - 0042".
        form.OrderSlipTitle = QStringLiteral("點菜單號 - ") + FormatNumber(double(number), QStringLiteral("0000"));
        return true;
    };
    s.head = [&](const OrderHRec& h) { Order_Head(form, h); };
    s.line = [&](const PagedLine& l) {
        pv.setTableBorder(0);
        pv.setTextAlign(6);
        pv.setFontSize(10);
        pv.setFontBold(false);
        // Free only when the delete mark is "F" in either case and the amount is zero: "f" with 0
        // prints 招待, "F" with 50 an empty cell.
        const bool isFree = l.delMark.toUpper() == QLatin1String("F") && l.amt == 0;
        // Column widths 500, 2000, 600 and 700 sum to 3800, the width of the remark row and of the
        // closing rule.
        pv.PrintTable(QStringLiteral("^500|<2000|>600|<700;"), QString(),
                      plainNumber(l.listNo) + QLatin1Char('|') + pagedNameCell(l) + QLatin1Char('|') +
                          plainNumber(l.qty) + QLatin1Char('|') +
                          (isFree ? QStringLiteral("招待") : QString()) + QLatin1Char(';'));
        // A remark gets its own full-width row under the line.
        if (!l.remark.isEmpty()) pv.PrintTable(QStringLiteral("<3800;"), QString(), QStringLiteral(" >> ") + l.remark + QLatin1Char(';'));
    };
    s.ruleEnd = form.LeftOffset + 3800;
    s.doneText = QStringLiteral("印表完成..");
    return printPagedSlip(form, orderPID, orderTime, preview, s);
}

bool PrintKB(OrderPrintForm& form, const QString& orderPID, const QString& orderTime, const QString& kport, bool preview) {
    PrintView& pv = form.view();
    // Only "PB" selects the bar printer; "PK" and any other port use the kitchen printer.
    const bool bar = kport == QLatin1String("PB");
    PagedSlip s;
    s.errorName = QStringLiteral("frmTM88II_PrintKB");
    s.printer = kpSetting(bar ? QStringLiteral("BPrinter") : QStringLiteral("KPrinter"));
    s.noPrinterText = bar ? QStringLiteral("未設定吧檯印表機, 無法列印") : QStringLiteral("未設定廚房印表機, 無法列印");
    s.copiesServID = false;
    QString sortByType;
    // Sorting by type needs the KPSortByType parameter to be found and on in any letter case.
    const bool byType = getParamValue(QStringLiteral("KPSortByType"), sortByType) && flagOnAnyCase(sortByType);
    s.readLines = [&] { return readPagedKitchenLines(orderPID, orderTime, kport, byType); };
    s.noLinesIsDone = true;
    s.number = [&] {
        // No number means the port's numbering failed; the box names GetNextXXNo and the slip
        // stops before drawing.
        const std::optional<qint64> taken = takeKitchenRoundNumber(kport);
        if (!taken) {
            MsgText = IDMSG(QStringLiteral("自動編號程序錯誤")) + QStringLiteral("GetNextXXNo");
            MsgBox(MsgText, vbCritical);
            return false;
        }
        // Bar and PK rounds get a long title, such as "PB出菜單-0007" for number 7; any other port
        // prints just "7".
        form.OrderSlipTitle = bar || kport == QLatin1String("PK")
                                  ? kport + QStringLiteral("出菜單-") + FormatNumber(double(*taken), QStringLiteral("0000"))
                                  : QString::number(*taken);
        return true;
    };
    s.head = [&](const OrderHRec& h) { KB_Head(form, h); };
    s.line = [&](const PagedLine& l) {
        pv.setTableBorder(0);
        pv.setTextAlign(6);
        // Kitchen rows use 12-point type against the order slip's 10, with the remark in the
        // fourth cell instead of a row of its own.
        pv.setFontSize(12);
        pv.setFontBold(false);
        pv.PrintTable(QStringLiteral("^500|<2000|>500|<800;"), QString(),
                      plainNumber(l.listNo) + QLatin1Char('|') + pagedNameCell(l) + QLatin1Char('|') +
                          plainNumber(l.qty) + QLatin1Char('|') + l.remark +
                          QLatin1Char(';'));
    };
    // The rule spans the full line width, like the one under the head's title.
    s.ruleEnd = form.LeftOffset + form.LineWidth;
    s.doneText = LocalMsg(QStringLiteral("PrintKB_OK"));
    return printPagedSlip(form, orderPID, orderTime, preview, s);
}

void KB_Head(OrderPrintForm& form, const OrderHRec& order) {
    PrintView& pv = form.view();
    trapped(QStringLiteral("KB_Head"), [&] {
        pv.setTextAlign(0);
        pv.setFontSize(14);
        // Each head restarts at a fixed height, so a new page's head sits where the first one did.
        pv.setCurrentY(form.TopOffset + 100);
        pv.WriteText(QStringLiteral("     ") + form.OrderSlipTitle + kCrLf);
        pv.DrawLine(form.LeftOffset, pv.CurrentY(), form.LeftOffset + form.LineWidth, pv.CurrentY());
        pv.setTextAlign(6);
        pv.setFontSize(10);
        pv.setFontBold(false);
        pv.setTableBorder(0);
        pv.setSpacingValue(70);
        const QString format = QStringLiteral(">900|<1200|>900|<800;");
        // PageCount is read while the head draws, so after a break it gives the new page's number.
        pv.PrintTable(format, QString(),
                      QStringLiteral("桌 次:|") + RecordSet::textOf(order[OrderHRec::OrderPID]) + QStringLiteral("|頁 次:|") +
                          FormatNumber(pv.PageCount(), QStringLiteral("##")) + QLatin1Char(';'));
        pv.PrintTable(format, QString(),
                      QStringLiteral("日 期:|") + DBDateDisp(order[OrderHRec::OrderDate]) + QStringLiteral("|時 間:|") + form.OrderSlipTime +
                          QLatin1Char(';'));
        pv.setCurrentY(pv.CurrentY() + 100);
        pv.setTableBorder(1);
        pv.setTextAlign(6);
        pv.setFontSize(10);
        pv.setFontBold(true);
        // The column heads are bold and bordered; the font goes back to plain for the rows.
        pv.PrintTable(QStringLiteral("^550|<1900|>550|<800;"), QString(), QStringLiteral("項次|品   名|數量|備註;"));
        pv.setFontBold(false);
    });
}

} // namespace qdx
