/*
 * Flattens the pieces into the printer's bytes and into a hex listing. For example, T "A" and L
 * "B" with a CR LF line end give "AB\r\n", listed as "T 41" and "L 42".
 */
#include "slips/checks/check_pieces.h"

#include <QStringList>

namespace qdx {

QByteArray CheckPieces::bytes(QByteArrayView lineEnd) const {
    QByteArray out;
    for (const CheckPiece& p : pieces_) {
        out.append(p.bytes);
        if (p.way == CheckPiece::L) out.append(lineEnd);
    }
    return out;
}

QString CheckPieces::listing() const {
    QStringList out;
    for (const CheckPiece& p : pieces_)
        out.append(QChar(QLatin1Char(p.way)) + QLatin1Char(' ') + QString::fromLatin1(p.bytes.toHex(' ').toUpper()));
    return out.join(QLatin1Char('\n'));
}

} // namespace qdx
