// qdxcall registrations of the order record writers, the order, payment,
// card and menu look-ups and the sales sums. Records are given slot by slot
// from slot 1; the new RNo is printed as RNo=.
#include "core/calls.h"
#include "data/connection.h"
#include "data/db_call.h"
#include "data/lookups.h"
#include "data/order_writers.h"
#include "data/sales_sums.h"

namespace qdx {

namespace {

// Argument i fills slot i + 1, so a call with three arguments fills slots 1 to 3 and leaves the
// rest as null QVariants. Every given value goes in as text, and the writers convert it per
// column.
template <typename Rec>
Rec recordOf(const CallArgs& a) {
    Rec rec;
    for (int slot = 1; slot <= Rec::SlotCount; ++slot)
        if (a.has(slot - 1)) rec[slot] = a.str(slot - 1);
    return rec;
}

// One body serves every insert writer, chosen by the function pointer given as a template
// argument. The record is built before the connection is opened; if no connection can be had, the
// call returns false and prints no RNo=.
template <typename Rec, bool (*Add)(Rec&, DbConnection&)>
CallResult addRecord(CallArgs& a) {
    Rec rec = recordOf<Rec>(a);
    if (!EnsureDBConn()) return false;
    const bool ok = Add(rec, *DBConn);
    // RNo= is printed after a failed insert too. Slot 1 then still holds the first argument as
    // given, or an empty text when none was given.
    a.setRef(QStringLiteral("RNo"), rec[1].toString());
    return ok;
}

// Works like addRecord, but an update prints nothing back; the row is chosen by the RNo given in
// slot 1.
template <typename Rec, bool (*Upd)(const Rec&, DbConnection&)>
CallResult updRecord(CallArgs& a) {
    const Rec rec = recordOf<Rec>(a);
    if (!EnsureDBConn()) return false;
    return Upd(rec, *DBConn);
}

// Prints up to 15 significant digits with trailing zeros dropped: 1234.5 stays "1234.5", and 0.1 +
// 0.2 prints "0.3". Very large or very small values switch to exponent form.
QString num(double d) { return QString::number(d, 'g', 15); }

// Sets the nine figures every sales sum reports; CalcDailySales adds SalesPerGuest and
// CalcTblSales adds Service after this.
void figureRefs(CallArgs& a, const SalesFigures& f) {
    a.setRef(QStringLiteral("CheckAmt"), num(f.checkAmt));
    a.setRef(QStringLiteral("Tax"), num(f.tax));
    a.setRef(QStringLiteral("NISales"), num(f.niSales));
    a.setRef(QStringLiteral("Expenses"), num(f.expenses));
    a.setRef(QStringLiteral("MinusLines"), num(f.minusLines));
    a.setRef(QStringLiteral("Deduction"), num(f.deduction));
    a.setRef(QStringLiteral("NetSales"), num(f.netSales));
    a.setRef(QStringLiteral("Guests"), num(f.guests));
    a.setRef(QStringLiteral("Count"), num(f.checkCount));
}

// Lists the slot names in slot order, given to registerCall as the argument description;
// "CustCount01..04" stands for four slots.
const QString kOrderHSlots = QStringLiteral(
    "RNo OPDate OrderPID OrderDate AreaNo TblNo TblName TblSeq OrderAmt CheckNo BillTime CustTotal "
    "CustCount01..04 ServID UserID Remark POSID StoreID");
const QString kOrderISlots = QStringLiteral(
    "RNo OPDate OrderPID OrderDate OrderTime TblName TblSeq TypeNo ListNo ItemName ItemType Price Qty Amt "
    "PriceType PriceCap KPort POSID DelMark KPMark Remark FileDate UpdDate ItemCode OrderUserID RefCheckNo "
    "RefKPType ServType KSMark StoreID");

} // namespace

// The record writers go through registerCall and open DBConn themselves in addRecord and
// updRecord; the look-ups and sums use registerDbCall.
QDX_REGISTER_CALLS {
    // A record writer takes one argument a slot.
    registerCall("ADD_ORDERH", kOrderHSlots, OrderHRec::SlotCount, addRecord<OrderHRec, ADD_ORDERH>);
    registerCall("UPD_ORDERH", kOrderHSlots, OrderHRec::SlotCount, updRecord<OrderHRec, UPD_ORDERH>);
    registerCall("ADD_ORDERI", kOrderISlots, OrderIRec::SlotCount, addRecord<OrderIRec, ADD_ORDERI>);
    registerCall("UPD_ORDERI", kOrderISlots, OrderIRec::SlotCount, updRecord<OrderIRec, UPD_ORDERI>);
    registerCall("ADD_KPDelayLog",
                 "RNo OPDate DoTime DoFlag OrderPID OrderTime KPort KPortType KPortPrinter PrintList PrintItem Remark", KPDelayLogRec::SlotCount,
                 addRecord<KPDelayLogRec, ADD_KPDelayLog>);

    registerDbCall("getOrderAddNo", "orderPID orderTime", 2, [](CallArgs& a) -> CallResult {
        return getOrderAddNo(a.str(0), a.str(1));
    });
    registerDbCall("getMainPayType", "", 0, [](CallArgs& a) -> CallResult {
        // caption4 goes by pointer and the other three by reference; all four are printed whatever
        // the result.
        QString c1, c2, c3, c4;
        const bool ok = getMainPayType(c1, c2, c3, &c4);
        a.setRef(QStringLiteral("caption1"), c1);
        a.setRef(QStringLiteral("caption2"), c2);
        a.setRef(QStringLiteral("caption3"), c3);
        a.setRef(QStringLiteral("caption4"), c4);
        return ok;
    });
    registerDbCall("GetTxnLog_VCard", "cardNo checkNo", 2, [](CallArgs& a) -> CallResult {
        QString type, remark, value;
        // before and after start at 0 and print as "0" when the look-up leaves them untouched.
        double before = 0, after = 0;
        const bool ok = GetTxnLog_VCard(a.str(0), a.str(1), type, before, after, remark, &value);
        a.setRef(QStringLiteral("type"), type);
        a.setRef(QStringLiteral("before"), num(before));
        a.setRef(QStringLiteral("after"), num(after));
        a.setRef(QStringLiteral("remark"), remark);
        a.setRef(QStringLiteral("remarkValue"), value);
        return ok;
    });
    registerDbCall("getMenuTypeName", "typeNo", 1, [](CallArgs& a) -> CallResult {
        return getMenuTypeName(a.str(0));
    });
    registerDbCall("getPriceCap", "typeNo level", 2, [](CallArgs& a) -> CallResult {
        return getPriceCap(a.str(0), a.str(1));
    });
    registerDbCall("getShiftName", "shiftID", 1, [](CallArgs& a) -> CallResult {
        QString name;
        const bool ok = getShiftName(a.str(0), name);
        a.setRef(QStringLiteral("name"), name);
        return ok;
    });
    registerDbCall("CheckNextNoDup", "invNo", 1, [](CallArgs& a) -> CallResult {
        QString date;
        const bool ok = CheckNextNoDup(a.str(0), date);
        a.setRef(QStringLiteral("invDate"), date);
        return ok;
    });
    registerDbCall("CheckAddCust", "custNo custName [quiet]", 3, [](CallArgs& a) -> CallResult {
        // The optional third argument is read as a flag and becomes quiet.
        return CheckAddCust(a.str(0), a.str(1), a.flag(2));
    });
    registerCall("InvE_CheckPOSID", "posID", 1, [](CallArgs& a) -> CallResult { return InvE_CheckPOSID(a.str(0)); });

    registerDbCall("CalcDailySales", "opDate shift", 2, [](CallArgs& a) -> CallResult {
        SalesFigures f;
        const bool ok = CalcDailySales(a.str(0), a.str(1), f);
        figureRefs(a, f);
        a.setRef(QStringLiteral("SalesPerGuest"), num(f.salesPerGuest));
        return ok;
    });
    registerDbCall("CalcPOSSales", "opDate posID", 2, [](CallArgs& a) -> CallResult {
        SalesFigures f;
        const bool ok = CalcPOSSales(a.str(0), a.str(1), f);
        figureRefs(a, f);
        return ok;
    });
    registerDbCall("CalcTimeSales", "date timeFrom timeTo", 3, [](CallArgs& a) -> CallResult {
        SalesFigures f;
        const bool ok = CalcTimeSales(a.str(0), a.str(1), a.str(2), f);
        figureRefs(a, f);
        return ok;
    });
    registerDbCall("CalcTblSales", "opDate shift tblType [posID]", 4, [](CallArgs& a) -> CallResult {
        SalesFigures f;
        // posID is passed only when given, so an absent fourth argument reaches CalcTblSales as
        // nullopt but an empty one reaches it as an empty text.
        const bool ok = CalcTblSales(a.str(0), a.str(1), a.str(2), f,
                                     a.has(3) ? std::optional<QString>(a.str(3)) : std::nullopt);
        figureRefs(a, f);
        a.setRef(QStringLiteral("Service"), num(f.service));
        return ok;
    });
}

} // namespace qdx
