/*
 * Shared helpers of the port slips. They read a QDX6\KP switch through flagOn, copy the current
 * record's columns into an OrderLine with the numeric ones read through Val, and print the
 * double-size subtotal line.
 */
#include "slips/orders/port_slip_reads.h"

#include "common/format.h"
#include "common/format_settings.h"
#include "core/flag.h"
#include "core/val.h"
#include "devices/line_stream.h"
#include "platform/settings_store.h"

namespace qdx {

bool kpFlag(const char* key) {
    return flagOn(GetSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QString::fromLatin1(key)));
}

OrderLine orderLineOf(const RecordSet& rs) {
    OrderLine l;
    l.itemName = rs.text(QStringLiteral("ItemName"));
    l.itemType = rs.text(QStringLiteral("ItemType"));
    l.qty = Val(rs.text(QStringLiteral("Qty")));
    l.price = Val(rs.text(QStringLiteral("Price")));
    l.amt = Val(rs.text(QStringLiteral("Amt")));
    l.priceCap = rs.text(QStringLiteral("PriceCap"));
    l.remark = rs.text(QStringLiteral("Remark"));
    l.delMark = rs.text(QStringLiteral("DelMark"));
    return l;
}

void subtotalLine(LineStream& s, double amount) {
    s.size(CharSize::Double).line(ColumnLine().right(QStringLiteral("小計:") + FormatNumber(amount, AmtFmt) + QStringLiteral("元"), 19));
    // This returns the stream to normal size so the lines that follow are not doubled.
    s.normal();
}

} // namespace qdx
