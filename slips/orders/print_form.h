// The order print form: its printing control set up for the drawn layouts,
// the layout values they place their lines by, its printer check and its
// handler of the control's errors, and the guest checks' head values and
// status panel. It is shown only as the preview of a guest check
// (platform/print_preview.h).
#pragma once

#include "common/globals.h"
#include "platform/print_view.h"

#include <QImage>
#include <QString>
#include <QVariant>

namespace qdx {

// A status-bar panel: its caption and flood percentage.
struct StatusPanel {
    QString caption;
    int floodPercent = 0;
};

// Shows a text on a status panel with a full flood bar, beeps, waits 0.2 s
// and empties the bar. Without a display the text goes to standard error
// and nothing waits.
void DispElaMsg(StatusPanel& panel, const QString& text, int beeps = 2);

class OrderPrintForm {
public:
    // Runs the form's load event. `logoPath` is the picture file that
    // replaces the built-in logo when it exists: by default the common
    // initialisation's check logo (empty on the slip road).
    explicit OrderPrintForm(const QString& logoPath = CheckLogoPath);

    PrintView& view() { return vsp_; }

    // True when the name is one of the control's devices, compared exactly
    // (case and blanks count).
    bool IsPrinterInstalled(const QString& printer);

    // Layout values in twips, set by the load event.
    int LeftOffset = 0;
    int TopOffset = 0;
    int LineWidth = 0;
    int PageFootY = 0;
    QImage imgLogo;

    // Order-slip state of this form object: the title of the last order
    // slip (a copy prints it again), the order time of the paged slips'
    // header, and the service rate in percent (held empty: no charge).
    // Unloading keeps them; only a new form object starts empty.
    QString OrderSlipTitle;
    QString OrderSlipTime;
    QString ServiceRate;
    // The number of the last kitchen slip printed by port (public).
    qint64 KPortSlipNo = 0;

    // Unloads the form and loads it again: the load event runs afresh (the
    // preview goes off); the order-slip state stays.
    void reload() { formLoad(QString()); }

    // The check head: set by the guest-check layouts while they read a check
    // and read by the form's head and tail routines. They keep the last
    // check's values; resetCheckHead clears the ones a run may not set.
    QVariant HeadCheckNo, HeadBillTime, HeadOrderPID, HeadCustTotal, HeadCheckAmt, HeadServID, HeadUserID, HeadVIPNo,
        HeadPayLabel;
    void resetCheckHead();

    // The status bar's panel.
    StatusPanel elaMsg;

private:
    void formLoad(const QString& logoPath);
    // The control's error event: its text in a box with an OK button.
    void vspError();
    PrintView vsp_;
};

// The left offset that a TMXLT setting gives: 90 when it is empty or below
// 0 or above 300; a text that does not start with a number reads as 0.
int leftOffsetFromSetting(const QString& value);

// The printer test of the print forms: True when the name is one of the
// control's devices, compared exactly; a failure reading the device list is
// shown ("IsPrinterInstalled") and gives False.
bool printerInstalledOn(PrintView& vsp, const QString& printer);

// The form's default instance, made (and loaded) on first use.
OrderPrintForm& defaultOrderPrintForm();

} // namespace qdx
