/*
 * Prints two documents through the form's PrintView. The first is an advance-order slip with a
 * store header, order, customer and delivery fields, amounts and an item table; the second is a
 * check list of the tables that ordered an item. Each body runs inside trapped, with false as the
 * value when it traps. KillDocument is called afterwards on every path, so a failed or trapped
 * document is discarded. Print_PO reads parameters for the store lines, closing text and column
 * order, then reads the order by number; PrintTblList prints table text supplied by the caller.
 */
#include "slips/orders/order_reader.h"
#include "slips/orders/advance_order_slip.h"

#include "common/date_value.h"
#include "common/format.h"
#include "common/format_settings.h"
#include "common/globals.h"
#include "core/flag.h"
#include "core/log.h"
#include "core/trap.h"
#include "core/ui.h"
#include "core/val.h"
#include "data/ap_log.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "platform/settings_store.h"

namespace qdx {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A date column as the order shows it: "YYYY/MM/DD", with the time when it
// holds one; any other text as it stands.
QString dateText(const QVariant& value) {
    // Values that dateValueOf recognises are formatted as dates; anything else goes through
    // RecordSet::textOf unchanged.
    if (const auto dt = dateValueOf(value)) return ordinaryText(*dt);
    return RecordSet::textOf(value);
}

// A paragraph: a line of its own from the left margin.
void paragraph(PrintView& pv, const QString& text) {
    // With alignment 0 or 6, the X position is first moved back to the left margin; with any other
    // alignment the text is written where the position stands.
    if (pv.TextAlign() == 0 || pv.TextAlign() == 6) pv.setCurrentX(pv.MarginLeft());
    pv.WriteLine(text);
}

} // namespace

bool Print_PO(OrderPrintForm& form, const QString& orderNo, const QString& type) {
    PrintView& pv = form.view();
    const bool printed = trapped(QStringLiteral("Print_PO"), [&] {
        QString storeLine, storeTel, closing, colSwap;
        getParamValue(QStringLiteral("InvHead2"), storeLine);
        // An empty InvHead2 falls back to the store ID.
        if (storeLine.isEmpty()) storeLine = CurStoreID;
        getParamValue(QStringLiteral("InvHead3"), storeTel);
        getParamValue(QStringLiteral("KMD0601Remark"), closing);
        // The type is compared with exact captions: the detail type drops the store line and
        // phone, and the deposit type drops the contact, delivery, payment and invoice fields.
        const bool detail = type == QStringLiteral("訂單明細");
        const bool deposit = type == QStringLiteral("付訂明細單");
        if (detail) {
            storeLine.clear();
            storeTel.clear();
        }
        getParamValue(QStringLiteral("PrintPO_ColS"), colSwap);
        // The flag is read in any case, so "y" also swaps the columns.
        const bool swapped = flagOnAnyCase(colSwap);

        const QString printer = GetSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QStringLiteral("CPrinter"));
        // An uninstalled printer is not reported; the view keeps its current device.
        if (form.IsPrinterInstalled(printer)) pv.setDeviceName(printer);

        AdvanceOrder order;
        if (!readAdvanceOrder(orderNo, order)) {
            // A missing order is only logged, with no box, and false is returned; KillDocument
            // still runs after trapped.
            WriteAPLog(programId(), QStringLiteral("Print_PO"), QStringLiteral("查不到訂單資料:") + orderNo);
            return false;
        }
        // Moves the print position down by the given number of twips.
        const auto down = [&](double twips) { pv.setCurrentY(pv.CurrentY() + twips); };

        pv.setTableSeparators(QStringLiteral("|;"));
        pv.setOrientation(0);
        pv.BeginDocument();
        pv.setTextAlign(7);
        pv.setFontSize(16);
        pv.setFontBold(true);
        paragraph(pv, ShopName);
        paragraph(pv, type);

        pv.setTextAlign(6);
        pv.setFontBold(false);
        pv.setMarginLeft(350);
        pv.setLineSpacing(110);
        pv.setSpacingValue(60);
        pv.setFontSize(11);
        if (!storeLine.isEmpty()) paragraph(pv, storeLine);
        if (!storeTel.isEmpty()) paragraph(pv, QStringLiteral("電話:") + storeTel);
        paragraph(pv, QString());

        paragraph(pv, QStringLiteral("訂單編號:") + order.orderNo);
        paragraph(pv, QStringLiteral("訂貨日期:") + dateText(order.orderDate));
        paragraph(pv, QStringLiteral("交貨日期:") + dateText(order.shipDate));
        paragraph(pv, QStringLiteral("交貨時間:") + order.shipTime);
        paragraph(pv, QStringLiteral("取貨方式:") + order.shipTerm);
        down(150);
        paragraph(pv, QStringLiteral("客戶姓名:") + order.custName);
        if (!deposit) {
            const auto filled = [&](const QString& caption, const QString& v) {
                if (!v.isEmpty()) paragraph(pv, caption + v);
            };
            filled(QStringLiteral("電話: "), order.tel1);
            filled(QStringLiteral("手機: "), order.tel2);
            down(150);
            filled(QStringLiteral("收貨人:"), order.shipCustName);
            filled(QStringLiteral("收貨地址:"), order.shipAddr);
            filled(QStringLiteral("收貨人電話: "), order.shipTel1);
            filled(QStringLiteral("收貨人手機: "), order.shipTel2);
            filled(QStringLiteral("付款別: "), order.payType);
            filled(QStringLiteral("發票別:"), order.invType);
        }
        down(150);
        paragraph(pv, QStringLiteral("訂金:") + FormatAmt(Val(order.payedAmt)));
        paragraph(pv, QStringLiteral("金額:") + FormatAmt(Val(order.amt)));
        paragraph(pv, QStringLiteral("備註:") + order.remark);

        pv.setMarginLeft(300);
        pv.setFontSize(10);
        pv.setTableBorder(7);
        // When swapped, quantity comes before price in the format, the heads and each row built
        // below; all three must keep the same order.
        const QString format = swapped ? QStringLiteral("<1500|^650|>700|<800;") : QStringLiteral("<1500|>700|^650|<800;");
        const QString heads = swapped ? QStringLiteral("品名|數量|單價|備註;") : QStringLiteral("品名|單價|數量|備註;");
        down(200);
        pv.setTextAlign(7);
        pv.setTableSeparators(QStringLiteral("|;"));
        // The heading row is printed first, and each order line is then added as a row under the
        // same format and heads.
        pv.PrintTable(format, QString(), heads, {}, {}, false);

        for (const AdvanceOrderLine& line : order.lines) {
            QString name = line.itemName;
            // A price caption is appended to the name, as "name-caption".
            if (!line.priceCap.isEmpty()) name += QLatin1Char('-') + line.priceCap;
            const QString price = plainNumber(line.price);
            const QString qty = plainNumber(line.qty);
            pv.PrintTable(format, heads,
                          name + QLatin1Char('|') + (swapped ? qty : price) + QLatin1Char('|') + (swapped ? price : qty) + QLatin1Char('|') +
                              line.remark + QLatin1Char(';'),
                          {}, {}, true);
        }
        if (!closing.isEmpty()) {
            pv.setFontSize(12);
            paragraph(pv, QLatin1Char('[') + closing + QLatin1Char(']'));
        }
        // The document goes out once: when it ends, or (with the preview
        // held) when it is asked to print.
        if (!pv.EndDocument() || !pv.PrintDocument()) {
            // The view's error code is used when it is non-zero; otherwise ErrDeviceIO is reported
            // with the view's error text.
            LogError(QStringLiteral("Print_PO"), RunError{pv.Error() ? pv.Error() : int(ErrDeviceIO), pv.ErrorText()});
            return false;
        }
        return true;
    }, false);
    // Runs after trapped whatever the result, so a half-built document is not left in the view.
    pv.KillDocument();
    return printed;
}

bool PrintTblList(OrderPrintForm& form, const QString& printer, const QString& itemDscp, const QString& tblList) {
    PrintView& pv = form.view();
    const bool printed = trapped(QStringLiteral("frmTM88II_PrintTblList"), [&] {
        // An uninstalled printer shows an exclamation box and returns false before any document is
        // begun.
        if (!form.IsPrinterInstalled(printer)) {
            MsgText = QStringLiteral("沒有安裝印表機:") + printer;
            MsgBox(MsgText, vbExclamation);
            return false;
        }
        pv.setDeviceName(printer);
        pv.BeginDocument();
        pv.setFontSize(13);
        pv.WriteText(QStringLiteral("          -[出菜桌次檢查表]-") + kCrLf);
        pv.setCurrentY(pv.CurrentY() + 100);
        pv.setFontSize(14);
        pv.WriteText(QStringLiteral("  ") + itemDscp + kCrLf);
        pv.setCurrentY(pv.CurrentY() + 50);
        pv.setFontSize(12);
        pv.setLineSpacing(120);
        pv.setSpacingValue(50);
        pv.setTableBorder(8);
        // tblList goes in as the body under the four headings: table, quantity, code and time.
        pv.PrintTable(QStringLiteral("<1400|^680|<800|<800;"), QStringLiteral("點單桌次|數量|代號|時間;"), tblList);
        if (!pv.EndDocument()) {
            LogError(QStringLiteral("frmTM88II_PrintTblList"), RunError{pv.Error() ? pv.Error() : int(ErrDeviceIO), pv.ErrorText()});
            return false;
        }
        // Lets pending events run before returning true.
        DoEvents();
        return true;
    }, false);
    pv.KillDocument();
    return printed;
}

} // namespace qdx
