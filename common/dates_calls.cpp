// qdxcall registrations of the date, format and check-digit routines.
#include "core/calls.h"
#include "common/check_digits.h"
#include "common/dates.h"
#include "common/format.h"

namespace qdx {

// Each registration gives the call's name, a synopsis of its arguments, the argument count and a
// lambda that maps CallArgs to the routine. Arguments are passed through str(), apart from
// FormatAmt's number, so dates reach the routines as text parsed by dateValueOf. The optional date
// of the ROC calls is tested with has(), so an absent date means today. An empty text in its place
// would be parsed as a non-date and reported as error 13.
QDX_REGISTER_CALLS {
    registerCall("Format", "value code", 2, [](CallArgs& a) -> CallResult { return Format(a.str(0), a.str(1)); });
    registerCall("FormatAmt", "amount", 1, [](CallArgs& a) -> CallResult { return FormatAmt(a.number(0)); });
    registerCall("QuotDate", "value [provider]", 2, [](CallArgs& a) -> CallResult { return QuotDate(a.str(0), a.str(1)); });
    registerCall("DBDateDisp", "value [code]", 2, [](CallArgs& a) -> CallResult { return DBDateDisp(a.str(0), a.str(1)); });
    registerCall("DBDateSave", "text", 1, [](CallArgs& a) -> CallResult { return DBDateSave(a.str(0)); });
    registerCall("dateAddSep", "digits", 1, [](CallArgs& a) -> CallResult { return dateAddSep(a.str(0)); });
    registerCall("ROCDateToAD", "rocDate", 1, [](CallArgs& a) -> CallResult { return ROCDateToAD(a.str(0)); });
    registerCall("ROCDate6", "[date]", 1, [](CallArgs& a) -> CallResult { return a.has(0) ? ROCDate6(a.str(0)) : ROCDate6(); });
    registerCall("ROCSDate", "[date]", 1, [](CallArgs& a) -> CallResult { return a.has(0) ? ROCSDate(a.str(0)) : ROCSDate(); });
    registerCall("ROCDate8", "[date]", 1, [](CallArgs& a) -> CallResult { return a.has(0) ? ROCDate8(a.str(0)) : ROCDate8(); });
    registerCall("ROCDate12", "[date]", 1, [](CallArgs& a) -> CallResult { return a.has(0) ? ROCDate12(a.str(0)) : ROCDate12(); });
    registerCall("CWeekDay", "value", 1, [](CallArgs& a) -> CallResult { return CWeekDay(a.str(0)); });

    registerCall("Num2Cstr8", "value", 1, [](CallArgs& a) -> CallResult { return Num2Cstr8(a.str(0)); });
    registerCall("CheckBNO", "value", 1, [](CallArgs& a) -> CallResult { return CheckBNO(a.str(0)); });
    registerCall("IdCkNum", "text mask", 2, [](CallArgs& a) -> CallResult {
        QString formatted;
        // IdCkNum returns its formatted text through an out parameter, so the lambda passes it
        // back to the caller as the reference argument "formatted" and returns the routine's
        // integer result as qint64.
        const int r = IdCkNum(a.str(0), a.str(1), formatted);
        a.setRef(QStringLiteral("formatted"), formatted);
        return qint64(r);
    });
    registerCall("getCreditCardType", "cardNo", 1, [](CallArgs& a) -> CallResult { return getCreditCardType(a.str(0)); });
}

} // namespace qdx
