#include "core/cp950.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace qdx {
namespace {

// One converter per direction and thread; iconv_open is far dearer than a
// conversion of a slip line.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() { if (valid()) iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); return cd_; }
private:
    iconv_t cd_;
};

Converter& encoder() { thread_local Converter c("CP950", "UTF-8"); return c; }
Converter& decoder() { thread_local Converter c("UTF-8", "CP950"); return c; }

// Runs iconv over the whole input; on a sequence it cannot convert it writes
// `replacement` and skips one input unit (a whole UTF-8 character when
// encoding, one byte when decoding).
QByteArray convert(Converter& conv, QByteArrayView in, QByteArrayView replacement, bool utf8Input) {
    QByteArray out;
    if (in.isEmpty()) return out;
    if (!conv.valid()) return QByteArray(in.data(), in.size());
    iconv_t cd = conv.get();
    out.resize(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = static_cast<size_t>(in.size());
    char* dst = out.data();
    size_t dstLeft = static_cast<size_t>(out.size());
    while (srcLeft > 0) {
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            qsizetype used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = static_cast<size_t>(out.size() - used);
            continue;
        }
        // EILSEQ or EINVAL: replace one unit.
        size_t skip = 1;
        if (utf8Input) {
            unsigned char c = static_cast<unsigned char>(*src);
            skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (skip > srcLeft) skip = srcLeft;
        }
        src += skip;
        srcLeft -= skip;
        qsizetype used = dst - out.data();
        if (dstLeft < static_cast<size_t>(replacement.size())) {
            out.resize(out.size() * 2 + replacement.size());
            dst = out.data() + used;
            dstLeft = static_cast<size_t>(out.size() - used);
        }
        memcpy(dst, replacement.data(), static_cast<size_t>(replacement.size()));
        dst += replacement.size();
        dstLeft -= static_cast<size_t>(replacement.size());
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(dst - out.data());
    return out;
}

bool isAscii(QByteArrayView b) {
    for (char c : b)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

} // namespace

Cp950Bytes toCp950(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    if (isAscii(utf8)) return Cp950Bytes::fromRaw(utf8);
    return Cp950Bytes::fromRaw(convert(encoder(), utf8, "?", true));
}

QString fromCp950(QByteArrayView bytes) {
    if (isAscii(bytes)) return QString::fromLatin1(bytes.data(), bytes.size());
    return QString::fromUtf8(convert(decoder(), bytes, "\xEF\xBF\xBD", false));
}

QString fromCp950(const Cp950Bytes& bytes) { return fromCp950(bytes.view()); }

qsizetype cp950Width(const QString& text) { return toCp950(text).size(); }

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

QByteArray cutCp950(QByteArrayView bytes, qsizetype width) {
    if (width <= 0) return {};
    if (bytes.size() <= width) return QByteArray(bytes.data(), bytes.size());
    QByteArray out;
    out.reserve(width);
    qsizetype p = 0;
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
