/*
 * Converts between QString text and CP950 bytes through per-thread converters, and skips the
 * converter when every byte is ASCII. Raw buffers are walked with one lead-byte rule: a byte from
 * 0x81 to 0xFE that has a byte after it starts a two-byte character. isLeadByteAt, asciiMarkView
 * and cutCp950 all walk from the start of the buffer with that rule, so a trail byte in that range
 * is never taken for a lead. asciiMarkBytes undoes asciiMarkView byte for byte.
 */
#include "core/cp950.h"

#include "core/lean/text_convert.h"

#include <cerrno>
#include <cstring>

namespace qdx {
namespace {

// thread_local gives each thread its own converter, so conversions on different threads never
// share one converter's state.
IconvConverter& encoder() { thread_local IconvConverter c("CP950", "UTF-8"); return c; }
IconvConverter& decoder() { thread_local IconvConverter c("UTF-8", "CP950"); return c; }

// Hands the view to convertBytes, which fills the fresh array. The replacement text and the
// utf8Input switch pass through unchanged.
QByteArray convert(IconvConverter& conv, QByteArrayView in, std::string_view replacement, bool utf8Input) {
    QByteArray out;
    convertBytes(conv, std::string_view(in.data(), static_cast<size_t>(in.size())), replacement, utf8Input, out);
    return out;
}

// ASCII bytes are the same in UTF-8, CP950 and Latin-1, so such a buffer needs no conversion. An
// empty buffer counts as ASCII.
bool isAscii(QByteArrayView b) {
    for (char c : b)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

} // namespace

Cp950Bytes toCp950(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    if (isAscii(utf8)) return Cp950Bytes::fromRaw(utf8);
    // A character with no CP950 form comes out as "?".
    return Cp950Bytes::fromRaw(convert(encoder(), utf8, "?", true));
}

QString fromCp950(QByteArrayView bytes) {
    // fromLatin1 is exact here because every byte is below 0x80.
    if (isAscii(bytes)) return QString::fromLatin1(bytes.data(), bytes.size());
    return QString::fromUtf8(convert(decoder(), bytes, "\xEF\xBF\xBD", false));
}

QString fromCp950(const Cp950Bytes& bytes) { return fromCp950(bytes.view()); }

// Counts bytes after conversion: "A" plus one Chinese character gives 3.
qsizetype cp950Width(const QString& text) { return toCp950(text).size(); }

// Trace with bytes A4 40 41 and i = 1: at p = 0, A4 is a lead, so p jumps to 2, which is past i,
// and the result is false because 40 is a trail. A lead byte that ends the buffer counts as a
// single byte.
bool isLeadByteAt(QByteArrayView bytes, qsizetype i) {
    qsizetype p = 0;
    while (p < bytes.size()) {
        unsigned char c = static_cast<unsigned char>(bytes[p]);
        const bool lead = c >= 0x81 && c <= 0xFE && p + 1 < bytes.size();
        if (p == i) return lead;
        p += lead ? 2 : 1;
        if (p > i) return false;
    }
    return false;
}

namespace {
// Private-use characters of asciiMarkView: U+E000 + a lead or stray high
// byte, U+E100 + a trail byte.
constexpr char16_t kHighByteMark = 0xE000;
constexpr char16_t kTrailByteMark = 0xE100;
} // namespace

// Trail bytes can be ASCII values such as 0x40, so they must be masked too. Bytes A4 40 3D give
// U+E0A4, U+E140 and "=". Only the last one is a real mark.
QString asciiMarkView(QByteArrayView bytes) {
    QString view;
    view.reserve(bytes.size());
    for (qsizetype p = 0; p < bytes.size(); ++p) {
        const unsigned char c = static_cast<unsigned char>(bytes[p]);
        if (c < 0x80) {
            view += QChar(char16_t(c));
            continue;
        }
        view += QChar(char16_t(kHighByteMark + c));
        // The same lead-byte rule as isLeadByteAt: the next byte is its trail.
        if (c >= 0x81 && c <= 0xFE && p + 1 < bytes.size())
            view += QChar(char16_t(kTrailByteMark + static_cast<unsigned char>(bytes[++p])));
    }
    return view;
}

// Each character yields exactly one byte. Masked characters carry the byte in their low eight
// bits.
QByteArray asciiMarkBytes(const QString& view) {
    QByteArray bytes;
    bytes.reserve(view.size());
    for (const QChar ch : view) {
        const char16_t u = ch.unicode();
        if (u < 0x80) bytes += char(u);
        else if (u >= kHighByteMark && u < kHighByteMark + 0x100) bytes += char(u - kHighByteMark);
        else if (u >= kTrailByteMark && u < kTrailByteMark + 0x100) bytes += char(u - kTrailByteMark);
        else bytes += '?';   // no byte of the view: text added by a caller
    }
    return bytes;
}

// Example: bytes 41 A4 40 cut to width 2. The "A" is copied, then the lead byte at p = 1 would
// need p + 2 = 3 > 2 bytes, so a blank is added and the result is "A " of two bytes.
QByteArray cutCp950(QByteArrayView bytes, qsizetype width) {
    if (width <= 0) return {};
    if (bytes.size() <= width) return QByteArray(bytes.data(), bytes.size());
    QByteArray out;
    out.reserve(width);
    qsizetype p = 0;
    // The input is longer than width here, so bytes[p] never runs past its end.
    while (p < width) {
        unsigned char c = static_cast<unsigned char>(bytes[p]);
        const bool lead = c >= 0x81 && c <= 0xFE && p + 1 < bytes.size();
        if (lead) {
            if (p + 2 > width) { out.append(' '); break; }
            out.append(bytes[p]).append(bytes[p + 1]);
            p += 2;
        } else {
            out.append(bytes[p]);
            ++p;
        }
    }
    return out;
}

// Each byte gives a high nibble digit and a low nibble digit, with a blank between pairs: bytes 1B
// 40 give "1B 40". An empty buffer gives an empty string.
QString hexPairs(QByteArrayView bytes) {
    QString s;
    s.reserve(bytes.size() * 3);
    static const char digits[] = "0123456789ABCDEF";
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i) s.append(u' ');
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        s.append(QChar(digits[c >> 4])).append(QChar(digits[c & 15]));
    }
    return s;
}

} // namespace qdx
