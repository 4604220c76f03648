// Small readers shared by the guest-check modules: the per-user switches of
// QDX6 the checks follow, the number and text of a record-set column, a
// value among codes, and the settings a check call needs loaded.
#pragma once

#include "common/globals.h"
#include "core/flag.h"
#include "core/val.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "data/recordset.h"
#include "platform/settings_store.h"

#include <initializer_list>

namespace qdx {

// The per-user switches of application QDX6 the checks follow, read when a
// check is built.
struct CheckSwitches {
    bool countItems = false;        // WS chkCountItem: the "<共計:" line
    bool noDiscountNote = false;    // KP chkNoDiscountNote
    bool printSalesTotal = false;   // KP chkPrintSalesTotal
    bool checkFreeRemark = false;   // KP chkCheckFreeRemark
    bool noSeqNo = false;           // KP chkNoSeqNo: the table by name, not by number
};

inline CheckSwitches loadCheckSwitches() {
    const auto on = [](const char* section, const char* key) {
        return flagOn(GetSetting(QStringLiteral("QDX6"), QLatin1String(section), QLatin1String(key)));
    };
    return {.countItems = on("WS", "chkCountItem"),
            .noDiscountNote = on("KP", "chkNoDiscountNote"),
            .printSalesTotal = on("KP", "chkPrintSalesTotal"),
            .checkFreeRemark = on("KP", "chkCheckFreeRemark"),
            .noSeqNo = on("KP", "chkNoSeqNo")};
}

} // namespace qdx

namespace qdx::check_values {

// Numbers of a row: the leading number of the column's text (0 for none).
inline double num(const RecordSet& rs, const char* column) { return Val(rs.text(QLatin1String(column))); }
inline QString txt(const RecordSet& rs, const char* column) { return rs.text(QLatin1String(column)); }

inline bool oneOf(const QString& v, std::initializer_list<const char*> values) {
    for (const char* x : values)
        if (v == QLatin1String(x)) return true;
    return false;
}

// A check call needs the shared connection and the loaded settings; a script
// that loaded them itself (qdxcall -) keeps what it loaded.
inline void ensureCheckSettings() {
    if (IniFilePath.isEmpty()) InitGlobal();
    EnsureDBConn();
    if (CurOPDate.isEmpty()) InitQDX6();
}

} // namespace qdx::check_values
