/*
 * Draws a guest check onto the form's PrintView: one of three heads picked by the policy, then
 * item rows, the free list, totals, the check amount, the payment breakdown, the signature area,
 * remarks and the movement, member and voucher blocks, and finally ends the document. A Drawer
 * bundles the form, the view, the marker callback and the rule end, so every helper writes through
 * the same cursor state (Y, X, font size, bold, table border) that the step before it left. Block
 * positions therefore depend on the order of the calls. checkFormats merges the policy's table
 * formats with the wide edition's. Check_HeadS1 draws a head from the form's head values alone.
 */
#include "slips/checks/check_80mm.h"
#include "slips/checks/check_values.h"

#include "slips/orders/print_form.h"
#include "core/clock.h"
#include "core/cp950.h"
#include "common/fixed_width.h"
#include "common/format.h"
#include "core/log.h"
#include "core/trap.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "platform/settings_store.h"

namespace qdx {
namespace {

// What the printer can show: a character outside CP950 becomes "?", one for
// one, and the rest of the text stays.
QString printable(const QString& text) { return fromCp950(toCp950(text)); }

// Holds only references, so it must not outlive the form, view and marker given to drawCheck80mm.
struct Drawer {
    OrderPrintForm& form;
    PrintView& pv;
    const std::function<void(const char*)>& marker;
    // Taken from policy.ruleEndX. Zero makes rule() end at LeftOffset + LineWidth; any other value
    // is used as the right end.
    int ruleEndX = 0;   // 0: the form's line width

    // The marker may be an empty std::function, so this checks it before calling.
    void step(const char* m) const {
        if (marker) marker(m);
    }
    // Text at the current position, then a line end.
    void textLine(const QString& t) { pv.WriteText(printable(t) + QStringLiteral("\r\n")); }
    // Uses the view's own line writer rather than WriteText plus CRLF; the text still passes
    // through printable.
    void paragraph(const QString& t) { pv.WriteLine(printable(t)); }
    // A horizontal line at the current Y. For example, LeftOffset 100 and LineWidth 3800 draw from
    // 100 to 3900 unless ruleEndX is set.
    void rule() { pv.DrawLine(form.LeftOffset, pv.CurrentY(), ruleEndX ? ruleEndX : form.LeftOffset + form.LineWidth, pv.CurrentY()); }
    // The second argument, the header, is always empty; only the body row is printed.
    void row(const QString& format, const QString& body) { pv.PrintTable(format, QString(), printable(body)); }
    // Same as row, but passes true as the fourth argument to PrintTable.
    void totalsRow(const QString& format, const QString& body) { pv.PrintTable(format, QString(), printable(body), true); }
    // Each block drops 100 twips and returns to regular 11 point before its lines, so consecutive
    // blocks stay apart.
    void tailBlock(const QStringList& lines) {
        pv.setCurrentY(pv.CurrentY() + 100);
        pv.setFontBold(false);
        pv.setFontSize(11);
        for (const QString& l : lines) paragraph(l);
    }
};

// Lets the signature step print the store remark lines through the drawer's view.
void drawSlipRemarks(Drawer& d) { drawSlipRemarkLines(d.pv); }

} // namespace

// A SlipRemark parameter that getParamValue does not find is skipped. The 100-twip drop and
// 11-point size happen only when SlipRemark1 exists, so if only SlipRemark2 is set it prints at
// the current Y and size.
void drawSlipRemarkLines(PrintView& pv) {
    for (int i = 1; i <= 4; ++i) {
        QString v;
        if (!getParamValue(QStringLiteral("SlipRemark%1").arg(i), v)) continue;
        if (i == 1) {
            pv.setCurrentY(pv.CurrentY() + 100);
            pv.setFontSize(11);
        }
        pv.WriteLine(printable(QLatin1Char(' ') + v));
    }
}

// Only the wide edition changes anything: items and totals get wider columns, and the heading
// stays at its default.
Check80mmFormats check80mmFormats(const CheckEdition& edition) {
    Check80mmFormats f;
    if (edition.wide) {
        f.items = QStringLiteral("2150|^650|>1050");
        f.totals = QStringLiteral(">1800|>2000;");
    }
    return f;
}

// Starts from the policy's three formats. On the wide edition the totals always take the wide
// format, but the items do so only when policy.wideItems is set. For example, wide with wideItems
// false keeps policy.items and uses ">1800|>2000;".
Check80mmFormats checkFormats(const CheckEdition& edition, const CheckDrawPolicy& policy) {
    Check80mmFormats f;
    f.heading = policy.heading;
    f.items = policy.items;
    f.totals = policy.totals;
    const Check80mmFormats wide = check80mmFormats(edition);
    if (edition.wide) {
        if (policy.wideItems) f.items = wide.items;
        f.totals = wide.totals;
    }
    return f;
}

// Any mark other than "P" returns the number unchanged. Example: "250101-P0123" has "-" at index
// 6, so it becomes "250101-" + "C" + "0123". "25010112345" becomes "25010112" + "-C" + "45".
QString billNumberText(const QString& checkNo, const QString& hideTimeMark) {
    if (hideTimeMark != QLatin1String("P")) return checkNo;
    if (checkNo.mid(6, 1) == QLatin1String("-")) return checkNo.left(7) + QLatin1Char('C') + checkNo.mid(8);
    return checkNo.left(8) + QStringLiteral("-C") + checkNo.right(2);
}

namespace {

// The column heading between two rules, then 100 twips.
void drawHeading(Drawer& d, const Check80mmFormats& fmt) {
    d.step(".09O");
    d.rule();
    d.step(".09P");
    // Border 0 makes the heading row print without a table border, whatever the head left in
    // force.
    d.pv.setTableBorder(0);
    d.row(fmt.heading, QStringLiteral("      品名|數量|金額;"));
    // The head may leave bold on. Turning it off here keeps the item rows regular.
    d.pv.setFontBold(false);
    d.step(".09Q");
    d.rule();
    d.step(".09R");
    // Leaves a 100-twip gap between the lower rule and the first item row.
    d.pv.setCurrentY(d.pv.CurrentY() + 100);
    d.step(".09S");
}

// The invoice-style head: table name, the invoice heading lines, the short
// bill number in large print, an empty line above the column heading.
void drawInvoiceHead(Drawer& d, const GuestCheck& c, const QString& checkNo, const QString& rePrintFlag, const CheckEdition& ed,
                     const CheckDrawPolicy& policy, const Check80mmFormats& fmt) {
    PrintView& pv = d.pv;
    pv.setLineSpacing(110);
    pv.setSpacingValue(50);
    pv.setTextAlign(6);
    pv.setFontSize(policy.tableLineSize);
    pv.setFontBold(true);
    d.textLine(QStringLiteral("桌名:") + c.tableName);
    pv.setFontBold(false);
    pv.setFontSize(policy.headSize);
    // Slots InvHead0 to InvHead3; a parameter that is not found leaves its slot empty.
    QString head[4];
    for (int i = 0; i < 4; ++i) {
        QString v;
        if (getParamValue(QStringLiteral("InvHead%1").arg(i), v)) head[i] = v;
    }
    // The first heading line is written even when empty, which then yields a blank line.
    d.textLine(head[0]);
    if (!head[1].isEmpty()) d.textLine(head[1]);
    if (!head[2].isEmpty()) d.textLine(head[2]);
    // The fourth line only under a second or third one.
    if (!head[3].isEmpty() && !(head[1].isEmpty() && head[2].isEmpty())) d.textLine(head[3]);
    // The short number is printed only on the branches where the edition does not print its own
    // bill lines.
    const QString shortNo = shortBillNumber(checkNo, c.billTime, HideCheckNo);
    pv.setCurrentY(pv.CurrentY() + 150);
    const QDateTime now = Now();
    // Editions with their own bill lines print the date and time and the staff member instead of a
    // bill number.
    if (ed.ownBillLines) {
        const QString printed = QStringLiteral("印單:") + FormatDate(now, QStringLiteral("YYMMDD hh:mm"));
        if (!c.settled()) {
            d.textLine(printed);
            d.textLine(QStringLiteral("人員:") + AlignLeft(c.servID, 6));
        } else {
            d.textLine(printed + QLatin1Char(' ') + c.payLabel + rePrintFlag);
            d.textLine(QStringLiteral("收款:") + AlignLeft(c.userID, 6));
        }
    } else if (!c.settled()) {
        pv.setFontSize(policy.tableLineSize);
        d.textLine(QStringLiteral("單號:") + shortNo);
        pv.setFontSize(policy.headSize);
        pv.WriteText(QStringLiteral("印單:") + FormatDate(now, QStringLiteral("hh:mm")) + QStringLiteral("   "));
        d.textLine(QStringLiteral("人員:") + AlignLeft(c.servID, 6));
    } else {
        pv.setFontSize(policy.tableLineSize);
        d.textLine(QStringLiteral("單號:") + shortNo + QLatin1Char(' ') + c.payLabel);
        pv.setFontSize(policy.headSize);
        d.textLine(QStringLiteral("印單: ") + CurOPDate + QLatin1Char(' ') + FormatDate(now, QStringLiteral("hh:mm")) + QLatin1Char(' ') + rePrintFlag);
        d.textLine(QStringLiteral("收款: ") + c.userID);
    }
    if (!c.cardLine.isEmpty()) d.textLine(c.cardLine);
    pv.setFontBold(false);
    // No guest or member line: one empty line in their place.
    pv.WriteLine(QString());
    // Set before drawHeading so that its two rules use the wide width. The change stays on the
    // form after this check.
    if (ed.wide && policy.setsWideLineWidth) d.form.LineWidth = 3800;
    drawHeading(d, fmt);
}

// The compact head: the bill-number block first, at the left offset, in
// one small size; no table line.
void drawCompactHead(Drawer& d, const GuestCheck& c, const QString& checkNo, const QString& rePrintFlag, const CheckDrawPolicy& policy,
                     const Check80mmFormats& fmt) {
    PrintView& pv = d.pv;
    pv.setLineSpacing(100);
    pv.setSpacingValue(10);
    pv.setFontSize(policy.headSize);
    pv.setTextAlign(6);
    // Unlike the invoice head, which continues from the current position, this one resets Y and X
    // to the form's top-left offsets.
    pv.setCurrentY(d.form.TopOffset + 100);
    pv.setCurrentX(d.form.LeftOffset);
    // The three trailing spaces separate the time from the staff text that textLine appends on the
    // same line.
    const QString time = FormatDate(Now(), QStringLiteral("hh:mm")) + QStringLiteral("   ");
    if (!c.settled()) {
        d.textLine(QStringLiteral("帳單號:") + checkNo);
        pv.WriteText(QStringLiteral("印單時間:") + time);
        d.textLine(QStringLiteral("人員:") + AlignLeft(c.servID, 6));
    } else {
        d.textLine(QStringLiteral("單號:") + checkNo + QLatin1Char(' ') + c.payLabel + rePrintFlag);
        pv.WriteText(QStringLiteral("印單:") + time);
        d.textLine(QStringLiteral("收款:") + AlignLeft(c.userID, 6));
    }
    if (!c.cardLine.isEmpty()) d.textLine(c.cardLine);
    pv.setFontBold(false);
    if (!c.guestLine.isEmpty()) d.paragraph(c.guestLine);
    for (const QString& p : c.pointLines) d.paragraph(p);
    drawHeading(d, fmt);
}

} // namespace

// The default branch of the head (neither Invoice nor Compact) is the table-line head. Every path
// then shares the body below it. A step that raises leaves the document unended.
bool drawCheck80mm(OrderPrintForm& form, const GuestCheck& c, const QString& checkNo, const QString& rePrintFlag,
                   const std::function<void(const char*)>& marker, const CheckDrawPolicy& policy) {
    PrintView& pv = form.view();
    Drawer d{form, pv, marker, policy.ruleEndX};
    // The edition comes from CustApp and decides the wide formats, the own bill lines, the big
    // amount, the signature blanks and the closing stamp.
    const CheckEdition& ed = checkEdition(CustApp);
    const Check80mmFormats fmt = checkFormats(ed, policy);
    // Taken once, so the default head's print time and the closing stamp show the same minute. The
    // invoice and compact heads call Now() themselves.
    const QDateTime now = Now();

    if (policy.head == CheckHeadForm::Invoice) {
        drawInvoiceHead(d, c, checkNo, rePrintFlag, ed, policy, fmt);
    } else if (policy.head == CheckHeadForm::Compact) {
        drawCompactHead(d, c, checkNo, rePrintFlag, policy, fmt);
    } else {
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
        pv.setFontSize(policy.tableLineSize);
        pv.setFontBold(true);
        // With noSeqNo the table line shows the table name. Otherwise HideTimeMark chooses one of
        // three forms built from orderPID.
        if (!loadCheckSwitches().noSeqNo) {
            d.step(".03M");
            // Example: table "A1" and an orderPID ending in "07" print "桌次:A1-C07".
            if (HideTimeMark == QLatin1String("Y") && policy.tableLineCForm) {
                d.textLine(QStringLiteral("桌次:") + c.tableName + QStringLiteral("-C") + c.orderPID.right(2));
            } else if (HideTimeMark == QLatin1String("Y")) {
                // The last two characters have "-" turned into "0". An orderPID ending in "-5"
                // with table "A1" prints "  A1 - 05".
                d.textLine(QStringLiteral("  ") + c.tableName + QStringLiteral(" - ") + c.orderPID.right(2).replace(QLatin1Char('-'), QLatin1Char('0')));
            } else {
                d.step(".03N");
                d.textLine(QStringLiteral("桌次:") + c.orderPID);
            }
        } else {
            d.textLine(QStringLiteral("桌名:") + c.tableName);
        }

        d.step(".04");
        // Leaves a 200-twip gap below the large table line before the head lines, which use
        // headSize.
        pv.setCurrentY(pv.CurrentY() + 200);
        d.step(".04B");
        pv.setFontSize(policy.headSize);
        d.step(".04C");

        d.step(".05");
        const QString billNo = billNumberText(checkNo, HideTimeMark);
        // The marker shows which of billNumberText's two forms applies; it is sent only for mark
        // "P".
        if (HideTimeMark == QLatin1String("P")) d.step(checkNo.mid(6, 1) == QLatin1String("-") ? ".05B" : ".05C");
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
            // With mark "C" or "Y" only the cashier line is printed, with no bill number or print
            // time.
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
                const bool server = policy.staffByCheckState && !c.settled();
                const bool cashier = policy.staffByCheckState && c.settled();
                // Example: with staffByCheckState and an unsettled check the line is "印單時間:hh:mm
                // 人員:" plus servID. A settled check gives "印單:" and "收款:" plus userID. Without the
                // flag it is "印單:" with "人員:" plus userID.
                pv.WriteText((server ? QStringLiteral("印單時間:") : QStringLiteral("印單:")) + FormatDate(now, QStringLiteral("hh:mm")) +
                             QStringLiteral("   "));
                d.textLine((cashier ? QStringLiteral("收款:") : QStringLiteral("人員:")) + AlignLeft(server ? c.servID : c.userID, 6));
            }
            d.step(".06");
            // The void line is printed only on the path without the edition's own bill lines.
            if (!c.voidLine.isEmpty()) {
                d.step(".06A");
                d.paragraph(c.voidLine);
            }
        }
        // The edition flag adds this step; the remark itself prints only when not empty.
        if (ed.orderRemarkLine) {
            d.step(".06D");
            if (!c.orderRemark.isEmpty()) d.textLine(c.orderRemark);
        }
        d.step(".07");
        for (const QString& l : c.creditNoteLines) d.textLine(l);
        if (!c.creditNoteBlock.isEmpty()) d.paragraph(c.creditNoteBlock);
        d.step(".08");
        if (!c.cardLine.isEmpty()) d.textLine(c.cardLine);
        pv.setFontBold(false);

        d.step(".09");
        if (!c.guestLine.isEmpty()) d.paragraph(c.guestLine);
        for (const QString& p : c.pointLines) d.paragraph(p);

        // The wide edition keeps its line width for the form's life.
        if (ed.wide && policy.setsWideLineWidth) form.LineWidth = 3800;
        drawHeading(d, fmt);
    }

    d.step(".10");
    pv.setFontSize(policy.itemSize);
    pv.setTableBorder(0);
    d.step(".10A");
    // Each item row uses the items format at itemSize, with the border cleared just before.
    for (const CheckItemRow& r : c.rows) {
        d.step(".20");
        d.row(fmt.items, r.text());
    }

    d.step(".21");
    d.rule();
    // Example: itemCount 3 prints "<共計:3", then policy.countWord, then ">".
    if (c.countItems) d.paragraph(QStringLiteral("<共計:") + plainNumber(c.itemCount) + policy.countWord + QLatin1Char('>'));

    // Free rows are listed separately only for grouped checks, below the count line.
    if (c.grouped) {
        d.step(".22");
        for (const CheckItemRow& r : c.freeRows) {
            d.step(".23");
            d.row(fmt.items, r.text());
        }
    }

    d.step(".30");
    pv.setCurrentY(pv.CurrentY() + 100);
    pv.setFontSize(policy.totalsSize);
    pv.setFontBold(true);
    pv.setTableBorder(0);
    pv.setTextAlign(6);
    // A row with a border sets it for that row alone and then goes back to 0; ruleAfter draws a
    // rule under the row.
    for (const CheckTotalsRow& t : c.totals) {
        if (t.kind == CheckTotalsRow::Prepaid) d.step(".30A");
        if (t.kind == CheckTotalsRow::Free) d.step(".30B");
        if (t.border) pv.setTableBorder(t.border);
        d.totalsRow(fmt.totals, t.text());
        if (t.border) pv.setTableBorder(0);
        if (t.ruleAfter) d.rule();
    }

    d.step(".31");
    // The check amount row is printed with border 2, which is cleared right after.
    pv.setTableBorder(2);
    // The big form needs the edition flag and either policy flag. It uses a single 3500-twip
    // column at 22 point and prints checkAmount.amount in place of the row's usual text.
    if (ed.bigCheckAmount && (policy.editionExtras || policy.editionBigAmount)) {
        pv.setFontSize(22);
        d.totalsRow(QStringLiteral("3500;"), QStringLiteral("結帳額: ") + c.checkAmount.amount + QStringLiteral("元;"));
    } else {
        d.totalsRow(fmt.totals, c.checkAmount.text());
    }
    pv.setTableBorder(0);
    d.step(".31A");

    if (!c.breakdown.isEmpty()) {
        // The marker tells payType "X" apart from every other pay type.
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
    // The Compact step keeps the current size and drops 100 twips; every other step switches to 10
    // point and drops 250.
    if (policy.signature != CheckSignatureStep::Compact) pv.setFontSize(10);
    pv.setCurrentY(pv.CurrentY() + (policy.signature == CheckSignatureStep::Compact ? 100 : 250));
    if (!c.signatureLine.isEmpty()) d.paragraph(c.signatureLine);
    // Blanks are added only for the edition extras, the edition flag and a pay label containing
    // "簽帳". They are five paragraphs: blank, name with 22 underscores, blank, phone with 22
    // underscores, blank.
    if (policy.editionExtras && ed.signatureBlanks && c.payLabel.contains(QStringLiteral("簽帳"))) {
        const QString blank(22, QLatin1Char('_'));
        for (const QString& p : {QString(), QStringLiteral("姓名: ") + blank, QString(), QStringLiteral("電話: ") + blank, QString()}) d.paragraph(p);
    }
    // S1 resets font and border before the gap; Remarks prints the SlipRemark1 to SlipRemark4
    // lines there instead.
    if (policy.signature == CheckSignatureStep::S1) {
        pv.setFontSize(10);
        pv.setFontBold(false);
        pv.setTableBorder(0);
    } else if (policy.signature == CheckSignatureStep::Remarks) {
        drawSlipRemarks(d);
    }
    pv.setCurrentY(pv.CurrentY() + 100);
    if (policy.signature == CheckSignatureStep::S1) pv.setFontSize(10);

    d.step(".33");
    pv.setCurrentX(form.LeftOffset + 50);
    pv.setFontBold(false);
    pv.setFontSize(10);
    // The global SlipRemark is always written, so an empty remark still gives a line holding one
    // space.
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
    // The voucher block has no marker of its own, so a failure here is reported under ".35".
    if (!c.voucherLines.isEmpty()) d.tailBlock(c.voucherLines);

    d.step(".36");
    // The closing stamp needs both the edition flag and the policy's edition extras, and uses the
    // same `now` as the head.
    if (ed.closingStamp && policy.editionExtras) d.paragraph(QStringLiteral("  < ") + CurOPDate + QLatin1Char(' ') + FormatDate(now, QStringLiteral("hh:mm")) + QStringLiteral(" >"));
    const bool printed = pv.EndDocument();
    // Border 4 is set only after the document has ended, for whatever the caller draws next.
    if (policy.resetBorderAtEnd) pv.setTableBorder(4);
    // True only when the control both ended the document and recorded no errors in it.
    return printed && pv.errorsInDocument() == 0;
}

// Any failure inside the body is handled by trapped under the given label.
void Check_HeadS1(OrderPrintForm& form) {
    PrintView& pv = form.view();
    trapped(QStringLiteral("frmTM88II_Check_HeadS1"), [&] {
        const QString orderPID = form.HeadOrderPID.toString();
        // A non-empty bill time counts as settled; it picks the cashier line over the server line.
        const bool settled = !form.HeadBillTime.toString().isEmpty();
        const QString now = FormatDate(Now(), QStringLiteral("hh:mm"));
        pv.setLineSpacing(110);
        pv.setSpacingValue(50);
        pv.setTextAlign(6);
        pv.setCurrentY(form.TopOffset + 100);
        pv.setCurrentX(form.LeftOffset + 200);
        pv.setFontSize(17);
        pv.setFontBold(true);
        const bool byName = loadCheckSwitches().noSeqNo;
        // Without sequence numbers, only the table part of orderPID is printed.
        pv.WriteText(printable(byName ? QStringLiteral("桌名:") + tablePartOf(orderPID) : QStringLiteral("桌次:") + orderPID) + QStringLiteral("\r\n"));
        pv.setFontSize(12);
        pv.setCurrentY(pv.CurrentY() + 50);
        const QString checkNo = form.HeadCheckNo.toString();
        if (!settled) {
            pv.WriteText(printable(QStringLiteral("帳單號:") + checkNo) + QStringLiteral("\r\n"));
            // Here the print time and the staff member share a single text run rather than two
            // writes.
            pv.WriteText(printable(QStringLiteral("印單時間:") + now + QStringLiteral("   人員:") + AlignLeft(form.HeadServID.toString(), 6)) + QStringLiteral("\r\n"));
        } else {
            pv.WriteText(printable(QStringLiteral("帳單號:") + checkNo + QLatin1Char(' ') + form.HeadPayLabel.toString()) + QStringLiteral("\r\n"));
            pv.WriteText(printable(QStringLiteral("印單時間:") + now + QStringLiteral("   收款:") + AlignLeft(form.HeadUserID.toString(), 6)) + QStringLiteral("\r\n"));
        }
        pv.setFontBold(false);
        QString guests = QStringLiteral("客數:") + form.HeadCustTotal.toString();
        // The member number is appended in parentheses only when HeadVIPNo is not empty.
        if (!form.HeadVIPNo.toString().isEmpty()) guests += QStringLiteral(" (會員編號:") + form.HeadVIPNo.toString() + QLatin1Char(')');
        pv.WriteText(printable(guests) + QStringLiteral("\r\n"));
        pv.DrawLine(form.LeftOffset, pv.CurrentY(), form.LeftOffset + form.LineWidth, pv.CurrentY());
        // The heading format is fixed regardless of edition; no border is set, so the one in force
        // applies.
        pv.PrintTable(QStringLiteral("<2150|^650|>880"), QString(), QStringLiteral("      品名|數量|金額;"));
        pv.setFontBold(false);
        pv.DrawLine(form.LeftOffset, pv.CurrentY(), form.LeftOffset + form.LineWidth, pv.CurrentY());
        pv.setCurrentY(pv.CurrentY() + 100);
    });
}

} // namespace qdx
