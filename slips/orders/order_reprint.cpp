/*
 * Reprints one order as a summary slip on the printer set in QDX6\KP OPrinter. It checks the
 * printer, reads the order's header for that order date, then reads its reprint lines: summed by
 * item, or one by one for the lines carrying `splitRemark`. It draws a title block, a column
 * header and one row per line, then either the total rows or a single total line. Each step runs
 * inside trapped, and KillDocument is called on the view every time afterwards. The result is true
 * only when EndDocument reports the document sent.
 */
#include "slips/orders/order_reprint.h"

#include "common/format.h"
#include "common/format_settings.h"
#include "core/flag.h"
#include "core/log.h"
#include "core/trap.h"
#include "core/ui.h"
#include "core/val.h"
#include "data/qdx6_settings.h"
#include "data/record_values.h"
#include "slips/orders/port_slip_reads.h"
#include "platform/settings_store.h"
#include "slips/orders/order_reader.h"
#include "slips/orders/order_service.h"
#include "slips/orders/paged_rows.h"

namespace qdx {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// True when the first two characters are one of the three prefixes, e.g. "外帶3"; such tables get no
// service type after item names.
bool isTakeAwayTable(const QString& tblName) {
    const QString head = tblName.left(2);
    return head == QStringLiteral("外賣") || head == QStringLiteral("外帶") || head == QStringLiteral("外送");
}

} // namespace

// An absent `itemSum` counts as "Y", and any value but exactly "N" (case-sensitive, so "n" still
// sums) gives summed lines. An absent or empty `splitRemark` reprints every line under "點單彙總";
// otherwise only the lines with that remark are reprinted, under "轉入點單".
bool RePrintOrder(OrderPrintForm& form, const QString& orderPID, const QString& orderDate, const std::optional<QString>& itemSum,
                  const std::optional<QString>& splitRemarkArg) {
    PrintView& pv = form.view();
    const bool printed = trapped(QStringLiteral("frmTM88II_RePrintOrder"), [&] {
        // With no such printer installed, only the message box is shown and no document is begun.
        const QString printer = GetSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QStringLiteral("OPrinter"));
        if (!form.IsPrinterInstalled(printer)) {
            MsgText = QStringLiteral("沒有安裝印表機:") + printer;
            MsgBox(MsgText, vbExclamation);
            return false;
        }
        pv.setDeviceName(printer);

        OrderHead head;
        if (!readOrderHeadOnDay(orderPID, orderDate, head)) {
            MsgText = QStringLiteral("無法讀取點單資料");
            MsgBox(MsgText, vbCritical);
            return false;
        }
        const QString& tblName = head.tblName;
        const QString splitRemark = splitRemarkArg.value_or(QString());
        const bool summed = itemSum.value_or(QStringLiteral("Y")) != QLatin1String("N");
        const QList<ReprintLine> lines = readReprintLines(orderPID, orderDate, summed, splitRemark);
        if (lines.isEmpty()) {
            MsgText = QStringLiteral("無法讀取點單明細資料");
            MsgBox(MsgText, vbCritical);
            return false;
        }

        form.OrderSlipTitle = orderPID + (splitRemark.isEmpty() ? QStringLiteral(" 點單彙總") : QStringLiteral(" 轉入點單"));
        const bool hideTime = flagOn(HideTimeMark);
        // With HideTimeMark on, the table name replaces OrderPID in the title and job name, and
        // also replaces OrderSlipTitle on the guests line.
        const QString tableWord = hideTime ? tblName : orderPID;
        pv.setJobName(QStringLiteral("補印<") + tableWord + QLatin1Char('>') + orderDate);
        const bool noAmounts = flagOn(PrintOrderNoAmt);
        // Draws a full-width rule at the current Y; it is used under the header block, under the
        // column header and under the lines.
        const auto rule = [&] { pv.DrawLine(form.LeftOffset, pv.CurrentY(), form.LeftOffset + form.LineWidth, pv.CurrentY()); };

        pv.BeginDocument();
        pv.setTextAlign(6);
        pv.setCurrentY(form.TopOffset + 100);
        pv.setCurrentX(form.LeftOffset + 500);
        pv.setFontSize(14);
        pv.setFontBold(true);
        pv.WriteText(QStringLiteral("桌次:") + tableWord + kCrLf);
        pv.setFontSize(12);
        pv.setCurrentY(pv.CurrentY() + 50);
        pv.setLineSpacing(110);
        pv.setSpacingValue(50);
        pv.WriteText((hideTime ? tblName : form.OrderSlipTitle) + QStringLiteral("     ") + QStringLiteral("客數:") +
                     plainNumber(Val(head.custTotal)) + kCrLf);
        pv.setCurrentY(pv.CurrentY() + 50);
        rule();
        pv.setFontBold(false);
        pv.setTableBorder(0);
        if (noAmounts)
            pv.PrintTable(QStringLiteral("<2650|>900"), QString(), QStringLiteral("      品名|數量;"));
        else
            pv.PrintTable(QStringLiteral("<2050|^650|>880"), QString(), QStringLiteral("      品名|數量|金額;"));
        pv.setFontBold(false);
        rule();
        pv.setCurrentY(pv.CurrentY() + 100);

        pv.setTextAlign(6);
        pv.setFontSize(13);
        pv.setFontBold(false);
        double total = 0;
        for (const ReprintLine& l : lines) {
            // An item ordered and returned sums to nothing.
            if (l.qty == 0) continue;
            QString name = l.itemName;
            // The service type goes on before pagedItemName and the price caption after it, e.g.
            // "A[內用]" then "-大".
            if (!l.servType.isEmpty() && !isTakeAwayTable(tblName)) name += QLatin1Char('[') + l.servType + QLatin1Char(']');
            name = pagedItemName(name, l.itemType, false);
            if (!l.priceCap.isEmpty()) name += QLatin1Char('-') + l.priceCap;
            // A priced line with no amount (price 120, amt 0) prints "招待": in the amount cell, or
            // after the name when amounts are hidden.
            const bool isFree = l.price != 0 && l.amt == 0;
            if (noAmounts)
                pv.PrintTable(QStringLiteral("2650|>900"), QString(),
                              name + (isFree ? QStringLiteral("[招待]") : QString()) + QLatin1Char('|') + plainNumber(l.qty) + QLatin1Char(';'));
            else
                pv.PrintTable(QStringLiteral("2120|^580|>880"), QString(),
                              name + QLatin1Char('|') + plainNumber(l.qty) + QLatin1Char('|') +
                                  (isFree ? QStringLiteral("招待") : plainNumber(l.amt)) + QLatin1Char(';'));
            // Remarks are read only for one-by-one lines, so summed reprints never print this row.
            if (!l.remark.isEmpty()) pv.PrintTable(QStringLiteral("<3680;"), QString(), QStringLiteral(" >> ") + l.remark + QLatin1Char(';'));
            // The total holds only the lines drawn, since zero-quantity lines were skipped before
            // this point.
            total += l.amt;
        }
        rule();

        pv.setFontSize(12);
        pv.setFontBold(true);
        pv.setTextAlign(6);
        pv.setCurrentY(pv.CurrentY() + 100);
        if (kpFlag("chkPrintOrderTotal")) {
            const auto totalRow = [&](const QString& caption, double value) {
                pv.PrintTable(QStringLiteral(">1800|<1600;"), QString(), caption + QLatin1Char('|') + FormatAmt(value) + QStringLiteral("元;"),
                              true);
            };
            totalRow(QStringLiteral("小計:"), total);
            if (kpFlag("chkPrintOrderSVC")) {
                double service = 0, amount = 0, deduct = 0;
                // Service, amount and deduction come from the header's order, area and table on
                // that order date, not from the drawn lines.
                CalcOrderService(form.ServiceRate, orderDate, head.orderPID, head.areaNo, head.tblNo, tblName, service, amount, deduct);
                totalRow(QStringLiteral("總消費:"), amount);
                // The form's service caption is empty: the cell reads ":".
                totalRow(QStringLiteral(":"), service);
                if (deduct != 0) totalRow(QStringLiteral("抵扣額:"), deduct);
                // The deduction is added as returned: amount 1000, service 100 and deduct 50 give
                // 1150.
                totalRow(QStringLiteral("總金額:"), amount + service + deduct);
            }
        } else {
            // Without chkPrintOrderTotal, a single smaller line marks the slip as a reprint and
            // shows the line total.
            pv.setFontSize(10);
            pv.setCurrentX(form.LeftOffset + 50);
            pv.WriteText(QStringLiteral("<補印點單>  合計: ") + FormatAmt(total));
            pv.setFontBold(false);
        }
        const bool sent = pv.EndDocument();
        // The table border goes back to 4 whether or not the send succeeded, before the failure is
        // logged.
        pv.setTableBorder(4);
        if (!sent) {
            // When the view reports error 0, ErrDeviceIO is logged instead, so a failed send never
            // logs as no error.
            LogError(QStringLiteral("frmTM88II_RePrintOrder"), RunError{pv.Error() ? pv.Error() : int(ErrDeviceIO), pv.ErrorText()});
            return false;
        }
        return true;
    }, false);
    // A reprint stopped half way leaves no document behind.
    pv.KillDocument();
    return printed;
}

} // namespace qdx
