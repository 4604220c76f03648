// The ESC/POS guest checks and the check digits through the qdxcall runner:
// the runner opens the database from GCNT, loads the settings and prints
// on a real CUPS queue served by the capture printer.
#include "support/check_fixture.h"

#include "support/capture_printer.h"
#include "support/test_home.h"


using qdxtest::GuestCheckFixture;

namespace {

class EscPosCheckCalls : public GuestCheckFixture {
protected:
    void SetUp() override {
        GuestCheckFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        writeCallIdParam();
        addStandardCheck();
    }
    qdxtest::RunResult call(const QStringList& args) { return qdxtest::runProgram(QStringLiteral("qdxcall"), args, home_.env(), {}); }
};

TEST_P(EscPosCheckCalls, CheckDigits) {
    const struct {
        const char* name;
        const char* code;
        const char* digit;
    } cases[] = {{"CheckSum21", "7992739871", "4"}, {"frmTM88II.CheckSum21", "12", "6"}, {"CheckDigitA", "204711000235", "5"},
                 {"CheckDigitB", "0000047110100023500", "8"}};
    for (const auto& c : cases) {
        const qdxtest::RunResult r = call({QLatin1String(c.name), QLatin1String(c.code)});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), QLatin1String(c.digit)) << c.name;
    }
}

TEST_P(EscPosCheckCalls, PrintCheck58mmSendsOneRawJob) {
    qdxtest::CapturePrinter printer;
    qdxtest::CupsQueue queue(QStringLiteral("qdx-call58-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    qdxtest::RunResult r = call({QStringLiteral("PrintCheck58mm"), queue.name(), kCheckNo});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), QStringLiteral("True"));
    ASSERT_TRUE(printer.waitForJobs(1));
    const QByteArray job = printer.jobs().at(0);
    EXPECT_TRUE(job.startsWith(QByteArray::fromHex("1B401B6100"))) << job.toHex(' ').toStdString();
    EXPECT_TRUE(job.endsWith(QByteArray::fromHex("1B64041B6901"))) << job.toHex(' ').toStdString();

    // The pieces as a listing; a missing check gives the opening alone.
    r = call({QStringLiteral("EscPosCheckPieces"), QStringLiteral("58mm"), QStringLiteral("NOPE")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), QStringLiteral("T 1B 40\nT 1B 61 00"));
}

QDX_SCHEMA_DB_BACKENDS(EscPosCheckCalls);

} // namespace
