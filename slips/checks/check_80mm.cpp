#include "slips/checks/check_80mm.h"

#include "slips/orders/print_form.h"
#include "core/clock.h"
#include "core/cp950.h"
#include "common/fixed_width.h"
#include "common/format.h"
#include "core/log.h"
#include "core/trap.h"
#include "data/qdx6_settings.h"
#include "platform/settings_store.h"

namespace qdx {
namespace {

// What the printer can show: a character outside CP950 becomes "?", one for
// one, and the rest of the text stays.
QString printable(const QString& text) { return fromCp950(toCp950(text)); }

bool switchOn(const char* section, const char* key) {
    return GetSetting(QStringLiteral("QDX6"), QLatin1String(section), QLatin1String(key)) == QLatin1String("Y");
}

struct Drawer {
    OrderPrintForm& form;
    PrintView& pv;
    const std::function<void(const char*)>& marker;

    void step(const char* m) const {
        if (marker) marker(m);
    }
    // Text at the current position, then a line end.
    void textLine(const QString& t) { pv.WriteText(printable(t) + QStringLiteral("\r\n")); }
    void paragraph(const QString& t) { pv.WriteLine(printable(t)); }
    void rule() { pv.DrawLine(form.LeftOffset, pv.CurrentY(), form.LeftOffset + form.LineWidth, pv.CurrentY()); }
    void row(const QString& format, const QString& body) { pv.PrintTable(format, QString(), printable(body)); }
    void totalsRow(const QString& format, const QString& body) { pv.PrintTable(format, QString(), printable(body), true); }
    void tailBlock(const QStringList& lines) {
        pv.setCurrentY(pv.CurrentY() + 100);
        pv.setFontBold(false);
        pv.setFontSize(11);
        for (const QString& l : lines) paragraph(l);
    }
};

} // namespace

Check80mmFormats check80mmFormats(const CheckEdition& edition) {
    Check80mmFormats f;
    if (edition.wide) {
        f.items = QStringLiteral("2150|^650|>1050");
        f.totals = QStringLiteral(">1800|>2000;");
    }
    return f;
}

QString billNumberText(const QString& checkNo, const QString& hideTimeMark) {
    if (hideTimeMark != QLatin1String("P")) return checkNo;
    if (checkNo.mid(6, 1) == QLatin1String("-")) return checkNo.left(7) + QLatin1Char('C') + checkNo.mid(8);
    return checkNo.left(8) + QStringLiteral("-C") + checkNo.right(2);
}

bool drawCheck80mm(OrderPrintForm& form, const GuestCheck& c, const QString& checkNo, const QString& rePrintFlag,
                   const std::function<void(const char*)>& marker) {
    return drawCheck80mm(form, c, s1Layout(), checkNo, rePrintFlag, marker);
}

bool drawCheck80mm(OrderPrintForm& form, const GuestCheck& c, const CheckLayoutPolicy& layout, const QString& checkNo,
                   const QString& rePrintFlag, const std::function<void(const char*)>& marker) {
    PrintView& pv = form.view();
    Drawer d{form, pv, marker};
    const CheckEdition& ed = checkEdition(CustApp);
    const Check80mmFormats fmt = check80mmFormats(ed);

    d.step(".03");
    d.step(".03A");   // no logo on this check
    pv.setFontName(QStringLiteral("細明體"));
    d.step(".03D");
    pv.setLineSpacing(110);
    pv.setSpacingValue(50);
    pv.setTextAlign(6);
    pv.setCurrentY(form.TopOffset + 100);
    pv.setCurrentX(form.LeftOffset + 200);
    d.step(".03E");
    d.step(".03H");

    // Table line. Sizes 0 and -1 are the form's unset sizes: the control
    // draws them at its default size and keeps the number in the document.
    d.step(".03L");
    pv.setFontSize(layout.tableLineSize);
    pv.setFontBold(true);
    if (!switchOn("KP", "chkNoSeqNo")) {
        d.step(".03M");
        if (HideTimeMark == QLatin1String("Y") && layout.tableLineCForm) {
            d.textLine(QStringLiteral("桌次:") + c.tableName + QStringLiteral("-C") + c.orderPID.right(2));
        } else if (HideTimeMark == QLatin1String("Y")) {
            d.textLine(QStringLiteral("  ") + c.tableName + QStringLiteral(" - ") + c.orderPID.right(2).replace(QLatin1Char('-'), QLatin1Char('0')));
        } else {
            d.step(".03N");
            d.textLine(QStringLiteral("桌次:") + c.orderPID);
        }
    } else {
        d.textLine(QStringLiteral("桌名:") + c.tableName);
    }

    d.step(".04");
    pv.setCurrentY(pv.CurrentY() + 200);
    d.step(".04B");
    pv.setFontSize(-1);
    d.step(".04C");

    d.step(".05");
    const QString billNo = billNumberText(checkNo, HideTimeMark);
    if (HideTimeMark == QLatin1String("P")) d.step(checkNo.mid(6, 1) == QLatin1String("-") ? ".05B" : ".05C");
    const QDateTime now = Now();
    if (ed.ownBillLines) {
        const QString printed = QStringLiteral("印單:") + FormatDate(now, QStringLiteral("YYMMDD hh:mm"));
        if (!c.settled()) {
            d.textLine(printed);
            d.textLine(QStringLiteral("人員:") + AlignLeft(c.servID, 6));
        } else {
            d.step(".05G");
            d.textLine(printed + QLatin1Char(' ') + c.payLabel + rePrintFlag);
            d.textLine(QStringLiteral("收款:") + AlignLeft(c.userID, 6));
        }
    } else {
        if (HideTimeMark == QLatin1String("C") || HideTimeMark == QLatin1String("Y")) {
            d.step(".05H");
            d.textLine(QStringLiteral("收款人員: ") + AlignLeft(c.userID, 6));
        } else {
            d.step(".05I");
            if (!c.settled()) {
                d.step(".05J");
                d.textLine(QStringLiteral("帳單號:") + billNo);
            } else {
                d.step(".05K");
                d.textLine(QStringLiteral("單號:") + billNo + QLatin1Char(' ') + c.payLabel + rePrintFlag);
            }
            // Print time and staff share one line: the cashier, or on the
            // edition checks the server until the check is settled.
            const bool server = layout.staffByCheckState && !c.settled();
            const bool cashier = layout.staffByCheckState && c.settled();
            pv.WriteText((server ? QStringLiteral("印單時間:") : QStringLiteral("印單:")) + FormatDate(now, QStringLiteral("hh:mm")) +
                         QStringLiteral("   "));
            d.textLine((cashier ? QStringLiteral("收款:") : QStringLiteral("人員:")) + AlignLeft(server ? c.servID : c.userID, 6));
        }
        d.step(".06");
        if (!c.voidLine.isEmpty()) {
            d.step(".06A");
            d.paragraph(c.voidLine);
        }
    }
    if (ed.orderRemarkLine) {
        d.step(".06D");
        if (!c.orderRemark.isEmpty()) d.textLine(c.orderRemark);
    }
    d.step(".07");
    if (!c.creditNoteBlock.isEmpty()) d.paragraph(c.creditNoteBlock);
    d.step(".08");
    if (!c.cardLine.isEmpty()) d.textLine(c.cardLine);
    pv.setFontBold(false);

    d.step(".09");
    if (!c.guestLine.isEmpty()) d.paragraph(c.guestLine);
    for (const QString& p : c.pointLines) d.paragraph(p);

    // The wide edition keeps its line width for the form's life.
    if (ed.wide) form.LineWidth = 3800;
    d.step(".09O");
    d.rule();
    d.step(".09P");
    pv.setTableBorder(0);
    d.row(fmt.heading, QStringLiteral("      品名|數量|金額;"));
    pv.setFontBold(false);
    d.step(".09Q");
    d.rule();
    d.step(".09R");
    pv.setCurrentY(pv.CurrentY() + 100);
    d.step(".09S");

    d.step(".10");
    pv.setFontSize(0);
    pv.setTableBorder(0);
    d.step(".10A");
    for (const CheckItemRow& r : c.rows) {
        d.step(".20");
        d.row(fmt.items, r.text());
    }

    d.step(".21");
    d.rule();
    if (c.countItems) d.paragraph(QStringLiteral("<共計:") + plainNumber(c.itemCount) + QStringLiteral("份>"));

    if (c.grouped) {
        d.step(".22");
        for (const CheckItemRow& r : c.freeRows) {
            d.step(".23");
            d.row(fmt.items, r.text());
        }
    }

    d.step(".30");
    pv.setCurrentY(pv.CurrentY() + 100);
    pv.setFontSize(14);
    pv.setFontBold(true);
    pv.setTableBorder(0);
    pv.setTextAlign(6);
    for (const CheckTotalsRow& t : c.totals) {
        if (t.kind == CheckTotalsRow::Prepaid) d.step(".30A");
        if (t.kind == CheckTotalsRow::Free) d.step(".30B");
        if (t.border) pv.setTableBorder(t.border);
        d.totalsRow(fmt.totals, t.text());
        if (t.border) pv.setTableBorder(0);
        if (t.ruleAfter) d.rule();
    }

    d.step(".31");
    pv.setTableBorder(2);
    if (ed.bigCheckAmount) {
        pv.setFontSize(22);
        d.totalsRow(QStringLiteral("3500;"), QStringLiteral("結帳額: ") + c.checkAmount.amount + QStringLiteral("元;"));
    } else {
        d.totalsRow(fmt.totals, c.checkAmount.text());
    }
    pv.setTableBorder(0);
    d.step(".31A");

    if (!c.breakdown.isEmpty()) {
        d.step(c.payType == QLatin1String("X") ? ".31B" : ".31C");
        pv.setFontSize(11);
        pv.setCurrentX(form.LeftOffset + 50);
        pv.setCurrentY(pv.CurrentY() + 50);
        d.paragraph(c.breakdown);
    }

    d.step(".32");
    d.step(".32D");
    pv.setFontBold(true);
    pv.setTextAlign(6);
    pv.setFontSize(10);
    pv.setCurrentY(pv.CurrentY() + 250);
    if (!c.signatureLine.isEmpty()) d.paragraph(c.signatureLine);
    if (layout.editionSignatureBlanks && ed.signatureBlanks && c.payLabel.contains(QStringLiteral("簽帳"))) {
        const QString blank(22, QLatin1Char('_'));
        for (const QString& p : {QString(), QStringLiteral("姓名: ") + blank, QString(), QStringLiteral("電話: ") + blank, QString()}) d.paragraph(p);
    }
    pv.setFontSize(10);
    pv.setFontBold(false);
    pv.setTableBorder(0);
    pv.setCurrentY(pv.CurrentY() + 100);
    pv.setFontSize(10);

    d.step(".33");
    pv.setCurrentX(form.LeftOffset + 50);
    pv.setFontBold(false);
    pv.setFontSize(10);
    d.paragraph(QLatin1Char(' ') + SlipRemark);

    d.step(".34");
    if (!c.movementLines.isEmpty()) {
        d.step(".34A");
        d.tailBlock(c.movementLines);
    }
    d.step(".35");
    if (!c.memberLines.isEmpty()) {
        d.step(".35B");
        d.tailBlock(c.memberLines);
    }
    if (!c.voucherLines.isEmpty()) d.tailBlock(c.voucherLines);

    d.step(".36");
    if (layout.editionClosingStamp && ed.closingStamp) d.paragraph(QStringLiteral("  < ") + CurOPDate + QLatin1Char(' ') + FormatDate(now, QStringLiteral("hh:mm")) + QStringLiteral(" >"));
    const bool printed = pv.EndDocument();
    if (layout.resetBorderAtEnd) pv.setTableBorder(4);
    return printed && pv.errorsInDocument() == 0;
}

void Check_HeadS1(OrderPrintForm& form) {
    PrintView& pv = form.view();
    trapped(QStringLiteral("frmTM88II_Check_HeadS1"), [&] {
        const QString orderPID = form.HeadOrderPID.toString();
        const bool settled = !form.HeadBillTime.toString().isEmpty();
        const QString now = FormatDate(Now(), QStringLiteral("hh:mm"));
        pv.setLineSpacing(110);
        pv.setSpacingValue(50);
        pv.setTextAlign(6);
        pv.setCurrentY(form.TopOffset + 100);
        pv.setCurrentX(form.LeftOffset + 200);
        pv.setFontSize(17);
        pv.setFontBold(true);
        const bool byName = switchOn("KP", "chkNoSeqNo");
        pv.WriteText(printable(byName ? QStringLiteral("桌名:") + tablePartOf(orderPID) : QStringLiteral("桌次:") + orderPID) + QStringLiteral("\r\n"));
        pv.setFontSize(12);
        pv.setCurrentY(pv.CurrentY() + 50);
        const QString checkNo = form.HeadCheckNo.toString();
        if (!settled) {
            pv.WriteText(printable(QStringLiteral("帳單號:") + checkNo) + QStringLiteral("\r\n"));
            pv.WriteText(printable(QStringLiteral("印單時間:") + now + QStringLiteral("   人員:") + AlignLeft(form.HeadServID.toString(), 6)) + QStringLiteral("\r\n"));
        } else {
            pv.WriteText(printable(QStringLiteral("帳單號:") + checkNo + QLatin1Char(' ') + form.HeadPayLabel.toString()) + QStringLiteral("\r\n"));
            pv.WriteText(printable(QStringLiteral("印單時間:") + now + QStringLiteral("   收款:") + AlignLeft(form.HeadUserID.toString(), 6)) + QStringLiteral("\r\n"));
        }
        pv.setFontBold(false);
        QString guests = QStringLiteral("客數:") + form.HeadCustTotal.toString();
        if (!form.HeadVIPNo.toString().isEmpty()) guests += QStringLiteral(" (會員編號:") + form.HeadVIPNo.toString() + QLatin1Char(')');
        pv.WriteText(printable(guests) + QStringLiteral("\r\n"));
        pv.DrawLine(form.LeftOffset, pv.CurrentY(), form.LeftOffset + form.LineWidth, pv.CurrentY());
        pv.PrintTable(QStringLiteral("<2150|^650|>880"), QString(), QStringLiteral("      品名|數量|金額;"));
        pv.setFontBold(false);
        pv.DrawLine(form.LeftOffset, pv.CurrentY(), form.LeftOffset + form.LineWidth, pv.CurrentY());
        pv.setCurrentY(pv.CurrentY() + 100);
    });
}

} // namespace qdx
