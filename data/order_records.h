// Whole-row records of the order tables, as the ordering programs build them
// and the order record writers store them. Slots are numbered from 1 in the
// column order of the table; every slot may hold nothing, a number, a text or
// a date.
#pragma once

#include <QVariant>

#include <array>

namespace qdx {

template <int N>
struct SlotRecord {
    static constexpr int SlotCount = N;
    std::array<QVariant, N> values;

    // 1-based, as the tables number their columns.
    QVariant& operator[](int slot) { return values.at(static_cast<size_t>(slot - 1)); }
    const QVariant& operator[](int slot) const { return values.at(static_cast<size_t>(slot - 1)); }
};

// One order header (ORDERH).
struct OrderHRec : SlotRecord<21> {
    enum Slot : int {
        RNo = 1, OPDate, OrderPID, OrderDate, AreaNo, TblNo, TblName, TblSeq, OrderAmt, CheckNo,
        BillTime, CustTotal, CustCount01, CustCount02, CustCount03, CustCount04, ServID, UserID,
        Remark, POSID, StoreID,
    };
};

// One order line (ORDERI). Slots 22 and 23 stand in the places of FileDate and
// UpdDate; the writers never read them.
struct OrderIRec : SlotRecord<30> {
    enum Slot : int {
        RNo = 1, OPDate, OrderPID, OrderDate, OrderTime, TblName, TblSeq, TypeNo, ListNo, ItemName,
        ItemType, Price, Qty, Amt, PriceType, PriceCap, KPort, POSID, DelMark, KPMark, Remark,
        FileDate, UpdDate, ItemCode, OrderUserID, RefCheckNo, RefKPType, ServType, KSMark, StoreID,
    };
};

// One held-back kitchen print (KPDelayLog).
struct KPDelayLogRec : SlotRecord<12> {
    enum Slot : int {
        RNo = 1, OPDate, DoTime, DoFlag, OrderPID, OrderTime, KPort, KPortType, KPortPrinter,
        PrintList, PrintItem, Remark,
    };
};

} // namespace qdx
