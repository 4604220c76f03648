// qdxcall registrations of the item strips and the 58-mm prints. A strip
// stands on a line of a round: in place of a record set the call takes the
// printer, the round (order id, order time, port) and the RNo of the line;
// after the result it prints "RNo=" of the line the strip left the set on.
#include "common/globals.h"
#include "core/calls.h"
#include "core/val.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "slips/kitchen/kitchen_common.h"
#include "slips/kitchen/kitchen_esc.h"
#include "slips/kitchen/kitchen_form.h"
#include "slips/kitchen/kitchen_port.h"
#include "slips/kitchen/kitchen_strips.h"

namespace qdx {
namespace {

qint64 rnoOf(const RecordSet& rs) { return truncToInt64(Val(rs.text(QStringLiteral("RNo")))); }

// The round's lines standing on the line RNo; `first` is the argument
// index of the order id.
RecordSet lineOfRound(CallArgs& a, qsizetype first) {
    RecordSet rs = roundLines(a.str(first), a.str(first + 1), a.str(first + 2), false);
    const qint64 rno = a.integer(first + 3);
    while (!rs.eof() && rnoOf(rs) != rno) rs.moveNext();
    if (rs.eof())
        throw QdxError(ErrInvalidArgument, QStringLiteral("no open line ") + QString::number(rno) + QStringLiteral(" in that round"));
    return rs;
}

// Printer, round and line, then the strip's own arguments from index 5.
using Strip = bool (*)(RecordSet&, const StripArgs&);

void registerStrip(const char* name, Strip fn) {
    registerCall(name, "printer orderPID orderTime kport rno printSNo splitCount custTotal kpName", 9, [fn](CallArgs& a) -> CallResult {
        const StripArgs s{a.str(5), a.whole(6), a.str(7), a.str(8)};
        ensureKitchenSettings();
        kitchenSlipForm().view().setDeviceName(a.str(0));
        RecordSet rs = lineOfRound(a, 1);
        const bool ok = fn(rs, s);
        a.setRef(QStringLiteral("RNo"), QString::number(rnoOf(rs)));
        return ok;
    });
}

using LongStrip = bool (*)(RecordSet&, const QString&, int, qint64, const QString&);

void registerLongStrip(const char* name, LongStrip fn) {
    registerCall(name, "printer orderPID orderTime kport rno printSNo itemSeq itemTotal servID", 9, [fn](CallArgs& a) -> CallResult {
        const QString printSNo = a.str(5), servID = a.str(8);
        const int itemSeq = a.whole(6);
        const qint64 itemTotal = a.integer(7);
        ensureKitchenSettings();
        kitchenSlipForm().view().setDeviceName(a.str(0));
        RecordSet rs = lineOfRound(a, 1);
        const bool ok = fn(rs, printSNo, itemSeq, itemTotal, servID);
        a.setRef(QStringLiteral("RNo"), QString::number(rnoOf(rs)));
        return ok;
    });
}

} // namespace

QDX_REGISTER_CALLS {
    registerCall("frmTMSlip.PrintKPort58", "orderPID orderTime kport printer printList printItem [preview] [noSort]", 8,
                 [](CallArgs& a) -> CallResult {
                     ensureKitchenSettings();
                     KitchenPortArgs args{a.str(0), a.str(1), a.str(2), a.str(3), a.str(4), a.str(5), a.flag(6), a.str(7)};
                     const bool ok = PrintKPort58(args);
                     a.setRef(QStringLiteral("KPortSlipNo"), QString::number(kitchenSlipForm().KPortSlipNo));
                     return ok;
                 });
    registerCall("frmTMSlip.PrintKPortShortSize", "printer orderPID orderTime kport rno printSNo splitCount custTotal kpName [pv58mm]", 10,
                 [](CallArgs& a) -> CallResult {
                     const StripArgs s{a.str(5), a.whole(6), a.str(7), a.str(8)};
                     const QString pv58mm = a.str(9);
                     ensureKitchenSettings();
                     kitchenSlipForm().view().setDeviceName(a.str(0));
                     RecordSet rs = lineOfRound(a, 1);
                     const bool ok = PrintKPortShortSize(rs, s, pv58mm);
                     a.setRef(QStringLiteral("RNo"), QString::number(rnoOf(rs)));
                     return ok;
                 });
    registerStrip("frmTMSlip.PrintKPortRed", PrintKPortRed);
    registerStrip("frmTMSlip.ESCKPortItem", ESCKPortItem);
    registerStrip("frmTMSlip.PrintKPortItem_A1PS", PrintKPortItem_A1PS);
    registerStrip("frmTMSlip.PrintKPortItem_2018", PrintKPortItem_2018);
    registerStrip("frmTMSlip.PrintKPortItem_VQ", PrintKPortItem_VQ);
    registerStrip("frmTMSlip.PrintKPortItem_FOQ", PrintKPortItem_FOQ);
    registerStrip("frmTMSlip.PrintKPortTKSlip", PrintKPortTKSlip);
    registerLongStrip("frmTMSlip.PrintKPortItem", PrintKPortItem);
    registerLongStrip("frmTMSlip.PrintSortItem", PrintSortItem);
    registerCall("frmTMSlip.PrintItem_Wait20m", "printer orderPID orderTime kport rno kpName markOK", 7, [](CallArgs& a) -> CallResult {
        const QString kpName = a.str(5), markOK = a.str(6);
        ensureKitchenSettings();
        RecordSet rs = lineOfRound(a, 1);
        const bool ok = PrintItem_Wait20m(a.str(0), rs, kpName, markOK);
        a.setRef(QStringLiteral("RNo"), QString::number(rnoOf(rs)));
        return ok;
    });
}

} // namespace qdx
