#include "platform/cups_raw_channel.h"
#include "support/capture_printer.h"
#include "support/cups_jobs.h"

#include <cups/cups.h>

#include <gtest/gtest.h>

using namespace qdx;
using namespace qdxtest;

TEST(CupsRawChannel, JobArrivesByteForByte) {
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-raw-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    CupsRawChannel ch(queue.name(), QStringLiteral("Esc Print Job"));
    ASSERT_TRUE(ch.open()) << ch.lastError().description.toStdString();
    QByteArray all;
    for (int i = 0; i < 256; ++i) all.append(static_cast<char>(i));
    ASSERT_TRUE(ch.write(QByteArrayView(all).first(100)));
    ASSERT_TRUE(ch.write(QByteArrayView(all).sliced(100)));
    ASSERT_TRUE(ch.finish()) << ch.lastError().description.toStdString();
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_EQ(printer.jobs().at(0), all);
}

// A job closed before it was finished is cancelled before its document
// ends, so CUPS never holds the part sent so far as a whole document that
// the scheduler could start printing before the cancel arrives. Many jobs
// in a row give that race its chances; not one of them may print.
TEST(CupsRawChannel, UnfinishedJobsNeverPrint) {
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-half-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    for (int i = 0; i < 100; ++i) {
        CupsRawChannel ch(queue.name(), QStringLiteral("Esc Print Job"));
        ASSERT_TRUE(ch.open()) << ch.lastError().description.toStdString();
        const int id = ch.jobId();
        ASSERT_TRUE(ch.write(QByteArray(4096, 'x')));
        ch.close();
        EXPECT_FALSE(ch.isOpen());
        const std::optional<KeptJob> kept = keptJob(queue.name(), id);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->state, 7) << "job " << i;   // cancelled, not printed
    }
    EXPECT_TRUE(queue.waitIdle());
    EXPECT_EQ(printer.jobs().size(), 0);
}

TEST(CupsRawChannel, UnknownDestinationAndRejectingQueueFailToOpen) {
    CupsRawChannel none(QStringLiteral("no-such-printer-qdx"), QStringLiteral("Esc Print Job"));
    EXPECT_FALSE(none.open());
    EXPECT_EQ(none.lastError().number, ErrDeviceUnavailable);

    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-reject-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    queue.reject();
    QString why;
    EXPECT_FALSE(cupsDestinationUsable(queue.name(), &why));
    CupsRawChannel ch(queue.name(), QStringLiteral("Esc Print Job"));
    EXPECT_FALSE(ch.open());
    EXPECT_NE(ch.lastError().number, 0);
}

// A job closed before it was finished is withdrawn while its data still
// arrives, so no part of it reaches the printer (ended first, CUPS may start
// it before the cancel comes). A finished job sent after it shows the
// printer got nothing before it.
TEST(CupsRawChannel, AJobClosedUnfinishedNeverReachesThePrinter) {
    CapturePrinter printer(false);
    CupsQueue queue(QStringLiteral("qdx-rawcut-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    CupsRawChannel cut(queue.name(), QStringLiteral("Esc Print Job"));
    ASSERT_TRUE(cut.open()) << cut.lastError().description.toStdString();
    const int job = cut.jobId();
    const QByteArray block(64 * 1024, 'A');
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(cut.write(QByteArrayView(block)));
    cut.close();
    EXPECT_EQ(queueJob(queue.name(), job).state, IPP_JSTATE_CANCELED);

    CupsRawChannel next(queue.name(), QStringLiteral("Esc Print Job"));
    ASSERT_TRUE(next.open());
    ASSERT_TRUE(next.write(QByteArrayView("\x1B@next", 6)));
    ASSERT_TRUE(next.finish());
    ASSERT_TRUE(printer.waitForJobs(1));
    ASSERT_TRUE(queue.waitIdle());
    EXPECT_EQ(printer.jobSizes(), QList<qint64>{6});
}
