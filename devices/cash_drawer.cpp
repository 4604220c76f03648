/*
 * Opens cash drawers by the route a kind names: a printer's pulse sent as its own raw job, a byte
 * written to a port, or the USB controller. Every route builds one channel per call through the
 * channel factory. Failures are reported under the procedure name each entry point passes in.
 */
#include "devices/cash_drawer.h"

#include "core/log.h"
#include "core/ui.h"
#include "core/val.h"
#include "core/trap.h"
#include "devices/channel_factory.h"
#include "devices/escpos_commands.h"
#include "devices/usb_drawer.h"

#include <cmath>
#include <limits>

namespace qdx {
namespace {

// The pulse as a raw job of its own; nothing else is sent before or after it.
bool kickThroughPrinter(const QString& printer, const QString& procedure) {
    std::unique_ptr<Channel> job = makeRawJobChannel(printer, kDrawerJobName);
    // An open failure is shown to the user in a message box, not written to the error file.
    if (!job->open()) {
        MsgBox(QStringLiteral("Open Printer Error:") + printer);
        return false;
    }
    if (!job->write(DrawerPulseCmd())) {
        LogError(procedure, job->lastError());
        job->close();
        return false;
    }
    if (!job->finish()) {
        LogError(procedure, job->lastError());
        return false;
    }
    return true;
}

enum class WriteFailure { Record, Show };

// Opens a port, writes, closes. A port that cannot be opened is recorded in
// the error file only; a failed write is recorded or shown as the caller's
// routine does it. The port is closed on every way out.
bool writeToPort(const QString& procedure, const QString& port, QByteArrayView bytes, WriteFailure onWrite,
                 bool letEventsRun) {
    std::unique_ptr<Channel> ch = makePortChannel(port);
    if (!ch->open()) {
        LogError(procedure, ch->lastError());
        return false;
    }
    const bool written = ch->write(bytes);
    if (!written) {
        // The error is read before close, so the report is the write's error whatever close does
        // to lastError.
        const RunError err = ch->lastError();
        ch->close();
        if (onWrite == WriteFailure::Show) ShowError(procedure, err);
        else LogError(procedure, err);
        return false;
    }
    // Only OpenCDPortDrawer asks for events to run between the write and finish.
    if (letEventsRun) DoEvents();
    if (!ch->finish()) {
        LogError(procedure, ch->lastError());
        return false;
    }
    return true;
}

} // namespace

qint32 usbDrawerNumber(const QString& text) {
    if (text == QLatin1String("0")) return 0;
    // Under the default rounding mode nearbyint rounds halves to even: "2.5" gives 2, "3.5" gives
    // 4.
    const double rounded = std::nearbyint(Val(text));   // half to even
    // Written as a negated range test so that a NaN, which fails both comparisons, also throws.
    if (!(rounded >= std::numeric_limits<qint32>::min() && rounded <= std::numeric_limits<qint32>::max()))
        throw QdxError(ErrOverflow, QStringLiteral("Overflow (drawer number ") + text + QLatin1Char(')'));
    const auto n = static_cast<qint32>(rounded);
    // A value rounding to 0, such as "0.4" or "00", becomes drawer 7; only the exact text "0"
    // gives drawer 0.
    return n == 0 ? 7 : n;
}

bool OpenCashDrawer(const QString& kind, const QString& target) {
    const QString procedure = QStringLiteral("OpenCashDrawer");
    if (kind == QLatin1String("WINDRV")) return OPENCASHDRAWER_WINDRV(target);
    if (kind == QLatin1String("CDPORT")) return OpenCDPortDrawer(target);
    if (kind == QLatin1String("USBCR")) {
        // usbDrawerNumber may throw, so it runs inside trapped with false given as the result for
        // a trapped error.
        return trapped(procedure, [&] { return OpenUSBdrawer(usbDrawerNumber(target)); }, false);
    }
    // STAR sends the bell byte and every other kind sends the pulse; a failed write is shown, not
    // only recorded.
    return writeToPort(procedure, target, kind == QLatin1String("STAR") ? BellByte() : DrawerPulseCmd(), WriteFailure::Show, false);
}

bool OPENCASHDRAWER_WINDRV(const QString& printer) {
    return kickThroughPrinter(printer, QStringLiteral("fdQDX6_OPENCASHDRAWER_WINDRV"));
}

bool SendDRAWERCommand(const QString& printer) {
    return kickThroughPrinter(printer, QStringLiteral("frmTM88II_SendDRAWERCommand"));
}

bool OpenUSBdrawer(qint32 drawer) {
    UsbDrawerController& c = usbDrawerController();
    return trapped(QStringLiteral("fdQDX6_OpenUSBdrawer"), [&] {
        c.openUSB();
        c.drawerOpen(drawer);
        c.closeUSB();
        return c.available();
    }, false);
}

bool OpenCDPortDrawer(const QString& port) {
    return writeToPort(QStringLiteral("OpenCDPortDrawer"), port, DrawerPortByte(), WriteFailure::Record, true);
}

void OpenDrawer(const QString& controlCode) { (void)controlCode; }

} // namespace qdx
