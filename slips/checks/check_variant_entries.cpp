/*
 * Maps each of the four public print entries to a fixed VariantEntry and runs it through
 * printDrawnCheck, which does the printing. An entry names the functions that yield its layout and
 * draw policies, its procedure name for error text, and whether that text carries the step marker.
 * runVariant calls those functions only when a print is requested and packs the results into a
 * DrawnCheckRun. Every entry accepts changeMsg and drops it.
 */
#include "slips/checks/check_variant_entries.h"

#include "slips/checks/check_entry.h"

#include "slips/checks/check_80mm.h"
#include "slips/checks/check_content.h"
#include "slips/orders/print_form.h"

namespace qdx {
namespace {

const CheckDrawPolicy* draw58() { return &check58DrawPolicy(); }
const CheckDrawPolicy* drawInvoice() { return &invoiceDrawPolicy(); }
const CheckDrawPolicy* drawCompact() { return &compactDrawPolicy(); }

// One member of the family: the rows it reads and draws by, its error text
// and whether that text carries the step marker. Rows are taken at the call,
// after the settings they depend on are loaded.
struct VariantEntry {
    const CheckLayoutPolicy& (*layout)();
    const CheckDrawPolicy* (*draw)();   // null: the no-preview drawer
    const char* proc;
    bool markerInError;
};

// Each entry holds function pointers, not policies, so the policy objects are fetched only at
// print time, after the settings they depend on are loaded.
const VariantEntry k58{&check58Layout, &draw58, "frmTM88II_PrintCheck58S1", true};
const VariantEntry kInvoice{&invoiceLayout, &drawInvoice, "frmTM88II_PrintCheckS1INV", false};
const VariantEntry kCompact{&compactLayout, &drawCompact, "frmTM88II_PrintCheckS1INV_S", false};
// kNoPreview has no draw function, so runVariant passes a null draw policy for it.
const VariantEntry kNoPreview{&noPreviewLayout, nullptr, "frmTM88II_PrintCheckS1_NF", false};

bool runVariant(const VariantEntry& entry, OrderPrintForm& form, const QString& printer, const QString& checkNo, bool preview,
                const QString& rePrintFlag) {
    // The three trailing flags of DrawnCheckRun are fixed as false, true, true for all four
    // entries; only layout, draw, procedure name and marker differ.
    const DrawnCheckRun run{&entry.layout(), entry.draw ? entry.draw() : nullptr, QString::fromLatin1(entry.proc),
                            entry.markerInError, false, true, true};
    return printDrawnCheck(form, run, printer, checkNo, preview, rePrintFlag);
}

} // namespace

bool PrintCheck58S1(OrderPrintForm& form, const QString& printer, const QString& checkNo, bool preview, const QString&,
                    const QString& rePrintFlag) {
    return runVariant(k58, form, printer, checkNo, preview, rePrintFlag);
}

bool PrintCheckS1INV(OrderPrintForm& form, const QString& printer, const QString& checkNo, bool preview, const QString&,
                     const QString& rePrintFlag) {
    return runVariant(kInvoice, form, printer, checkNo, preview, rePrintFlag);
}

bool PrintCheckS1INV_S(OrderPrintForm& form, const QString& printer, const QString& checkNo, bool preview, const QString&,
                       const QString& rePrintFlag) {
    return runVariant(kCompact, form, printer, checkNo, preview, rePrintFlag);
}

// This entry has no preview parameter and always passes preview false.
bool PrintCheckS1_NF(OrderPrintForm& form, const QString& printer, const QString& checkNo, const QString&, const QString& rePrintFlag) {
    return runVariant(kNoPreview, form, printer, checkNo, false, rePrintFlag);
}

} // namespace qdx
