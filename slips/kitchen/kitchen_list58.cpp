/*
 * Prints the stand-alone 58-mm list on the shared kitchen-slip form. It gets the form's view ready
 * for the printer, reads the open order header and selects the round's lines for the port. It then
 * numbers, titles and prints those lines under the stand-alone 58-mm policy. Each step must
 * succeed before the next: a failure returns false, while a round left out or empty returns true
 * with nothing printed.
 */
#include "slips/kitchen/kitchen_list58.h"

#include "core/ui.h"
#include "slips/kitchen/kitchen_common.h"
#include "slips/kitchen/kitchen_form.h"
#include "slips/kitchen/kitchen_list.h"

namespace qdx {

bool PrintList58(const KitchenPortArgs& a) {
    const QString proc = QStringLiteral("PrintList58");
    KitchenSlipForm& form = kitchenSlipForm();
    form.OrderHRemark.clear();
    PrintView& pv = form.view();
    pv.setPreview(a.preview);
    if (!kitchenPrinterReady(form, a.printer)) return false;
    pv.setDeviceName(a.printer);
    DoEvents();
    // Only chkNoBell and "CPrinter" silence this list's bell.
    form.BellDone = bellSilenced(a.printer);

    KitchenPortJob job;
    job.args = a;
    // The caller's sort-skip list is cleared, so this list never honours noSort.
    job.args.noSort.clear();
    if (!readOpenOrderHeader(form, job, proc)) return false;
    switch (selectRound(form, job, false, proc)) {
    case RoundSelection::Failed: return false;
    case RoundSelection::LeftOut:
    case RoundSelection::Empty: return true;
    case RoundSelection::Selected: break;
    }
    const ListPolicy& policy = standAlone58Policy();
    numberAndTitleList(form, job, policy);
    return printKitchenList(form, job, policy);
}

} // namespace qdx
