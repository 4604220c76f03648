// Routines every kitchen print shares: red print and the bell through the
// receipt printer's driver fonts, the per-printer job log and the take-away
// test. What the prints read comes from the round reader, included here.
#pragma once

#include "data/recordset.h"
#include "slips/kitchen/kitchen_round_reader.h"

#include <QString>

namespace qdx {

class KitchenSlipForm;
class PrintView;

// Driver fonts of the kitchen printers: text in "8 cpi (RED)" with colour
// 255 turns the printer to red, "8 cpi" with colour 0 back to black, and a
// "C" in "control" sounds the bell. The dump shows them as written.
extern const QString kRedDriverFont;    // "8 cpi (RED)"
extern const QString kBlackDriverFont;  // "8 cpi"
extern const QString kBellDriverFont;   // "control"

// Writes `text` and a line end in a driver font and colour at `size`, then
// moves CurrentY up by `moveUp` so the switch takes no room.
void driverFontSwitch(PrintView& pv, const QString& font, quint32 color, double size, const QString& text,
                      double moveUp);
// Red on: the red driver font, colour 255; red off: the black font, colour 0.
void redOn(PrintView& pv, double size, const QString& text, double moveUp);
void redOff(PrintView& pv, double size, const QString& text, double moveUp);
// Red on (`on`) or off that takes no room: the switch is written as above,
// then CurrentY goes back by exactly what the switch advanced, whatever the
// driver font's line height, so the next row starts where the previous one
// ended (at the top of the next page when the switch itself began one).
void redSwitchInPlace(PrintView& pv, bool on, double size, const QString& text);

// Sounds the bell once per print: when the form's BellDone is False, a "C"
// in the control font; BellDone is True afterwards.
void ringBellOnce(PrintView& pv, KitchenSlipForm& form);

// Bell state at the start of a kitchen-port print: silenced by QDX6/KP
// chkNoBell "Y" or the printer "CPrinter".
bool bellSilenced(const QString& printer);

// Appends the job name as a log line to "<printer>.log" in the current
// folder. A printer name holding "/", "\", ".." or NUL would name a file
// elsewhere: nothing is written and the error record goes under `proc`.
// False when nothing was written.
bool logPrinterJob(const QString& printer, const QString& jobName, const QString& proc);

// Take-away: area 90 or above, or an order id beginning "外賣", "外帶",
// "外送" or "(外".
bool isTakeAwayOrder(double areaNo, const QString& orderPID);

// Ends the open document. When the control reports an error (now or while
// the document was drawn) the error record goes under `proc`, the document
// is discarded and the result is False.
bool endKitchenDocument(PrintView& pv, const QString& proc);

// A line of the kitchen prints' log: the text is left in MsgText, as the
// log routines leave it, and written to the program's log.
void kitchenLog(const QString& text);

// For qdxcall: the first kitchen call of a process runs the common
// initialisation and the settings loader when the caller has not.
void ensureKitchenSettings();

} // namespace qdx
