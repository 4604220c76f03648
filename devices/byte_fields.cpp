/*
 * Fixed-width CP950 fields: field encodes the text, lets cutCp950 shorten it when it fills the
 * width, and otherwise pads with blanks on the left or right as alignRight asks.
 */
#include "devices/byte_fields.h"

#include "common/cp950.h"

namespace qdx {
namespace {

QByteArray field(const QString& text, qsizetype width, bool alignRight) {
    if (width <= 0) return {};
    const QByteArray raw = toCp950(text).raw();
    if (raw.size() >= width) return cutCp950(raw, width);
    const QByteArray pad(width - raw.size(), ' ');
    return alignRight ? pad + raw : raw + pad;
}

} // namespace

QByteArray fieldLeft(const QString& text, qsizetype width) { return field(text, width, false); }
QByteArray fieldRight(const QString& text, qsizetype width) { return field(text, width, true); }
// Cuts by characters before encoding, so three Chinese characters with count 3 give six bytes.
QByteArray firstChars(const QString& text, qsizetype count) { return toCp950(text.left(count)).raw(); }

} // namespace qdx
