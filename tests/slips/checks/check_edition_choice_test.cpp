// PrintCheckS1's edition choice through real CUPS queues served by the
// capture printer: QUNO through its ESC/POS checks after the payment
// barcode screen, UZ and VQ through their drawn checks, every other
// edition through the 80-mm check.
#include "support/check_queue_fixture.h"

#include "core/ui.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "platform/settings_store.h"
#include "slips/checks/check_entry.h"
#include "slips/checks/check_escpos_entry.h"
#include "slips/orders/print_form.h"
#include "support/capture_printer.h"
#include "support/test_channels.h"
#include "support/test_home.h"

#include <QDir>
#include <QTemporaryDir>

using namespace qdx;
using qdxtest::CapturePrinter;
using qdxtest::CupsQueue;

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

class EditionChoice : public qdxtest::CheckQueueFixture {
protected:
    // Passes the prefix for this suite's queue names to the queue fixture.
    EditionChoice() : CheckQueueFixture("qdx-edition-") {}
    void SetUp() override {
        CheckQueueFixture::SetUp();
        // Stops if the base setup skipped or failed, so no check is added when there is no queue.
        if (IsSkipped() || HasFatalFailure()) return;
        addStandardCheck();
    }
    void TearDown() override {
        // Clears the scripted answer so a later test does not start with this test's reply.
        qunsetenv("QDX_ANSWER");
        resetScriptedAnswers();
        CheckQueueFixture::TearDown();
    }
    // The stream an ESC/POS check of this check sends.
    static QByteArray stream(const char* layout) {
        // Builds the expected job by writing the same check, with the same reprint mark, through
        // the named ESC/POS policy into a capture channel, so jobs are compared against that
        // stream and not against fixed bytes.
        qdxtest::CaptureChannel channel;
        channel.open();
        writeEscPosCheck(channel, escPosCheckPolicy(QLatin1String(layout)), kCheckNo, QStringLiteral("*R*"));
        return channel.record()->bytes;
    }
    // Counts the barcode screen images written to the trace folder.
    QStringList screens() const { return QDir(trace_.path()).entryList({QStringLiteral("barcode-screen-*.png")}); }
};

TEST_P(EditionChoice, RoutesEachEditionToItsLayout) {
    // barcode and printS go to the QunoBarCode and QunoPrintS parameters, and answer is the
    // scripted reply to the screen; result is PrintCheckS1's expected return, and screens is how
    // many barcode screens should be saved.
    struct Case {
        const char* name;
        const char* edition;
        const char* barcode;
        const char* printS;
        const char* answer;
        bool preview;
        bool result;
        const char* expect;   // "PDF", an ESC/POS layout, or "" for no job
        const char* drawn;    // a line of the check's dump
        int screens;
    };
    // The lowercase "y" and "cs2-123" are expected to act like their uppercase forms. A barcode
    // with no answer leaves the screen up, returns false and sends no job.
    const Case cases[] = {
        {"standard edition: the 80-mm check", "", "", "", "", false, true, "PDF", "size=0 bold=1 align=L \"桌次:A12-3\"", 0},
        {"QUNO without barcode: 39 columns", "QUNO", "", "", "", false, true, "VSPDC", nullptr, 0},
        {"QUNO without barcode, QunoPrintS Y: 32 columns", "QUNO", "", "y", "", false, true, "QunoS", nullptr, 0},
        {"QUNO barcode left on screen: nothing", "QUNO", "cs5", "", "", false, false, "", nullptr, 1},
        {"QUNO barcode confirmed: printed", "QUNO", "cs2-123", "", "Yes", false, true, "VSPDC", nullptr, 1},
        {"QUNO barcode confirmed, QunoPrintS Y", "QUNO", "CS6-1", "Y", "OK", false, true, "QunoS", nullptr, 1},
        {"UZ: its own check", "UZ", "", "", "", false, true, "PDF", "size=17 bold=1 align=L \"桌次:A12-3\"", 0},
        {"UZ ignores the preview switch", "UZ", "", "", "", true, true, "PDF", "size=-1 bold=1 align=L \"收款:U01   \"", 0},
        {"VQ: its own check", "VQ", "", "", "", false, true, "PDF", "size=-1 bold=1 align=L \"收款:U01   \"", 0},
        {"VQ gets the preview switch", "VQ", "", "", "", true, true, "", "size=17 bold=1 align=L \"桌次:A12-3\"", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Empties the trace folder, so the screen count and the dumps come from this case alone.
        for (const QString& f : QDir(trace_.path()).entryList(QDir::Files)) QFile::remove(trace_.path() + QLatin1Char('/') + f);
        // Jobs pile up across cases, so only jobs after this count belong to the case.
        const int before = int(jobsAfterIdle().size());
        CustApp = QLatin1String(k.edition);
        setParam(QStringLiteral("QunoBarCode"), QLatin1String(k.barcode));
        setParam(QStringLiteral("QunoPrintS"), QLatin1String(k.printS));
        // The answer is put in the environment before the scripted answers are reset, the same
        // order every test here uses.
        qputenv("QDX_ANSWER", k.answer);
        resetScriptedAnswers();
        testing::internal::CaptureStderr();
        EXPECT_EQ(PrintCheckS1(*form_, queue_->name(), kCheckNo, k.preview, QString(), QStringLiteral("*R*")), k.result);
        const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
        const QString expect = QLatin1String(k.expect);
        // Waits for one more job only when a job is expected; a case with no job reads the list
        // once the printer is idle.
        if (!expect.isEmpty()) ASSERT_TRUE(printer_.waitForJobs(before + 1));
        const QList<QByteArray> got = jobsAfterIdle().mid(before);
        if (expect.isEmpty()) {
            EXPECT_TRUE(got.isEmpty());
        } else {
            ASSERT_EQ(got.size(), 1);
            // A PDF job is recognised by its "%PDF" start, and an ESC/POS job must equal the
            // stream built by stream() byte for byte.
            if (expect == QLatin1String("PDF")) EXPECT_TRUE(got.at(0).startsWith("%PDF"));
            else EXPECT_EQ(got.at(0), stream(k.expect)) << "the " << k.expect << " stream";
        }
        if (k.drawn) {
            const QStringList d = dumps();
            ASSERT_FALSE(d.isEmpty());
            // The 80-mm check draws 桌次 at size 0 and the UZ and VQ checks at size 17, which tells
            // the layouts apart in the last dump.
            EXPECT_TRUE(d.last().contains(QString::fromUtf8(k.drawn))) << d.last().toStdString();
        }
        EXPECT_EQ(screens().size(), k.screens);
        // A VQ preview sends no job but is expected to report that the check was printed on
        // stderr.
        if (k.preview && CustApp == QLatin1String("VQ")) EXPECT_TRUE(err.contains(s("結帳單印表完成.."))) << err.toStdString();
        EXPECT_TRUE(errText().isEmpty()) << errText().toStdString();
    }
}

TEST_P(EditionChoice, QunoCheckWithoutRowShowsNoScreen) {
    CustApp = QStringLiteral("QUNO");
    setParam(QStringLiteral("QunoBarCode"), QStringLiteral("CS5"));
    qputenv("QDX_ANSWER", "Yes");
    resetScriptedAnswers();
    // No check row for this number, so the call fails before any barcode screen, drawing or job.
    EXPECT_FALSE(PrintCheckS1(*form_, queue_->name(), QStringLiteral("231201-0099"), false));
    EXPECT_TRUE(screens().isEmpty());
    EXPECT_TRUE(dumps().isEmpty());
    EXPECT_TRUE(jobsAfterIdle().isEmpty());
}

TEST_P(EditionChoice, QunoAmountTooWideForItsCodeIsRecordedAndNothingPrints) {
    CustApp = QStringLiteral("QUNO");
    setParam(QStringLiteral("QunoBarCode"), QStringLiteral("CS2-123"));
    // An amount too wide for the CS2-123 code: the failure is recorded under
    // frmBarcodeScreen_ShowBarcode, and no screen is saved.
    updateCheck({{QStringLiteral("CheckAmt"), 1234567}});
    qputenv("QDX_ANSWER", "Yes");
    resetScriptedAnswers();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PrintCheckS1(*form_, queue_->name(), kCheckNo, false));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(errText().contains(QStringLiteral("frmBarcodeScreen_ShowBarcode"))) << errText().toStdString();
    EXPECT_TRUE(screens().isEmpty());
    EXPECT_TRUE(jobsAfterIdle().isEmpty());
}

TEST_P(EditionChoice, EditionChecksReportTheirOwnErrors) {
    for (const char* edition : {"UZ", "VQ"}) {
        SCOPED_TRACE(edition);
        CustApp = QLatin1String(edition);
        testing::internal::CaptureStderr();
        // An unknown printer name is reported on stderr with the name.
        EXPECT_FALSE(PrintCheckS1(*form_, QStringLiteral("no-such-printer"), kCheckNo, false));
        EXPECT_TRUE(QString::fromStdString(testing::internal::GetCapturedStderr()).contains(s("沒有安裝印表機:no-such-printer")));
        EXPECT_FALSE(PrintCheckS1(*form_, queue_->name(), QStringLiteral("231201-0099"), false)) << "no check row";
    }
    // Without the item table the edition checks cannot read their lines; each must record an error
    // naming its own routine and leave the view's document closed.
    DBConn->execute(QStringLiteral("DROP TABLE ORDERI"));
    for (const char* edition : {"UZ", "VQ"}) {
        CustApp = QLatin1String(edition);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(PrintCheckS1(*form_, queue_->name(), kCheckNo, false));
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(errText().contains(QStringLiteral("(frmTM88II_PrintCheck_") + QLatin1String(edition) + QLatin1Char(')'))) << errText().toStdString();
        EXPECT_FALSE(form_->view().isDocumentOpen());
    }
    EXPECT_TRUE(dumps().isEmpty());
    EXPECT_TRUE(jobsAfterIdle().isEmpty());
}

// Instantiates this TEST_P suite as well.
QDX_SCHEMA_DB_BACKENDS(EditionChoice);

} // namespace
