// qdxcall registrations of the byte, hex, UTF-8 and scrambler routines (the
// QR key routines are in common/qr_crypt_calls.cpp, with their crypto).
// Byte lists are given and printed as hex pairs.
#include "common/bytes.h"
#include "core/calls.h"
#include "core/log.h"
#include "core/trap.h"

#include <algorithm>

namespace qdx {

namespace {
// Each argument is cut to 32 bits, so a value above the qint32 range wraps to its low 32 bits.
QList<qint32> longsArg(const CallArgs& a) {
    QList<qint32> out;
    for (qsizetype i = 0; i < a.count(); ++i) out.append(static_cast<qint32>(a.integer(i)));
    return out;
}
} // namespace

// Each registration gives a call name, a text describing its arguments, an argument count
// (AnyNumberOfArgs for LongsToHex), and a lambda. The lambda reads the CallArgs into the routine's
// parameters and wraps the routine's value as a CallResult. Arguments shown in brackets in the
// description are read only when a.has reports them; otherwise the routine's own default of -1 is
// passed.
QDX_REGISTER_CALLS {
    registerCall("HexByte", "number", 1, [](CallArgs& a) -> CallResult { return HexByte(a.integer(0)); });
    registerCall("RandomHexByte", "", 0, [](CallArgs&) -> CallResult { return RandomHexByte(); });
    registerCall("HexByteAt", "hex byteNo", 2, [](CallArgs& a) -> CallResult { return qint64(HexByteAt(a.str(0), a.whole(1))); });
    registerCall("HexToBytes", "hex", 1, [](CallArgs& a) -> CallResult { return bytesResult(HexToBytes(a.str(0))); });
    registerCall("HexToText", "hex", 1, [](CallArgs& a) -> CallResult { return HexToText(a.str(0)); });
    registerCall("HexToLongs", "hex", 1, [](CallArgs& a) -> CallResult {
        // The numbers come back as decimal text separated by blanks, signed: "FFFFFFFF00000001"
        // gives "-1 1".
        QStringList parts;
        for (qint32 v : HexToLongs(a.str(0))) parts.append(QString::number(v));
        return parts.join(QLatin1Char(' '));
    });
    registerCall("BytesToHex", "bytesHex", 1, [](CallArgs& a) -> CallResult { return BytesToHex(a.bytes(0)); });
    registerCall("TextToHex", "text", 1, [](CallArgs& a) -> CallResult { return TextToHex(a.str(0)); });
    registerCall("LongsToHex", "number...", AnyNumberOfArgs, [](CallArgs& a) -> CallResult { return LongsToHex(longsArg(a)); });
    registerCall("HexOut", "text", 1, [](CallArgs& a) -> CallResult { return HexOut(a.str(0)); });
    registerCall("HexDumpA", "bytesHex perLine", 2, [](CallArgs& a) -> CallResult { return HexDumpA(a.bytes(0), a.whole(1)); });
    registerCall("HexDump", "text perLine", 2, [](CallArgs& a) -> CallResult { return HexDump(a.str(0), a.whole(1)); });
    registerCall("HexSelfTest", "", 0, [](CallArgs&) -> CallResult { return HexSelfTest(); });
    registerCall("EncodeToBytes", "text", 1, [](CallArgs& a) -> CallResult { return bytesResult(EncodeToBytes(a.str(0))); });
    registerCall("Utf8ToText", "bytesHex [count]", 2, [](CallArgs& a) -> CallResult { return Utf8ToText(a.bytes(0), a.has(1) ? a.integer(1) : -1); });
    registerCall("URLDecodeUTF8", "text", 1, [](CallArgs& a) -> CallResult { return URLDecodeUTF8(a.str(0)); });
    registerCall("GetBit", "number bitNo", 2, [](CallArgs& a) -> CallResult {
        // The by-reference "bit" is set only when the bit number is accepted. On failure the
        // caller's variable is left unchanged and false is returned.
        int bit = 0;
        const bool ok = GetBit(a.integer(0), a.whole(1), bit);
        if (ok) a.setRef(QStringLiteral("bit"), QString::number(bit));
        return ok;
    });
    registerCall("BArrayCopy", "sourceHex targetHex [count]", 3, [](CallArgs& a) -> CallResult {
        // The routine works on a copy of the target argument. The copy is written back through
        // "target" even on failure, and because the routine copies nothing when it refuses, the
        // caller then gets the same bytes back.
        QByteArray target = a.bytes(1);
        const bool ok = BArrayCopy(a.bytes(0), target, a.has(2) ? a.integer(2) : -1);
        a.setRef(QStringLiteral("target"), target);
        return ok;
    });
    registerCall("BArrayMove", "sourceHex targetHex [offset]", 3, [](CallArgs& a) -> CallResult {
        // The offset is read with integer(2, 0) rather than through a.has, unlike the counts of
        // BArrayCopy and BArrayAppend.
        QByteArray target = a.bytes(1);
        const bool ok = BArrayMove(a.bytes(0), target, a.integer(2, 0));
        a.setRef(QStringLiteral("target"), target);
        return ok;
    });
    registerCall("BArrayAppend", "sourceHex targetHex [count]", 3, [](CallArgs& a) -> CallResult {
        // An omitted count becomes -1, which the routine reads as the whole source.
        QByteArray target = a.bytes(1);
        const bool ok = BArrayAppend(a.bytes(0), target, a.has(2) ? a.integer(2) : -1);
        a.setRef(QStringLiteral("target"), target);
        return ok;
    });
    registerCall("Encrypt", "text key", 2, [](CallArgs& a) -> CallResult { return Encrypt(a.str(0), a.str(1)); });
    registerCall("EncodePwd", "password", 1, [](CallArgs& a) -> CallResult { return EncodePwd(a.str(0)); });
    registerCall("DecodePwd", "stored", 1, [](CallArgs& a) -> CallResult { return DecodePwd(a.str(0)); });
}

} // namespace qdx
