// PrintCheckS1 through real CUPS queues served by the capture printer: one
// job per check, the QR code before the drawing, the printer check, a
// missing check, a failing step, the preview and the head values a run
// cannot set.
#include "support/check_queue_fixture.h"

#include "slips/orders/print_form.h"
#include "common/globals.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "platform/settings_store.h"
#include "slips/checks/check_entry.h"
#include "support/capture_printer.h"
#include "support/test_home.h"

#include <QDir>
#include <QTemporaryDir>

using namespace qdx;
using qdxtest::CapturePrinter;
using qdxtest::CupsQueue;
using qdxtest::GuestCheckFixture;

namespace {

// Turns a UTF-8 literal into a QString, so the CJK texts below compare as characters and not as
// bytes.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

class CheckEntry : public qdxtest::CheckQueueFixture {
protected:
    // Every queue this fixture creates gets a name that starts with this prefix.
    CheckEntry() : CheckQueueFixture("qdx-check-") {}
    // Runs the entry with standard error captured.
    bool print(const QString& checkNo, bool preview = false, const QString& printer = QString()) {
        return run([&] {
            // An empty printer name stands for the fixture's own queue, so a test passes another
            // name only to reach the unknown-printer path. Every test here passes the two trailing
            // strings empty.
            return PrintCheckS1(*form_, printer.isEmpty() ? queue_->name() : printer, checkNo, preview, QString(), QString());
        });
    }
};

TEST_P(CheckEntry, CheckArrivesAsOnePdfJob) {
    addStandardCheck();
    ASSERT_TRUE(print(kCheckNo));
    ASSERT_TRUE(printer_.waitForJobs(1));
    const QList<QByteArray> jobs = jobsAfterIdle();
    // Both the job count and the drawing count must be one: a check is never split into several
    // jobs or drawings.
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_TRUE(jobs.at(0).startsWith("%PDF"));
    const QString text = qdxtest::pdfText(jobs.at(0));
    EXPECT_TRUE(text.contains(s("牛肉麵"))) << text.toStdString();
    EXPECT_TRUE(text.contains(s("結帳額:"))) << text.toStdString();
    ASSERT_EQ(dumps().size(), 1);
    // The single drawing names the chosen queue as its device, quoted the way the dump writes it.
    EXPECT_TRUE(dumps().at(0).contains(QStringLiteral("device=\"") + queue_->name() + QLatin1Char('"')));
    // The head values of the printed check stay on the form.
    EXPECT_EQ(form_->HeadCheckNo.toString(), kCheckNo);
    EXPECT_EQ(form_->HeadOrderPID.toString(), kOrderPID);
    EXPECT_EQ(form_->HeadPayLabel.toString(), s("(現收)"));
    EXPECT_EQ(form_->HeadServID.toString(), QStringLiteral("S01"));
    EXPECT_EQ(form_->HeadUserID.toString(), QStringLiteral("U01"));
    // The customer count comes back as the text "2" of the fixture's check, not as a number.
    EXPECT_EQ(form_->HeadCustTotal.toString(), QStringLiteral("2"));
    EXPECT_TRUE(errText().isEmpty()) << errText().toStdString();
}

TEST_P(CheckEntry, QrCodeGoesFirstAsRawBytes) {
    addStandardCheck();
    // The blanks around the text matter here: the length written into the second raw block counts
    // only what is left after trimming.
    setParam(QStringLiteral("PrintCheckQRCode"), QStringLiteral("  https://qdx.tw/c/231201-0012  "));
    setParam(QStringLiteral("PrintCheckQRCodeText"), s("掃描付款\\謝謝"));
    ASSERT_TRUE(print(kCheckNo));
    ASSERT_EQ(dumps().size(), 1);
    const QStringList lines = dumps().at(0).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 3);
    // The loop and these checks all start at index 1, so the dump's first line is never taken for
    // a raw block.
    EXPECT_EQ(lines.at(1), QStringLiteral("p1 raw n=3 hex=\"1B 61 01\""));
    EXPECT_EQ(lines.at(2), QStringLiteral("p1 raw n=8 hex=\"1D 28 6B 03 00 31 43 07\""));
    // The code's length is the trimmed text's.
    EXPECT_EQ(lines.at(3), QStringLiteral("p1 raw n=8 hex=\"1D 28 6B 1F 00 31 50 30\""));
    // firstDrawn is the first line that is not raw and lastRaw is the last raw line. Raw blocks
    // that all come before the drawing make lastRaw smaller than firstDrawn.
    qsizetype firstDrawn = -1, lastRaw = -1;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines.at(i).startsWith(QLatin1String("p1 raw "))) lastRaw = i;
        else if (firstDrawn < 0) firstDrawn = i;
    }
    EXPECT_GT(firstDrawn, 3);
    EXPECT_LT(lastRaw, firstDrawn) << "every raw block comes before the drawing";
    ASSERT_TRUE(printer_.waitForJobs(1));
    const QList<QByteArray> jobs = jobsAfterIdle();
    ASSERT_EQ(jobs.size(), 1);
    // The job sent to the queue begins with the same two raw blocks, so the printer gets the QR
    // set-up ahead of the drawn page.
    EXPECT_TRUE(jobs.at(0).startsWith(QByteArray("\x1B\x61\x01\x1D\x28\x6B\x03\x00\x31\x43\x07", 11)));
}

TEST_P(CheckEntry, UnknownOrCaseDifferentPrinterShowsTheBox) {
    addStandardCheck();
    // The upper-cased name of a queue that does exist fails just like a name that does not: the
    // printer name must match with its case.
    for (const QString& name : {queue_->name().toUpper(), QStringLiteral("no-such-printer")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(print(kCheckNo, false, name));
        // The message box text reaches standard error, with the printer name exactly as it was
        // given.
        EXPECT_TRUE(stderr_.contains(s("沒有安裝印表機:") + name)) << stderr_.toStdString();
    }
    EXPECT_TRUE(dumps().isEmpty());
    EXPECT_TRUE(jobsAfterIdle().isEmpty());
    // Neither name leaves behind a drawing, a job or an error record.
    EXPECT_TRUE(errText().isEmpty()) << "nothing is logged";
}

TEST_P(CheckEntry, MissingCheckGivesFalseSilently) {
    addStandardCheck();
    // This check number is not in the fixture. The call returns false with no message, no record
    // and no document left open.
    EXPECT_FALSE(print(QStringLiteral("231201-0099")));
    EXPECT_TRUE(dumps().isEmpty());
    EXPECT_TRUE(jobsAfterIdle().isEmpty());
    EXPECT_TRUE(errText().isEmpty());
    EXPECT_FALSE(form_->view().isDocumentOpen());
}

TEST_P(CheckEntry, FailingStepIsRecordedWithItsMarkerAndPrintsNothing) {
    addStandardCheck();
    // Without the INVOICE table, a read inside the run fails. The record carries the step marker
    // 01E after the procedure name, and the same record is also shown on standard error.
    DBConn->execute(QStringLiteral("DROP TABLE INVOICE"));
    EXPECT_FALSE(print(kCheckNo));
    EXPECT_TRUE(errText().contains(QStringLiteral("處理程序: (frmTM88II_PrintCheckS1.01E)"))) << errText().toStdString();
    EXPECT_TRUE(stderr_.contains(QStringLiteral("frmTM88II_PrintCheckS1.01E"))) << "the record is shown";
    EXPECT_FALSE(form_->view().isDocumentOpen());
    EXPECT_TRUE(dumps().isEmpty());
    EXPECT_TRUE(jobsAfterIdle().isEmpty());
}

// A document killed part way is thrown away whole: it has no device context and no pages, and
// PrintDocument on it returns false and sends nothing.
TEST_P(CheckEntry, KilledDocumentLeavesNothingBehind) {
    PrintView& pv = form_->view();
    pv.setDeviceName(queue_->name());
    pv.BeginDocument();
    pv.WriteLine(QStringLiteral("half a check"));
    pv.KillDocument();
    EXPECT_FALSE(pv.isDocumentOpen());
    EXPECT_EQ(pv.DeviceContext(), 0);
    EXPECT_EQ(pv.PageCount(), 0);
    EXPECT_FALSE(pv.PrintDocument());
    EXPECT_TRUE(dumps().isEmpty());
    EXPECT_TRUE(jobsAfterIdle().isEmpty());
}

// A preview still draws the check once and leaves a preview PDF in the trace folder, but no job
// reaches the queue. The status line ends with the finish text and a flood of zero.
TEST_P(CheckEntry, PreviewPrintsNothingAndWaitsForNoOne) {
    addStandardCheck();
    ASSERT_TRUE(print(kCheckNo, true));
    EXPECT_TRUE(stderr_.contains(s("結帳單印表完成.."))) << stderr_.toStdString();
    EXPECT_EQ(form_->elaMsg.caption, s("結帳單印表完成.."));
    EXPECT_EQ(form_->elaMsg.floodPercent, 0);
    EXPECT_EQ(dumps().size(), 1);
    EXPECT_FALSE(QDir(trace_.path()).entryList({QStringLiteral("preview-*.pdf")}).isEmpty());
    EXPECT_TRUE(jobsAfterIdle().isEmpty());
}

TEST_P(CheckEntry, NextCheckWithoutOrderDoesNotInheritTheOrderId) {
    addStandardCheck();
    // The second check is added without an order id.
    addCheck({{QStringLiteral("CheckNo"), QStringLiteral("231201-0013")}});
    ASSERT_TRUE(print(kCheckNo, true));
    ASSERT_TRUE(print(QStringLiteral("231201-0013"), true));
    // After the second run the head order id is empty rather than the first check's. The second
    // drawing shows the table caption but not the first order id.
    EXPECT_TRUE(form_->HeadOrderPID.toString().isEmpty());
    const QStringList d = dumps();
    ASSERT_EQ(d.size(), 2);
    EXPECT_TRUE(d.at(1).contains(s("\"桌次:\"")));
    EXPECT_FALSE(d.at(1).contains(kOrderPID));
}

// This suite runs on SQLite alone, and the parameter's text names each instance.
INSTANTIATE_TEST_SUITE_P(SQLite, CheckEntry, ::testing::Values(QStringLiteral("SQLite")),
                         [](const ::testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

} // namespace
