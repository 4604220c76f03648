/*
 * Prints packing slips on the order printer. PrintPack reads an open order's head and its packable
 * lines, and turns them into rows with buildPackRows under kPack's policy. It then draws title,
 * table line, round line, column head, rows, an optional amount row, the count line and the
 * customer lines in one document. PrintPackMimo and PrintPackMimo_58mm draw a delivery slip from a
 * grid through printPackGrid, using packLinesOfGrid and the same row builder under their own
 * policy. PackLayout holds what differs between the three slips, and PackDrawer writes their
 * shared parts. Each path ends with KillDocument, so a failed job leaves no half-built document.
 */
#include "slips/orders/packing_slip.h"

#include "common/fixed_width.h"
#include "common/format.h"
#include "common/format_settings.h"
#include "common/sure_form.h"
#include "core/clock.h"
#include "core/flag.h"
#include "core/log.h"
#include "core/trap.h"
#include "core/val.h"
#include "data/ap_log.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "devices/passthrough.h"
#include "slips/orders/order_editions.h"
#include "slips/orders/order_reader.h"
#include "slips/orders/port_slip_reads.h"
#include "platform/print_preview.h"
#include "platform/settings_store.h"

namespace qdx {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Every occurrence is cut from a remark before it is bracketed after the item name.
const QString kTakeAway = QStringLiteral("外帶");
// A table whose name starts with this counts as delivery.
const QString kDelivery = QStringLiteral("外送");

// What differs between the packing slips, in points and twips.
struct PackLayout {
    const char* name;           // procedure name, also in the log line of a missing printer
    PackRowPolicy rows;
    // Font sizes in points of the title, the head lines, the item rows and the foot.
    double titleSize, headSize, rowSize, footSize;
    double ruleEnd;             // x of the rules' right end
    bool ruleEndFromMargin;     // ruleEnd counts from MarginLeft; else absolute
    const char* headFormat;
    const char* headText;
    const char* lineFormat;
};

// The database packing slip draws its own head and foot; its row keeps the
// row rules, the column set and the item size (12 points, as its column
// head, where the classic form drew the rows at 0).
const PackLayout kPack = {"PrintPack", {}, 14, 12, 12, 14, 0, true, "<2700|>900", "      品名|數量;", "<2700|>900"};
// The grid slips count only lines with a price of 0 or more. They put each remark on its own row,
// print "------" lines as rules and add an amount column.
const PackLayout kMimo80 = {"PrintPackMimo", {.pricedOnly = true, .remarkRow = true, .ruleRows = true, .amountCell = true},
                            14, 12, 13, 12, 3600, true, "<2250|^700|>700", "      品名|數量|金額;", "<2250|^700|>700"};
const PackLayout kMimo58 = {"PrintPackMimo_58mm", {.pricedOnly = true, .remarkRow = true, .ruleRows = true, .amountCell = true},
                            13, 10, 10, 10, 2800, false, "<1610|^490|>660", "      品名|數|金額;", "<1610|^490|>660"};
// The grid's "------" separator ends here on both papers.
constexpr double kSeparatorEnd = 3200;

// Set heads, set parts, and add-ons or options: the types that buildPackRows indents, brackets or
// keeps out of the quantity total.
bool isSetHead(const QString& t) { return t == QLatin1String("S1") || t == QLatin1String("SN"); }
bool isSetPart(const QString& t) { return t == QLatin1String("S2") || t == QLatin1String("SX"); }
bool isAddOnOrOption(const QString& t) {
    return t == QLatin1String("A1") || t == QLatin1String("AN") || t == QLatin1String("T1") || t == QLatin1String("TN");
}

// Reads the key from section KP of the QDX6 settings.
QString kpSetting(const char* key) { return GetSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QString::fromLatin1(key)); }

// The fallback is returned unless getParamValue writes the parameter's value into it.
QString paramOr(const char* id, const QString& fallback) {
    QString value = fallback;
    getParamValue(QString::fromLatin1(id), value);
    return value;
}

// The open order's header as the packing slip uses it.
struct PackOrder {
    // The numbers are read with Val so that they can be compared: area 90 and up, or table 0, is
    // take-away.
    double areaNo = 0, tblNo = 0, custTotal = 0;
    QString userID, remark, billTime;
};

// qtyText is formatted here from the quantity; the grid path keeps the cell's text as it stands.
PackLine packLineOf(const OrderLine& o) {
    PackLine l;
    l.itemName = o.itemName;
    l.itemType = o.itemType;
    l.qty = o.qty;
    l.qtyText = plainNumber(l.qty);
    l.amt = o.amt;
    l.price = o.price;
    l.priceCap = o.priceCap;
    l.remark = o.remark;
    return l;
}

class PackDrawer {
public:
    // Holds references to the form and the layout, which must outlive it, and writes into the
    // form's view at its current position.
    PackDrawer(OrderPrintForm& form, const PackLayout& L) : f_(form), pv_(form.view()), L_(L) {}

    void down(double twips) { pv_.setCurrentY(pv_.CurrentY() + twips); }
    // The form's rule across the paper.
    void formRule() { pv_.DrawLine(f_.LeftOffset, pv_.CurrentY(), f_.LeftOffset + f_.LineWidth, pv_.CurrentY()); }
    // The grid slips' rule.
    void gridRule() {
        // Rules start 50 twips in from the margin. With MarginLeft 200, the 80-mm rule ends at
        // 3800, while the 58-mm rule ends at 2800 whatever the margin.
        const double end = L_.ruleEndFromMargin ? pv_.MarginLeft() + L_.ruleEnd : L_.ruleEnd;
        pv_.DrawLine(pv_.MarginLeft() + 50, pv_.CurrentY(), end, pv_.CurrentY());
    }
    void columnHead() { pv_.PrintTable(QString::fromUtf8(L_.headFormat), QString(), QString::fromUtf8(L_.headText)); }

    void rows(const PackRows& rows) {
        const QString format = QString::fromUtf8(L_.lineFormat);
        for (const PackRow& row : rows.rows) {
            if (row.kind == PackRow::Rule) {
                down(100);
                // Separator rows end at kSeparatorEnd on every layout, unlike the head and foot
                // rules.
                pv_.DrawLine(pv_.MarginLeft() + 50, pv_.CurrentY(), kSeparatorEnd, pv_.CurrentY());
                down(200);
                continue;
            }
            pv_.setTextAlign(6);
            pv_.setFontBold(false);
            pv_.PrintTable(format, QString(), row.text);
            // The remark text already carries its closing ';' from buildPackRows.
            if (!row.remark.isEmpty()) pv_.PrintTable(QStringLiteral("<3680;"), QString(), row.remark);
        }
    }

    void customer(const PackCustomer& c, const QString& addressJoin) {
        // All four lines print even when a field is empty, leaving just the label.
        pv_.WriteLine(QStringLiteral("客戶：") + c.name);
        pv_.WriteLine(QStringLiteral("電話：") + c.tel);
        pv_.WriteLine(QStringLiteral("地址：") + c.addr1 + addressJoin + c.addr2);
        pv_.WriteLine(QStringLiteral("備註：") + c.remark);
    }

private:
    OrderPrintForm& f_;
    PrintView& pv_;
    const PackLayout& L_;
};

// Ends the document; a job the control could not send is recorded.
bool endDocument(PrintView& pv, const QString& errorName) {
    if (pv.EndDocument()) return true;
    // A job the control refuses is logged with the control's error code, or with ErrDeviceIO when
    // the control reports 0.
    LogError(errorName, RunError{pv.Error() ? pv.Error() : int(ErrDeviceIO), pv.ErrorText()});
    return false;
}

void printPackGrid(OrderPrintForm& form, const PackLayout& L, const QString& waitNo, const QString& tblName, const QString& printer,
                   const QString& custNo, const Grid& grid) {
    PrintView& pv = form.view();
    const QString errorName = QStringLiteral("frmTM88II_") + QString::fromLatin1(L.name);
    trapped(errorName, [&] {
        // A printer that is not installed is only logged, and the slip still goes to whatever
        // device the view already has.
        if (form.IsPrinterInstalled(printer)) {
            pv.setDeviceName(printer);
        } else {
            MsgText = QString::fromLatin1(L.name) + QStringLiteral("=>出單機未安裝:") + printer;
            WriteLog(MsgText);
        }
        // Only a take-away or delivery table of some day gets a slip.
        if (!hasDeliveryOrder(tblName.trimmed())) return;

        const PackRows rows = buildPackRows(packLinesOfGrid(grid), L.rows);
        PackCustomer cust;
        // Without a customer number, the customer lines print with empty values.
        if (!custNo.isEmpty()) readCustomerByNumber(custNo, cust);

        PackDrawer d(form, L);
        pv.setJobName(QStringLiteral("外送單"));
        pv.BeginDocument();
        pv.setTextAlign(6);
        pv.setFontName(QStringLiteral("Arial"));
        pv.setFontSize(L.titleSize);
        pv.setFontBold(false);
        pv.WriteLine(QStringLiteral(" << 外送單 >>"));

        pv.setLineSpacing(110);
        pv.setSpacingValue(50);
        pv.setTableSeparators(QStringLiteral("|;"));
        pv.setFontName(QStringLiteral("新細明體"));
        pv.setFontSize(L.headSize);
        d.down(100);
        pv.WriteLine(QStringLiteral(" ") + tblName);
        pv.WriteLine(QStringLiteral(" 日期單號: ") + waitNo);
        pv.WriteLine(QStringLiteral(" 印單時間: ") + Now().toString(QStringLiteral("yyyy/MM/dd  HH:mm:ss")));

        d.down(100);
        d.gridRule();
        d.down(100);
        pv.setTextAlign(6);
        pv.setTableBorder(0);
        pv.setFontBold(true);
        d.columnHead();
        pv.setFontBold(false);
        d.gridRule();
        d.down(100);
        pv.setTextAlign(6);
        pv.setFontSize(L.rowSize);
        pv.setFontBold(false);
        d.rows(rows);

        d.down(50);
        d.gridRule();
        d.down(50);
        pv.setTableBorder(0);
        pv.setTextAlign(6);
        pv.setFontSize(L.footSize);
        pv.setFontBold(false);
        // Editions with strawLine split the quantity: 5 pieces, of which 2 are big straws, print "
        // <大吸管:2 , 小吸管:3>".
        if (orderEdition(CustApp).strawLine)
            pv.WriteLine(QStringLiteral(" <大吸管:") + plainNumber(rows.bigStraws) + QStringLiteral(" , 小吸管:") +
                         plainNumber(rows.qtyTotal - rows.bigStraws) + QLatin1Char('>'));
        // The item count covers priced lines only, while the amount total covers every line that
        // is not a rule.
        pv.WriteLine(QStringLiteral(" <共") + QString::number(rows.lineCount) + QStringLiteral("項,合計") + FormatAmt(rows.amtTotal) +
                     QStringLiteral("元> 數量：") + plainNumber(rows.qtyTotal));
        d.down(150);
        pv.setFontSize(L.footSize);
        d.customer(cust, QString());
        // The send result is only logged, since the grid slips return nothing.
        endDocument(pv, errorName);
    });
    // A slip stopped half way is thrown away, never printed in part.
    pv.KillDocument();
}

} // namespace

PackRows buildPackRows(const QList<PackLine>& lines, const PackRowPolicy& policy) {
    PackRows out;
    for (const PackLine& line : lines) {
        // Under ruleRows, a "------" name becomes a rule row that adds no count, quantity or
        // amount.
        if (policy.ruleRows && line.itemName == QLatin1String("------")) {
            out.rows.append(PackRow{PackRow::Rule, QString(), QString()});
            continue;
        }
        // Under pricedOnly, a line with a negative price is shown but not counted.
        const bool counted = !policy.pricedOnly || line.price >= 0;
        if (counted) ++out.lineCount;

        QString name = line.itemName;
        // Set parts are indented with " -", and add-ons or options are bracketed: "Cola" of type
        // A1 becomes " (Cola)".
        if (isSetPart(line.itemType)) name = QStringLiteral(" -") + name;
        else if (isAddOnOrOption(line.itemType)) name = QStringLiteral(" (") + name + QLatin1Char(')');
        // Add-ons and options never add to the quantity total. Set heads add even when uncounted,
        // and other lines add only when counted.
        if (!isAddOnOrOption(line.itemType) && (counted || isSetHead(line.itemType))) out.qtyTotal += line.qty;
        // Big straws are the quantities of lines of type DS or with '@' in their remark.
        if (line.itemType == QLatin1String("DS") || line.remark.contains(QLatin1Char('@'))) out.bigStraws += line.qty;

        // The price cap follows the name, after any prefix: a set part " -Tea" with cap "L"
        // becomes " -Tea-L".
        if (!line.priceCap.isEmpty()) name += QLatin1Char('-') + line.priceCap;
        PackRow row;
        // With remarkRow, a non-blank remark becomes a second row " -> remark;". Otherwise the
        // remark, with every "外帶" removed, joins the name in brackets: "外帶少冰" prints "[少冰]", and a
        // bare "外帶" adds nothing.
        if (policy.remarkRow) {
            if (!line.remark.trimmed().isEmpty()) row.remark = QStringLiteral(" -> ") + line.remark + QLatin1Char(';');
        } else {
            QString remark = line.remark;
            remark.remove(kTakeAway);
            if (!remark.isEmpty()) name += QStringLiteral(" [") + remark + QLatin1Char(']');
        }
        row.text = name + QLatin1Char('|') + line.qtyText;
        if (policy.amountCell) row.text += QLatin1Char('|') + plainNumber(line.amt);
        row.text += QLatin1Char(';');
        // Every line that is not a rule adds its amount, whether counted or not.
        out.amtTotal += line.amt;
        out.rows.append(row);
    }
    return out;
}

// Row 0 holds the headings and is skipped. Each later row gives columns 1 to 5, 7 and 10, and the
// quantity text is kept for printing while Val parses it for the totals.
QList<PackLine> packLinesOfGrid(const Grid& grid) {
    QList<PackLine> out;
    for (int r = 1; r < grid.RowCount(); ++r) {
        PackLine l;
        l.itemName = grid.CellText(r, 1);
        l.priceCap = grid.CellText(r, 2);
        l.qtyText = grid.CellText(r, 3);
        l.qty = Val(l.qtyText);
        l.amt = Val(grid.CellText(r, 4));
        l.price = Val(grid.CellText(r, 5));
        l.itemType = grid.CellText(r, 7);
        l.remark = grid.CellText(r, 10);
        out.append(l);
    }
    return out;
}

bool PrintPack(OrderPrintForm& form, const PackSlipArgs& a) {
    const QString errorName = QStringLiteral("frmTM88II_PrintPack");
    PrintView& pv = form.view();
    const bool done = trappedLogged(errorName, [&] {
        QString printer = kpSetting("PackPrinter");
        // An explicit printer replaces PackPrinter only when it is installed.
        if (a.printer && form.IsPrinterInstalled(*a.printer)) printer = *a.printer;
        pv.setDeviceName(printer);
        const bool noBell = kpFlag("chkNoBell");
        // Only the ordering program previews.
        pv.setPreview(programId() == QLatin1String("VI0001") ? a.preview : false);

        const QString header = paramOr("PrintPackHeader", QString());
        const QString option = paramOr("PrintPackOption", QString()).toUpper();
        // With PrintPackOption "1", only tables whose name starts with "外送" print. Any other table
        // is logged, and the call returns false.
        if (option == QLatin1String("1") && !a.tblName.startsWith(kDelivery)) {
            MsgText = QStringLiteral("只印外送桌:") + a.tblName;
            WriteLog(MsgText);
            return false;
        }

        // The order id joins table name and sequence, so "外送" and "3" give "外送-3"; it is trimmed
        // for the reads.
        const QString orderPID = a.tblName + QLatin1Char('-') + a.tblSeq;
        PackOrder order;
        {
            OrderHead h;
            // A missing order head shows a message window and returns false.
            if (!readOrderHead(orderPID.trimmed(), QString(), h)) {
                MsgText = orderPID + QStringLiteral("無法讀取點單資料");
                frmSure().SHOWMSG(MsgText, QStringLiteral("訊息視窗"), QStringLiteral("N"));
                return false;
            }
            order.areaNo = Val(h.areaNo);
            order.tblNo = Val(h.tblNo);
            order.custTotal = Val(h.custTotal);
            order.userID = h.userID;
            order.remark = h.remark;
            order.billTime = h.billTime;
        }
        const bool takeAway = order.areaNo >= 90 || order.tblNo == 0;
        // Area 91 and up, or a name starting "外送", is delivery, so area 90 is take-away but not
        // delivery.
        const bool delivery = order.areaNo >= 91 || a.tblName.startsWith(kDelivery);

        // Names beginning "^" are never packed; a dine-in order packs only
        // its take-away lines.
        QList<PackLine> lines;
        QString staff;
        // staff is filled by readPackLines and printed on the round line when an order time is
        // given.
        for (const OrderLine& l : readPackLines(orderPID.trimmed(), a.orderTime, takeAway, &staff)) lines.append(packLineOf(l));
        // With no packable line, nothing prints and the call returns false without a message.
        if (lines.isEmpty()) return false;

        const PackRows rows = buildPackRows(lines, kPack.rows);
        // The amount row uses this total, rounded by roundSlipTotal with the form's amount format
        // and calculation mode. Under kPack the rows carry no amount column.
        const double total = roundSlipTotal(rows.amtTotal, AmtFmt, CalAmtMode);
        // Customer lines need PrintPackAddr on and a delivery order.
        const bool withCustomer = flagOnAnyCase(paramOr("PrintPackAddr", QStringLiteral("N"))) && delivery;
        PackCustomer cust;
        if (withCustomer) {
            // Area 91 and up looks the customer up by table name first. A miss, or a lower area,
            // uses the customer number held in the order's remark.
            const bool found = order.areaNo >= 91 && readCustomerByName(a.tblName, cust);
            if (!found) readCustomerByNumber(order.remark, cust);
        }

        PackDrawer d(form, kPack);
        pv.BeginDocument();
        const QString qrCode = paramOr("PrintPackQRCode", QString()).trimmed();
        // When PrintPackQRCode is set, the QR code goes straight to the device, before any text.
        if (!qrCode.isEmpty()) Esc_QRCode(pv.DeviceContext(), qrCode, paramOr("PrintPackQRCodeText", QString()));

        pv.setSpacingValue(50);
        pv.setLineSpacing(110);
        pv.setTextAlign(6);
        pv.setFontName(QStringLiteral("Arial"));
        pv.setCurrentX(500);
        pv.setFontSize(kPack.titleSize);
        pv.WriteText((header.isEmpty() ? QStringLiteral("  <打包單>   ") : QStringLiteral("  ") + header) + kCrLf);

        pv.setCurrentX(form.LeftOffset + 200);
        d.down(100);
        pv.setFontBold(true);
        pv.setFontSize(18);
        // HideTimeMark "P" prints the table name alone; otherwise name and sequence, as in "外送 -
        // 3".
        pv.WriteText((HideTimeMark == QLatin1String("P") ? a.tblName : a.tblName + QStringLiteral(" - ") + a.tblSeq) + kCrLf);

        pv.setCurrentX(form.LeftOffset + 50);
        d.down(100);
        pv.setFontBold(false);
        pv.setFontSize(kPack.headSize);
        // A round print shows the round's time and the staff of its lines. A reprint (no order
        // time) shows the current time and the order's user.
        if (!a.orderTime.isEmpty())
            pv.WriteText(QStringLiteral("點單:") + a.orderTime.left(5) + QStringLiteral("  人員:") + AlignLeft(staff, 6));
        else
            pv.WriteText(QStringLiteral("補印:") + Now().toString(QStringLiteral("HH:mm")) + QStringLiteral("  人員:") +
                         AlignLeft(order.userID, 6));
        pv.WriteText(order.custTotal > 0 ? QStringLiteral("  客數:") + plainNumber(order.custTotal) + kCrLf : kCrLf);

        // The bracketed line shows the bill time, or the remark when there is no bill time, and is
        // left out when both are empty.
        const QString bracket = !order.billTime.isEmpty() ? order.billTime : order.remark;
        if (!bracket.isEmpty()) {
            d.down(30);
            pv.setFontSize(14);
            pv.WriteLine(QStringLiteral("  [") + bracket + QLatin1Char(']'));
        }
        d.down(50);
        d.formRule();

        pv.setFontSize(kPack.headSize);
        pv.setLineSpacing(110);
        pv.setSpacingValue(70);
        pv.setTableBorder(0);
        d.columnHead();
        pv.setFontBold(false);
        d.formRule();
        d.down(100);

        pv.setFontSize(kPack.rowSize);
        d.rows(rows);
        d.formRule();

        // The amount row needs chkPrintOrderTotal and an edition without noPackAmountRow.
        if (kpFlag("chkPrintOrderTotal") && !orderEdition(CustApp).noPackAmountRow) {
            d.down(100);
            pv.setFontBold(true);
            pv.setTableBorder(0);
            pv.setTextAlign(6);
            pv.PrintTable(QStringLiteral(">1800|<1600;"), QString(), QStringLiteral("點單金額:|") + FormatAmt(total) + QStringLiteral("元;"),
                          true);
        }

        pv.setFontSize(kPack.footSize);
        pv.setFontBold(false);
        d.down(150);
        // The foot line shows the current month, day and time, the counted lines and the quantity
        // total.
        pv.WriteLine(Now().toString(QStringLiteral("MM/dd HH:mm")) + QStringLiteral(" <共") + QString::number(rows.lineCount) +
                     QStringLiteral("項, ") + plainNumber(rows.qtyTotal) + QStringLiteral("份> "));
        if (withCustomer) d.customer(cust, QStringLiteral(" "));

        pv.setFontBold(false);
        // Unless chkNoBell is on, a "C" in the "control" font is written last.
        if (!noBell) {
            pv.setFontSize(10);
            pv.setFontName(QStringLiteral("control"));
            pv.WriteText(QStringLiteral("C"));
        }
        // A refused job returns false before any preview.
        if (!endDocument(pv, errorName)) return false;
        // In preview, the finished document is shown in the preview window.
        if (pv.Preview()) showPrintPreview(pv, QStringLiteral("打包單預覽"));
        return true;
    }, false);
    // A slip stopped half way is thrown away, never printed in part.
    pv.KillDocument();
    return done;
}

void PrintPackMimo(OrderPrintForm& form, const QString& waitNo, const QString& tblName, const QString& printer,
                   const QString& custNo, const Grid& lines) {
    // The 80-mm grid delivery slip, with rules ending 3600 twips past the margin.
    printPackGrid(form, kMimo80, waitNo, tblName, printer, custNo, lines);
}

void PrintPackMimo_58mm(OrderPrintForm& form, const QString& waitNo, const QString& tblName, const QString& printer,
                        const QString& custNo, const Grid& lines) {
    // The 58-mm grid delivery slip, with smaller fonts and rules ending at 2800.
    printPackGrid(form, kMimo58, waitNo, tblName, printer, custNo, lines);
}

} // namespace qdx
