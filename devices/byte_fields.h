// Fixed-width fields of device output, in CP950 bytes (a Chinese character
// counts two): text padded with blanks or cut to the width. A double-byte
// character that the cut would halve becomes a blank, so no half character
// ever reaches a printer or display.
#pragma once

#include <QByteArray>
#include <QString>

namespace qdx {

QByteArray fieldLeft(const QString& text, qsizetype width);
QByteArray fieldRight(const QString& text, qsizetype width);
// The first `count` characters (not bytes) of a text, no padding.
QByteArray firstChars(const QString& text, qsizetype count);

} // namespace qdx
