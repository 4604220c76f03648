// Connection strings: splitting, the password filter and value quoting.
#include "common/conn_string.h"
#include "fuzz_support.h"

using namespace qdx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const QString value = qdxfuzz::text(in.ConsumeRandomLengthString(40));
    const QString conn = qdxfuzz::text(in.ConsumeRemainingBytesAsString());

    (void)parseConnString(conn);
    (void)splitConnItems(conn);
    (void)connValue(conn, {QStringLiteral("Server"), QStringLiteral("Data Source")});
    // What goes into a log never holds a password item.
    const QString hidden = HidePassword(conn);
    FUZZ_CHECK(!hasPasswordItem(hidden), conn + QStringLiteral(" -> ") + hidden);

    // A value written with connValueText reads back whole.
    const QString written = QStringLiteral("Key=") + connValueText(value) + QStringLiteral(";Other=1");
    const std::vector<ConnItem> items = parseConnString(written);
    FUZZ_CHECK(!items.empty() && items.front().value == value,
               value + QStringLiteral(" -> ") + written);
    (void)inStrNoCase(conn, value);
    return 0;
}
