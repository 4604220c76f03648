/*
 * Entry points of the VQ and UZ drawn checks. Each hands printDrawnCheck a run made of its layout
 * row, its draw policy and its error-record name, with both trailing switches off where
 * PrintCheckS1 sets them on. The overloads without a form use the default print form. The change
 * message is accepted and never used.
 */
#include "slips/checks/check_edition_checks.h"

#include "slips/checks/check_draw_policy.h"
#include "slips/checks/check_entry.h"
#include "slips/checks/check_layouts.h"
#include "slips/orders/print_form.h"

namespace qdx {

bool PrintCheck_VQ(OrderPrintForm& form, const QString& printer, const QString& checkNo, bool preview, const QString&,
                   const QString& rePrintFlag) {
    // These checks keep no step marker and send no QR code.
    return printDrawnCheck(form, {&vqLayout(), &vqDrawPolicy(), QStringLiteral("frmTM88II_PrintCheck_VQ"), false, false}, printer, checkNo, preview, rePrintFlag);
}

// Preview is passed as false, so UZ always prints.
bool PrintCheck_UZ(OrderPrintForm& form, const QString& printer, const QString& checkNo, const QString&, const QString& rePrintFlag) {
    return printDrawnCheck(form, {&uzLayout(), &uzDrawPolicy(), QStringLiteral("frmTM88II_PrintCheck_UZ"), false, false}, printer, checkNo, false, rePrintFlag);
}

bool PrintCheck_VQ(const QString& printer, const QString& checkNo, bool preview, const QString& changeMsg, const QString& rePrintFlag) {
    return PrintCheck_VQ(defaultOrderPrintForm(), printer, checkNo, preview, changeMsg, rePrintFlag);
}

bool PrintCheck_UZ(const QString& printer, const QString& checkNo, const QString& changeMsg, const QString& rePrintFlag) {
    return PrintCheck_UZ(defaultOrderPrintForm(), printer, checkNo, changeMsg, rePrintFlag);
}

} // namespace qdx
