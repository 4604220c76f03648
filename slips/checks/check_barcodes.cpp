/*
 * Builds the ESC/POS command pieces for the barcodes at a check's foot and head, chosen by an
 * edition barcode kind and the foot table width. footBarcodes and headLine run their builders
 * through guarded. Any helper that finds a negative value or a field too wide throws DoesNotFit,
 * and guarded turns that into empty pieces plus an optional reason, so the barcode is dropped
 * while the check still prints. build dispatches on the kind, and some kinds apply only to the
 * 32-column table. The collection-code functions return each code with a check digit, or an empty
 * string when the data does not fit.
 */
#include "slips/checks/check_barcodes.h"

#include "common/barcode_digits.h"
#include "common/fixed_width.h"
#include "common/format.h"
#include "core/val.h"

#include <QDate>

namespace qdx {
namespace {

// Values passed to EscPosWriter as the barcode system, the readable-text position and its font.
constexpr int kCode39 = 4;
constexpr int kItf = 5;
constexpr int kCode128 = 73;
constexpr int kHriBelow = 2;
constexpr int kHriFontB = 0x31;

// A field that does not fit: the barcode is left out.
struct DoesNotFit {
    QString why;
};

// A negative amount cannot be encoded and stops the barcode.
QString amountText(double amount) {
    if (amount < 0) throw DoesNotFit{QStringLiteral("negative amount %1").arg(plainNumber(amount))};
    return plainNumber(amount);
}

// ZeroFill that refuses to cut.
QString filled(const QString& value, int width, const char* what) {
    // Width is counted in CP950 bytes, so a two-byte character counts twice. ZeroFill only runs
    // once the value fits.
    if (toCp950(value).size() > width)
        throw DoesNotFit{QStringLiteral("%1 %2 wider than %3").arg(QLatin1String(what), value).arg(width)};
    return ZeroFill(value, width);
}

// At least `digits` digits; refuses more when `most` is set.
QString digitsOf(double value, int digits, int most, const char* what) {
    if (value < 0) throw DoesNotFit{QStringLiteral("negative %1 %2").arg(QLatin1String(what), plainNumber(value))};
    // A pattern of `digits` zeros gives at least that many digits. With most set to 0 there is no
    // upper limit. For example, 12345 with digits 4 and most 4 throws.
    const QString t = FormatNumber(value, QString(digits, QLatin1Char('0')));
    if (most > 0 && t.size() > most) throw DoesNotFit{QStringLiteral("%1 %2 wider than %3").arg(QLatin1String(what), t).arg(most)};
    return t;
}

// Bar height, module width, readable text below, and the font when given.
void setup(CheckPieces& p, int height, int width, bool font) {
    p.command(CheckPiece::T, [&](EscPosWriter& w) { w.barcodeHeight(height); });
    p.command(CheckPiece::T, [&](EscPosWriter& w) { w.barcodeWidth(width); });
    p.command(CheckPiece::T, [](EscPosWriter& w) { w.hriPosition(kHriBelow); });
    if (font) p.command(CheckPiece::T, [](EscPosWriter& w) { w.hriFont(kHriFontB); });
}

// The data goes to the printer as CP950 bytes.
void code(CheckPieces& p, int system, const QString& data) {
    p.command(CheckPiece::T, [&](EscPosWriter& w) { w.barcode(system, toCp950(data)); });
}

// Adds one empty piece for each way, in the order given.
void empties(CheckPieces& p, std::initializer_list<CheckPiece::Way> ways) {
    for (CheckPiece::Way w : ways) p.add(w, {});
}

// The result is "{A" plus exactly four digits, so 250 gives "{A0250" and 10000 or more does not
// fit.
QString code128Amount(double amount) { return QStringLiteral("{A") + digitsOf(amount, 4, 4, "CODE128 amount"); }

// Layout: "A+", the data in 5, "0", the amount in 7, then "0001".
void cs6(CheckPieces& p, const EditionBarcode& c, const BarcodeFacts& f) {
    const QString data = QStringLiteral("A+") + filled(c.data, 5, "data") + QLatin1Char('0') + filled(amountText(f.amount), 7, "amount") +
                         QStringLiteral("0001");
    setup(p, 80, 1, true);
    code(p, kCode39, data);
    empties(p, {CheckPiece::L, CheckPiece::T});
}

// Any kind that matches no branch goes to the final else. This includes unknown kinds and CSE,
// CSB, CSA and CS9 on the wider table. CSE on the narrow table, CSD and "Y" print nothing.
void build(CheckPieces& p, const EditionBarcode& c, const BarcodeFacts& f, FootBarcodeTable table) {
    const QString& k = c.kind;
    const bool narrow = table == FootBarcodeTable::Columns32;
    if (k == QLatin1String("SKM") || k == QLatin1String("SK2") || k == QLatin1String("SKA") || k == QLatin1String("SK3")) {
        // SKA has no prefix, SK3 uses "K2", and SKM and SK2 use "A+".
        const QString prefix = k == QLatin1String("SKA") ? QString() : k == QLatin1String("SK3") ? QStringLiteral("K2") : QStringLiteral("A+");
        const QString data = prefix + c.data + filled(amountText(f.amount), 7, "amount");
        setup(p, 88, 1, true);
        code(p, kCode39, data);
        empties(p, {CheckPiece::L});
    } else if (k == QLatin1String("CSE") && narrow) {
    } else if (k == QLatin1String("CSD")) {
    } else if (k == QLatin1String("CSC")) {
        // An amount of 10000 or more is skipped without a reason text, unlike a DoesNotFit.
        if (f.amount >= 10000) return;
        const QString data = QStringLiteral("AMT") + digitsOf(f.amount, 4, 0, "amount");
        setup(p, 80, 2, true);
        code(p, kCode39, data);
        empties(p, {CheckPiece::T, CheckPiece::T});
    } else if (k == QLatin1String("CSB") && narrow) {
        const QString data = code128Amount(f.amount);
        empties(p, {CheckPiece::L});
        setup(p, 80, 2, false);
        code(p, kCode128, data);
        empties(p, {CheckPiece::L, CheckPiece::T});
    } else if (k == QLatin1String("CSA") && narrow) {
        // Layout: the data left-aligned to 6, "00", the amount in 4, then "0".
        const QString data = AlignLeft(c.data, 6) + QStringLiteral("00") + filled(amountText(f.amount), 4, "amount") + QLatin1Char('0');
        if (toCp950(c.data).size() > 6) throw DoesNotFit{QStringLiteral("data %1 wider than 6").arg(c.data)};
        setup(p, 80, 1, true);
        code(p, kCode39, data);
        empties(p, {CheckPiece::T});
    } else if (k == QLatin1String("CS9") && narrow) {
        const QString data = digitsOf(f.amount, 7, 0, "amount");
        setup(p, 80, 2, true);
        code(p, kCode39, data);
        empties(p, {CheckPiece::T, CheckPiece::T});
    } else if (k == QLatin1String("CS8")) {
        const QString amount = code128Amount(f.amount);
        const QString qty = digitsOf(f.quantity, 3, 3, "CODE128 quantity");
        setup(p, 80, 2, false);
        // The narrow table prints amount and quantity as two codes. The wider table puts both in
        // one code, separated by CR.
        if (narrow) {
            code(p, kCode128, amount);
            empties(p, {CheckPiece::L});
            code(p, kCode128, QStringLiteral("{A") + qty);
        } else {
            code(p, kCode128, amount + QLatin1Char('\r') + qty);
        }
        empties(p, {CheckPiece::L});
    } else if (k == QLatin1String("CS7")) {
        QString data = QLatin1Char('2') + filled(c.data, 5, "data") + filled(amountText(f.amount), 6, "amount");
        // Check digit A is computed over the whole 12 characters and appended.
        data += checkDigitA(data);
        setup(p, 80, 1, true);
        code(p, kCode39, data);
    } else if (k == QLatin1String("CS6")) {
        // Building the body apart lets the position command come before it on the narrow table.
        if (narrow) {
            CheckPieces body;
            cs6(body, c, f);
            p.command(CheckPiece::T, [](EscPosWriter& w) { w.position(60); });
            p.append(body);
        } else {
            cs6(p, c, f);
        }
    } else if (k == QLatin1String("CS5")) {
        const QString data = digitsOf(f.amount, 4, 0, "amount");
        setup(p, 80, 2, true);
        code(p, kCode39, data);
        empties(p, {CheckPiece::T, CheckPiece::T});
    } else if (k == QLatin1String("CS4") || k == QLatin1String("CS3") || k == QLatin1String("CS2")) {
        // CS3 fits the data into 4 characters and CS4 and CS2 into 9. CS2 encodes both codes as
        // ITF, evened by itfData.
        const QString first = k == QLatin1String("CS3") ? collectionShortFirstCode(c.data, f.amount) : collectionFirstCode(c.data, f.amount);
        const QString second = collectionSecondCode(f.opDate, f.posId, f.checkNo);
        if (first.isEmpty() || second.isEmpty()) throw DoesNotFit{QStringLiteral("collection code of data %1").arg(c.data)};
        const bool itf = k == QLatin1String("CS2");
        setup(p, 80, itf ? 2 : 1, true);
        code(p, itf ? kItf : kCode39, itf ? itfData(first) : first);
        empties(p, {CheckPiece::L});
        // The CS3 second code is printed at module width 1.
        if (k == QLatin1String("CS3")) p.command(CheckPiece::T, [](EscPosWriter& w) { w.barcodeWidth(1); });
        code(p, itf ? kItf : kCode39, itf ? itfData(second) : second);
    } else if (k == QLatin1String("Y")) {
    } else {
        // Covers unknown kinds and the wider-table fallthroughs: at 1000 or more nothing is
        // printed. Otherwise ten fixed digits and a 3-digit amount follow, as ITF on the narrow
        // table and Code 39 elsewhere.
        if (f.amount >= 1000) return;
        const QString data = QStringLiteral("1234567890") + digitsOf(f.amount, 3, 0, "amount");
        setup(p, 99, 2, true);
        if (narrow) code(p, kItf, itfData(data));
        else code(p, kCode39, data);
    }
}

// On DoesNotFit the pieces built so far are dropped, so a half-built barcode never prints. An
// empty kind is reported as "(none)".
template <typename F>
CheckPieces guarded(const QString& kind, QString* why, F&& body) {
    CheckPieces p;
    try {
        body(p);
    } catch (const DoesNotFit& e) {
        // Not an error of the procedure: a barcode that does not fit is left out and the reason noted.
        if (why) *why = QStringLiteral("barcode %1 left out: %2").arg(kind.isEmpty() ? QStringLiteral("(none)") : kind, e.why);
        return {};
    }
    return p;
}

} // namespace

// Upper-cases the parameter, takes the first three characters as the kind and everything from
// index 4 as the data. For example, "cs7,12345" gives "CS7" and "12345".
EditionBarcode editionBarcodeOf(const QString& parameter) {
    const QString up = parameter.toUpper();
    return {up.left(3), up.mid(4)};
}

// ITF needs an even number of digits, so "12345" becomes "012345".
QString itfData(const QString& digits) { return digits.size() % 2 ? QLatin1Char('0') + digits : digits; }

namespace {

// Data zero-filled to `dataWidth`, "01", the amount in six, "00", and check digit B.
QString collectionCode(const QString& data, int dataWidth, double amount) {
    try {
        // For example, data "123" at width 9 and amount 150 give the data filled to 9, "01", the
        // amount filled to 6, "00", then check digit B over all of it.
        const QString c = filled(data, dataWidth, "data") + QStringLiteral("01") + filled(amountText(amount), 6, "amount") + QStringLiteral("00");
        return c + checkDigitB(c);
    } catch (const DoesNotFit&) {
        // Data or amount too long for the code: no code, nothing to record.
        return {};
    }
}

} // namespace

QString collectionFirstCode(const QString& data, double amount) { return collectionCode(data, 9, amount); }
QString collectionShortFirstCode(const QString& data, double amount) { return collectionCode(data, 4, amount); }

QString collectionSecondCode(const QString& opDate, const QString& posId, const QString& checkNo) {
    // The sequence starts at index 8 when the number contains "P" and at index 6 otherwise, with
    // one leading non-digit dropped. For example, "250101-00012" gives "00012", which Val and
    // plainNumber reduce to "12".
    QString seq = checkNo.contains(QLatin1Char('P')) ? checkNo.mid(8) : checkNo.mid(6);
    if (!seq.isEmpty() && !seq.at(0).isDigit()) seq.remove(0, 1);
    const QDate day = QDate::fromString(opDate.left(10), QStringLiteral("yyyy/MM/dd"));
    const QString number = plainNumber(Val(seq));
    // More than 8 digits returns empty. An invalid date only leaves out the six-digit date part.
    if (toCp950(number).size() > 8) return {};
    return (day.isValid() ? day.toString(QStringLiteral("yyMMdd")) : QString()) + posId.right(2) + ZeroFill(number, 8);
}

CheckPieces footBarcodes(const EditionBarcode& code, const BarcodeFacts& facts, FootBarcodeTable table, QString* why) {
    return guarded(code.kind, why, [&](CheckPieces& p) { build(p, code, facts, table); });
}

// CSB prints the amount code, CS8 prints the name plainly, and any other kind prints the name
// between print and kanji mode commands that are reset to 0 afterward.
CheckPieces headLine(const EditionBarcode& c, double checkAmt, const QString& corpName, QString* why) {
    return guarded(c.kind, why, [&](CheckPieces& p) {
        const QString name = QStringLiteral("    ") + corpName;
        if (c.kind == QLatin1String("CSB")) {
            const QString data = code128Amount(checkAmt);
            setup(p, 80, 2, false);
            code(p, kCode128, data);
            empties(p, {CheckPiece::L, CheckPiece::T});
        } else if (c.kind == QLatin1String("CS8")) {
            p.textCrLf(name);
        } else {
            p.command(CheckPiece::T, [](EscPosWriter& w) { w.printMode(0x30); });
            p.command(CheckPiece::T, [](EscPosWriter& w) { w.kanjiMode(0x0C); });
            p.textCrLf(name);
            p.command(CheckPiece::T, [](EscPosWriter& w) { w.printMode(0); });
            p.command(CheckPiece::T, [](EscPosWriter& w) { w.kanjiMode(0); });
        }
    });
}

} // namespace qdx
