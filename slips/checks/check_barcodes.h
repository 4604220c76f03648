// The edition barcodes of the ESC/POS guest checks: the head barcode and
// the foot barcodes by the kind of the QunoBarCode parameter, as pieces.
//
// A field that does not fit its width (an amount wider than its zero-filled
// field, a CODE128 amount of 10000 or more or quantity of 1000 or more, a
// negative amount) gives no barcode at all and says why: a printed code is
// never truncated or wrong. ITF data get a leading "0" when their digit
// count is odd. CODE128 counts are the real data length.
#pragma once

#include "slips/checks/check_pieces.h"

#include <QString>

namespace qdx {

// Kind (first three characters) and data (from the fifth on; the fourth is
// a separator) of the QunoBarCode parameter, upper-cased.
struct EditionBarcode {
    QString kind, data;
};
EditionBarcode editionBarcodeOf(const QString& parameter);

struct BarcodeFacts {
    double amount = 0;       // CheckAmt
    double quantity = 0;     // sum of Qty of the lines with Price >= 0
    QString opDate;          // CurOPDate "YYYY/MM/DD"
    QString posId;           // CurPOSID
    QString checkNo;
};

// Which foot table: the 39-column check or the 32-column one.
enum class FootBarcodeTable { Columns39, Columns32 };

// The codes of the "CS2", "CS3" and "CS4" kinds (with their check digit B).
// Empty when a field does not fit.
QString collectionFirstCode(const QString& data, double amount);
QString collectionShortFirstCode(const QString& data, double amount);
QString collectionSecondCode(const QString& opDate, const QString& posId, const QString& checkNo);

// The foot barcodes; empty pieces with `why` set when a field does not fit.
CheckPieces footBarcodes(const EditionBarcode& code, const BarcodeFacts& facts, FootBarcodeTable table, QString* why);
// The head line of the 39-column check in edition QUNO.
CheckPieces headLine(const EditionBarcode& code, double checkAmt, const QString& corpName, QString* why);

// ITF data: a "0" in front of an odd digit count.
QString itfData(const QString& digits);

} // namespace qdx
