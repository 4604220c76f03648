/*
 * Builds ESC/POS tickets that carry QR codes. It sends them either as raw jobs to a printer share
 * or queue, or as documents through the default order print form's control on CPrinter. Each
 * public routine runs inside trapped under its own error name, so a thrown error gives false.
 * sendToShare tells a failed open, which is logged and shown with the caller's message, apart from
 * a failed write, which is shown as an error.
 */
#include "slips/orders/order_reader.h"
#include "slips/orders/qr_slips.h"

#include "common/buffers.h"
#include "common/globals.h"
#include "common/sure_form.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/trap.h"
#include "core/ui.h"
#include "core/val.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "data/recordset.h"
#include "devices/printer_share.h"
#include "devices/qr_code.h"
#include "slips/orders/print_form.h"
#include "slips/orders/ticket_support.h"

namespace qdx {
namespace {

const QString kCaption = QStringLiteral("訊息視窗");

// A ticket as one raw job on the queue of a share. A share that resolves to
// no queue counts as one that cannot be opened. `openFailed` gets the
// message of the failed open; a failed write is shown under `errorName`.
bool sendToShare(const QString& share, const Ticket& ticket, const QString& errorName, const QString& openFailed) {
    QString why;
    const std::optional<QString> dest = shareDestination(share, &why);
    // The error starts as device-unavailable with the resolver's reason. When the share resolves
    // to no queue, that reason is what gets logged.
    RunError err{ErrDeviceUnavailable, why};
    bool opened = false;
    if (dest && sendTicketToJob(*dest, ticket, err, &opened)) return true;
    if (opened) {
        ShowError(errorName, err);
        return false;
    }
    LogError(errorName, err);
    MsgText = openFailed;
    frmSure().SHOWMSG(MsgText, kCaption, QStringLiteral("N"), nullptr, QStringLiteral("確定"), QStringLiteral("取消"));
    return false;
}

} // namespace

bool PrintTagFans(QString& pvOrderPID, const QString& pvPrinter) {
    const QString errorName = QStringLiteral("frmTM88II_PrintTagFans");
    return trapped(errorName, [&] {
        QString addLine;
        // The number of blank lines before the code is TagFansAddLine plus one, or 1 without the
        // parameter; for example, "2" gives 3.
        const int feedLines = getParamValue(QStringLiteral("TagFansAddLine"), addLine) ? int(Val(addLine)) + 1 : 1;
        // A name that starts with two backslashes is used as it stands; otherwise the local share
        // of the name is used, with "CPrinter" when the name is empty.
        const QString share = pvPrinter.startsWith(QLatin1String("\\\\")) ? pvPrinter
                              : localShare(pvPrinter.isEmpty() ? QStringLiteral("CPrinter") : pvPrinter);
        // The order id goes in as a value: "&" or "#" in it cannot add a field.
        const QString url = tagFansBaseUrl() + QStringLiteral("?noteId=&_stationId=&_storeId=&notagfans=1&kiosk=1&nickName=") +
                            urlValue(pvOrderPID) + QStringLiteral("&orderdate=") + Now().toString(QStringLiteral("yyyy-MM-dd_HH:mm:ss"));
        Ticket t;
        t.init().align(Align::Centre);
        for (int i = 0; i < feedLines; ++i) t.crlf();
        t.qr(QRCodeCmd(50, 4, 49, URLEncode(url))).crlf().crlf().align(Align::Left).text(dashes42());
        return sendToShare(share, t, errorName,
                           QStringLiteral("連線共享印表機異常 LPT2: ") + share + QStringLiteral("，請確認本機印表機CPrinter是否有設定共享"));
    }, false);
}

bool DWMorv_PrintQRCode(const QString& pvPrinter, const QString& pvOrderPID, bool pbCut) {
    const QString errorName = QStringLiteral("frmTM88II_DWMorv_PrintQRCode");
    return trapped(errorName, [&] {
        QString survey;
        getParamValue(QStringLiteral("DWMorvQRCode"), survey);
        // Without DWMorvQRCode nothing prints; the message is logged and shown.
        if (survey.isEmpty()) {
            MsgText = QStringLiteral("DWMorv_PrintQRCode: 沒有設定參數DWMorvQRCode.");
            WriteLog(MsgText);
            frmSure().SHOWMSG(MsgText, QString(), QStringLiteral("N"), nullptr, QStringLiteral("確定"), QStringLiteral("取消"));
            return false;
        }
        OrderPrintForm& form = defaultOrderPrintForm();
        QString printer;
        getParamValue(QStringLiteral("DWMorvPrinter"), printer);
        // DWMorvPrinter is used when it is set and installed, else pvPrinter. Only when pvPrinter
        // is empty does the KP OPrinter setting apply, and it must be installed; pvPrinter itself
        // is not checked.
        if (printer.isEmpty() || !form.IsPrinterInstalled(printer)) {
            printer = pvPrinter;
            if (printer.isEmpty()) {
                printer = kpPrinterSetting("OPrinter");
                if (!form.IsPrinterInstalled(printer)) {
                    WriteLog(QStringLiteral("DWMorv_PrintQRCode 沒有安裝印表機:") + printer);
                    return false;
                }
            }
        }
        QString footer;
        const bool ownFooter = getParamValue(QStringLiteral("DWMorvRemark"), footer);
        // In the survey text, "日期" becomes CurOPDate without its slashes and "桌號" becomes the
        // order id as a URL value.
        const QString text = QString(survey)
                                 .replace(QStringLiteral("日期"), QString(CurOPDate).remove(QLatin1Char('/')))
                                 .replace(QStringLiteral("桌號"), urlValue(pvOrderPID));
        WriteLog(QStringLiteral("QRCode:") + text);

        Ticket t;
        t.init().align(Align::Centre).line(QStringLiteral("桌:") + pvOrderPID, LineEnd::Lf).lf();
        t.qr(GEN_QRCode_UTF8(50, 4, 49, text)).lf().text(dashes42());
        // DWMorvRemark splits at backslashes into one line each. A parameter that is present but
        // empty still prints one empty line.
        const QStringList lines = ownFooter ? footer.split(QLatin1Char('\\')) : QStringList{QStringLiteral("請用手機掃描, 進行問卷調查")};
        for (const QString& l : lines) t.line(l, LineEnd::Lf);
        t.feed(4);
        if (pbCut) t.escCut();
        t.init();

        RunError err;
        bool opened = false;
        if (sendTicketToJob(printer, t, err, &opened)) return true;
        if (opened) {
            ShowError(errorName, err);
        } else {
            LogError(errorName, err);
            // A failed open is only logged and shown as "open error"; a failed write is shown
            // under the error name.
            MsgBox(QStringLiteral("open error"));
        }
        return false;
    }, false);
}

bool PrintMKTQRCode() {
    const QString errorName = QStringLiteral("frmTM88II_PrintMKTQRCode");
    return trapped(errorName, [&] {
        QStringList remarks;
        // The list always holds four entries, so every remark prints as its own line, empty or
        // not.
        for (int i = 1; i <= 4; ++i) {
            QString r;
            getParamValue(QStringLiteral("MKTQRCodeRemark%1").arg(i), r);
            remarks.append(r.trimmed());
        }
        ParamRow row;
        // A missing parameter row returns false with no message. The row's name is the heading and
        // its value is the code data.
        if (!readParamRow(QStringLiteral("PrintMKTQRCode"), row)) return false;
        const QString& heading = row.name;
        const QString& data = row.value;

        const QString server = qrSlipSetting("ServerName", ComputerName);
        // The share is "\\server\CPrinter", where the server comes from the setting, with the
        // computer's name as the default.
        const QString share = QStringLiteral("\\\\") + server + QStringLiteral("\\CPrinter");
        Ticket t;
        t.init().align(Align::Centre).line(heading, LineEnd::Lf).qr(QRCodeCmd(50, 7, 49, data));
        // The second init comes after the code, and left alignment is set again before the dashes.
        t.init().align(Align::Left).text(dashes42());
        for (const QString& r : remarks) t.line(r, LineEnd::Lf);
        t.feed(4).escCut();
        return sendToShare(share, t, errorName,
                           QStringLiteral("連線共享印表機異常 LPT2: ") + share + QStringLiteral("，請確認電腦名稱：") + server +
                               QStringLiteral("，印表機CPrinter是否有設定共享"));
    }, false);
}

namespace {

bool printOnCPrinter(const Ticket& t, const QString& errorName, bool plainPosition) {
    return trapped(errorName, [&] {
        return printTicketDocument(defaultOrderPrintForm(), t, errorName, [plainPosition](PrintView& pv) {
            pv.setDeviceName(QStringLiteral("CPrinter"));
            // Only TestQR asks for this plain position, with X and the left margin at zero and
            // text align 6.
            if (plainPosition) {
                pv.setCurrentX(0);
                pv.setMarginLeft(0);
                pv.setTextAlign(6);
            }
        });
    }, false);
}

} // namespace

bool Print_UMRoke_QRCode(const QString& psText, const QString& psCode) {
    Ticket t;
    t.init().align(Align::Centre).line(QStringLiteral("  ") + psText);
    // The code is stored blank-padded to 300 bytes; the printer's own model,
    // size and level apply.
    t.qrApart(ColumnLine().left(psCode, 300).take().raw());
    return printOnCPrinter(t, QStringLiteral("frmTM88II_Print_UMRoke_QRCode"), false);
}

bool TestQR() {
    Ticket t;
    t.init().align(Align::Centre).line(QStringLiteral("Test QRCode"));
    // The test prints a fixed code, then a rule and a line of text, through the same CPrinter
    // path.
    t.qrApart(QByteArrayLiteral("ABCDEFG_Dravenk"));
    t.line(QString(23, QLatin1Char('-'))).line(QStringLiteral("Hello Line1"));
    return printOnCPrinter(t, QStringLiteral("frmTM88II_TestQR"), true);
}

} // namespace qdx
