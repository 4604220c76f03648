// The printing control's table format and body parsing.
#include "platform/print_document.h"
#include "fuzz_support.h"

#include <cmath>

using namespace qdx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // Both characters are drawn from 1 to 0x7f, so neither is ever NUL.
    const QChar cellSep(in.ConsumeIntegralInRange<char16_t>(1, 0x7f));
    const QChar rowEnd(in.ConsumeIntegralInRange<char16_t>(1, 0x7f));
    const QString text = qdxfuzz::text(in.ConsumeRemainingBytesAsString());
    for (const TableColumn& c : parseTableFormat(text, cellSep, rowEnd))
        FUZZ_CHECK(std::isfinite(c.width) && c.width >= 0, text);
    const QList<QStringList> rows = splitTableBody(text, cellSep, rowEnd);
    // Empty input must give no rows at all, not one empty row.
    if (text.isEmpty()) FUZZ_CHECK(rows.isEmpty());
    // When both characters are the same, one character plays both roles, so the cell check is
    // skipped.
    if (cellSep != rowEnd) {
        for (const QStringList& row : rows)
            for (const QString& cell : row) FUZZ_CHECK(!cell.contains(cellSep) && !cell.contains(rowEnd));
    }
    return 0;
}
