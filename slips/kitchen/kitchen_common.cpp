/*
 * Switches the kitchen printer between red and black print and sounds its bell by writing text in
 * driver fonts through a PrintView. It also holds the small checks every kitchen print shares:
 * bell silencing, take-away detection, the per-printer job log, ending a document and one-time
 * settings setup. The red and bell routines act only through the font, colour and text they write,
 * so callers restore CurrentY themselves or use the in-place switch. ringBellOnce depends on the
 * form's BellDone flag, which ESCKPort seeds from bellSilenced at the start of a print.
 */
#include "slips/kitchen/kitchen_common.h"

#include "common/dialect.h"
#include "common/globals.h"
#include "core/flag.h"
#include "data/qdx6_settings.h"
#include "core/log.h"
#include "data/connection.h"
#include "platform/print_view.h"
#include "platform/settings_store.h"
#include "slips/kitchen/kitchen_form.h"

namespace qdx {

const QString kRedDriverFont = QStringLiteral("8 cpi (RED)");
const QString kBlackDriverFont = QStringLiteral("8 cpi");
const QString kBellDriverFont = QStringLiteral("control");

// Font, colour and size are all set before the write so the text goes out in the driver font. The
// CRLF ends the line, so CurrentY advances one line; a nonzero moveUp takes that advance back, and
// 0 leaves CurrentY where the write left it.
void driverFontSwitch(PrintView& pv, const QString& font, quint32 color, double size, const QString& text,
                      double moveUp) {
    pv.setFontName(font);
    pv.setTextColor(color);
    pv.setFontSize(size);
    pv.WriteText(text + QStringLiteral("\r\n"));
    if (moveUp != 0) pv.setCurrentY(pv.CurrentY() - moveUp);
}

void redOn(PrintView& pv, double size, const QString& text, double moveUp) {
    driverFontSwitch(pv, kRedDriverFont, 255, size, text, moveUp);
}

void redOff(PrintView& pv, double size, const QString& text, double moveUp) {
    driverFontSwitch(pv, kBlackDriverFont, 0, size, text, moveUp);
}

// Example: from y = 500, a write that stays on the same page puts CurrentY back at exactly 500. If
// the write started a new page, 500 belongs to the old page, so CurrentY goes back one line pitch
// from where the write ended instead.
void redSwitchInPlace(PrintView& pv, bool on, double size, const QString& text) {
    const double y = pv.CurrentY();
    const int pages = pv.PageCount();
    if (on) redOn(pv, size, text, 0);
    else redOff(pv, size, text, 0);
    // One line of blanks in the driver font: one line pitch down, or a new page.
    pv.setCurrentY(pv.PageCount() == pages ? y : pv.CurrentY() - pv.linePitch());
}

// BellDone is set even when it was already true. The first call of a print sounds the bell; every
// later call, and any call in a print that started silenced, writes nothing.
void ringBellOnce(PrintView& pv, KitchenSlipForm& form) {
    if (!form.BellDone) {
        pv.setFontName(kBellDriverFont);
        pv.WriteText(QStringLiteral("C"));
    }
    form.BellDone = true;
}

// Either condition silences the bell. The registry flag is read on every call, not cached on the
// form.
bool bellSilenced(const QString& printer) {
    return flagOn(kitchenRegistryValue(QStringLiteral("chkNoBell"))) || printer == QLatin1String("CPrinter");
}

// The checks run before any write. An empty name is refused too, because it would otherwise
// produce a file named only ".log".
bool logPrinterJob(const QString& printer, const QString& jobName, const QString& proc) {
    if (printer.isEmpty() || printer.contains(QLatin1Char('/')) || printer.contains(QLatin1Char('\\')) ||
        printer.contains(QStringLiteral("..")) || printer.contains(QChar(0))) {
        LogError(proc, RunError{ErrBadFileName, QStringLiteral("Printer name cannot name a log file: ") + printer});
        return false;
    }
    WriteLog(jobName, printer + QStringLiteral(".log"));
    return true;
}

// Area alone decides for 90 and above. Otherwise only the first two characters of the order id are
// compared, so an id shorter than two characters never matches.
bool isTakeAwayOrder(double areaNo, const QString& orderPID) {
    if (areaNo >= 90) return true;
    const QString head = orderPID.left(2);
    return head == QStringLiteral("外賣") || head == QStringLiteral("外帶") || head == QStringLiteral("外送") ||
           head == QStringLiteral("(外");
}

// Faults counted before the end discard the document. Otherwise EndDocument must succeed and add
// no new faults. Both failure paths use ErrDeviceIO when the control reports no error code of its
// own.
bool endKitchenDocument(PrintView& pv, const QString& proc) {
    if (pv.errorsInDocument() > 0) {
        // Drawn with a fault: nothing half printed goes out.
        LogError(proc, RunError{pv.Error() ? pv.Error() : ErrDeviceIO, pv.ErrorText()});
        pv.KillDocument();
        return false;
    }
    if (pv.EndDocument() && pv.errorsInDocument() == 0) return true;
    LogError(proc, RunError{pv.Error() ? pv.Error() : ErrDeviceIO, pv.ErrorText()});
    return false;
}

void kitchenLog(const QString& text) {
    MsgText = text;
    WriteLog(MsgText);
}

// The static guard makes this run once per process, even if the first call fails partway.
// InitGlobal runs only while the ini path is empty and InitQDX6 only while OPDateNoBy is, so a
// host that already ran them is not initialised again. EnsureDBConn runs on that first call
// regardless.
void ensureKitchenSettings() {
    static bool done = false;
    if (done) return;
    done = true;
    if (IniFilePath.isEmpty()) InitGlobal();
    EnsureDBConn();
    if (OPDateNoBy.isEmpty()) InitQDX6();
}

} // namespace qdx
