// qdxcall registrations of the slip printers.
#include "app/print_by_esc.h"
#include "app/print_order.h"
#include "core/calls.h"

namespace qdx {

// Each registration names the procedure, its usage text and the most arguments it takes, which
// qdxcall checks before running the call.
QDX_REGISTER_CALLS {
    registerCall("PrintByESC", "path port", 2, [](CallArgs& a) -> CallResult {
        // The enum result goes through int into qint64, so the call answers with its numeric code.
        return qint64(static_cast<int>(PrintByESC(a.str(0), a.str(1))));
    });
    registerCall("fmQDXPrintSlip.PrintOrder", "path printer", 2, [](CallArgs& a) -> CallResult {
        return qint64(static_cast<int>(PrintOrder(a.str(0), a.str(1))));
    });
    registerCall("IsPrinterInstalled", "printer", 1, [](CallArgs& a) -> CallResult { return IsPrinterInstalled(a.str(0)); });
    registerCall("PreviewSlip", "path stem", 2, [](CallArgs& a) -> CallResult {
        return previewSlipFile(a.str(0), a.str(1)).join(QLatin1Char('\n'));
    });
}

} // namespace qdx
