// Byte-level routines: hexadecimal texts of bytes and numbers, hex dumps for
// the logs of printer commands, UTF-8 for QR-code data and URL decoding,
// byte-list copies, a bit test, and the old password scrambler, kept only to
// read values that the suite stored with it before (nothing new is
// protected with it).
#pragma once

#include "core/run_error.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace qdx {

// Two capital hex digits of the low 8 bits: 10 -> "0A", 300 -> "2C".
QString HexByte(qint64 number);
// Two hex digits of a random byte.
QString RandomHexByte();
// The value of the hex pair of byte `byteNo` (from 1); 0 when byteNo < 1,
// the text is too short or the pair is not hex.
int HexByteAt(const QString& hex, int byteNo);
// Bytes of the digit pairs; an odd count gets a "0" added at the end
// ("ABC" -> AB C0). A pair that is not hex gives 0.
QByteArray HexToBytes(const QString& hex);
// The CP950 text of the bytes of the digit pairs.
QString HexToText(const QString& hex);
// Signed 32-bit numbers, one per eight digits; a shorter tail is dropped.
QList<qint32> HexToLongs(const QString& hex);
QString BytesToHex(const QByteArray& bytes);
// Two hex digits per character: the low 8 bits of its CP950 code.
QString TextToHex(const QString& text);
// Eight hex digits per number (two's complement for negatives).
QString LongsToHex(const QList<qint32>& numbers);
// Hex of the text's UTF-16 code units, low byte first: "AB" -> "41004200".
QString HexOut(const QString& text);
// Dump: every `perLine` bytes (0: all on one line) CR LF and "."; each byte
// as two hex digits and a blank.
QString HexDumpA(const QByteArray& bytes, int perLine);
QString HexDump(const QString& text, int perLine);
// Converts "FEDCBA9876543210" to numbers and back; returns "" (the check is
// logged as an error when the round trip fails).
QString HexSelfTest();

// UTF-8 bytes of a text, no terminating zero.
QByteArray EncodeToBytes(const QString& text);
// The text of the first `count` UTF-8 bytes (all when count < 0).
QString Utf8ToText(const QByteArray& bytes, qsizetype count = -1);
// "+" becomes a blank, "%" and two hex digits that byte; the bytes are UTF-8.
QString URLDecodeUTF8(const QString& text);

// False for a bit number outside 0 to 7; else `bit` gets that bit of the
// number and the result is True.
bool GetBit(qint64 number, int bitNo, int& bit);
// Copies the first `count` bytes of the source (all when count < 0) into
// the target from index 0; the target must be at least that long.
bool BArrayCopy(const QByteArray& source, QByteArray& target, qsizetype count = -1);
// Copies the whole source into the target from `offset`, growing the target
// when it is shorter; False for an empty source.
bool BArrayMove(const QByteArray& source, QByteArray& target, qsizetype offset = 0);
// Appends the first `count` bytes of the source (all when count < 0 or
// larger); False for an empty source.
bool BArrayAppend(const QByteArray& source, QByteArray& target, qsizetype count = -1);

// The old scrambler: each character's code XOR the key's character codes
// in turn. Applying it twice gives the text back. An empty key is a failure
// (error box, "").
QString Encrypt(const QString& text, const QString& key);
// HexOut of the password scrambled with the scrambler key; "" on failure.
QString EncodePwd(const QString& password);
// The inverse of EncodePwd, for reading a stored value; "" when the text is
// not such a value.
QString DecodePwd(const QString& stored);
// The scrambler's fixed six-character key, which is also the settings
// application name of the identity kit. A setting (application "QDX6",
// section "SYS", key "ScramblerKey") may replace the built-in default.
// While that setting cannot be read (QDX6's file exists but cannot be),
// the key is unknown: nothing, with the reason in `failure` when given,
// else in an error record; never the default.
std::optional<QString> readScramblerKey(RunError* failure = nullptr);
// The key, "" while it is unknown (EncodePwd and DecodePwd then fail).
QString ScramblerKey();

} // namespace qdx
