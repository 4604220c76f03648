/*
 * Draws the order slips of the order print form on its printing control. printOrderSlip picks the
 * slip's row of kLayouts, chooses the printer and reads the order with readOrderSlip. It then sets
 * the form's title and builds rows by the order-line policy and a column set. A SlipDrawer writes
 * head, column head, rows, count line, totals, standard remarks and footer, in that order, into
 * one document. OrderSlipTitle on the form carries the title between calls, which lets a copy
 * reuse the last one. Order_Head and Order_Tail draw page heads and feet into a document already
 * begun.
 */
#include "slips/orders/order_slip.h"

#include "common/fixed_width.h"
#include "common/dates.h"
#include "common/format.h"
#include "common/format_settings.h"
#include "core/flag.h"
#include "core/log.h"
#include "core/trap.h"
#include "core/ui.h"
#include "core/val.h"
#include "data/ap_log.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "platform/settings_store.h"
#include "slips/orders/order_editions.h"
#include "slips/orders/order_family_writer.h"
#include "slips/orders/order_reader.h"
#include "slips/orders/order_service.h"

namespace qdx {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kFont = QStringLiteral("細明體");

// What a numbering failure leaves behind.
enum class NumberFailure { LogLine, AppLog };
// Which printers a copy may go to.
enum class CopyPrinter { ParamAndSecond, ParamOnly, None };
// When the K75 edition checks that the round has lines.
enum class K75Check { None, RoundOnly, Always };

// Font sizes of one layout, in points. The 80-mm defaults draw the sizes
// the classic form left at 0 points (table line, order remark, item rows)
// at the sibling layouts' 14, 13 and 13.
struct SlipSizes {
    // Each field is a font size in points for one part of the slip; the 58-mm row overrides all
    // nine, while the VQ and QK rows override only slipRemark.
    double tableLine = 14;
    double customer = 13;
    double remark = 13;
    double head = 12;
    double item = 13;
    double foot = 12;
    double total = 14;
    double stdRemark = 12;
    double slipRemark = 12;
};

// One layout of the drawn order slip: the 80-mm values unless a row names
// its own. Positions in twips.
struct SlipLayout {
    // Key that layoutOf looks up; each OrderLayout has one row in kLayouts.
    OrderLayout layout;
    // Name under which trapped and LogError report a failure of this slip.
    const char* errorText;
    SlipSizes size = {};
    int tableLineX = 500;            // the table line starts this far past LeftOffset
    double ruleEnd = 0;              // the rules around the column head; 0: LeftOffset + LineWidth
    double ruleRowEnd = 3500;        // the "------" row's rule
    // Table format of each total row: the caption right-aligned in 1800 twips, then the amount
    // left-aligned in 1600.
    const char* totalFormat = ">1800|<1600;";
    // Only the 80-mm row sets "|;" as table separators before its column head; the others use what
    // the control already holds.
    bool setsSeparators = false;
    bool phoneOrderCustomer = true;  // "來電+" gets the customer line too
    // A round without lines writes a log line only when this is set; otherwise the slip fails
    // without a trace.
    bool logNoLines = false;
    K75Check k75 = K75Check::None;
    CopyPrinter copy = CopyPrinter::ParamAndSecond;
    bool numbered = true;            // takes an order number for a new round
    NumberFailure numberFailure = NumberFailure::AppLog;
    bool staffHead = true;           // title, guests and staff in the head
    bool quantityCount = false;      // the count line shows the quantity total
    bool serviceRow = false;         // the service charge has a total row of its own
    bool countLineAlways = true;     // also in edition GAX
    bool borderAfter = false;        // table border 4 once the document ended
    bool englishRow = false;
};

// Rows name only what differs from the SlipLayout defaults, so the 80-mm row keeps the default
// sizes and positions. QK alone takes no order number, drops the staff head and prints a service
// row.
const SlipLayout kLayouts[] = {
    {.layout = OrderLayout::Slip80, .errorText = "frmTM88II_PrintOrderS1", .setsSeparators = true, .logNoLines = true,
     .k75 = K75Check::RoundOnly, .numberFailure = NumberFailure::LogLine, .countLineAlways = false},
    {.layout = OrderLayout::Slip58, .errorText = "frmTM88II_PrintOrder58S1",
     .size = {.tableLine = 13, .customer = 10, .remark = 10, .head = 10, .item = 10, .foot = 9, .total = 12, .stdRemark = 10,
              .slipRemark = 10},
     .tableLineX = 200, .ruleEnd = 2800, .ruleRowEnd = 2800, .totalFormat = ">1350|<1200;", .k75 = K75Check::Always},
    {.layout = OrderLayout::VQ, .errorText = "frmTM88II_PrintOrder_VQ", .size = {.slipRemark = 10}, .phoneOrderCustomer = false,
     .copy = CopyPrinter::ParamOnly, .borderAfter = true, .englishRow = true},
    {.layout = OrderLayout::QK, .errorText = "frmTM88II_PrintOrder_QK", .size = {.slipRemark = 10}, .phoneOrderCustomer = false,
     .copy = CopyPrinter::None, .numbered = false, .staffHead = false, .quantityCount = true, .serviceRow = true,
     .borderAfter = true},
};

// A layout with no row of its own falls back to the 80-mm row.
const SlipLayout& layoutOf(OrderLayout layout) {
    for (const SlipLayout& l : kLayouts)
        if (l.layout == layout) return l;
    return kLayouts[0];
}

// Column head and line formats: the first row that matches wins.
struct ColumnSet {
    OrderLayout layout;
    bool wideOnly;         // only under an edition with wide amount columns
    bool noAmounts;
    const char* headFormat;
    const char* headText;
    const char* lineFormat;
};

// Within a layout, the rows with amounts are tried in order. On 80 mm the wide row wins whenever
// the edition has wideAmountColumns, and the plain row is reached otherwise. The no-amount rows
// ignore the edition.
const ColumnSet kColumnSets[] = {
    {OrderLayout::Slip80, false, true, "<2650|>900", "      品名|數量;", "2650|>900"},
    {OrderLayout::Slip80, true, false, "<2150|^650|>880", "      品名|數量|金額;", "2120|^650|>910"},
    {OrderLayout::Slip80, false, false, "<2250|^700|>700", "      品名|數量|金額;", "2400|>450|>800"},
    {OrderLayout::Slip58, false, true, "<2270|>490", "      品名|數量;", "<2270|>490"},
    {OrderLayout::Slip58, false, false, "<1610|^490|>660", "      品名|數量|金額;", "<1610|^490|>660"},
    {OrderLayout::VQ, false, true, "<2650|>900", "      品名|數量;", "2650|>900"},
    {OrderLayout::VQ, false, false, "<2250|^700|>700", "      品名|數量|金額;", "2400|>450|>800"},
    {OrderLayout::QK, false, true, "<2650|>900", "      品名|數量;", "2650|>900"},
    {OrderLayout::QK, false, false, "<2250|^700|>700", "      品名|數量|金額;", "2400|>450|>800"},
};

const ColumnSet& columnsOf(OrderLayout layout, const OrderEdition& edition, bool noAmounts) {
    for (const ColumnSet& c : kColumnSets)
        if (c.layout == layout && c.noAmounts == noAmounts && (!c.wideOnly || edition.wideAmountColumns)) return c;
    // No match gives the first row, the 80-mm set without amounts.
    return kColumnSets[0];
}

// Reads the key from section KP of the QDX6 settings.
QString kpSetting(const char* key) { return GetSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QString::fromLatin1(key)); }

// The printer of the slip; empty after the log line of a missing one.
QString choosePrinter(OrderPrintForm& form, const OrderSlipArgs& a, const SlipLayout& L, const OrderEdition& edition) {
    QString printer;
    // A copy needs the copy flag on and a layout that allows copies. It first goes to OPrinter2 in
    // editions that send copies to the second printer. It then goes to the PrintOrderCopyTo
    // parameter when that names an installed printer. A copy-to printer that is not installed is
    // only logged, and the earlier choice stands.
    if (flagOn(a.copy.value_or(QString())) && L.copy != CopyPrinter::None) {
        if (L.copy == CopyPrinter::ParamAndSecond && edition.copyToSecondPrinter) printer = kpSetting("OPrinter2");
        QString copyTo;
        if (getParamValue(QStringLiteral("PrintOrderCopyTo"), copyTo)) {
            if (form.IsPrinterInstalled(copyTo)) {
                printer = copyTo;
            } else {
                MsgText = QStringLiteral("CopyTo印表機設定錯誤");
                WriteLog(MsgText);
            }
        }
    }
    // An explicit printer argument beats every copy choice, but only when it is installed;
    // otherwise it is passed over without a log line.
    if (a.printer && !a.printer->isEmpty() && form.IsPrinterInstalled(*a.printer)) printer = *a.printer;
    // With nothing chosen, the slip falls back to OPrinter. Only this default is an error when
    // missing, and the empty result tells the caller to stop.
    if (printer.isEmpty()) {
        printer = kpSetting("OPrinter");
        if (!form.IsPrinterInstalled(printer)) {
            MsgText = QStringLiteral("沒有安裝印表機:") + printer;
            WriteLog(MsgText);
            return QString();
        }
    }
    return printer;
}

// The title kept on the form: a reprint's, the previous one for a copy, or
// a new order number.
void setTitle(OrderPrintForm& form, const OrderSlipArgs& a, const SlipLayout& L) {
    // No order time means a reprint of every round: the title names the order, and no number is
    // taken.
    if (a.orderTime.isEmpty()) {
        form.OrderSlipTitle = a.orderPID + QStringLiteral(" 補印明細");
        return;
    }
    // A copy keeps OrderSlipTitle as the previous print left it, so it shows the same number.
    if (flagOn(a.copy.value_or(QString()))) return;
    if (!L.numbered) {
        form.OrderSlipTitle.clear();
        return;
    }
    QString title;
    // A number is taken only here, so a copy, a reprint or the QK slip never uses one up.
    if (const std::optional<qint64> number = takeOrderNumber()) {
        title = QString::number(*number);
    } else {
        MsgText = QStringLiteral("點單自動跳號錯誤:") + OPDateNoBy;
        // On failure the 80-mm slip writes a log line and titles the slip "[點單]". The other
        // numbered layouts write an application log record and title it "0".
        if (L.numberFailure == NumberFailure::LogLine) {
            WriteLog(QStringLiteral("GetNextXXNo:") + MsgText);
            title = QStringLiteral("[點單]");
        } else {
            WriteAPLog(programId(), QStringLiteral("GetNextXXNo"), MsgText);
            title = QStringLiteral("0");
        }
    }
    // Format pads to four digits: number 7 gives "點單號 - 0007", or "點單號 - O07" when HideTimeMark is
    // on, which keeps only the last two.
    const QString formatted = Format(title, QStringLiteral("0000"));
    form.OrderSlipTitle = flagOn(HideTimeMark) ? QStringLiteral("點單號 - O") + formatted.right(2)
                                                             : QStringLiteral("點單號 - ") + formatted;
}

// Writes the slip's parts into the view of the form it was built on. It holds references only, so
// the form, layout, edition and switches must outlive it. Each part starts from the position and
// fonts the previous one left, so the calls must follow printOrderSlip's order.
class SlipDrawer {
public:
    SlipDrawer(OrderPrintForm& form, const SlipLayout& L, const OrderEdition& edition, const OrderSlipSwitches& switches)
        : f_(form), pv_(form.view()), L_(L), edition_(edition), switches_(switches) {}

    // A ruleEnd of 0 means the form's own width: LeftOffset 100 and LineWidth 3600 end the rule at
    // 3700.
    double ruleEnd() const { return L_.ruleEnd > 0 ? L_.ruleEnd : f_.LeftOffset + f_.LineWidth; }
    void rule() { pv_.DrawLine(f_.LeftOffset, pv_.CurrentY(), ruleEnd(), pv_.CurrentY()); }
    void down(double twips) { pv_.setCurrentY(pv_.CurrentY() + twips); }

    void head(const OrderSlipArgs& a, const OrderSlipData& h) {
        pv_.setTextAlign(6);
        pv_.setCurrentY(f_.TopOffset + 100);
        pv_.setCurrentX(f_.LeftOffset + L_.tableLineX);
        pv_.setFontName(kFont);
        pv_.setFontSize(L_.size.tableLine);
        pv_.setFontBold(true);
        pv_.WriteText(QStringLiteral("桌次: ") + a.orderPID + kCrLf);
        pv_.setLineSpacing(110);
        pv_.setSpacingValue(50);

        // Delivery tables ("外送+") always show the customer. Phone orders ("來電+") show it only in
        // layouts with phoneOrderCustomer, the 80-mm and 58-mm slips.
        if (h.tblName == QStringLiteral("外送+") || (L_.phoneOrderCustomer && h.tblName == QStringLiteral("來電+"))) {
            pv_.setFontSize(L_.size.customer);
            down(30);
            pv_.WriteLine(QStringLiteral("客戶: ") + h.customerName);
        }
        if (!h.remark.isEmpty()) {
            pv_.setFontSize(L_.size.remark);
            pv_.setFontBold(true);
            down(30);
            pv_.WriteLine(QStringLiteral("  ") + h.remark);
        }
        pv_.setFontSize(L_.size.head);
        down(90);

        // Only hours and minutes show: "12:34:56" prints as "12:34"; a reprint, having no order
        // time, shows "  -  ".
        const QString time = a.orderTime.isEmpty() ? QStringLiteral("  -  ") : a.orderTime.left(5);
        // The QK slip stops after the time, with no title, guests or staff.
        if (!L_.staffHead) {
            pv_.WriteText(QStringLiteral("點單時間:") + time + kCrLf);
            return;
        }
        // Guests are shown only when custTotal reads above zero.
        const bool guests = Val(h.custTotal) > 0;
        const QString guestText = plainNumber(Val(h.custTotal));
        // With noSeqNo the title and the guest count take a line each. Otherwise the guest count
        // follows the title on the same line, and a zero count leaves just the line break.
        if (switches_.noSeqNo) {
            pv_.WriteText(f_.OrderSlipTitle + kCrLf);
            if (guests) pv_.WriteText(QStringLiteral(" 客 數: ") + guestText + kCrLf);
        } else {
            pv_.WriteText(f_.OrderSlipTitle);
            pv_.WriteText(guests ? QStringLiteral("     客數:") + guestText + kCrLf : kCrLf);
        }
        pv_.WriteText(QStringLiteral("點單時間:") + time + QStringLiteral("   ") + QStringLiteral("人員:") + AlignLeft(h.staff, 6) + kCrLf);
    }

    void columnHead(const ColumnSet& cols) {
        if (L_.setsSeparators) pv_.setTableSeparators(QStringLiteral("|;"));
        // The head sits between two rules, and bold is turned off around the table so the rows
        // start plain at the item size.
        down(50);
        rule();
        pv_.setFontBold(false);
        pv_.setTableBorder(0);
        pv_.PrintTable(QString::fromUtf8(cols.headFormat), QString(), QString::fromUtf8(cols.headText));
        pv_.setFontBold(false);
        rule();
        down(100);
        pv_.setTextAlign(6);
        pv_.setFontSize(L_.size.item);
        pv_.setFontBold(false);
    }

    void rows(const OrderRows& rows, const ColumnSet& cols) {
        const QString lineFormat = QString::fromUtf8(cols.lineFormat);
        for (const OrderRow& row : rows.rows) {
            // A rule row prints no text. It draws from the page margin to the layout's ruleRowEnd,
            // with 100 twips above and 200 below.
            if (row.kind == OrderRow::Rule) {
                down(100);
                pv_.DrawLine(pv_.MarginLeft(), pv_.CurrentY(), L_.ruleRowEnd, pv_.CurrentY());
                down(200);
                continue;
            }
            pv_.PrintTable(lineFormat, QString(), row.text);
            // A line's remark gets a row of its own, one 3680-twip column.
            if (!row.remark.isEmpty()) pv_.PrintTable(QStringLiteral("<3680;"), QString(), row.remark + QLatin1Char(';'));
            // Only VQ adds the item's English name, at 9 points, when GetEngName has one. The item
            // size is restored before the next line.
            if (L_.englishRow) {
                const QString eng = GetEngName(row.name);
                if (!eng.isEmpty()) {
                    pv_.setFontSize(9);
                    pv_.PrintTable(QStringLiteral("<3680;"), QString(), eng + QLatin1Char(';'));
                    pv_.setFontSize(L_.size.item);
                }
            }
        }
    }

    void foot(const OrderRows& rows) {
        rule();
        pv_.setFontSize(L_.size.foot);
        pv_.setFontBold(false);
        // The closing rule is drawn in every layout; only the 80-mm slip drops the count line, and
        // only in editions with noCountLine.
        if (!L_.countLineAlways && edition_.noCountLine) return;
        down(50);
        // QK adds the quantity total: 3 items of 5 pieces print " <共3項, 數量:5>".
        if (L_.quantityCount)
            pv_.WriteLine(QStringLiteral(" <共") + QString::number(rows.itemCount) + QStringLiteral("項, 數量:") +
                          plainNumber(rows.qtyTotal) + QLatin1Char('>'));
        else
            pv_.WriteLine(QStringLiteral(" <共") + QString::number(rows.itemCount) + QStringLiteral("項>"));
    }

    void totalRow(const QString& caption, double value) {
        pv_.PrintTable(QString::fromLatin1(L_.totalFormat), QString(), caption + QLatin1Char('|') + FormatAmt(value) + QStringLiteral("元;"),
                       true);
    }

    // The font, border and alignment are set before the switches are read, so they hold for what
    // follows even when no total prints.
    void totals(const OrderRows& rows, const QString& orderDate, const OrderSlipData& h) {
        down(100);
        pv_.setFontSize(L_.size.total);
        pv_.setFontBold(true);
        pv_.setTableBorder(0);
        pv_.setTextAlign(6);
        // The subtotal needs printOrderTotal, and the service block needs printOrderSVC as well.
        if (!switches_.printOrderTotal) return;
        totalRow(QStringLiteral("小計:"), rows.total);
        if (!switches_.printOrderSVC) return;
        double service = 0, amount = 0, deduct = 0;
        // A failing CalcOrderService leaves the three values at their starting 0, so the rows
        // print zeros.
        CalcOrderService(f_.ServiceRate, orderDate, h.orderPID, h.areaNo, h.tblNo, h.tblName, service, amount, deduct);
        totalRow(QStringLiteral("總消費:"), amount);
        if (L_.serviceRow) totalRow(QStringLiteral("服務費:"), service);
        if (deduct != 0) totalRow(QStringLiteral("抵扣額:"), deduct);
        // The grand total includes the service charge even where no service row shows it, that is,
        // on every slip but QK: amount 1000 with service 100 prints 1100.
        totalRow(QStringLiteral("總金額:"), amount + service + deduct);
    }

    void standardRemarks(const QStringList& remarks) {
        if (remarks.isEmpty()) return;
        pv_.setFontSize(L_.size.stdRemark);
        pv_.setFontBold(false);
        down(50);
        for (const QString& r : remarks) pv_.WriteLine(QStringLiteral("   ") + r);
    }

    void footer(const QString& orderPID) {
        // printTableAgain repeats the table id at the foot.
        if (switches_.printTableAgain) {
            down(50);
            pv_.WriteLine(QStringLiteral(" [桌次:") + orderPID + QLatin1Char(']'));
        }
        pv_.setFontBold(true);
        pv_.setTextAlign(6);
        pv_.setFontSize(L_.size.slipRemark);
        down(100);
        pv_.setCurrentX(f_.LeftOffset + 50);
        // Every slip closes with the slip remark, then the current business date in brackets at 10
        // points.
        pv_.WriteText(SlipRemark + kCrLf);
        pv_.setFontBold(false);
        pv_.setFontSize(10);
        pv_.WriteText(QLatin1Char('[') + CurOPDate + QStringLiteral("] ") + kCrLf);
        pv_.setFontBold(false);
    }

private:
    OrderPrintForm& f_;
    PrintView& pv_;
    const SlipLayout& L_;
    const OrderEdition& edition_;
    const OrderSlipSwitches& switches_;
};

bool printOrderSlip(OrderPrintForm& form, const OrderSlipArgs& a, OrderLayout layout) {
    const SlipLayout& L = layoutOf(layout);
    PrintView& pv = form.view();
    // trapped turns any error into a false result under the layout's error name.
    const bool printed = trapped(QString::fromLatin1(L.errorText), [&] {
        const QString orderDate = a.orderDate.value_or(QString());
        const OrderEdition& edition = orderEdition(CustApp);
        // The printer is chosen before the order is read, so a missing printer stops the slip
        // before any message about the order.
        const QString printer = choosePrinter(form, a, L, edition);
        if (printer.isEmpty()) return false;
        pv.setDeviceName(printer);
        if (a.preview) pv.setPreview(true);

        OrderSlipData data;
        // An empty order time reads every round (nullopt); otherwise only the round at that time
        // is read.
        switch (readOrderSlip(a.orderPID, orderDate, a.orderTime.isEmpty() ? std::nullopt : std::optional<QString>(a.orderTime),
                              data)) {
        // A missing order shows an error box. A round without lines returns false, with a log line
        // only on the 80-mm slip.
        case OrderReadResult::NoOrder:
            MsgText = QStringLiteral("無法讀取點單資料");
            MsgBox(MsgText, vbCritical);
            return false;
        case OrderReadResult::NoLines:
            if (L.logNoLines) {
                MsgText = QStringLiteral("無法讀取點單明細資料");
                WriteLog(MsgText);
            }
            return false;
        case OrderReadResult::Read: break;
        }
        // Editions with roundNeedsLines check the round again: the 58-mm slip always, and the
        // 80-mm slip only for a new round (order time given). VQ and QK never do.
        if (edition.roundNeedsLines &&
            (L.k75 == K75Check::Always || (L.k75 == K75Check::RoundOnly && !a.orderTime.isEmpty())) &&
            !CheckNewOrderData(orderDate, a.orderPID, a.orderTime))
            return false;

        // The title is set only after the read checks, so no number is taken for a slip that stops
        // on reading.
        setTitle(form, a, L);

        const bool noAmounts = flagOn(PrintOrderNoAmt);
        // The QK slip follows no edition in its columns and lines.
        const QString lineEdition = layout == OrderLayout::QK ? QString() : CustApp;
        const ColumnSet& cols = columnsOf(layout, orderEdition(lineEdition), noAmounts);
        const OrderRows rows = buildOrderRows(data.lines, orderLinePolicy(layout, lineEdition, PrintOrderNoAmt), AmtFmt, CalAmtMode);
        const OrderSlipSwitches switches = readOrderSlipSwitches();

        pv.setDeviceName(printer);
        pv.BeginDocument();
        SlipDrawer d(form, L, edition, switches);
        d.head(a, data);
        d.columnHead(cols);
        d.rows(rows, cols);
        d.foot(rows);
        d.totals(rows, orderDate, data);
        d.standardRemarks(data.standardRemarks);
        d.footer(a.orderPID);
        const bool sent = pv.EndDocument();
        // VQ and QK set border 4 after the document, whether or not it was sent.
        if (L.borderAfter) pv.setTableBorder(4);
        if (!sent) {
            // The control has shown its error; the slip did not print.
            LogError(QString::fromLatin1(L.errorText), RunError{pv.Error(), pv.ErrorText()});
            return false;
        }
        // In preview the completion message is left in MsgText.
        if (pv.Preview()) MsgText = QStringLiteral("點菜單印表完成..");
        return true;
    }, false);
    // A document stopped half-way is dropped, so the next job starts clean.
    pv.KillDocument();
    return printed;
}

} // namespace

bool PrintOrderS1(OrderPrintForm& form, const OrderSlipArgs& args) {
    if (orderEdition(CustApp).slipHandsToVQ) {
        // The arguments are copied, so the caller's preview setting is left unchanged.
        OrderSlipArgs vq = args;
        vq.preview = false;
        return PrintOrder_VQ(form, vq);
    }
    return printOrderSlip(form, args, OrderLayout::Slip80);
}

bool PrintOrder58S1(OrderPrintForm& form, const OrderSlipArgs& args) { return printOrderSlip(form, args, OrderLayout::Slip58); }
bool PrintOrder_VQ(OrderPrintForm& form, const OrderSlipArgs& args) { return printOrderSlip(form, args, OrderLayout::VQ); }
bool PrintOrder_QK(OrderPrintForm& form, const OrderSlipArgs& args) { return printOrderSlip(form, args, OrderLayout::QK); }

// Draws a box 3800 twips wide from the top offset down to the page foot, then the title, a
// three-row head table and a column head with border 6.
void Order_Head(OrderPrintForm& form, const OrderHRec& order) {
    PrintView& pv = form.view();
    trapped(QStringLiteral("Order_Head"), [&] {
        pv.setLineSpacing(100);
        pv.setSpacingValue(50);
        pv.DrawBox(form.LeftOffset, form.TopOffset, form.LeftOffset + 3800, form.TopOffset + form.PageFootY);
        pv.setTextAlign(0);
        pv.setFontSize(14);
        pv.setCurrentY(form.TopOffset + 100);
        pv.WriteText(QStringLiteral("     ") + form.OrderSlipTitle + kCrLf);
        pv.DrawLine(form.LeftOffset, pv.CurrentY(), form.LeftOffset + 3800, pv.CurrentY());

        pv.setTextAlign(6);
        pv.setFontSize(10);
        pv.setFontBold(false);
        pv.setTableBorder(0);
        // A guest count of 0 leaves the cell empty instead of printing 0.
        const double guests = Val(RecordSet::textOf(order[OrderHRec::CustTotal]));
        const QString format = QStringLiteral(">850|<1150|>880|<800;");
        pv.PrintTable(format, QString(),
                      QStringLiteral("桌 次:|") + RecordSet::textOf(order[OrderHRec::OrderPID]) + QStringLiteral("|人 數:|") +
                          (guests == 0 ? QString() : plainNumber(guests)) + QLatin1Char(';'));
        // The time cell shows the form's OrderSlipTime, not a time read from the order.
        pv.PrintTable(format, QString(),
                      QStringLiteral("日 期:|") + DBDateDisp(order[OrderHRec::OrderDate]) + QStringLiteral("|時 間:|") +
                          form.OrderSlipTime + QLatin1Char(';'));
        // The page number is the control's page count at the time of the call, padded by the "##"
        // format.
        pv.PrintTable(format, QString(),
                      QStringLiteral("服務員|") + AlignLeft(RecordSet::textOf(order[OrderHRec::ServID]), 9) + QStringLiteral("|頁 次:|") +
                          FormatNumber(pv.PageCount(), QStringLiteral("##")) + QLatin1Char(';'));

        pv.setCurrentY(pv.CurrentY() + 100);
        pv.setTableBorder(6);
        pv.setTextAlign(6);
        pv.setFontSize(10);
        pv.PrintTable(QStringLiteral("^550|<1900|>600|<700;"), QString(), QStringLiteral("項|品   名|數量|備註;"));
    });
}

// Writes the slip remark 250 twips above the page foot, at LeftOffset + 50, whatever the current
// position.
void Order_Tail(OrderPrintForm& form) {
    PrintView& pv = form.view();
    trapped(QStringLiteral("Order_Tail"), [&] {
        pv.setFontBold(false);
        pv.setTextAlign(0);
        pv.setFontSize(10);
        pv.setCurrentY(form.PageFootY + form.TopOffset - 250);
        pv.setCurrentX(form.LeftOffset + 50);
        pv.WriteText(SlipRemark);
    });
}

} // namespace qdx
