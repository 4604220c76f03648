/*
 * Prints the template promotions, vouchers and port tickets of the order print form. Most build a
 * Ticket, a recorded chain of printer commands and drawing steps, and pass it to
 * printTicketDocument. Each run is wrapped in trapped under its own error name with false as the
 * fallback result. Print_PromoTK sends a raw QR job first and then a drawn document on the same
 * printer. Print_TK_TORVAN writes to a port in stages, renaming its error name at each stage, and
 * Print_Promo_ZX sends one ticket to a port. Voucher numbers come from takeVoucherNumber; on
 * failure, voucherNumber writes an application-log row and sets TmpValue to "0".
 */
#include "slips/orders/tickets.h"

#include "common/buffers.h"
#include "common/format.h"
#include "common/format_settings.h"
#include "common/sure_form.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/trap.h"
#include "data/ap_log.h"
#include "data/qdx6_settings.h"
#include "devices/channel_factory.h"
#include "devices/qr_code.h"
#include "platform/program_paths.h"
#include "slips/orders/order_family_writer.h"
#include "slips/orders/print_form.h"
#include "slips/orders/ticket_support.h"

namespace qdx {
namespace {

// The template of a ticket kind, as text; nothing when the name is not a
// plain file name or the file is missing.
std::optional<QString> templateText(const QString& fileName, const QString& caller) {
    // An invalid name and a missing or unreadable file both end here as nothing; the difference
    // shows only in the log or error record.
    const std::optional<QString> path = datTemplatePath(fileName, caller);
    if (!path) return std::nullopt;
    const std::optional<QByteArray> bytes = readTemplate(*path, caller);
    if (!bytes) return std::nullopt;
    // Template files are decoded from CP950 bytes.
    return fromCp950(*bytes);
}

// A settled document set-up of the template tickets.
void templateSetup(PrintView& pv, const QString& printer) {
    // These values are applied inside printTicketDocument's setup, before BeginDocument. The left
    // margin is 0 and the right margin is 100.
    pv.setDeviceName(printer);
    pv.setCurrentX(0);
    pv.setMarginLeft(0);
    pv.setMarginRight(100);
    pv.setTextAlign(6);
}

Ticket& boldAtSize(Ticket& t, int size) {
    // The size is captured by value, because the step runs later when the ticket is drawn, not at
    // this call.
    return t.draw([size](PrintView& pv) {
        pv.setFontBold(true);
        pv.setFontSize(size);
    });
}

// For example, zeroPadded(42, 7) gives "0000042". A number longer than `digits` is not cut:
// zeroPadded(12345678, 7) gives "12345678".
QString zeroPadded(qint64 n, int digits) { return QStringLiteral("%1").arg(n, digits, 10, QLatin1Char('0')); }

// What a template promotion reads before it prints; nothing when its
// template is missing.
struct PromoInputs {
    int size = 10;
    QString qr;
    QString text;
    QString printer;
};

// The font size and QR code are read first. The template is psType + ".TXT", so psType must itself
// be a plain file name: "A/B" is rejected and the whole promotion returns nothing.
std::optional<PromoInputs> promoInputs(OrderPrintForm& form, const QString& psType, const QString& errorName) {
    PromoInputs in;
    in.size = promoFontSize();
    in.qr = promoQRCode();
    const std::optional<QString> text = templateText(psType + QStringLiteral(".TXT"), errorName);
    if (!text) return std::nullopt;
    in.text = *text;
    // The printer is resolved only after the template was found, and it never fails, falling back
    // to "CPrinter".
    in.printer = receiptPrinter(form);
    return in;
}

// The stored-logo promotions: one document of passthrough bytes and text.
bool printTemplatePromo(const QString& psType, const QString& errorName) {
    return trapped(errorName, [&] {
        OrderPrintForm& form = defaultOrderPrintForm();
        const std::optional<PromoInputs> in = promoInputs(form, psType, errorName);
        if (!in) return false;
        Ticket t;
        boldAtSize(t, in->size);
        // The stored graphic selected by the first key pair is printed above the centred type
        // name; another key pair is used after the text.
        t.init().align(Align::Centre).nvGraphic(0x20, 0x20).line(psType).crlf();
        // The QR code is printed only when PromoQRCode is not empty.
        if (!in->qr.isEmpty()) t.qrApart(toCp950(in->qr).raw(), 7);
        // The template text gets one leading space, and the ticket ends with four feeds.
        t.crlf().paragraph(QStringLiteral(" ") + in->text).nvGraphic(0x20, 0x21).feed(4);
        return printTicketDocument(form, t, errorName, [&](PrintView& pv) { templateSetup(pv, in->printer); });
    }, false);
}

// A voucher number drawn from "TK"; on failure the application-log row
// and TmpValue 0.
std::optional<qint64> voucherNumber(const QString& issuer, const QString& failure, const QString& function) {
    // A number drawn successfully is returned unchanged.
    if (const std::optional<qint64> n = takeVoucherNumber(issuer)) return n;
    // The failure message is the caller's text followed by OPDateNoBy. It is stored in the shared
    // MsgText before being written to the application log.
    MsgText = failure + OPDateNoBy;
    WriteAPLog(programId(), function, MsgText);
    // TmpValue is set to "0" so that code reading TmpValue after the call sees that no number was
    // issued.
    TmpValue = QStringLiteral("0");
    return std::nullopt;
}

} // namespace

bool Print_PromoTK(const QString& psType) {
    const QString errorName = QStringLiteral("frmTM88II_Print_PromoTK");
    return trapped(errorName, [&] {
        OrderPrintForm& form = defaultOrderPrintForm();
        const std::optional<PromoInputs> in = promoInputs(form, psType, errorName);
        if (!in) return false;
        const QString& printer = in->printer;

        Ticket job;
        // The first job is sent raw: the centred type name, a QR code built from PromoQRCode, and
        // a 42-dash rule. It ends with init again, so the printer is reset before the driver-drawn
        // part.
        job.init().align(Align::Centre).line(psType).qr(GEN_QRCode_UTF8(50, 4, 49, in->qr)).crlf().line(dashes42()).init();
        RunError err;
        bool opened = false;
        // `opened` separates the two failures. When the job was opened and then failed, the error
        // is shown. When it never opened, the error is only logged and a message box names the
        // printer.
        if (!sendTicketToJob(printer, job, err, &opened)) {
            if (opened) {
                ShowError(errorName, err);
            } else {
                LogError(errorName, err);
                MsgText = QStringLiteral("Printer Error:") + printer;
                frmSure().SHOWMSG(MsgText, QStringLiteral("訊息視窗"), QStringLiteral("Y"), nullptr, QStringLiteral("確定"),
                                  QStringLiteral("取消"));
            }
            return false;
        }
        // The template text follows the QR ticket, drawn by the printer's driver.
        Ticket drawn;
        // The second document carries the template text in bold at the promotion font size, with
        // one leading space.
        boldAtSize(drawn, in->size).paragraph(QStringLiteral(" ") + in->text);
        // Unlike templateSetup, only the device and the alignment are set here; margins keep
        // whatever the view already holds.
        return printTicketDocument(form, drawn, errorName, [&](PrintView& pv) {
            pv.setDeviceName(printer);
            pv.setTextAlign(6);
        });
    }, false);
}

bool Print_WAF_Promo(const QString& psType) { return printTemplatePromo(psType, QStringLiteral("frmTM88II_Print_WAF_Promo")); }

bool Print_TK_VUL(const QString& psType) { return printTemplatePromo(psType, QStringLiteral("frmTM88II_Print_TK_VUL")); }

bool Print_PromoTK_2Z7Q(const QString& psType, const QString& pvCheckNo, const QString& pvRemarkL1) {
    const QString errorName = QStringLiteral("frmTM88II_PrintPromoTK");
    return trapped(errorName, [&] {
        const int size = promoFontSize();
        const QString qr = promoQRCode();
        OrderPrintForm& form = defaultOrderPrintForm();
        // Unlike receiptPrinter there is no fallback: an empty CPrinter setting, or one the form
        // does not report as installed, ends the slip with a log line and False.
        const QString printer = kpPrinterSetting("CPrinter");
        if (printer.isEmpty()) {
            WriteLog(QStringLiteral("未設定帳單印表機"));
            return false;
        }
        if (!form.IsPrinterInstalled(printer)) {
            WriteLog(QStringLiteral("未安裝帳單印表機:") + printer);
            return false;
        }
        std::optional<QByteArray> lines;
        // A bad template name or a missing file is not fatal; the ticket then prints without the
        // template lines.
        if (const std::optional<QString> path = datTemplatePath(psType + QStringLiteral(".TXT"), errorName)) lines = readTemplate(*path, errorName);

        Ticket t;
        boldAtSize(t, size);
        t.init().align(Align::Centre).nvGraphic(0x30, 0x30).crlf().line(psType);
        if (!qr.isEmpty()) t.qrApart(toCp950(qr).raw(), 7);
        t.crlf().align(Align::Left);
        // The table border is set to 0, so the rows below print without frames.
        t.draw([](PrintView& pv) { pv.setTableBorder(0); });
        const QString format = QStringLiteral("<3500;");
        if (lines)
            for (const Cp950Bytes& l : cp950Lines(*lines)) t.tableRow(format, fromCp950(l));
        t.tableRow(format, QStringLiteral("[消費日期]") + Today().toString(QStringLiteral("yyyy-MM-dd")));
        t.tableRow(format, QStringLiteral("[帳單號]") + pvCheckNo);
        t.tableRow(format, QStringLiteral("[店代號]") + CurStoreID);
        // The remark row is added only when pvRemarkL1 is not empty.
        if (!pvRemarkL1.isEmpty()) t.tableRow(format, pvRemarkL1);
        // Two rows of "." follow as the slip's trailing space.
        t.tableRow(format, QStringLiteral(".\r\n")).tableRow(format, QStringLiteral(".\r\n"));
        return printTicketDocument(form, t, errorName, [&](PrintView& pv) { templateSetup(pv, printer); });
    }, false);
}

bool Print_TK_D100KEF(const QString& pvPrinter, const QString& pvPOHead, const QString& pvCheckNo) {
    const QString errorName = QStringLiteral("frmTM88II_Print_TK_D100KEF");
    return trapped(errorName, [&] {
        const int size = promoFontSize();
        // The voucher number is drawn before anything is built; a failure returns False with
        // nothing printed.
        const std::optional<qint64> n =
            voucherNumber(QStringLiteral("D100KEF"), QStringLiteral("商品券100自動跳號錯誤:"), QStringLiteral("GetNextXXNo"));
        if (!n) return false;
        // For example, pvPOHead "A" and number 42 give voucher "A0000042".
        const QString voucher = pvPOHead + zeroPadded(*n, 7);
        // The expiry is 61 days after today, formatted with the Calendar setting.
        const QString expiry = FormatDate(Today().addDays(61), Calendar);
        QString rules;
        // The path is built from a fixed name, so it skips datTemplatePath. A missing file gives
        // the nine built-in rules joined with CRLF.
        if (const std::optional<QByteArray> file = readTemplate(datFolder() + QStringLiteral("/TK_D100KEF.TXT"), errorName)) {
            rules = fromCp950(*file);
        } else {
            rules = QStringList{QStringLiteral("1.本券須加蓋本公司店章，始生效力。"), QStringLiteral("2.持本券消費時，不再開立統一發票。"),
                                QStringLiteral("3.本券可換取同等金額之商品, 但不得兌換現金及找零。"), QStringLiteral("4.本券使用影本、塗改、毀損無效。"),
                                QStringLiteral("5.本券使用規則以營業現場公告為準。"), QStringLiteral("6.本券不適用於外帶。"),
                                QStringLiteral("7.本券不可與其他抵用券、折價券合併使用。"), QStringLiteral("8.本券恕下次消費使用。"),
                                QStringLiteral("9.本券適用青櫸亭港式飲茶各分店。")}
                        .join(QStringLiteral("\r\n"));
        }
        // When D100KEFWebLine is missing, the web line prints as an empty paragraph.
        const QString webLine = qrSlipSetting("D100KEFWebLine");
        OrderPrintForm& form = defaultOrderPrintForm();
        // Installation is checked once, before drawing. When pvPrinter is not installed, the
        // device is left as the view already has it.
        const bool installed = form.IsPrinterInstalled(pvPrinter);

        Ticket t;
        // Each call records one drawing step; align, points and bold are captured by value, and
        // the ticket by reference.
        const auto style = [&t](int align, double points, bool bold) {
            t.draw([=](PrintView& pv) {
                pv.setTextAlign(align);
                pv.setFontSize(points);
                pv.setFontBold(bold);
            });
        };
        style(1, 21, true);
        t.paragraph(QStringLiteral("青櫸亭")).paragraph(QStringLiteral("港式飲茶 粵式料理"));
        style(1, 24, true);
        t.paragraph(QStringLiteral("商品券")).paragraph(QStringLiteral("壹佰元")).paragraph(QStringLiteral("NT$100"));
        style(6, 11, true);
        // An empty paragraph separates the amount block from the details, and line spacing 120
        // applies from here on.
        t.paragraph(QString()).draw([](PrintView& pv) { pv.setLineSpacing(120); });
        t.paragraph(QStringLiteral("券號: ") + voucher)
            .paragraph(QStringLiteral("日期: ") + FormatDate(Today(), Calendar))
            .paragraph(QStringLiteral("發出店別: ") + CurStoreID)
            .paragraph(QStringLiteral("帳單號碼: ") + pvCheckNo)
            .draw([](PrintView& pv) { pv.setLineSpacing(120); })
            .paragraph(QStringLiteral("使用說明:"));
        style(6, size, false);
        t.paragraph(QStringLiteral(" ") + rules);
        style(6, size, true);
        t.paragraph(QStringLiteral("[本券使用期限自即日起至 ") + expiry + QStringLiteral("]"));
        style(1, 11, true);
        t.paragraph(QStringLiteral("*** 消費伍佰元限用乙張 ***"));
        style(6, 11, true);
        t.paragraph(QString()).paragraph(webLine);
        // The last step writes "[贈品]" at x 1200, 100 below the current position, at 18 points
        // bold.
        t.draw([](PrintView& pv) {
            pv.setCurrentX(1200);
            pv.setCurrentY(pv.CurrentY() + 100);
            pv.setFontSize(18);
            pv.setFontBold(true);
            pv.WriteText(QStringLiteral("[贈品]"));
        });
        return printTicketDocument(form, t, errorName, [&](PrintView& pv) {
            if (installed) pv.setDeviceName(pvPrinter);
            // The voucher uses margins of 150 on both sides.
            pv.setMarginLeft(150);
            pv.setMarginRight(150);
        });
    }, false);
}

bool Print_TK_TORVAN(const QString& pvPort) {
    // The error name carries the step reached.
    QString errorName = QStringLiteral("frmTM88II_Print_TK_TORVAN01");
    // `fail` reads errorName when it runs, so an error is reported under the stage reached. For
    // example, a failed rules write is reported as frmTM88II_Print_TK_TORVAN12.
    const auto step = [&errorName](const char* s) { errorName = QStringLiteral("frmTM88II_Print_TK_TORVAN") + QLatin1String(s); };
    // The port is made before trapped, so `fail` can close it on any failure path.
    std::unique_ptr<Channel> port = makePortChannel(pvPort);
    const auto fail = [&](const RunError& err) {
        ShowError(errorName, err);
        port->close();
        return false;
    };
    return trapped(errorName, [&] {
        // When the port cannot be opened, the port's own last error is reported.
        if (!port->open()) return fail(port->lastError());
        RunError err;
        step("02");
        Ticket head;
        // The head is the stored graphic for this key pair, followed by a wait of 100.
        head.init().align(Align::Centre).nvGraphic(0x30, 0x20).wait(100);
        step("03");
        if (!writeTicket(*port, head, err)) return fail(err);

        Ticket body;
        // Print mode and kanji mode are set for the two title lines and reset to 0 right after
        // them.
        body.esc([](EscPosWriter& w) { w.printMode(0x30); }).esc([](EscPosWriter& w) { w.kanjiMode(0x0C); });
        body.line(QStringLiteral("兌換券")).line(QStringLiteral("Voucher"));
        body.esc([](EscPosWriter& w) { w.printMode(0); }).esc([](EscPosWriter& w) { w.kanjiMode(0); });
        // The rule here is 34 dashes, not the 42 of the receipt tickets.
        body.align(Align::Left).line(QString(34, QLatin1Char('-')));
        step("11");
        if (!writeTicket(*port, body, err)) return fail(err);

        Ticket rules;
        if (const std::optional<QByteArray> file = readTemplate(datFolder() + QStringLiteral("/TORVAN.txt"), errorName)) {
            // The shop's own file: its lines go out as written.
            for (const Cp950Bytes& l : cp950Lines(*file)) rules.esc([&](EscPosWriter& w) { w.rawLine(l.view(), LineEnd::Lf); });
        } else {
            // The built-in text prints the Chinese terms, a wait of 100, then the English terms.
            rules.crlf();
            for (const char* l : {"兌換地點:", "  TORVAN BISTRO 門市", "兌換時間:", "  限當營業日使用", "兌換說明:",
                                  "  一、本券可兌換(含)400元以下飲品", "     一杯或一瓶", "  二、本券不得與其他兌換券累計使用",
                                  "  三、本券不得找零及補差額", "  四、本券如有遺失、毀損，恕不補發"})
                rules.line(QString::fromUtf8(l));
            rules.wait(100).crlf();
            for (const char* l : {"Terms & Conditon", "1. This voucher is only valid", "   in TORVAN BISTRO Store.",
                                  "2. This voucher can be redeemed", "   for any beverage less than or", "   equal to 400NT.",
                                  "3. This voucher can not be used ", "   with any other offers or ", "   voucher.",
                                  "4. Valid only on the date of issue", "5. This voucher becomes invalid if",
                                  "   damaged or alteredand will not", "   be reissue."})
                rules.line(QString::fromUtf8(l));
            rules.crlf().wait(100);
        }
        step("12");
        if (!writeTicket(*port, rules, err)) return fail(err);

        step("14");
        // The number is drawn only after the head, body and rules are on paper, with OPDateNoBy as
        // the issuer.
        const std::optional<qint64> n =
            voucherNumber(OPDateNoBy, QStringLiteral("兌換券自動跳號錯誤:"), QStringLiteral("GetNextNo"));
        if (!n) {
            // What was written stays on the paper; without a number it is not cut.
            WriteLog(QStringLiteral("兌換券無序號, 未切紙: ") + pvPort);
            port->finish();
            return false;
        }
        step("21");
        Ticket tail;
        // The serial is padded to four digits, so 7 prints as "0007". The tail then feeds and
        // cuts.
        tail.crlf().line(QStringLiteral("  日期: ") + CurOPDate + QStringLiteral(" 序號: ") + zeroPadded(*n, 4)).feedAndCut(0);
        step("22");
        if (!writeTicket(*port, tail, err)) return fail(err);
        // A failed finish is reported like a failed write, under step 22.
        if (!port->finish()) return fail(port->lastError());
        step("99");
        return true;
    }, false);
}

bool Print_Promo_ZX(const QString& pvPrintPort) {
    const QString errorName = QStringLiteral("frmTM88II_Print_Promo_ZX");
    return trapped(errorName, [&] {
        Ticket t;
        // The ticket opens with the stored graphic for key pair 48, 48, centred, and then switches
        // to left alignment for the text.
        t.init().align(Align::Centre).nvGraphic(48, 48).crlf().align(Align::Left);
        t.line(QStringLiteral("霽柚坡麵包工房")).crlf();
        for (const char* l : {"使用說明:", "*生日蛋糕以原價抵扣, 恕無法與其他優惠合併使用", "*優惠券汙損至無法辨識者無效",
                              "*本券無法兌現找零, 遺失不予補發", "*單次消費使用, 不限定顆數, 折扣後當下回收", "*本券使用期限至2018/12/31止", " "})
            t.line(QString::fromUtf8(l));
        // The customer-service number comes from ZXPhone and prints empty when the setting is
        // missing.
        t.line(QStringLiteral("客服專線: ") + qrSlipSetting("ZXPhone")).text(QStringLiteral(" "));
        // The barcode content is ZXProductCode, with a fixed default when the setting is missing.
        const QString code = qrSlipSetting("ZXProductCode", QStringLiteral("0000000000000"));
        t.crlf().align(Align::Centre).esc([&](EscPosWriter& w) {
            // Barcode height, width and the position and font of its human-readable text are set
            // before the barcode itself is sent.
            w.barcodeHeight(80).barcodeWidth(1).hriPosition(2).hriFont(1).barcode(4, toCp950(code));
        });
        // Six feeds and a cut command end the ticket.
        t.feed(6).escCut();
        RunError err;
        // Success returns at once; a failed send is shown under the function's error name.
        if (sendTicketToPort(pvPrintPort, t, err)) return true;
        ShowError(errorName, err);
        return false;
    }, false);
}

} // namespace qdx
