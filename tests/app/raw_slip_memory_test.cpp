// The memory a drawn slip takes on a receipt printer, run as the real
// program against a raw CUPS queue served by the capture printer: a slip of
// many lines and a slip of one long line.
#include "support/capture_printer.h"
#include "support/test_home.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qdxtest;

// A damaged slip of many lines must not take the machine's memory: the
// program's peak (wait4's maximum resident size) does not grow with the
// slip's length. Drawn whole, the 16,000 more lines took 60 MB more.
TEST(RawSlipMemory, ALongerSlipOnARawQueueTakesNoMoreMemory) {
    CapturePrinter printer(false);
    CupsQueue queue(QStringLiteral("qdx-slipmem-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    TestHome home;
    long peak[2] = {0, 0};
    const int lines[2] = {8000, 24000};
    for (int i = 0; i < 2; ++i) {
        QByteArray slip = big5(QStringLiteral("<CENTER>\r\n<X2>\r\n點單號 - 0007\r\n<RESET>\r\n"));
        for (int n = 0; n < lines[i]; ++n) slip += big5(QStringLiteral("%1 牛肉麵 大碗 x1 %2\r\n").arg(n, 6, 10, QLatin1Char('0')).arg(n % 900 + 80));
        const QString path = home.write(QStringLiteral("spool/M%1.txt").arg(i), slip);
        const int code = runProgramBytes(QStringLiteral("qdxprintslip"), {QFile::encodeName(path), queue.name().toUtf8()}, home.env(),
                                         home.path(QStringLiteral("err.txt")), nullptr, &peak[i]);
        ASSERT_EQ(code, 0) << readAll(home.path(QStringLiteral("err.txt"))).toStdString();
        ASSERT_TRUE(printer.waitForJobs(i + 1));
    }
    EXPECT_LT(peak[1] - peak[0], 16 * 1024) << "peak " << peak[0] << " KB for " << lines[0] << " lines, " << peak[1] << " KB for "
                                            << lines[1];
    const QList<qint64> sizes = printer.jobSizes();
    EXPECT_GT(sizes.at(1), 2 * sizes.at(0)) << "the longer slip printed whole";
}

// One line of a damaged slip is no different: a line three times as long
// wraps into three times as many lines on the roll, and takes no more
// memory. Shaped and wrapped whole, the line took about 96 MB a megabyte.
TEST(RawSlipMemory, ALongerLineOnARawQueueTakesNoMoreMemory) {
    CapturePrinter printer(false);
    CupsQueue queue(QStringLiteral("qdx-linemem-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    TestHome home;
    long peak[2] = {0, 0};
    const int bytes[2] = {512 * 1024, 1536 * 1024};
    const QByteArray words = big5(QStringLiteral("牛肉麵 大碗 加辣 "));
    for (int i = 0; i < 2; ++i) {
        QByteArray slip;
        while (slip.size() < bytes[i]) slip += words;
        const QString path = home.write(QStringLiteral("spool/L%1.txt").arg(i), slip);
        const int code = runProgramBytes(QStringLiteral("qdxprintslip"), {QFile::encodeName(path), queue.name().toUtf8()}, home.env(),
                                         home.path(QStringLiteral("err.txt")), nullptr, &peak[i]);
        ASSERT_EQ(code, 0) << readAll(home.path(QStringLiteral("err.txt"))).toStdString();
        ASSERT_TRUE(printer.waitForJobs(i + 1));
    }
    EXPECT_LT(peak[1] - peak[0], 16 * 1024) << "peak " << peak[0] << " KB for " << bytes[0] << " bytes, " << peak[1] << " KB for "
                                            << bytes[1];
    const QList<qint64> sizes = printer.jobSizes();
    EXPECT_GT(sizes.at(1), 2 * sizes.at(0)) << "the longer line printed whole";
}
