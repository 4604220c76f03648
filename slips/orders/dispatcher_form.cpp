/*
 * Builds the never-shown dispatcher form: a two-column port grid with one heading row, then,
 * inside an error trap, the load event that sets its layout values and loads the default order
 * print form.
 */
#include "slips/orders/dispatcher_form.h"

#include "slips/orders/print_form.h"
#include "core/log.h"
#include "core/run_error.h"
#include "core/trap.h"

namespace qdx {

DispatcherForm::DispatcherForm() {
    fgKPort.SetColumnCount(2);
    fgKPort.SetRowCount(1);
    fgKPort.SetFixedRowCount(1);
    trapped(QStringLiteral("fmQDXPrintSlip_Form_Load"), [&] {
        TopOffset = 100;
        LineWidth = 3680;
        PageFootY = 8000;
        defaultOrderPrintForm();
    });
}

DispatcherForm& dispatcherForm() {
    static DispatcherForm* form = new DispatcherForm();
    return *form;
}

} // namespace qdx
