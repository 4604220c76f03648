/*
 * Builds the single dispatcher form: a two-column port grid with one fixed header row, then, run
 * through trapped under the form-load name, the order layout's defaults.
 */
#include "app/dispatcher_form.h"

#include "app/print_form.h"
#include "common/log.h"
#include "common/run_error.h"
#include "common/trap.h"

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
