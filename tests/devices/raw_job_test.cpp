/*
 * Checks the raw job calls: EscP_Open gives a handle, EscP_Text adds text (Chinese arriving as
 * Big5) and EscP_Bytes adds bytes to the job, and EscP_Close ends it, with openRawJobCount showing
 * no job left open. One test sends a job through a temporary CUPS queue to a capturing printer.
 * The others use ScopedChannels to make an open or a write fail, and check what each call returns
 * and logs and that no message box appears.
 */
#include "devices/raw_job.h"

#include "core/cp950.h"
#include "support/capture_printer.h"
#include "support/cups_jobs.h"
#include "support/test_channels.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

using namespace qdx;
using namespace qdxtest;

TEST(RawJob, JobArrivesByteForByteThroughCups) {
    TestHome home;
    ScopedLogFiles logs(home.root());
    CapturePrinter printer;
    // A temporary queue whose name starts with the prefix and which sends to the capture printer's
    // URI.
    CupsQueue queue(QStringLiteral("qdx-escp-"), printer.uri());
    ASSERT_TRUE(queue.ok());

    qint32 handle = 0;
    ASSERT_TRUE(EscP_Open(queue.name(), handle));
    EXPECT_GT(handle, 0);
    EXPECT_TRUE(EscP_Text(handle, QStringLiteral("A\r\n")));
    // Empty text adds nothing; the captured job has no bytes between the first text and the
    // Chinese.
    EXPECT_TRUE(EscP_Text(handle, QString()));
    EXPECT_TRUE(EscP_Text(handle, QStringLiteral("中文")));
    // A zero byte and a high byte pass through EscP_Bytes unchanged, as the captured job shows.
    const QByteArray five = QByteArray::fromHex("1B40001DFF");
    EXPECT_TRUE(EscP_Bytes(handle, five));
    EXPECT_TRUE(EscP_Close(handle));
    // Close leaves no open job behind.
    EXPECT_EQ(openRawJobCount(), 0);

    ASSERT_TRUE(printer.waitForJobs(1));
    // Compared as hex pairs so a failure shows readable bytes.
    EXPECT_EQ(hexPairs(printer.jobs().at(0)), hexPairs(QByteArray("A\r\n") + big5(QStringLiteral("中文")) + five));
    EXPECT_EQ(newestJobTitle(queue.name()), QStringLiteral("Esc Print Job"));

    // A job of no bytes prints nothing and ends without a failure.
    ASSERT_TRUE(EscP_Open(queue.name(), handle));
    EXPECT_TRUE(EscP_Text(handle, QString()));
    EXPECT_TRUE(EscP_Close(handle));
    // After the queue is idle, still one captured job shows the empty job sent nothing to the
    // printer.
    ASSERT_TRUE(queue.waitIdle());
    EXPECT_EQ(printer.jobs().size(), 1);
    // None of the calls above logged an error.
    EXPECT_TRUE(logs.errText().isEmpty()) << logs.errText().toStdString();
}

TEST(RawJob, UnknownPrinterGivesFalseAndKeepsTheHandle) {
    TestHome home;
    ScopedLogFiles logs(home.root());
    // Records message boxes; none of these calls may show one.
    RecordingUi boxes;
    qint32 handle = 1234;
    EXPECT_FALSE(EscP_Open(QStringLiteral("qdx-no-such-printer"), handle));
    // On failure the handle argument keeps the value it had.
    EXPECT_EQ(handle, 1234);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    // Closing after a failed open reports nothing.
    EXPECT_FALSE(EscP_Close(0));
    EXPECT_TRUE(logs.errText().isEmpty());
    EXPECT_EQ(openRawJobCount(), 0);
}

TEST(RawJob, ErrorRoads) {
    TestHome home;
    ScopedLogFiles logs(home.root());
    RecordingUi boxes;
    {
        // A failed write is recorded; the job is cancelled at close, never
        // printed with bytes missing.
        ScopedChannels channels(2, false);
        qint32 h = 0;
        ASSERT_TRUE(EscP_Open(QStringLiteral("TM88"), h));
        EXPECT_EQ(channels.last()->jobName, QStringLiteral("Esc Print Job"));
        EXPECT_TRUE(EscP_Text(h, QStringLiteral("one")));
        EXPECT_FALSE(EscP_Bytes(h, QByteArray("two")));
        EXPECT_TRUE(logs.errText().contains(QStringLiteral("(EscP_Bytes)")));
        // A write after a failed one still returns true, but the job stays marked as failed and is
        // cancelled at close.
        EXPECT_TRUE(EscP_Text(h, QStringLiteral("three")));
        EXPECT_FALSE(EscP_Close(h));
        EXPECT_TRUE(logs.errText().contains(QStringLiteral("(EscP_Close)")));
        EXPECT_TRUE(channels.last()->cancelled);
        EXPECT_FALSE(channels.last()->finished);
        EXPECT_FALSE(channels.last()->isOpen);
    }
    {
        // With 1 the open succeeds and the first write fails; close then returns false and leaves
        // the channel closed.
        ScopedChannels channels(1, false);
        qint32 h = 0;
        ASSERT_TRUE(EscP_Open(QStringLiteral("TM88"), h));
        EXPECT_FALSE(EscP_Text(h, QStringLiteral("x")));
        EXPECT_TRUE(logs.errText().contains(QStringLiteral("(EscP_Text)")));
        EXPECT_FALSE(EscP_Close(h));
        EXPECT_FALSE(channels.last()->isOpen);
    }
    {
        // With 0 the open itself fails and the handle keeps 77.
        ScopedChannels channels(0, false);
        qint32 h = 77;
        EXPECT_FALSE(EscP_Open(QStringLiteral("TM88"), h));
        EXPECT_EQ(h, 77);
    }
    // Writing to a handle that is not an open job is recorded.
    EXPECT_FALSE(EscP_Text(999999, QStringLiteral("x")));
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(openRawJobCount(), 0);
}
