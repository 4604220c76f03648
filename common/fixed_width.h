// Fixed-width fields measured in CP950 bytes (a Chinese character counts
// two), for the text and ESC/POS slips. A cut that would leave half a Big5
// character keeps the byte width and turns the half into a blank: half a
// character would join the next byte on the printer into a wrong character.
// The results are texts whose CP950 width is exactly the field width.
#pragma once

#include "core/cp950.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace qdx {

// Byte forms, for text already in CP950: the result is exactly `width`
// bytes (empty for a width of 0 or less).
Cp950Bytes AlignLeft(const Cp950Bytes& value, int width);
Cp950Bytes AlignRight(const Cp950Bytes& value, int width);

enum class FieldAlign { Left, Right, Centre };
// Appends `value` as a field of exactly `width` bytes: blanks on the right,
// on the left, or split around it (the odd blank on the right); a longer
// value is cut to its first `width` bytes and a half character at the cut
// becomes a blank. Nothing for a width of 0 or less.
void appendField(QByteArray& out, QByteArrayView value, int width, FieldAlign align, char fill = ' ');

// The value and blanks up to `width` bytes; cut to the width when longer.
QString AlignLeft(const QString& value, int width);
// Blanks and the value; cut to the first `width` bytes when longer.
QString AlignRight(const QString& value, int width);
// "0" characters and the value; cut to the first `width` bytes when longer.
QString ZeroFill(const QString& value, int width);

// The first part of `value` that fits in `width` bytes without splitting a
// character, padded with blanks to the width; `rest` receives what did not
// fit and is left as it was when everything fitted.
QString getAnsiSubStr(const QString& value, int width, QString& rest);

// Fields of a CP950 record: `count` bytes from byte `first` (from 1),
// converted to text with "　" turned into two blanks, then trimmed. A half
// character at either end of the field becomes a blank.
QString AnsiField(QByteArrayView record, int first, int count);
// As AnsiField, but zero bytes also become blanks and nothing is trimmed.
QString AnsiFieldRaw(QByteArrayView record, int first, int count);
// The whole record as AnsiFieldRaw converts it, then trimmed.
QString AnsiToText(QByteArrayView record);

} // namespace qdx
