/*
 * Writes the order slip, the packing slip and the take-away number slip as text lines to a port
 * through runPortStream. Each slip gives runPortStream a read step, which fills a local struct
 * from the database, and a write step, which lays the slip out on a LineStream. The order slip
 * takes or keeps its title on the shared OrderPrintForm, so a later copy reprints the same title.
 * The packing slip counts pieces without add-ons. The number slip has no read step.
 */
#include "slips/orders/port_order_slips.h"

#include "common/format.h"
#include "common/format_settings.h"
#include "common/sure_form.h"
#include "core/clock.h"
#include "core/flag.h"
#include "core/log.h"
#include "core/ui.h"
#include "core/val.h"
#include "data/ap_log.h"
#include "data/qdx6_settings.h"
#include "data/record_values.h"
#include "devices/line_stream.h"
#include "slips/orders/order_family_writer.h"
#include "slips/orders/order_reader.h"
#include "slips/orders/order_service.h"
#include "slips/orders/port_lines.h"
#include "slips/orders/port_slip_reads.h"
#include "slips/orders/print_form.h"

#include <cmath>

namespace qdx {
namespace {

// Bytes of an order-slip item text before its amount column.
constexpr int kItemText = 30;

// A date as the slips write it: "YYYY/MM/DD", with the time when it has one.
QString dateText(const QVariant& v) {
    const QDateTime dt = v.toDateTime();
    // A value whose time is exactly midnight prints as its date alone. A value that is not a valid
    // date-time falls back to the record set's text of it.
    return dt.isValid() ? ordinaryText(dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt)) : RecordSet::textOf(v);
}

// A table counts as take-away when its area number is 90 or above or its table number reads as 0.
bool isTakeAwayOrder(const QString& areaNo, const QString& tblNo) { return Val(areaNo) >= 90 || Val(tblNo) == 0; }

// ---- the order slip ------------------------------------------------------

struct PortOrder {
    QString orderPID, orderDate, tblName, tblSeq, areaNo, tblNo, custTotal, remark, staff;
    QList<OrderLine> lines;
    QStringList standardRemarks;
};

bool readPortOrder(const PortOrderArgs& a, PortOrder& o) {
    const QString day = a.orderDate.value_or(QString());
    OrderHead h;
    // Only a failed head read shows a message; an order with no lines returns false silently
    // below.
    if (!readOrderHead(a.orderPID, day, h)) {
        MsgText = QStringLiteral("無法讀取點單資料");
        MsgBox(MsgText, vbCritical);
        return false;
    }
    o.orderPID = h.orderPID;
    o.orderDate = dateText(h.orderDate);
    o.tblName = h.tblName;
    o.tblSeq = h.tblSeq;
    o.areaNo = h.areaNo;
    o.tblNo = h.tblNo;
    o.custTotal = plainNumber(Val(h.custTotal));
    o.remark = h.remark;
    // A remark that starts with "桌數:" gets each joined table's name appended as " /name".
    if (o.remark.startsWith(QStringLiteral("桌數:"))) {
        for (const QString& name : readJoinedTableNames(o.tblName, day)) o.remark += QStringLiteral(" /") + name;
    }
    // An empty order time reads every round, which is the reprint case; staff comes back through
    // the out-pointer.
    o.lines = readOrderLines(day, a.orderPID, a.orderTime.isEmpty() ? std::nullopt : std::optional<QString>(a.orderTime), &o.staff);
    if (o.lines.isEmpty()) return false;
    o.standardRemarks = readStandardRemarks();
    return true;
}

// The title kept on the form: unchanged for a copy, "補印明細" for a reprint,
// else the next order number ("ON" and its last two digits when the time
// mark is hidden).
void orderTitle(OrderPrintForm& form, const PortOrderArgs& a) {
    // A copy keeps the title from the previous call on this form, so no new number is taken. An
    // empty order time or a given order date makes the slip a reprint, which also takes no number.
    // Otherwise the next number is taken; for example, 1234 becomes "1234", or "ON34" when the
    // time mark is hidden.
    if (flagOn(a.copy.value_or(QString()))) return;
    if (a.orderTime.isEmpty() || !a.orderDate.value_or(QString()).isEmpty()) {
        form.OrderSlipTitle = QStringLiteral("補印明細");
        return;
    }
    const qint64 number = takeOrderSlipNumber();
    const QString digits = FormatNumber(static_cast<double>(number), QStringLiteral("0000"));
    form.OrderSlipTitle = flagOn(HideTimeMark) ? QStringLiteral("ON") + digits.right(2) : digits;
}

// An item text over the text column goes on two lines; the cut never
// leaves half a Big5 character (the whole character moves down).
void itemLines(LineStream& s, const QString& text, const QString& amount) {
    const Cp950Bytes bytes = toCp950(text);
    ColumnLine first;
    Cp950Bytes rest;
    // The text is cut at 30 bytes. When byte 29 is a lead byte, the cut moves back to 29 so the
    // double-byte character goes whole to the second line. For example, a 31-byte text with a lead
    // byte at 29 gives 29 bytes, then 2. The rest is not wrapped again.
    if (bytes.size() > kItemText) {
        qsizetype cut = kItemText;
        if (isLeadByteAt(bytes.view(), kItemText - 1)) --cut;
        // Without an amount, the first part is padded only to its own cut width. With an amount it
        // is padded to 30, so the amount column lines up.
        first.left(Cp950Bytes::fromRaw(bytes.raw().left(cut)), amount.isNull() ? static_cast<int>(cut) : kItemText);
        rest = Cp950Bytes::fromRaw(bytes.raw().mid(cut));
    } else {
        first.left(bytes, kItemText);
    }
    if (!amount.isNull()) first.blanks(1).right(amount, 7);
    s.line(first);
    if (!rest.isEmpty()) s.line(rest);
}

bool writePortOrder(LineStream& s, OrderPrintForm& form, const PortOrderArgs& a, const PortOrder& o) {
    s.reset();
    // This must run before the title is built, because the hidden-time-mark title prints
    // form.OrderSlipTitle.
    orderTitle(form, a);

    QString title;
    if (flagOn(HideTimeMark)) {
        title = QStringLiteral("點單> ") + o.tblName + QLatin1Char(' ') + form.OrderSlipTitle;
    } else {
        // A table also counts as take-away when its name starts with 外帶, 外賣 or 外送; such tables get
        // the "*" marker instead of ">".
        const bool takeAway = isTakeAwayOrder(o.areaNo, o.tblNo) || o.tblName.startsWith(QStringLiteral("外帶")) ||
                              o.tblName.startsWith(QStringLiteral("外賣")) || o.tblName.startsWith(QStringLiteral("外送"));
        title = (takeAway ? QStringLiteral("點單* ") : QStringLiteral("點單> ")) + o.tblName + QStringLiteral(" - ") + o.tblSeq;
    }
    if (a.orderTime.isEmpty()) title.prepend(QStringLiteral("[補印]"));
    s.size(CharSize::Double).line(title).normal().empty();

    s.writer().kanjiSpacing(1, 1).rightSpacing(1);
    s.spacing(Spacing::Items);
    if (!o.remark.isEmpty()) s.line(QStringLiteral("    ") + o.remark);
    s.line(ColumnLine()
               .text(QStringLiteral("員: "))
               .left(o.staff, 10)
               .text(QStringLiteral("  客數: "))
               .left(o.custTotal, 2)
               .text(QStringLiteral("   時間: ") + a.orderTime.left(5)));
    s.spacing(Spacing::Rule).rule(Ruling::Check).spacing(Spacing::Body);

    // With this switch on, a null amount makes itemLines drop the amount column, but the subtotal
    // still adds every item's amount.
    const bool noAmounts = flagOn(PrintOrderNoAmt);
    const PortLinePolicy& policy = portLinePolicy(PortLineForm::OrderSlip);
    double subtotal = 0;
    for (const OrderLine& l : o.lines) {
        switch (portLineKind(l)) {
        case PortLineKind::Hidden: continue;
        // Rule rows print a blank and 30 dashes. Neither rule rows nor hidden lines add to the
        // subtotal.
        case PortLineKind::RuleRow: s.line(QStringLiteral(" ") + QString(30, QLatin1Char('-'))); continue;
        case PortLineKind::Item: break;
        }
        itemLines(s, portLineText(l, policy), noAmounts ? QString() : plainNumber(l.amt));
        if (!l.remark.isEmpty()) s.line(QStringLiteral("  -> ") + l.remark);
        subtotal += l.amt;
    }
    s.spacing(Spacing::Rule).rule(Ruling::Check).spacing(Spacing::Body);

    // The subtotal is rounded once here, before either total branch uses it.
    subtotal = roundSlipTotal(subtotal, AmtFmt, CalAmtMode);
    if (kpFlag("chkPrintOrderTotal")) {
        if (kpFlag("chkPrintOrderSVC")) {
            // The service block shows this slip's own subtotal next to CalcOrderService's amount.
            // Its grand total adds amount, service and deduct as returned; for example, 1000, 100
            // and -50 give 1050.
            double service = 0, amount = 0, deduct = 0;
            CalcOrderService(form.ServiceRate, a.orderDate.value_or(QString()), o.orderPID, o.areaNo, o.tblNo, o.tblName, service,
                             amount, deduct);
            const auto money = [](double v) { return FormatNumber(v, AmtFmt); };
            s.line(QStringLiteral("    小計: ") + money(subtotal) + QStringLiteral("元"));
            s.line(QStringLiteral("  總消費: ") + money(amount) + QStringLiteral("元"));
            s.line(QStringLiteral("  : ") + money(service) + QStringLiteral("元 "));
            if (deduct != 0) s.line(QStringLiteral("  抵扣額: ") + money(deduct) + QStringLiteral("元 "));
            s.size(CharSize::Double).line(QStringLiteral("    合計: ") + money(amount + service + deduct) + QStringLiteral("元"));
            s.normal();
        } else {
            // floor drops what the rounding left over; for example, 123.6 prints as 123.
            subtotalLine(s, std::floor(subtotal));
        }
    }
    for (const QString& r : o.standardRemarks) s.line(QStringLiteral("    ") + r);
    // The footer is the order's own date in brackets followed by SlipRemark.
    s.empty().line(QLatin1Char('[') + o.orderDate + QLatin1Char(']') + SlipRemark);
    s.normal().feedAndCut(4);
    return true;
}

// ---- the packing slip ----------------------------------------------------

struct PackOrder {
    QString billTime, remark;
    QList<OrderLine> lines;
};

bool readPackOrder(const QString& orderPID, const QString& orderTime, PackOrder& o) {
    OrderHead h;
    // An empty day reads the open order, so a pack slip cannot be printed for a closed day.
    if (!readOrderHead(orderPID, QString(), h)) {
        frmSure().SHOWMSG(QStringLiteral("無法讀取點單資料") + orderPID, QStringLiteral("訊息視窗"), QStringLiteral("N"), nullptr,
                          QStringLiteral("確定"), QStringLiteral("取消"));
        return false;
    }
    o.billTime = h.billTime;
    o.remark = h.remark;
    // Names beginning with "^" never print.
    o.lines = readPortPackLines(orderPID, orderTime, isTakeAwayOrder(h.areaNo, h.tblNo));
    // A round with no lines prints nothing and returns false.
    return !o.lines.isEmpty();
}

bool writePack(LineStream& s, const QString& tblName, const QString& tblSeq, const QString& orderTime, const PackOrder& o) {
    s.reset();
    s.size(CharSize::Double);
    s.line(QStringLiteral(" ")).empty();
    s.line(QStringLiteral("  <打包單>   ")).empty();
    // Only the exact value "P" hides the sequence here, while the order slip tests HideTimeMark
    // with flagOn.
    s.line(HideTimeMark == QLatin1String("P") ? tblName : tblName + QStringLiteral(" - ") + tblSeq).empty();
    // The bill time wins over the remark, so only one of them prints.
    if (!o.billTime.isEmpty()) s.line(QStringLiteral("  [") + o.billTime + QLatin1Char(']'));
    else if (!o.remark.isEmpty()) s.line(QStringLiteral("  [") + o.remark + QLatin1Char(']'));
    s.normal().empty();
    s.spacing(Spacing::Items).line(QStringLiteral("點單時間:") + orderTime.left(5));
    s.spacing(Spacing::Rule).line(QStringLiteral("             品   名                數量 ")).rule(Ruling::Paper);
    s.spacing(Spacing::Items).size(CharSize::DoubleWidth);

    const PortLinePolicy& policy = portLinePolicy(PortLineForm::Packing);
    double qtyTotal = 0, amtTotal = 0;
    for (const OrderLine& l : o.lines) {
        const QString text = portLineText(l, policy);
        // Names are cut by characters, then padded in bytes.
        s.line(ColumnLine().left(text.left(8), 16).right(plainNumber(l.qty), 4));
        if (text.size() > 8) s.line(text.mid(8));
        QString remark = l.remark;
        // The word is removed wherever it appears, so a remark that held only that word prints
        // nothing.
        remark.remove(QStringLiteral("外帶"));
        if (!remark.isEmpty()) s.line(QStringLiteral(" >") + remark);
        // Add-ons and options do not count as pieces, but their amounts still add to the total.
        if (!isAddOnType(l.itemType)) qtyTotal += l.qty;
        amtTotal += l.amt;
    }
    s.normal().spacing(Spacing::Rule).rule(Ruling::Paper);
    amtTotal = roundSlipTotal(amtTotal, AmtFmt, CalAmtMode);
    s.spacing(Spacing::Items).size(CharSize::DoubleWidth);
    // The date printed here is today's, not the order's.
    s.line(FormatDate(Now(), QStringLiteral("YY/MM/DD")) + QStringLiteral("  <共 ") + plainNumber(qtyTotal) + QStringLiteral("份>"));
    s.normal().spacing(Spacing::Body);
    // The pack total is rounded but not floored, unlike the order slip's subtotal.
    if (kpFlag("chkPrintOrderTotal")) subtotalLine(s, amtTotal);
    s.empty().spacing(Spacing::End).feedAndCut(4);
    return true;
}

} // namespace

bool TM_LPTorder(OrderPrintForm& form, const PortOrderArgs& a) {
    // The order is passed by reference into both steps, so the write step sees what the read step
    // loaded.
    PortOrder o;
    return runPortStream({.port = a.port, .errorName = QStringLiteral("frmTM88II_TM_LPTorder")},
                         [&] { return readPortOrder(a, o); },
                         [&](LineStream& s) { return writePortOrder(s, form, a, o); });
}

bool TM_LPTpack(const QString& tblName, const QString& tblSeq, const QString& orderTime, const QString& port) {
    PackOrder o;
    // The order id is the table name and sequence joined by "-"; for example, "A1" and "3" give
    // "A1-3".
    const QString orderPID = tblName + QLatin1Char('-') + tblSeq;
    return runPortStream({.port = port, .errorName = QStringLiteral("frmTM88II_TM_LPTpack")},
                         [&] { return readPackOrder(orderPID, orderTime, o); },
                         [&](LineStream& s) { return writePack(s, tblName, tblSeq, orderTime, o); });
}

bool TM_LPTtogo(const QString& tblName, const QString& tblSeq, const QString& orderTime, const QString& port) {
    // With no read step, only the writer runs. "P" shows the table name in place of the sequence.
    return runPortStream({.port = port, .errorName = QStringLiteral("frmTM88II_TM_LPTtogo")}, nullptr, [&](LineStream& s) {
        s.reset();
        s.size(CharSize::Double).line(QStringLiteral("  <號碼單> ")).normal().empty();
        s.line(QStringLiteral("  點單時間:") + orderTime).empty().empty();
        s.size(CharSize::Double);
        s.line(HideTimeMark == QLatin1String("P") ? QStringLiteral("      桌號: ") + tblName : QStringLiteral("        序號: ") + tblSeq);
        s.normal();
        s.line(QString(13, QLatin1Char(' ')) + QString(20, QLatin1Char('-'))).empty();
        s.line(QStringLiteral("  <") + CurOPDate + QLatin1Char('>'));
        s.feedAndCut(5);
        return true;
    });
}

} // namespace qdx
