/*
 * Draws the guest check without preview argument on the print form's control from a GuestCheck
 * that has already been read. It runs top to bottom: a brand line for editions with payment
 * barcodes, the head, the item table, the item count and free rows, the totals, the check amount
 * as a Code 39 picture, the payments breakdown, the signature and slip remarks, and the card
 * movement. Each block sets the font, alignment and Y position it needs, because the control keeps
 * them from one call to the next. The discount caption and the barcode data come from two small
 * helpers that can be checked on their own.
 */
#include "slips/checks/check_no_preview.h"

#include "common/fixed_width.h"
#include "common/format.h"
#include "core/clock.h"
#include "core/cp950.h"
#include "data/qdx6_settings.h"
#include "platform/barcode_picture.h"
#include "platform/settings_store.h"
#include "slips/checks/check_80mm.h"
#include "slips/checks/check_draw_policy.h"
#include "slips/orders/print_form.h"

namespace qdx {
namespace {

// The text makes a round trip through CP950, so the control draws only what the CP950 conversion
// keeps.
QString printable(const QString& text) { return fromCp950(toCp950(text)); }

// 51 points of barcode font: the bars' height in twips.
constexpr double kBarcodeHeight = 51 * 20;
// One narrow bar of the picture, in twips.
constexpr double kBarcodeModule = 15;

} // namespace

QString noPreviewDiscountCaption(const QString& remark, bool noDiscountNote) {
    // For example, remark "AB" gives "(AB)" and remark "VIP" gives "折扣(VIP)". With the switch on,
    // or with no remark, the caption is the plain "折扣:".
    if (noDiscountNote || remark.isEmpty()) return QStringLiteral("折扣:");
    if (remark.size() < 3) return QLatin1Char('(') + remark + QLatin1Char(')');
    return QStringLiteral("折扣(") + remark + QLatin1Char(')');
}

QString amountBarcodeData(double amount) {
    // qRound64 rounds first, then the value is padded to three digits: 5 gives "005" and 999.4
    // gives "999". Anything below 0 or above 999, for example 999.6, gives an empty string, and no
    // barcode is drawn.
    if (amount < 0 || amount > 999) return QString();
    return QStringLiteral("%1").arg(qRound64(amount), 3, 10, QLatin1Char('0'));
}

bool drawCheckNoPreview(OrderPrintForm& form, const GuestCheck& c, const QString& checkNo, const QString& rePrintFlag) {
    PrintView& pv = form.view();
    // `line` adds its own CR LF through WriteText, while `paragraph` leaves the line end to the
    // control's WriteLine.
    const auto line = [&pv](const QString& t) { pv.WriteText(printable(t) + QStringLiteral("\r\n")); };
    const auto paragraph = [&pv](const QString& t) { pv.WriteLine(printable(t)); };
    const auto rule = [&] { pv.DrawLine(form.LeftOffset, pv.CurrentY(), form.LeftOffset + form.LineWidth, pv.CurrentY()); };

    pv.setTextAlign(6);
    pv.setCurrentY(100 + form.TopOffset);
    pv.setCurrentX(200 + form.LeftOffset);
    // Only editions whose payment barcodes are on get the bold Arial brand line. The font switches
    // back to 新細明體 for everything below.
    if (checkEdition(CustApp).paymentBarcodes) {
        pv.setFontName(QStringLiteral("Arial"));
        pv.setFontSize(18);
        pv.setFontBold(true);
        line(QStringLiteral("    Qunorath"));
        pv.setFontName(QStringLiteral("新細明體"));
    }
    pv.setFontBold(false);
    pv.setFontSize(12);
    // HideCheckNo decides how the short bill number is shown. The time is the time of printing,
    // not of the bill.
    const QString shown = shortBillNumber(checkNo, c.billTime, HideCheckNo);
    const QString time = FormatDate(Now(), QStringLiteral("hh:mm"));
    // An unsettled check names the server. A settled one adds the pay label to the number, puts
    // the operating date and any reprint flag on the print line, and names the cashier.
    if (!c.settled()) {
        pv.setFontSize(14);
        line(QStringLiteral("單號:") + shown);
        pv.setFontSize(12);
        pv.WriteText(QStringLiteral("印單:") + time + QStringLiteral("   "));
        line(QStringLiteral("人員:") + AlignLeft(c.servID, 6));
    } else {
        pv.setFontSize(14);
        line(QStringLiteral("單號:") + shown + QLatin1Char(' ') + c.payLabel);
        pv.setFontSize(12);
        line(QStringLiteral("印單: ") + CurOPDate + QLatin1Char(' ') + time + QLatin1Char(' ') + rePrintFlag);
        line(QStringLiteral("收款: ") + c.userID);
    }
    if (!c.cardLine.isEmpty()) line(c.cardLine);
    pv.setFontSize(11);
    pv.setFontBold(false);

    rule();
    pv.setTableBorder(0);
    // This is the caption row between two rules. The item rows below use different column widths
    // from this row.
    pv.PrintTable(QStringLiteral("<2250|^600|>800"), QString(), QStringLiteral("      品名|數量|金額;"));
    pv.setFontBold(false);
    rule();
    pv.setCurrentY(pv.CurrentY() + 100);

    pv.setFontSize(12);
    pv.setTableBorder(0);
    const QString items = QStringLiteral("2120|^650|>910");
    // The item rows come before the count; the free rows follow it, in the same columns.
    for (const CheckItemRow& r : c.rows) pv.PrintTable(items, QString(), printable(r.text()));
    rule();
    pv.setCurrentY(pv.CurrentY() + 50);
    paragraph(QStringLiteral("<共計:") + plainNumber(c.itemCount) + QStringLiteral("個>"));
    for (const CheckItemRow& r : c.freeRows) pv.PrintTable(items, QString(), printable(r.text()));

    pv.setCurrentY(pv.CurrentY() + 100);
    pv.setFontSize(13);
    pv.setFontBold(true);
    pv.setTableBorder(0);
    pv.setTextAlign(6);
    const QString totals = QStringLiteral(">2400|>1200;");
    // Each total is one table row of caption and amount with "元" appended. The caption is passed
    // through printable() together with the amount.
    const auto total = [&](const QString& caption, const QString& amount) {
        pv.PrintTable(totals, QString(), printable(caption + QLatin1Char('|') + amount + QStringLiteral("元;")), true);
    };
    // Card type "4" also shows the member balance after the deduction and on a member top-up.
    const bool fourCard = CustCheckType == QLatin1String("4");
    if (c.prepaidSum != 0) total(QStringLiteral("預代收:"), FormatAmt(c.prepaidSum));
    if (c.service > 0) total(QStringLiteral("服務費:"), FormatAmt(c.service));
    if (c.discount > 0)
        total(noPreviewDiscountCaption(c.remark, GetSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QStringLiteral("chkNoDiscountNote")) ==
                                                     QLatin1String("Y")),
              QLatin1Char('-') + FormatAmt(c.discount));
    if (c.deductSum != 0) total(QStringLiteral("抵扣額:"), FormatAmt(c.deductSum));
    if (c.tax > 0) total(QString(), FormatAmt(c.tax));
    // The deduction prints with a minus sign in front of its formatted amount.
    if (c.deductAmt != 0) {
        total(DeductCaption, QLatin1Char('-') + FormatAmt(c.deductAmt));
        if (fourCard) total(QStringLiteral("餘額"), FormatAmt(c.balance));
    }
    if (c.tableName == QStringLiteral("會員加值") && fourCard) total(QStringLiteral("餘額"), FormatAmt(c.balance));
    total(QStringLiteral("結帳額:"), FormatAmt(c.checkAmt));
    pv.setTableBorder(0);
    pv.setCurrentY(pv.CurrentY() + 50);

    // The amount as a Code 39 picture where a barcode font would have
    // printed "*" amount "*"; never for an amount it cannot show whole.
    const QString data = amountBarcodeData(c.checkAmt);
    // The picture is built first only to learn its width. For example, a 100-module picture spans
    // 1500 twips from x = 500. When the picture cannot be built, nothing is drawn, but the space
    // is still reserved.
    if (!data.isEmpty()) {
        const BarcodePicture pic = makeBarcodePicture(BarcodeSymbology::Code39, data.toLatin1());
        const double top = pv.CurrentY();
        if (pic.ok() && !pv.DrawBarcode(BarcodeSymbology::Code39, data.toLatin1(), 500, top, 500 + pic.image.width() * kBarcodeModule,
                                        top + kBarcodeHeight))
            throw QdxError(ErrInvalidArgument, pv.ErrorText());
        // Y moves past the full bar height, 1020 twips, whether or not the bars were drawn.
        pv.setCurrentY(top + kBarcodeHeight);
        pv.WriteText(QStringLiteral("\r\n"));
    }

    if (!c.breakdown.isEmpty()) {
        pv.setFontSize(11);
        pv.setCurrentX(50 + form.LeftOffset);
        pv.setCurrentY(pv.CurrentY() + 50);
        paragraph(c.breakdown);
    }
    pv.setFontBold(true);
    pv.setTextAlign(6);
    pv.setFontSize(10);
    pv.setCurrentY(pv.CurrentY() + 250);
    if (!c.custNo.isEmpty() && (c.payLabel == QStringLiteral("(複式)") || c.payLabel == QStringLiteral("(公司招待)")))
        paragraph(QStringLiteral(" SIGN:[") + c.custNo + QStringLiteral("] "));
    drawSlipRemarkLines(pv);
    pv.setCurrentY(pv.CurrentY() + 100);
    pv.setCurrentX(50 + form.LeftOffset);
    pv.setFontBold(false);
    pv.setFontSize(10);
    paragraph(QLatin1Char(' ') + SlipRemark);
    if (!c.movementLines.isEmpty()) {
        pv.setCurrentY(pv.CurrentY() + 100);
        pv.setFontBold(false);
        pv.setFontSize(11);
        for (const QString& l : c.movementLines) paragraph(l);
    }
    // The table border returns to 4 after the document has ended. The result is true only if the
    // control printed and recorded no errors in the document.
    const bool printed = pv.EndDocument();
    pv.setTableBorder(4);
    return printed && pv.errorsInDocument() == 0;
}

} // namespace qdx
