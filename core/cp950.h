// Text inside the program is QString; everything that reaches a file, a port
// or a printer is CP950 (Big5) bytes held in Cp950Bytes. Only this module
// converts between the two, so Big5 bytes are never split or compared as text.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace qdx {

class Cp950Bytes {
public:
    Cp950Bytes() = default;
    // Raw bytes that already are CP950 (read from a file or a port).
    static Cp950Bytes fromRaw(QByteArray raw) { Cp950Bytes b; b.bytes_ = std::move(raw); return b; }
    // Plain ASCII command or control bytes.
    static Cp950Bytes ascii(const char* s) { return fromRaw(QByteArray(s)); }

    const QByteArray& raw() const { return bytes_; }
    QByteArrayView view() const { return QByteArrayView(bytes_); }
    qsizetype size() const { return bytes_.size(); }
    bool isEmpty() const { return bytes_.isEmpty(); }
    unsigned char at(qsizetype i) const { return static_cast<unsigned char>(bytes_.at(i)); }

    Cp950Bytes& append(const Cp950Bytes& other) { bytes_.append(other.bytes_); return *this; }
    Cp950Bytes& appendRaw(QByteArrayView raw) { bytes_.append(raw); return *this; }
    Cp950Bytes& appendByte(unsigned char c) { bytes_.append(static_cast<char>(c)); return *this; }
    Cp950Bytes& operator+=(const Cp950Bytes& other) { return append(other); }
    friend Cp950Bytes operator+(Cp950Bytes a, const Cp950Bytes& b) { a.append(b); return a; }
    friend bool operator==(const Cp950Bytes& a, const Cp950Bytes& b) { return a.bytes_ == b.bytes_; }

private:
    // Deliberately no constructor from QString or const char*: text must go
    // through toCp950().
    QByteArray bytes_;
};

// Text to CP950; a character CP950 cannot hold becomes "?".
Cp950Bytes toCp950(const QString& text);
// CP950 to text; a byte sequence that is not CP950 becomes U+FFFD.
QString fromCp950(const Cp950Bytes& bytes);
QString fromCp950(QByteArrayView bytes);

// Width of a text in CP950 bytes (a Chinese character counts two).
qsizetype cp950Width(const QString& text);

// True when byte i of the buffer begins a double-byte character (a Big5 lead
// byte followed by a trail byte), walking from the start so trail bytes are
// never mistaken for lead bytes.
bool isLeadByteAt(QByteArrayView bytes, qsizetype i);

// The bytes as text for rules that look only for ASCII marks ("=", ";",
// "[", braces): every ASCII byte stands as itself, and every other byte (the
// lead and the trail of a double-byte character, a stray high byte) as a
// private-use character of its own, so a Big5 trail byte is never read as a
// mark. asciiMarkBytes gives the exact bytes back.
QString asciiMarkView(QByteArrayView bytes);
QByteArray asciiMarkBytes(const QString& view);

// Cuts a CP950 buffer to at most `width` bytes; when the cut would fall inside
// a double-byte character the half is replaced by a blank, so the result is
// exactly `width` bytes when the input was longer.
QByteArray cutCp950(QByteArrayView bytes, qsizetype width);

// Hex pairs separated by blanks ("1B 40"), upper case.
QString hexPairs(QByteArrayView bytes);

} // namespace qdx
