#include "platform/cups_raw_channel.h"
#include "support/capture_printer.h"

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
