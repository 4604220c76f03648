// qdxcall registrations of the label form's command streams: openport
// (prints piFNo=), CutLabel, OpenDrawer, the product labels BL_40x25,
// BL_35X25 and BL_50X55, and the text labels L90P35 and ARGP35 with their
// arguments in order. A file number opened by openport stays open across
// the lines of `qdxcall -` until ClosePortFile closes it.
#include "common/globals.h"
#include "core/calls.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "slips/kitchen/kitchen_common.h"
#include "slips/kitchen/label_streams.h"

namespace qdx {
namespace {

// count itemName price priceCap remark piFNo checkNo totalCount printCount tblName
TextLabelCall textCall(const CallArgs& a) {
    TextLabelCall c;
    c.count = a.whole(0);
    c.itemName = a.str(1);
    c.price = a.str(2);
    c.priceCap = a.str(3);
    c.remark = a.str(4);
    c.fileNo = a.whole(5);
    c.checkNo = a.str(6);
    c.totalCount = a.whole(7);
    c.printCount = a.whole(8);
    c.tblName = a.str(9);
    return c;
}

const char* const kTextUsage = "count itemName price priceCap remark piFNo checkNo totalCount printCount tblName";

} // namespace

QDX_REGISTER_CALLS {
    registerCall("frmL90.openport", "port", 1, [](CallArgs& a) -> CallResult {
        int fileNo = 0;
        const bool ok = openport(a.str(0), fileNo);
        a.setRef(QStringLiteral("piFNo"), QString::number(fileNo));
        return ok;
    });
    registerCall("frmL90.CutLabel", "piFNo", 1, [](CallArgs& a) -> CallResult {
        CutLabel(a.whole(0));
        return {};
    });
    registerCall("frmL90.OpenDrawer", "[controlCode]", 1, [](CallArgs& a) -> CallResult {
        OpenDrawer(a.str(0));
        return {};
    });
    registerCall("frmL90.BL_40x25", "count itemName price itemCode port", 5, [](CallArgs& a) -> CallResult {
        return BL_40x25(a.whole(0), a.str(1), a.str(2), a.str(3), a.str(4));
    });
    registerCall("frmL90.BL_35X25", "count itemName price itemCode port", 5, [](CallArgs& a) -> CallResult {
        return BL_35X25(a.whole(0), a.str(1), a.str(2), a.str(3), a.str(4));
    });
    registerCall("frmL90.BL_50X55", "count itemName price itemCode line1 line2 line3 prodDate endDate port", 10,
                 [](CallArgs& a) -> CallResult {
                     ensureKitchenSettings();
                     return BL_50X55(a.whole(0), a.str(1), a.str(2), a.str(3), a.str(4), a.str(5), a.str(6), a.str(7),
                                     a.str(8), a.str(9));
                 });
    registerCall("frmL90.L90P35", kTextUsage, 10, [](CallArgs& a) -> CallResult {
        ensureKitchenSettings();
        return L90P35(textCall(a));
    });
    registerCall("frmL90.ARGP35", kTextUsage, 10, [](CallArgs& a) -> CallResult {
        ensureKitchenSettings();
        return ARGP35(textCall(a));
    });
}

} // namespace qdx
