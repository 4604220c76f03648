// qdxcall registrations of the label form frmL90: PrintKPort (prints
// KPortSlipNo=), IsPrinterInstalled, PrintP35, GetA1items, the five port
// label rows, and Get/Set/Unload. The form stays loaded between lines of
// `qdxcall -`. Those no other form holds are reachable under their bare
// names too (the registry's rule).
//
// A row or GetA1items takes the round (order, time), the RNo of its line
// and then its own arguments; the record set is the round's lines of the
// row's port (any quantity, ListNO order) placed on that line. A row draws
// on a document begun for the call (kept in the control, dumped to
// QDX_TRACE_DIR, not sent).
#include "common/globals.h"
#include "core/calls.h"
#include "core/val.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "slips/kitchen/kitchen_common.h"
#include "slips/kitchen/label_form.h"
#include "slips/kitchen/label_port.h"
#include "slips/kitchen/label_rows.h"

namespace qdx {
namespace {

// The round's lines of a port placed on RNo; QdxError when it is not there.
RecordSet linesAt(const QString& orderPID, const QString& orderTime, const QString& kport, const QString& rno) {
    RecordSet rs = labelStampLines(orderPID, orderTime, kport);
    while (!rs.eof() && rs.text(QStringLiteral("RNo")) != rno.trimmed()) rs.moveNext();
    if (rs.eof()) throw QdxError(ErrInvalidArgument, QStringLiteral("no line with RNo ") + rno + QStringLiteral(" in the round"));
    return rs;
}

void registerFormCall(const QString& name, const QString& usage, ArgLimit most, const CallFn& fn) {
    registerCall(QStringLiteral("frmL90.") + name, usage, most, fn);
}

// PrintItem_P40 ends with the order remark, every other row with the A1
// item text and amount.
void registerRow(const char* row) {
    const QString name = QString::fromLatin1(row);
    const bool p40 = name == QLatin1String("PrintItem_P40");
    const QString common = QStringLiteral("orderPID orderTime RNo printSNo splitCount custTotal kpName totalQty printQty kportType ");
    registerFormCall(name, common + (p40 ? QStringLiteral("[hRemark]") : QStringLiteral("[a1t1 a1Amt]")), p40 ? 11 : 12,
                 [name, p40](CallArgs& a) -> CallResult {
                     LabelRowArgs args;
                     args.printSNo = a.str(3);
                     args.splitCount = a.number(4);
                     args.custTotal = a.str(5);
                     args.kpName = a.str(6);
                     args.totalQty = a.number(7);
                     args.printQty = a.number(8);
                     args.kportType = a.str(9);
                     if (p40) {
                         args.hRemark = a.str(10);
                     } else {
                         args.a1t1 = a.str(10);
                         args.a1Amt = a.number(11);
                     }
                     ensureKitchenSettings();
                     LabelForm& form = labelForm();
                     RecordSet rs = linesAt(a.str(0), a.str(1), a.str(6), a.str(2));
                     PrintView& pv = form.view();
                     beginLabelDocument(pv, pv.DeviceName(), name, true);
                     const bool ok = drawLabelRow(*labelRowPolicy(name), form, rs, args);
                     pv.EndDocument();
                     return ok;
                 });
}

} // namespace

QDX_REGISTER_CALLS {
    registerCall("frmL90.PrintKPort", "orderPID orderTime kport printer [kpMark] [kportType]", 6, [](CallArgs& a) -> CallResult {
        ensureKitchenSettings();
        LabelPortArgs args{a.str(0), a.str(1), a.str(2), a.str(3), a.str(4), a.str(5)};
        const bool ok = LabelPrintKPort(args);
        a.setRef(QStringLiteral("KPortSlipNo"), QString::number(labelForm().KPortSlipNo));
        return ok;
    });
    registerCall("frmL90.IsPrinterInstalled", "printer", 1, [](CallArgs& a) -> CallResult {
        ensureKitchenSettings();
        return labelForm().IsPrinterInstalled(a.str(0));
    });
    registerFormCall(QStringLiteral("PrintP35"), QStringLiteral("orderPID orderTime kport printer"), 4, [](CallArgs& a) -> CallResult {
        ensureKitchenSettings();
        return PrintP35(a.str(0), a.str(1), a.str(2), a.str(3));
    });
    registerFormCall(QStringLiteral("GetA1items"), QStringLiteral("orderPID orderTime kport RNo printSNo"), 5, [](CallArgs& a) -> CallResult {
        const QString printSNo = a.str(4);
        ensureKitchenSettings();
        RecordSet rs = linesAt(a.str(0), a.str(1), a.str(2), a.str(3));
        const QString list = GetA1items(rs, printSNo);
        a.setRef(QStringLiteral("RNo"), rs.eof() ? QString() : rs.text(QStringLiteral("RNo")));
        return list;
    });
    for (const LabelRowPolicy& p : labelRowPolicies()) registerRow(p.name);
    registerCall("frmL90.Get", "name", 1, [](CallArgs& a) -> CallResult {
        ensureKitchenSettings();
        const std::optional<QString> v = labelForm().value(a.str(0));
        if (!v) throw QdxError(ErrInvalidArgument, QStringLiteral("frmL90 has no value named ") + a.str(0));
        return *v;
    });
    registerCall("frmL90.Set", "name value", 2, [](CallArgs& a) -> CallResult {
        ensureKitchenSettings();
        if (!labelForm().setPublic(a.str(0), a.str(1)))
            throw QdxError(ErrInvalidArgument, QStringLiteral("frmL90: not a public value: ") + a.str(0));
        return {};
    });
    registerCall("frmL90.Unload", "", 0, [](CallArgs&) -> CallResult {
        unloadLabelForm();
        return {};
    });
}

} // namespace qdx
