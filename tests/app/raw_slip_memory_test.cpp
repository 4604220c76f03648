// The memory a drawn slip takes on a receipt printer, run as the real
// program against a raw CUPS queue served by the capture printer: a slip of
// many lines and a slip of one long line.
#include "support/capture_printer.h"
#include "support/test_home.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qdxtest;

namespace {

// Prints the small and the large slip on a raw queue of its own and expects
// the large one's peak (wait4's maximum resident size) within 16 MB of the
// small one's, and its job more than twice as long (it printed whole).
// `size` names what was grown, for the messages.
void expectPeakDoesNotGrow(const char* queuePrefix, const QByteArray (&slips)[2], const long (&size)[2], const char* unit) {
    CapturePrinter printer(false);
    CupsQueue queue(QString::fromLatin1(queuePrefix), printer.uri());
    ASSERT_TRUE(queue.ok());
    TestHome home;
    long peak[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const QString path = home.write(QStringLiteral("spool/S%1.txt").arg(i), slips[i]);
        const int code = runProgramBytes(QStringLiteral("qdxprintslip"), {QFile::encodeName(path), queue.name().toUtf8()}, home.env(),
                                         home.path(QStringLiteral("err.txt")), nullptr, &peak[i]);
        ASSERT_EQ(code, 0) << readAll(home.path(QStringLiteral("err.txt"))).toStdString();
        ASSERT_TRUE(printer.waitForJobs(i + 1));
    }
    EXPECT_LT(peak[1] - peak[0], 16 * 1024) << "peak " << peak[0] << " KB for " << size[0] << ' ' << unit << ", " << peak[1]
                                            << " KB for " << size[1];
    const QList<qint64> sizes = printer.jobSizes();
    EXPECT_GT(sizes.at(1), 2 * sizes.at(0)) << "the longer slip printed whole";
}

} // namespace

// A damaged slip of many lines must not take the machine's memory: the
// program's peak does not grow with the slip's length. Drawn whole, the
// 16,000 more lines took 60 MB more.
TEST(RawSlipMemory, ALongerSlipOnARawQueueTakesNoMoreMemory) {
    const long lines[2] = {8000, 24000};
    QByteArray slips[2];
    for (int i = 0; i < 2; ++i) {
        slips[i] = big5(QStringLiteral("<CENTER>\r\n<X2>\r\n點單號 - 0007\r\n<RESET>\r\n"));
        for (long n = 0; n < lines[i]; ++n)
            slips[i] += big5(QStringLiteral("%1 牛肉麵 大碗 x1 %2\r\n").arg(n, 6, 10, QLatin1Char('0')).arg(n % 900 + 80));
    }
    expectPeakDoesNotGrow("qdx-slipmem-", slips, lines, "lines");
}

// One line of a damaged slip is no different: a line three times as long
// wraps into three times as many lines on the roll, and takes no more
// memory. Shaped and wrapped whole, the line took about 96 MB a megabyte.
TEST(RawSlipMemory, ALongerLineOnARawQueueTakesNoMoreMemory) {
    const long bytes[2] = {512 * 1024, 1536 * 1024};
    const QByteArray words = big5(QStringLiteral("牛肉麵 大碗 加辣 "));
    QByteArray slips[2];
    for (int i = 0; i < 2; ++i)
        while (slips[i].size() < bytes[i]) slips[i] += words;
    expectPeakDoesNotGrow("qdx-linemem-", slips, bytes, "bytes");
}
