#include "slips/orders/order_reader.h"
#include "slips/orders/short_slips.h"

#include "common/sure_form.h"
#include "core/flag.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/trap.h"
#include "data/qdx6_settings.h"
#include "platform/print_preview.h"
#include "platform/settings_store.h"

namespace qdx {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString kpSetting(const char* key) { return GetSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QString::fromLatin1(key)); }

// Runs one short slip: its body draws between BeginDocument and the end; a
// slip with a preview caption is shown when the control holds it for
// preview. A failure is recorded under the slip's name, and a document
// stopped half way is thrown away.
template <class F>
bool shortSlip(OrderPrintForm& form, const char* name, const char* previewCaption, F&& body) {
    PrintView& pv = form.view();
    const QString errorName = QStringLiteral("frmTM88II_") + QString::fromLatin1(name);
    const bool done = trappedLogged(errorName, [&] {
        if (!body(pv)) return false;
        if (!pv.EndDocument()) {
            LogError(errorName, RunError{pv.Error() ? pv.Error() : int(ErrDeviceIO), pv.ErrorText()});
            return false;
        }
        if (previewCaption && pv.Preview()) showPrintPreview(pv, QString::fromUtf8(previewCaption));
        return true;
    }, false);
    pv.KillDocument();
    return done;
}

// A short rule from the current position to x 3600.
void shortRule(PrintView& pv) { pv.DrawLine(pv.CurrentX(), pv.CurrentY(), 3600, pv.CurrentY()); }
void down(PrintView& pv, double twips) { pv.setCurrentY(pv.CurrentY() + twips); }

void startShortSlip(PrintView& pv, double y) {
    pv.BeginDocument();
    pv.setSpacingValue(50);
    pv.setLineSpacing(110);
    pv.setTextAlign(6);
    pv.setCurrentX(500);
    pv.setCurrentY(y);
}

// The head of the number slips: a first line at 12 points, a short rule,
// and the number line's font, 20 points bold.
void numberSlipHead(PrintView& pv, const QString& firstLine) {
    startShortSlip(pv, 300);
    pv.setFontSize(12);
    pv.WriteText(firstLine + kCrLf);
    down(pv, 50);
    pv.setCurrentX(500);
    shortRule(pv);
    down(pv, 200);
    pv.setFontSize(20);
    pv.setFontBold(true);
}

} // namespace

QString callNumberOf(const QString& orderPID) { return orderPID.right(2).replace(QLatin1Char('-'), QLatin1Char('0')); }

bool PrintToGo(OrderPrintForm& form, const QString& tblName, const QString& tblSeq, const QString& orderTime, bool preview) {
    // The control's own preview setting decides; the argument never does.
    Q_UNUSED(preview);
    return shortSlip(form, "PrintToGo", "號碼單預覽", [&](PrintView& pv) {
        pv.setDeviceName(kpSetting("ToGoPrinter"));
        numberSlipHead(pv, QStringLiteral("<號碼單>") + (orderTime.isEmpty() ? QString() : QStringLiteral(" 點單時間:") + orderTime));
        if (HideTimeMark != QLatin1String("P")) pv.WriteText(QStringLiteral("  序號: ") + tblSeq + kCrLf);
        pv.setCurrentX(500);
        down(pv, 100);
        pv.setFontBold(true);
        pv.setFontSize(18);
        pv.WriteText(QStringLiteral("  ") + tblName + kCrLf);
        pv.setCurrentX(500);
        down(pv, 100);
        pv.setFontSize(12);
        pv.WriteText(QStringLiteral("  <") + CurOPDate + QStringLiteral(">") + kCrLf);
        return true;
    });
}

bool PrintSeatNote(OrderPrintForm& form, const QString& tblName, const QString& tblSeq, const QString& orderTime,
                   const QString& vipNo, const QString& vipName, const QString& custMark) {
    Q_UNUSED(tblSeq);
    Q_UNUSED(orderTime);
    return shortSlip(form, "PrintSeatNote", nullptr, [&](PrintView& pv) {
        const QString printer = kpSetting("OPrinter");
        if (printer.isEmpty()) {
            MsgText = QStringLiteral("未設定點單印表機, 無法列印");
            frmSure().SHOWMSG(MsgText, QString(), QStringLiteral("N"));
            return false;
        }
        pv.setDeviceName(printer);
        startShortSlip(pv, 500);
        pv.setFontName(QStringLiteral("新細明體"));
        pv.setFontSize(14);
        pv.WriteText(QStringLiteral("<入座單>") + kCrLf);
        down(pv, 50);
        pv.DrawLine(pv.CurrentX() + 50, pv.CurrentY(), 2850, pv.CurrentY());
        pv.setFontSize(12);
        pv.setCurrentX(500);
        down(pv, 200);
        const std::pair<const char*, QString> lines[] = {
            {"桌號:  ", tblName}, {"會員:  ", vipName}, {"卡號:  ", vipNo}, {"卡別:  ", custMark}};
        for (const auto& [caption, value] : lines) {
            pv.setCurrentX(500);
            pv.WriteLine(QString::fromUtf8(caption) + value);
        }
        pv.DrawLine(pv.CurrentX() + 50, pv.CurrentY(), 2850, pv.CurrentY());
        pv.setCurrentX(500);
        down(pv, 100);
        pv.setFontSize(10);
        pv.WriteText(Now().toString(QStringLiteral("yy/MM/dd HH:mm")) + kCrLf);
        return true;
    });
}

bool PrintCallNo(OrderPrintForm& form, const QString& printer, const QString& checkNo) {
    return shortSlip(form, "PrintCallNo", nullptr, [&](PrintView& pv) {
        pv.setDeviceName(printer);
        QString orderPID, tblName;
        readFirstOrderTableOfCheck(checkNo.trimmed(), orderPID, tblName);
        // The number line at the take-away number's size, 20 points bold,
        // where the classic form left it at 0 points.
        numberSlipHead(pv, QStringLiteral(" "));
        if (flagOn(HideTimeMark))
            pv.WriteText(QStringLiteral("  ") + tblName + QStringLiteral(" - ") + callNumberOf(orderPID) + kCrLf);
        else
            pv.WriteText(QStringLiteral(" ") + orderPID + kCrLf);
        pv.setCurrentX(500);
        down(pv, 100);
        shortRule(pv);
        pv.setFontBold(false);
        pv.setFontSize(12);
        down(pv, 100);
        pv.WriteLine(QStringLiteral("  < ") + CurOPDate + QLatin1Char(' ') + Now().toString(QStringLiteral("HH:mm")) + QStringLiteral(" >"));
        return true;
    });
}

} // namespace qdx
