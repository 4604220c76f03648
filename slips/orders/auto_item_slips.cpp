/*
 * Draws two receipt slips of a settled check on a PrintView borrowed from the order print form.
 * PrintAutoItem reads the item's name, its open quantity on the check and the check's first order,
 * prints that order's tag slip, and then draws one row per unit with a closing note.
 * PrintSignBill_PIM reads the check and its customer and draws a bill with a signature line. Both
 * run their drawing inside an error trap under their own error name. Both end the document through
 * endDocumentOrLog, and they call KillDocument after the trap whatever the outcome.
 */
#include "slips/orders/order_reader.h"
#include "slips/orders/auto_item_slips.h"

#include "common/buffers.h"
#include "common/dates.h"
#include "common/format.h"
#include "common/sure_form.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/trap.h"
#include "core/ui.h"
#include "core/val.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "data/recordset.h"
#include "slips/orders/print_form.h"
#include "slips/orders/qr_slips.h"
#include "slips/orders/ticket_support.h"

namespace qdx {

// pvCPrinter is used both for the tag slip and as the device name, so both slips go to the same
// printer.
bool PrintAutoItem(OrderPrintForm& form, const QString& pvCPrinter, const QString& pvCheckNo, const QString& pvAutoItemCode) {
    const QString errorName = QStringLiteral("frmTM88II_PrintAutoItem");
    PrintView& pv = form.view();
    const bool done = trapped(errorName, [&] {
        QString itemName;
        // When the code appears under several menu types, the name comes from the first row by
        // TypeNo.
        if (!readMenuItemName(pvAutoItemCode, itemName)) return false;
        // This sums Qty over the open ORDERI lines whose RefCheckNo is the check and whose
        // ItemName matches exactly, so two lines of 1 and 2 give 3.
        const double qty = readCheckItemQty(pvCheckNo, itemName);
        if (qty <= 0) return false;
        // This is the check's lowest OrderPID, or empty when the check has no order, and the tag
        // slip gets it as it is.
        QString orderPID = readFirstOrderOfCheck(pvCheckNo);
        QString note;
        // A missing parameter and an empty value both fall back to the fixed note.
        if (!getParamValue(QStringLiteral("AutoAddItemRemark"), note) || note.isEmpty()) note = QStringLiteral("30天內兌換");

        PrintTagFans(orderPID, pvCPrinter);
        DoEvents();

        pv.setDeviceName(pvCPrinter);
        pv.BeginDocument();
        pv.setTableSeparators(QStringLiteral("#;"));
        pv.WriteLine();
        pv.setSpacingValue(50);
        pv.setLineSpacing(110);
        pv.setFontSize(12);
        pv.setFontBold(true);
        // After the blank first line the pen moves back up 200 twips, so the date starts near the
        // top.
        pv.setCurrentY(pv.CurrentY() - 200);
        pv.setTextAlign(6);
        pv.WriteLine(QStringLiteral("日期:") + Now().toString(QStringLiteral("yyyy/MM/dd  HH:mm:ss")));
        pv.WriteLine(QStringLiteral("單號:") + pvCheckNo);
        // The rule runs from the current X to 3600 twips at the current Y, so each rule starts
        // where the pen stands.
        const auto rule = [&pv] { pv.DrawLine(pv.CurrentX(), pv.CurrentY(), 3600, pv.CurrentY()); };
        // This gives two cells of 2600 and 1000 twips. The header and every item row use it with
        // the "#;" separators set above.
        const QString format = QStringLiteral("2600#1000;");
        rule();
        pv.setCurrentY(pv.CurrentY() + 50);
        pv.setFontBold(false);
        pv.setFontSize(12);
        pv.PrintTable(format, QString(), QStringLiteral("品名#數量;"), true);
        rule();
        // One row per unit; the count is the quantity rounded half to even.
        const qint64 units = qint64(roundHalfEven(qty));
        // For a quantity of 2.5 the loop draws 2 rows and for 3.5 it draws 4, each with quantity
        // 1.
        for (qint64 i = 0; i < units; ++i) {
            pv.setCurrentY(pv.CurrentY() + 10);
            pv.PrintTable(format, QString(), itemName + QStringLiteral("#1;"), true);
        }
        rule();
        pv.setCurrentY(pv.CurrentY() + 50);
        pv.WriteLine(note);
        pv.setCurrentY(pv.CurrentY() + 200);
        pv.WriteLine(QStringLiteral("."));
        // The trap's result becomes whatever ending the document reports.
        return endDocumentOrLog(pv, errorName);
    }, false);
    pv.KillDocument();
    return done;
}

// The bill's data is read only after a printer is confirmed, so a missing CPrinter reaches neither
// the database nor the device.
bool PrintSignBill_PIM(OrderPrintForm& form, const QString& pvCheckNo, const QString& pvType) {
    const QString errorName = QStringLiteral("frmTM88II_PrintSignBill_PIM");
    PrintView& pv = form.view();
    const bool done = trappedLogged(errorName, [&] {
        const QString printer = kpPrinterSetting("CPrinter");
        if (printer.isEmpty()) {
            MsgText = QStringLiteral("未設定點單印表機, 無法列印");
            frmSure().SHOWMSG(MsgText, QString(), QStringLiteral("N"), nullptr, QStringLiteral("確定"), QStringLiteral("取消"), false);
            return false;
        }
        QString checkDate, billTime, vipNo, custName;
        double amount = 0;
        // On an unknown check the four values keep their empty defaults and amount stays 0.
        if (CheckHead check; readCheck(pvCheckNo, check)) {
            checkDate = DBDateDisp(check.checkDate);
            billTime = check.billTime;
            vipNo = check.vipNo;
            amount = Val(check.checkAmt);
        }
        // The customer lookup is skipped when the check has no VIP number, which leaves the name
        // line empty.
        if (!vipNo.isEmpty()) custName = readCustomerName(vipNo);
        pv.setDeviceName(printer);
        pv.BeginDocument();
        pv.setSetupNumberA(0);
        pv.setSpacingValue(50);
        pv.setLineSpacing(110);
        pv.setTextAlign(6);
        pv.setCurrentX(500);
        pv.setCurrentY(500);
        pv.setFontName(QStringLiteral("新細明體"));
        pv.setFontSize(14);
        // Unlike the auto-item slip, this rule has a fixed span of 300 to 3500 twips whatever the
        // current X.
        const auto rule = [&pv] { pv.DrawLine(300, pv.CurrentY(), 3500, pv.CurrentY()); };
        const auto down = [&pv](double twips) { pv.setCurrentY(pv.CurrentY() + twips); };
        rule();
        down(150);
        pv.WriteLine(QStringLiteral("客戶簽帳帳單(") + pvType + QStringLiteral(")"));
        pv.setTextAlign(6);
        down(50);
        rule();
        pv.setFontSize(12);
        pv.setCurrentX(500);
        down(200);
        // The amount is always in whole units with thousands separators.
        for (const QString& line : {QStringLiteral("簽帳日期: ") + checkDate, QStringLiteral("簽帳時間: ") + billTime,
                                    QStringLiteral("傳票編號: ") + pvCheckNo, QStringLiteral("客戶編號: ") + vipNo,
                                    QStringLiteral("客戶名稱: ") + custName,
                                    QStringLiteral("簽帳金額: ") + FormatNumber(amount, QStringLiteral("#,##0"))}) {
            pv.setCurrentX(500);
            pv.WriteLine(line);
        }
        rule();
        pv.setCurrentX(300);
        down(200);
        pv.WriteLine(QStringLiteral("此致"));
        pv.setCurrentX(300);
        pv.WriteLine(QStringLiteral("          ") + CurStoreID);
        pv.setCurrentX(300);
        down(200);
        // The signature line is the caption followed by 18 underscores.
        pv.WriteLine(QStringLiteral("客戶簽名: ") + QString(18, QLatin1Char('_')));
        for (int i = 0; i < 3; ++i) pv.WriteLine();
        pv.WriteLine(QStringLiteral("."));
        return endDocumentOrLog(pv, errorName);
    }, false);
    pv.KillDocument();
    return done;
}

} // namespace qdx
