// qdxcall registrations of the text, fixed-width and SQL-literal routines.
#include "core/calls.h"
#include "common/fixed_width.h"
#include "core/log.h"
#include "common/strings.h"
#include "core/trap.h"

namespace qdx {

// Each registration gives the call's name, its argument help, an argument count and a lambda. The
// lambda reads the arguments by position and returns the routine's result.
QDX_REGISTER_CALLS {
    registerCall("QuotStr", "value", 1, [](CallArgs& a) -> CallResult { return QuotStr(a.str(0)); });
    registerCall("QuotVar", "value", 1, [](CallArgs& a) -> CallResult { return QuotVar(a.str(0)); });
    registerCall("QuotRTrim", "value", 1, [](CallArgs& a) -> CallResult { return QuotRTrim(a.str(0)); });
    registerCall("UnQuote", "value", 1, [](CallArgs& a) -> CallResult { return UnQuote(a.str(0)); });
    registerCall("RemoveLineBreaks", "value", 1, [](CallArgs& a) -> CallResult { return RemoveLineBreaks(a.str(0)); });
    registerCall("SplitQuoted", "text delimiter [qualifier] [merge] [escape] [dropEscape] [strip]", 7, [](CallArgs& a) -> CallResult {
        // The fields come back as a single text joined by tabs. For example, splitting "a,b" on
        // "," gives "a\tb".
        return SplitQuoted(a.str(0), a.str(1), a.str(2), a.flag(3), a.str(4), a.flag(5), a.flag(6)).join(QLatin1Char('\t'));
    });
    registerCall("TextCheckSum", "text", 1, [](CallArgs& a) -> CallResult {
        // "Overflow" is passed as the answer for a failure, which goes with the QdxError that
        // TextCheckSum throws when the sum leaves 32 bits.
        return trappedLogged(QStringLiteral("TextCheckSum"), [&]() -> CallResult { return qint64(TextCheckSum(a.str(0))); },
                             QStringLiteral("Overflow"));
    });
    registerCall("TextCheckSumIs", "text number", 2, [](CallArgs& a) -> CallResult {
        // The number is read as an integer and compared in 64 bits. false is passed as the failure
        // answer.
        return trappedLogged(QStringLiteral("TextCheckSumIs"), [&] { return TextCheckSumIs(a.str(0), a.integer(1)); }, false);
    });
    registerCall("StrokeCount", "text", 1, [](CallArgs& a) -> CallResult { return qint64(StrokeCount(a.str(0))); });

    registerCall("AlignLeft", "value width", 2, [](CallArgs& a) -> CallResult { return AlignLeft(a.str(0), a.whole(1)); });
    registerCall("AlignRight", "value width", 2, [](CallArgs& a) -> CallResult { return AlignRight(a.str(0), a.whole(1)); });
    registerCall("ZeroFill", "value width", 2, [](CallArgs& a) -> CallResult { return ZeroFill(a.str(0), a.whole(1)); });
    registerCall("getAnsiSubStr", "value width [rest]", 3, [](CallArgs& a) -> CallResult {
        // rest works both ways. Its incoming text goes to getAnsiSubStr, and whatever
        // getAnsiSubStr leaves in it is handed back to the caller under the name "rest".
        QString rest = a.str(2);
        const QString field = getAnsiSubStr(a.str(0), a.whole(1), rest);
        a.setRef(QStringLiteral("rest"), rest);
        return field;
    });
    // Records are given as hex pairs of their CP950 bytes.
    registerCall("AnsiField", "recordHex first count", 3, [](CallArgs& a) -> CallResult {
        // a.bytes reads the record from its hex pairs. first and count are read as whole numbers.
        return AnsiField(a.bytes(0), a.whole(1), a.whole(2));
    });
    registerCall("AnsiFieldRaw", "recordHex first count", 3, [](CallArgs& a) -> CallResult {
        return AnsiFieldRaw(a.bytes(0), a.whole(1), a.whole(2));
    });
    registerCall("AnsiToText", "recordHex", 1, [](CallArgs& a) -> CallResult { return AnsiToText(a.bytes(0)); });
}

} // namespace qdx
