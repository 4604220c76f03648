// The guest check through the qdxcall runner, as the checkout programs call
// it: ReadGuestCheck prints the content, PrintCheckS1 prints on a CUPS
// queue; the runner opens the database from GCNT and loads the settings.
#include "support/check_fixture.h"

#include "core/cp950.h"
#include "platform/settings_store.h"
#include "support/capture_printer.h"
#include "support/test_home.h"

#include <QDir>
#include <QTemporaryDir>

using namespace qdx;
using qdxtest::GuestCheckFixture;

namespace {

// Source literals are UTF-8, so the Chinese texts are converted explicitly with fromUtf8 to reach
// QString intact.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Runs the qdxcall program as a separate process against the fixture database, once for each
// backend instantiated by QDX_SCHEMA_DB_BACKENDS.
class CheckCalls : public GuestCheckFixture {
protected:
    // After a skipped or fatally failed base set-up there is no database to write into, so the
    // remaining steps are skipped. SlipRemark is the text that the print test later looks for in
    // the dump.
    void SetUp() override {
        GuestCheckFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        writeCallIdParam();
        setParam(QStringLiteral("SlipRemark"), s("謝謝光臨"));
        addStandardCheck();
    }
    // Any input is written to the program's standard input. With the single argument "-", that
    // input carries tab-separated command lines for one session.
    qdxtest::RunResult call(const QStringList& args, const QProcessEnvironment& env, const QByteArray& input = {}) {
        return qdxtest::runProgram(QStringLiteral("qdxcall"), args, env, input);
    }
};

TEST_P(CheckCalls, ReadGuestCheckPrintsTheContent) {
    qdxtest::RunResult r = call({QStringLiteral("ReadGuestCheck"), kCheckNo}, home_.env());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The output is compared line by line, so only the presence of each name=value line is
    // checked, not their order.
    const QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'));
    for (const char* l : {"Found=True", "PayLabel=(現收)", "OrderPID=A12-3", "Item=牛肉麵|2|300;", "Total=服務費:|30元;", "Total=結帳額:|330元; border=2"})
        EXPECT_TRUE(lines.contains(s(l))) << l << "\n" << r.out.toStdString();
    // A check number that is not stored gives only Found=False, even with the third argument S1.
    r = call({QStringLiteral("ReadGuestCheck"), QStringLiteral("231201-0099"), QStringLiteral("S1")}, home_.env());
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), QStringLiteral("Found=False"));
}

TEST_P(CheckCalls, PrintCheckS1PrintsOnAQueueAndPreviewsWithTrue) {
    qdxtest::CapturePrinter printer;
    // The queue forwards its jobs to the capture printer, and the PRINTERS setting for the queue
    // is PDF, so a job must begin with %PDF.
    qdxtest::CupsQueue queue(QStringLiteral("qdx-call-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    SaveSetting(QStringLiteral("QDX6"), QStringLiteral("PRINTERS"), queue.name(), QStringLiteral("PDF"));
    QTemporaryDir trace;
    QProcessEnvironment env = home_.env();
    // QDX_TRACE_DIR makes the runner write a printview dump, which shows the printed cells without
    // parsing the PDF.
    env.insert(QStringLiteral("QDX_TRACE_DIR"), trace.path());

    qdxtest::RunResult r = call({QStringLiteral("PrintCheckS1"), queue.name(), kCheckNo, QStringLiteral("False")}, env);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), QStringLiteral("True"));
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_TRUE(printer.jobs().at(0).startsWith("%PDF"));
    QStringList dumps = QDir(trace.path()).entryList({QStringLiteral("printview-*.txt")});
    // Exactly one dump must exist, one for the single print so far.
    ASSERT_EQ(dumps.size(), 1);
    const QString dump = QString::fromUtf8(qdxtest::readAll(trace.path() + QLatin1Char('/') + dumps.at(0)));
    EXPECT_TRUE(dump.contains(s("\" 謝謝光臨\""))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(s("cells=\"結帳額:|330元\""))) << dump.toStdString();

    // A text such as Y is not True: it prints. True previews: no job.
    r = call({QStringLiteral("-")}, env,
             (QStringLiteral("frmTM88II.PrintCheckS1\t") + queue.name() + QLatin1Char('\t') + kCheckNo + QStringLiteral("\tTrue\n")).toUtf8());
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), QStringLiteral("True")) << r.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(s("結帳單印表完成..")));
    // Waiting for the queue to go idle lets a preview that printed by mistake arrive before the
    // job count is checked.
    ASSERT_TRUE(queue.waitIdle());
    EXPECT_EQ(printer.jobs().size(), 1);
    r = call({QStringLiteral("PrintCheckS1"), queue.name(), kCheckNo, QStringLiteral("Y")}, env);
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), QStringLiteral("True"));
    ASSERT_TRUE(printer.waitForJobs(2));

    // The form stays loaded between the lines of one session.
    r = call({QStringLiteral("-")}, env,
             (QStringLiteral("PrintCheckS1\t") + queue.name() + QStringLiteral("\t231201-0099\tFalse\nfrmTM88II.Get\tHeadOrderPID\n"
                                                                              "PrintCheckS1\t") +
              queue.name() + QLatin1Char('\t') + kCheckNo + QStringLiteral("\tTrue\nfrmTM88II.Get\tHeadOrderPID\nfrmTM88II.Get\tLineWidth\n"))
                 .toUtf8());
    EXPECT_EQ(QString::fromUtf8(r.out), QStringLiteral("False\n\nTrue\nA12-3\n3680\n")) << r.err.toStdString();
}

QDX_SCHEMA_DB_BACKENDS(CheckCalls);

} // namespace
