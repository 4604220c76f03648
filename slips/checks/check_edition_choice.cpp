/*
 * Routes a check to an edition's own layout before the 80-mm check is drawn. The CustApp edition
 * row picks QUNO, UZ or VQ; any other edition gives no result, so the caller draws its own check.
 * The QUNO path reads its parameters inside a trap, shows the payment barcode screen when a
 * barcode is set, and then prints one of two ESC/POS layouts.
 */
#include "slips/checks/check_edition_choice.h"

#include "core/flag.h"
#include "core/trap.h"
#include "core/val.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "slips/checks/check_editions.h"
#include "slips/checks/check_reader.h"
#include "slips/checks/barcode_screen.h"
#include "slips/checks/check_edition_checks.h"
#include "slips/checks/check_escpos_entry.h"

namespace qdx {
namespace {

// Values gathered for the QUNO path; the defaults hold when a parameter is not found.
struct QunoSettings {
    QString barcode;
    bool printS = false;   // QunoPrintS: the short layout
    double fontSize = 25;
    bool checkFound = false;
    double checkAmt = 0;
};

bool printQuno(OrderPrintForm& form, const QString& printer, const QString& checkNo, const QString& rePrintFlag) {
    QunoSettings q;
    const bool read = trapped(QStringLiteral("frmTM88II_PrintCheckS1"), [&] {
        QString v;
        if (getParamValue(QStringLiteral("QunoBarCode"), v)) q.barcode = v.toUpper();
        // v is cleared before each read so that every parameter starts from empty.
        v.clear();
        q.fontSize = getParamValue(QStringLiteral("QunoBarCodeFontSize"), v) ? qunoBarCodeFontSize(v) : 25;
        v.clear();
        if (getParamValue(QStringLiteral("QunoPrintS"), v)) q.printS = flagOnAnyCase(v);
        // The check amount is read only when a barcode will be shown; without a barcode,
        // checkFound stays false and is never consulted.
        if (!q.barcode.isEmpty()) q.checkFound = readCheckAmount(checkKeyOf(checkNo), q.checkAmt);
        return true;
    }, false);
    // A failure inside the trap gives false before any screen is shown or anything is printed.
    if (!read) return false;
    if (!q.barcode.isEmpty()) {
        // No payment code for a check that does not exist.
        if (!q.checkFound) return false;
        // A false return from the barcode screen ends the path without printing.
        if (!barcodeScreen().ShowBarcode(q.fontSize, q.barcode, q.checkAmt, checkNo)) return false;
    }
    // QunoPrintS picks the short "QunoS" ESC/POS row; otherwise "VSPDC" is used.
    const QString layout = q.printS ? QStringLiteral("QunoS") : QStringLiteral("VSPDC");
    return printEscPosCheck(form, escPosCheckPolicy(layout), printer, checkNo, rePrintFlag);
}

} // namespace

double qunoBarCodeFontSize(const QString& value) {
    // Only values from 7 to 50 inclusive are kept. For example, "30" gives 30, while "5" or "60"
    // gives 25, and so does any value Val reads as 0.
    const double size = Val(value);
    return size < 7 || size > 50 ? 25 : size;
}

std::optional<bool> handOverToEditionLayout(OrderPrintForm& form, const QString& printer, const QString& checkNo, bool preview,
                                            const QString& changeMsg, const QString& rePrintFlag) {
    // OwnCheck::None falls through to nullopt, which tells PrintCheckS1 to draw its own check.
    switch (checkEdition(CustApp).ownCheck) {
    case OwnCheck::Quno: return printQuno(form, printer, checkNo, rePrintFlag);
    case OwnCheck::UZ: return PrintCheck_UZ(form, printer, checkNo, changeMsg, rePrintFlag);
    case OwnCheck::VQ: return PrintCheck_VQ(form, printer, checkNo, preview, changeMsg, rePrintFlag);
    case OwnCheck::None: break;
    }
    return std::nullopt;
}

} // namespace qdx
