#include "slips/checks/check_variant_entries.h"

#include "common/format.h"
#include "core/log.h"
#include "core/trap.h"
#include "core/ui.h"
#include "data/qdx6_settings.h"
#include "platform/print_preview.h"
#include "slips/checks/check_80mm.h"
#include "slips/checks/check_content.h"
#include "slips/checks/check_no_preview.h"
#include "slips/orders/print_form.h"

namespace qdx {
namespace {

// One member of the family: its error text, whether that text carries the
// step marker, the rows it reads and draws by, and whether it can preview.
struct VariantEntry {
    const char* proc;
    bool markerInError;
    const CheckLayoutPolicy& (*layout)();
    const CheckDrawPolicy* (*draw)();   // null: the no-preview drawer
};

void setCheckHead(OrderPrintForm& form, const GuestCheck& c) {
    form.HeadCheckNo = c.checkNo;
    form.HeadBillTime = c.billTime;
    form.HeadCustTotal = plainNumber(c.custTotal);
    form.HeadCheckAmt = c.checkAmt;
    form.HeadServID = c.servID;
    form.HeadUserID = c.userID;
    form.HeadVIPNo = c.vipNo;
    form.HeadPayLabel = c.payLabel;
    if (!c.lastOrderPID.isEmpty()) form.HeadOrderPID = c.lastOrderPID;
}

bool runVariant(const VariantEntry& entry, OrderPrintForm& form, const QString& printer, const QString& checkNo, bool preview,
                const QString& rePrintFlag) {
    PrintView& pv = form.view();
    const QString proc = QString::fromLatin1(entry.proc);
    QString errorName = entry.markerInError ? proc + QStringLiteral(".00") : proc;
    const auto step = [&](const char* m) {
        if (entry.markerInError) errorName = proc + QLatin1String(m);
    };
    const bool done = trapped(errorName, [&] {
        step(".00A");
        if (!form.IsPrinterInstalled(printer)) {
            MsgText = QStringLiteral("沒有安裝印表機:") + printer;
            MsgBox(MsgText, vbOKOnly | vbExclamation, ProgramTitle());
            return false;
        }
        step(".00C");
        pv.setDeviceName(printer);
        step(".00E");
        pv.setPreview(preview);
        form.resetCheckHead();
        const GuestCheck check = readGuestCheck(checkNo, entry.layout(), step);
        if (!check.found) return false;
        setCheckHead(form, check);
        pv.BeginDocument();
        const bool printed = entry.draw ? drawCheck80mm(form, check, checkNo, rePrintFlag, step, *entry.draw())
                                        : drawCheckNoPreview(form, check, checkNo, rePrintFlag);
        if (!printed) {
            LogError(errorName, RunError{pv.Error() ? pv.Error() : int(ErrDeviceIO), pv.ErrorText()});
            return false;
        }
        if (pv.Preview()) {
            MsgText = QStringLiteral("結帳單印表完成..");
            DispElaMsg(form.elaMsg, MsgText, 2);
            DoEvents();
            showPrintPreview(pv, QStringLiteral("TM88列印預覽視窗"));
        }
        DoEvents();
        return true;
    }, false);
    // A check that failed half way leaves no document behind.
    pv.KillDocument();
    return done;
}

const CheckDrawPolicy* draw58() { return &check58DrawPolicy(); }
const CheckDrawPolicy* drawInvoice() { return &invoiceDrawPolicy(); }
const CheckDrawPolicy* drawCompact() { return &compactDrawPolicy(); }

const VariantEntry k58{"frmTM88II_PrintCheck58S1", true, &check58Layout, &draw58};
const VariantEntry kInvoice{"frmTM88II_PrintCheckS1INV", false, &invoiceLayout, &drawInvoice};
const VariantEntry kCompact{"frmTM88II_PrintCheckS1INV_S", false, &compactLayout, &drawCompact};
const VariantEntry kNoPreview{"frmTM88II_PrintCheckS1_NF", false, &noPreviewLayout, nullptr};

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

bool PrintCheckS1_NF(OrderPrintForm& form, const QString& printer, const QString& checkNo, const QString&, const QString& rePrintFlag) {
    return runVariant(kNoPreview, form, printer, checkNo, false, rePrintFlag);
}

} // namespace qdx
