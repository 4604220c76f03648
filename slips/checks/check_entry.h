// PrintCheckS1: the guest check of one check number on a system printer,
// the print form's public entry for the checkout programs. It checks the
// printer (names compared exactly), reads the check, begins the document,
// sends the optional QR code (parameters PrintCheckQRCode and
// PrintCheckQRCodeText) as raw printer bytes before anything is drawn,
// draws the 80-mm check and ends it; with `preview` the check is shown
// instead of printed. True when a check was printed or previewed. The
// editions QUNO, UZ and VQ are first handed to layouts of their own
// (check_edition_choice.h), whose result is the entry's.
//
// Failures: an unknown printer shows "沒有安裝印表機:" and the name; a
// missing check gives False silently; any other failure writes and shows
// the error record "frmTM88II_PrintCheckS1" followed by the step marker,
// discards the begun document (no job, no half check) and gives False.
#pragma once

#include <QString>

namespace qdx {

class OrderPrintForm;
struct GuestCheck;
struct CheckLayoutPolicy;
struct CheckDrawPolicy;

bool PrintCheckS1(const QString& printer, const QString& checkNo, bool preview, const QString& changeMsg = QString(),
                  const QString& rePrintFlag = QString());
// The same on a given form (tests; the default form otherwise).
bool PrintCheckS1(OrderPrintForm& form, const QString& printer, const QString& checkNo, bool preview,
                  const QString& changeMsg = QString(), const QString& rePrintFlag = QString());

// One drawn check on the form's printer, as PrintCheckS1 prints its own:
// the printer check, the check read and drawn by the rows, the document with
// the optional QR code in front, the preview, and the error record under
// `procedure` (followed by the step marker when `stepMarkers`).
// The further drawn checks also mark the entry steps (".00A" printer check,
// ".00C" device, ".00E" preview switch) and keep the check's amount on the
// form; a run without draw rows is drawn as the check without preview.
struct DrawnCheckRun {
    const CheckLayoutPolicy* layout;   // what is read
    const CheckDrawPolicy* draw;       // how it is drawn; null: no-preview drawer
    QString procedure;
    bool stepMarkers = true;
    bool qrCode = true;
    bool entryMarkers = false;
    bool keepsCheckAmount = false;
};
bool printDrawnCheck(OrderPrintForm& form, const DrawnCheckRun& run, const QString& printer, const QString& checkNo, bool preview,
                     const QString& rePrintFlag);

// The form's check-head values from a read check (every drawn check sets them).
void setCheckHead(OrderPrintForm& form, const GuestCheck& check);

} // namespace qdx
