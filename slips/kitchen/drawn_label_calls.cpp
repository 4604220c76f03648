// qdxcall registrations of the drawn labels of frmL90: every layout under
// frmL90.NAME, drawing into the document begun by frmL90.BeginLabels
// PRINTER (all margins 0) and sent by frmL90.EndLabels; KDSItemOut_P35 for
// one line of a round (its own document); and frmL90.printlabel.
//
// The nine-argument layouts take: count itemName price priceCap itemNote
// checkNo totalCount printCount tblName, then WINP50A/DORIR40 the item
// remark and QLNP40 the order remark. RIMB40 takes the first eight, then
// orderPID and menuRemark. WIN_30S takes count itemCode price and
// WIN_FERMOT_P35 count itemName line1.
#include "core/calls.h"
#include "core/run_error.h"
#include "platform/print_view.h"
#include "slips/kitchen/drawn_labels.h"
#include "slips/kitchen/kitchen_common.h"
#include "slips/kitchen/label_form.h"
#include "slips/kitchen/label_port.h"
#include "slips/kitchen/label_reader.h"
#include "slips/kitchen/order_round_labels.h"

namespace qdx {
namespace {

// The layouts that take a tenth argument (DrawnLabelArgs::extra).
bool takesExtra(const QString& layout) {
    return layout == QLatin1String("RIMB40") || layout == QLatin1String("QLNP40") || layout == QLatin1String("WINP50A") ||
           layout == QLatin1String("DORIR40");
}

bool takesThree(const QString& layout) {
    return layout == QLatin1String("WIN_30S") || layout == QLatin1String("WIN_FERMOT_P35");
}

qsizetype argumentCount(const QString& layout) {
    if (takesThree(layout)) return 3;
    return takesExtra(layout) ? 10 : 9;
}

DrawnLabelArgs argsOf(const QString& layout, CallArgs& a) {
    DrawnLabelArgs d;
    d.count = a.str(0);
    d.itemName = a.str(1);
    if (takesThree(layout)) {
        d.price = a.str(2);
        d.itemNote = a.str(2);
        return d;
    }
    d.price = a.str(2);
    d.priceCap = a.str(3);
    d.itemNote = a.str(4);
    d.checkNo = a.str(5);
    d.totalCount = a.number(6);
    d.printCount = a.number(7);
    d.tblName = a.str(8);
    if (takesExtra(layout)) d.extra = a.str(9);
    return d;
}

QString usageOf(const QString& layout) {
    if (layout == QLatin1String("WIN_30S")) return QStringLiteral("count itemCode price");
    if (layout == QLatin1String("WIN_FERMOT_P35")) return QStringLiteral("count itemName line1");
    const QString eight = QStringLiteral("count itemName price priceCap itemNote checkNo totalCount printCount ");
    if (layout == QLatin1String("RIMB40")) return eight + QStringLiteral("orderPID menuRemark");
    if (layout == QLatin1String("QLNP40")) return eight + QStringLiteral("tblName [hRemark]");
    if (layout == QLatin1String("WINP50A") || layout == QLatin1String("DORIR40")) return eight + QStringLiteral("tblName itemRemark");
    return eight + QStringLiteral("tblName");
}

PrintView& openDocument() {
    PrintView& pv = labelForm().view();
    if (!pv.isDocumentOpen()) throw QdxError(ErrInvalidArgument, QStringLiteral("no label document: call frmL90.BeginLabels first"));
    return pv;
}

} // namespace

QDX_REGISTER_CALLS {
    registerCall("frmL90.BeginLabels", "printer", 1, [](CallArgs& a) -> CallResult {
        ensureKitchenSettings();
        PrintView& pv = labelForm().view();
        beginLabelDocument(pv, a.str(0), QStringLiteral("labels"));
        pv.setFontName(QStringLiteral("細明體"));
        pv.setFontBold(false);
        return {};
    });
    registerCall("frmL90.EndLabels", "", 0, [](CallArgs&) -> CallResult { return openDocument().EndDocument(); });
    for (const DrawnLabelLayout& layout : drawnLabelLayouts()) {
        const QString name = QString::fromLatin1(layout.name);
        registerCall(QStringLiteral("frmL90.") + name, usageOf(name), argumentCount(name), [name](CallArgs& a) -> CallResult {
            const DrawnLabelArgs args = argsOf(name, a);
            ensureKitchenSettings();
            openDocument();
            return drawLabels(name, labelForm(), args);
        });
    }
    registerCall("frmL90.KDSItemOut_P35", "orderPID orderTime RNo", 3, [](CallArgs& a) -> CallResult {
        ensureKitchenSettings();
        RecordSet rs = labelLineByRNo(a.str(0), a.str(1), a.integer(2));
        if (rs.eof()) throw QdxError(ErrInvalidArgument, QStringLiteral("no line with RNo ") + a.str(2) + QStringLiteral(" in the round"));
        return KDSItemOut_P35(labelForm(), rs);
    });
    registerCall("frmL90.printlabel", "tblName tblSeq orderTime labelPrintType", 4, [](CallArgs& a) -> CallResult {
        ensureKitchenSettings();
        return printlabel(a.str(0), a.str(1), a.str(2), a.str(3));
    });
}

} // namespace qdx
