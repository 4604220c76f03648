/*
 * Sets up the order print form. The constructor loads a replacement logo and runs the load step,
 * which fixes the layout values in twips and configures the print control, and it routes the
 * control's error event to a message box. Also here are the printer check, the status-panel
 * message helper and the default form, made once on first use and shared by the slip calls.
 */
#include "slips/orders/print_form.h"

#include "common/files.h"
#include "core/log.h"
#include "core/ui.h"
#include "core/val.h"
#include "core/trap.h"
#include "platform/settings_store.h"

#include <QThread>

#include <cmath>
#include <cstdio>

namespace qdx {

int leftOffsetFromSetting(const QString& value) {
    if (value.isEmpty()) return 90;
    const double v = Val(value);
    if (v < 0 || v > 300) return 90;
    // For example, "120.5" gives 120, while "-5" and "400" both give 90.
    return static_cast<int>(std::nearbyint(v));   // whole twips, halves to even
}

OrderPrintForm::OrderPrintForm(const QString& logoPath) {
    vsp_.onError = [this](PrintView&) { vspError(); };
    formLoad(logoPath);
}

void OrderPrintForm::formLoad(const QString& logoPath) {
    // A logo that cannot be loaded leaves the built-in one.
    if (!logoPath.isEmpty() && FileExists(logoPath)) {
        QImage logo(logoPath);
        if (!logo.isNull()) imgLogo = logo;
    }
    trapped(QStringLiteral("Form_Load"), [&] {
        TopOffset = 100;
        LineWidth = 3680;
        PageFootY = 8000;
        // LeftOffset must be set before the margin below, which takes its value.
        LeftOffset = leftOffsetFromSetting(GetSetting(QStringLiteral("QDX6"), QStringLiteral("TM"), QStringLiteral("TMXLT")));

        vsp_.setSetupFlagA(true);
        vsp_.setOrientation(0);
        vsp_.setTableBorder(10);
        vsp_.setMarginLeft(LeftOffset);
        vsp_.setFontName(QStringLiteral("細明體"));
        vsp_.setPreview(false);
        vsp_.setSetupFlagB(false);
        vsp_.setSetupFlagA(false);
        vsp_.setMarginRight(0);
        vsp_.setMarginTop(0);
        vsp_.setMarginBottom(0);
    });
}

bool printerInstalledOn(PrintView& vsp, const QString& printer) {
    return trapped(QStringLiteral("IsPrinterInstalled"), [&] { return vsp.HasDevice(printer); }, false);
}

bool OrderPrintForm::IsPrinterInstalled(const QString& printer) { return printerInstalledOn(vsp_, printer); }

void OrderPrintForm::vspError() {
    trapped(QStringLiteral("frmTM88II_vsp_Error"), [&] {
        MsgBox(vsp_.ErrorText(), vbOKOnly, ProgramTitle());
    });
}

void OrderPrintForm::resetCheckHead() {
    // A check without lines and orders cannot set the order id; it must not
    // print the previous check's.
    HeadOrderPID = QString();
}

void DispElaMsg(StatusPanel& panel, const QString& text, int beeps) {
    trapped(QStringLiteral("DispElaMsg"), [&] {
        panel.caption = text;
        panel.floodPercent = 100;
        // Without a display, the text goes to standard error and the bar empties at once, with no
        // beeps and no wait.
        if (isHeadless()) {
            std::fprintf(stderr, "%s\n", text.toUtf8().constData());
            panel.floodPercent = 0;
            return;
        }
        DoEvents();
        for (int i = 0; i < beeps; ++i) Beep();
        QThread::msleep(200);
        panel.floodPercent = 0;
    });
}

OrderPrintForm& defaultOrderPrintForm() {
    // The form is made once and never deleted, so its slip title and KPortSlipNo last for the
    // whole process.
    static OrderPrintForm* form = new OrderPrintForm();
    return *form;
}

} // namespace qdx
