// The serial slip road as the port sees it: one write per command and per
// line, and a failed write leaves the slip where it was.
#include "app/print_by_esc.h"

#include "core/cp950.h"
#include "support/test_channels.h"
#include "support/test_home.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qdx;
using namespace qdxtest;

// The Big5 slip holds a size tag, one text line and a reset tag with blanks around it; the
// expected list fixes both the bytes and the number of writes, with the text line and its CR LF
// arriving as a single write, then the closing writes that follow the last line.
TEST(SerialSlipWrites, EachCommandAndLineIsAWriteOfItsOwn) {
    TestHome home;
    const QString slip = home.write(QStringLiteral("in/slip.txt"), big5(QStringLiteral("<X2>\r\n桌A\r\n <reset> \r\n")));
    CaptureChannel port;
    EXPECT_EQ(PrintByESC(slip, port), SlipOutcome::Printed);
    QStringList writes;
    for (const QByteArray& w : port.record()->writes) writes << hexPairs(w);
    EXPECT_EQ(writes, (QStringList{"1B 40", "1B 21 30", "1C 21 0C", hexPairs(big5(QStringLiteral("桌A\r\n"))), "1D 42 00",
                                   "1B 21 00", "1C 21 00", "1B 61 00", "1B 45 00", "1B 64 04", "1B 69 01", "1B 40"}));
    EXPECT_FALSE(QFile::exists(slip));
    EXPECT_TRUE(QFile::exists(home.prog() + QStringLiteral("/BAK/slip.txt")));
}

TEST(SerialSlipWrites, AFailedWriteKeepsTheSlip) {
    TestHome home;
    ScopedLogFiles logs(home.root());
    RecordingUi boxes;
    const QString slip = home.write(QStringLiteral("in/slip.txt"), QByteArray("<CENTER>\r\nA\r\nB\r\n"));
    FaultyChannel port(3, false);
    // Only the bytes sent before the failing write are on the port's record, so neither text line
    // reached it; the slip stays in place, the error log names the routine, and exactly one box is
    // shown.
    EXPECT_EQ(PrintByESC(slip, port), SlipOutcome::PrintFailed);
    EXPECT_EQ(hexPairs(port.record()->bytes), QStringLiteral("1B 40 1B 61 01"));
    EXPECT_TRUE(QFile::exists(slip));
    EXPECT_TRUE(logs.errText().contains(QStringLiteral("(fmQDXPrinteSlip_PrintByESC)")));
    EXPECT_EQ(boxes.boxes().size(), 1);
}
