/*
 * Converts between bytes, numbers and their hexadecimal or UTF-8 texts, copies byte lists, and
 * runs the old password scrambler. Most hex routines go through appendHex and pairValue, so digits
 * are written in capitals and read in either case, with a pair that is not hex reading as 0. Text
 * reaches bytes in two ways: utf16le gives each UTF-16 code unit low byte first, while ansiCode
 * gives the code-page code. The scrambler XORs ansiCode values and maps them back with
 * fromAnsiCode. EncodePwd writes the scrambled text with HexOut, and DecodePwd reverses those
 * steps in the opposite order.
 */
#include "common/bytes.h"

#include "core/cp950.h"
#include "core/log.h"
#include "core/run_error.h"
#include "platform/settings_store.h"

#include <QRandomGenerator>
#include <limits>
#include <new>

namespace qdx {
namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// -1 marks a character that is not a hex digit; the callers turn it into 0 or a refusal.
int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    return -1;
}

// Value of the pair at position i, or -1 when either digit is not hex.
int pairValue(const QString& hex, qsizetype i) {
    const int hi = hexValue(hex[i]);
    const int lo = hexValue(hex[i + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

// The high nibble comes first, so 0x2C gives "2C".
void appendHex(QString& out, unsigned char b) {
    out.append(QChar::fromLatin1(kHexDigits[b >> 4])).append(QChar::fromLatin1(kHexDigits[b & 15]));
}

QByteArray utf16le(const QString& text) {
    QByteArray b;
    b.reserve(text.size() * 2);
    for (QChar c : text) b.append(static_cast<char>(c.unicode() & 0xFF)).append(static_cast<char>(c.unicode() >> 8));
    return b;
}

// The code of a character in the code page: single-byte codes (below 256)
// stand for themselves, Chinese characters give their two-byte Big5 code.
quint16 ansiCode(QChar c) {
    // A code below 256 is the character's own code, so Latin-1 text needs no code-page lookup.
    if (c.unicode() < 0x100) return c.unicode();
    const QByteArray b = toCp950(QString(c)).raw();
    // The lead byte goes in the high half, so a two-byte code stays distinct from every
    // single-byte code.
    if (b.size() == 2) return static_cast<quint16>((static_cast<unsigned char>(b[0]) << 8) | static_cast<unsigned char>(b[1]));
    return b.isEmpty() ? 0 : static_cast<unsigned char>(b[0]);
}

QChar fromAnsiCode(quint16 code) {
    // The reverse of ansiCode: a code of 256 or more is split back into its lead and trail bytes.
    if (code < 0x100) return QChar(code);
    const char pair[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    const QString s = fromCp950(QByteArrayView(pair, 2));
    return s.size() == 1 ? s[0] : QChar(QChar::ReplacementCharacter);
}

// The key must not be empty, because i % key.size() divides by it; Encrypt and EncodePwd check
// this first. The key repeats, so with a key of 3 characters, text index 4 uses key index 1.
QString scramble(const QString& text, const QString& key) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        out.append(fromAnsiCode(ansiCode(text[i]) ^ ansiCode(key[i % key.size()])));
    return out;
}

} // namespace

QString HexByte(qint64 number) {
    QString s;
    appendHex(s, static_cast<unsigned char>(number & 0xFF));
    return s;
}

QString RandomHexByte() { return HexByte(QRandomGenerator::global()->bounded(256)); }

int HexByteAt(const QString& hex, int byteNo) {
    // byteNo counts from 1, so 0 and negative numbers give 0. With "0AFF", byteNo 2 starts at
    // index 2 and gives 255.
    if (byteNo < 1) return 0;
    const qsizetype i = (static_cast<qsizetype>(byteNo) - 1) * 2;
    if (i + 2 > hex.size()) return 0;
    return std::max(0, pairValue(hex, i));
}

QByteArray HexToBytes(const QString& hexIn) {
    QString hex = hexIn;
    // An odd digit count is padded with a trailing "0", so the last digit becomes a high nibble:
    // "ABC" gives AB C0.
    if (hex.size() % 2) hex.append(u'0');
    QByteArray out;
    out.reserve(hex.size() / 2);
    for (qsizetype i = 0; i < hex.size(); i += 2) out.append(static_cast<char>(std::max(0, pairValue(hex, i))));
    return out;
}

QString HexToText(const QString& hex) { return fromCp950(HexToBytes(hex)); }

QList<qint32> HexToLongs(const QString& hex) {
    QList<qint32> out;
    for (qsizetype i = 0; i + 8 <= hex.size(); i += 8) {
        quint32 v = 0;
        // The digits are read big-endian within each group. "FFFFFFFF" builds 0xFFFFFFFF, and the
        // cast turns it into -1.
        for (qsizetype k = 0; k < 8; ++k) v = (v << 4) | static_cast<quint32>(std::max(0, hexValue(hex[i + k])));
        out.append(static_cast<qint32>(v));
    }
    return out;
}

QString BytesToHex(const QByteArray& bytes) {
    QString s;
    s.reserve(bytes.size() * 2);
    for (char c : bytes) appendHex(s, static_cast<unsigned char>(c));
    return s;
}

QString TextToHex(const QString& text) {
    QString s;
    // Only the low 8 bits are kept, so a two-byte Chinese code loses its lead byte here.
    for (QChar c : text) appendHex(s, static_cast<unsigned char>(ansiCode(c) & 0xFF));
    return s;
}

QString LongsToHex(const QList<qint32>& numbers) {
    QString s;
    // The cast to quint32 writes a negative number in two's complement: -1 gives "FFFFFFFF".
    for (qint32 n : numbers) s += QStringLiteral("%1").arg(static_cast<quint32>(n), 8, 16, QLatin1Char('0')).toUpper();
    return s;
}

QString HexOut(const QString& text) { return BytesToHex(utf16le(text)); }

QString HexDumpA(const QByteArray& bytes, int perLine) {
    QString out;
    int onLine = 0;
    bool lineStarted = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // perLine 0 or a negative value never equals onLine after the increment, so every byte
        // stays on one line. With perLine 2, bytes 01 02 03 give ".01 02 \r\n.03 ".
        if (onLine == perLine) { out += QStringLiteral("\r\n"); onLine = 0; lineStarted = false; }
        if (!lineStarted) { out += u'.'; lineStarted = true; }
        appendHex(out, static_cast<unsigned char>(bytes[i]));
        out += u' ';
        ++onLine;
    }
    return out;
}

QString HexDump(const QString& text, int perLine) { return HexDumpA(utf16le(text), perLine); }

QString HexSelfTest() {
    const QString sample = QStringLiteral("FEDCBA9876543210");
    // "FEDCBA98" is above 0x7FFFFFFF, so the round trip also tests the conversion of negative
    // numbers.
    if (LongsToHex(HexToLongs(sample)) != sample)
        LogError(QStringLiteral("HexSelfTest"), RunError{ErrInvalidArgument, QStringLiteral("hex round trip failed")});
    return QString();
}

QByteArray EncodeToBytes(const QString& text) { return text.toUtf8(); }

QString Utf8ToText(const QByteArray& bytes, qsizetype count) {
    // A count below zero or past the end means all bytes.
    if (count < 0 || count > bytes.size()) count = bytes.size();
    return QString::fromUtf8(bytes.constData(), count);
}

QString URLDecodeUTF8(const QString& text) {
    if (text.isEmpty()) return QString();
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'+') { bytes.append(' '); continue; }
        // The check i + 2 < size makes sure both digits exist. A "%" without two hex digits after
        // it is kept as a literal character.
        if (c == u'%' && i + 2 < text.size()) {
            const int v = pairValue(text, i + 1);
            if (v >= 0) { bytes.append(static_cast<char>(v)); i += 2; continue; }
        }
        // Other characters are re-encoded as UTF-8, so they sit in the same byte list as the
        // decoded bytes. Because all bytes are decoded together, "%E4%B8%AD" joins into a single
        // character.
        bytes.append(QString(c).toUtf8());
    }
    return QString::fromUtf8(bytes);
}

bool GetBit(qint64 number, int bitNo, int& bit) {
    // Only bits 0 to 7 are tested. On a false result, `bit` is left unchanged.
    if (bitNo < 0 || bitNo > 7) return false;
    bit = static_cast<int>((number >> bitNo) & 1);
    return true;
}

bool BArrayCopy(const QByteArray& source, QByteArray& target, qsizetype count) {
    if (count < 0) count = source.size();
    // The target is never grown here. If it is too short, the call fails with error 9 and copies
    // nothing. A count of 0 copies nothing and returns true.
    if (count > source.size() || count > target.size()) {
        ShowError(QStringLiteral("BArrayCopy"), RunError{9, describeError(9)});
        return false;
    }
    std::copy(source.constBegin(), source.constBegin() + count, target.begin());
    return true;
}

bool BArrayMove(const QByteArray& source, QByteArray& target, qsizetype offset) {
    if (source.isEmpty()) return false;
    if (offset < 0) {
        ShowError(QStringLiteral("BArrayMove"), RunError{9, describeError(9)});
        return false;
    }
    // A target that cannot grow that far is out of memory; the sum is checked
    // first so that it cannot wrap and aim the copy outside the target.
    try {
        if (offset > std::numeric_limits<qsizetype>::max() - source.size()) throw std::bad_alloc();
        // Any gap between the old end and the offset is filled with zeros. A 2-byte target, a
        // 3-byte source and offset 4 give 7 bytes, with indexes 2 and 3 set to zero.
        if (target.size() < offset + source.size()) target.resize(offset + source.size(), '\0');
    } catch (const std::bad_alloc&) {
        // Not the trap: the record carries error 7 with the text its number has here.
        ShowError(QStringLiteral("BArrayMove"), RunError{7, describeError(7)});
        return false;
    }
    std::copy(source.constBegin(), source.constEnd(), target.begin() + offset);
    return true;
}

bool BArrayAppend(const QByteArray& source, QByteArray& target, qsizetype count) {
    if (source.isEmpty()) return false;
    // A count of 0 appends nothing but still returns true.
    if (count < 0 || count > source.size()) count = source.size();
    target.append(source.constData(), count);
    return true;
}

QString Encrypt(const QString& text, const QString& key) {
    if (key.isEmpty()) {
        ShowError(QStringLiteral("Encrypt"), RunError{ErrInvalidArgument, describeError(ErrInvalidArgument)});
        return QString();
    }
    return scramble(text, key);
}

std::optional<QString> readScramblerKey(RunError* failure) {
    return readSetting(QStringLiteral("QDX6"), QStringLiteral("SYS"), QStringLiteral("ScramblerKey"), QStringLiteral("QDXIDK"),
                       failure);
}

QString ScramblerKey() { return readScramblerKey().value_or(QString()); }

QString EncodePwd(const QString& password) {
    const QString key = ScramblerKey();
    if (key.isEmpty()) return QString();
    return HexOut(scramble(password, key));
}

QString DecodePwd(const QString& stored) {
    const QString key = ScramblerKey();
    // Each UTF-16 code unit was written as four hex digits, so a length that is not a multiple of
    // 4 cannot be a stored value.
    if (key.isEmpty() || stored.size() % 4 != 0) return QString();
    const QByteArray b = HexToBytes(stored);
    // This round trip rejects texts with non-hex digits, because those read as 0 and no longer
    // match. The comparison uses upper case because BytesToHex writes capitals.
    if (BytesToHex(b) != stored.toUpper()) return QString();
    QString scrambled;
    for (qsizetype i = 0; i + 1 < b.size(); i += 2)
        scrambled.append(QChar(static_cast<char16_t>(static_cast<unsigned char>(b[i]) | (static_cast<unsigned char>(b[i + 1]) << 8))));
    return scramble(scrambled, key);
}

} // namespace qdx
