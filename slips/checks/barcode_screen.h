// frmBarcodeScreen: the payment barcodes of a check on the cashier's
// screen before the check of edition QUNO prints. The window draws the
// codes of the barcode request (kind, separator, data: "CS2-123") on its
// own printing control, held for preview, and waits, modally and
// maximised, until the cashier presses "&P 列印帳單" (print: True) or
// "離開" / Esc (leave: False). Each showing starts with the answer False.
//
// Codes by kind (amount = the check amount; date = CurOPDate as YYMMDD;
// station = the last two characters of CurPOSID; serial = the number in
// the check number from its 7th character, its 9th when it has a "P", a
// leading letter dropped):
//   CS2, CS4  data in 9, "01", amount in 6, "00", check digit B; date, station, serial in 8
//   CS3       data in 4, "01", amount in 6, "00", check digit B; as CS2
//   CS5       the amount in at least four digits
//   CS6       "A+", data in 5, "1", amount in 7, "0001"; "K+", check number ("-", "P" as "0") in 18
//   other     none: the empty window
// A code whose field does not hold its value (an amount wider than its
// field, a negative amount, data or serial too long) is never cut: no
// window, the error record "frmBarcodeScreen_ShowBarcode", False.
//
// Bars are Code 39 pictures made by zint (the dump line carries
// label="code39:CODE"), each with its readable line in 新細明體 12 below.
// Without a display the screen is rendered (the control's dump, and with
// QDX_TRACE_DIR its page as barcode-screen-<pid>-<n>-1.png there) and
// answered from the next QDX_ANSWER word: Yes or OK prints, anything else
// or none leaves.
#pragma once

#include "platform/print_view.h"

#include <QString>
#include <QStringList>

namespace qdx {

struct BarcodeRequest {
    QString kind, data;
};
// Kind (first three characters) and data (from the fifth on).
BarcodeRequest barcodeRequestOf(const QString& barcode);

// The code texts of a request, in screen order (none for an unknown kind).
// Raises QdxError when a field does not hold its value.
QStringList paymentCodeTexts(const BarcodeRequest& request, double amount, const QString& checkNo, const QString& opDate,
                             const QString& posId);

class BarcodeScreen {
public:
    BarcodeScreen();   // the load event: caption and preview settings

    PrintView& view() { return vsp_; }
    QString Caption;
    // The answer of the current (or last) showing.
    bool PrintFlag = false;

    // Draws the codes, shows the window until a button hides it and gives
    // the print flag; False on an error (no window then).
    bool ShowBarcode(double barCodeFontSize, const QString& barcode, double checkAmt, const QString& checkNo);
    void cmdPrint_Click();
    void cmdExit_Click();

    // The document of one showing, drawn and ended (held, not shown).
    void drawCodes(double barCodeFontSize, const QStringList& codes);

private:
    void showModal();
    PrintView vsp_;
};

// The window, loaded on first use and kept.
BarcodeScreen& barcodeScreen();

} // namespace qdx
