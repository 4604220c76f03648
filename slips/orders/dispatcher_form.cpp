#include "slips/orders/dispatcher_form.h"

#include "slips/orders/print_form.h"
#include "core/log.h"
#include "core/run_error.h"

namespace qdx {

DispatcherForm::DispatcherForm() {
    fgKPort.SetColumnCount(2);
    fgKPort.SetRowCount(1);
    fgKPort.SetFixedRowCount(1);
    try {
        TopOffset = 100;
        LineWidth = 3680;
        PageFootY = 8000;
        defaultOrderPrintForm();
    } catch (const QdxError& e) {
        ShowError(QStringLiteral("fmQDXPrintSlip_Form_Load"), e.error());
    }
}

DispatcherForm& dispatcherForm() {
    static DispatcherForm* form = new DispatcherForm();
    return *form;
}

} // namespace qdx
