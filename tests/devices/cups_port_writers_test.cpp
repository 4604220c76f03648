// Every procedure that writes to a port, run by qdxcall on the sample shop
// with the port mapped to a CUPS raw queue ("cups:QUEUE" in ports.ini) in
// front of the capture printer: each answers True, leaves no error record,
// and its bytes arrive as one job per open of the port. Where the same call
// on a port mapped to a plain file is the same job, the bytes are compared
// with that file's. The raw-job procedures that take a printer name run on
// the queue itself. SQLite and PostgreSQL.
#include "core/cp950.h"
#include "support/capture_printer.h"
#include "support/db_backends.h"
#include "support/test_database.h"
#include "support/test_home.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

using qdxtest::RunResult;

namespace {

struct Writer {
    const char* what;
    // qdxcall lines; {PORT} is the LPT port, {COM} the COM port, {QUEUE}
    // the queue's name.
    const char* session;
    int jobs = 1;
    bool sameAsFile = false;   // the job's bytes are those a file port gets
};

const Writer kWriters[] = {
    {"standard guest check", "TM_LPTCheck\t{PORT}\t0001\n", 1, true},
    {"standard guest check on a COM port", "TM_LPTCheck\t{COM}\t0001\t\t*重印*\n", 1, true},
    {"invoice-style guest check", "TM_LPTCheckINV\t{PORT}\t0001\n", 1, true},
    {"English guest check", "frmTM88II.TM_LPTCheckENG\t{COM}\t0001\n", 1, true},
    {"order slip", "TM_LPTorder\tA02-1\t11:45:00\t{PORT}\n", 1, true},
    {"packing slip", "TM_LPTpack\t外帶\t1\t12:50:00\t{PORT}\n"},
    {"number slip", "TM_LPTtogo\tA02\t1\t11:45:00\t{COM}\n"},
    {"kitchen port slip", "TM_LPTKPort\tA02-1\t11:45:00\tK1\t{PORT}\tY\tY\n"},
    {"pass list", "TM_LptKLIST\tA02-1\t\t{PORT}\n"},
    {"meal list", "TM_KLIST_WQ\tA02-1\t\t{PORT}\n"},
    {"58-mm meal list", "TM_KLIST_WQ58\tA02-1\t\t{PORT}\n"},
    {"product label 40x25", "frmL90.BL_40x25\t1\t紅茶\t30\t3001\t{PORT}\n", 1, true},
    {"product labels 35x25", "BL_35X25\t2\t紅茶\t30\t3001\t{PORT}\n"},
    {"product label 50x55", "BL_50X55\t1\t紅茶\t30\t3001\tL1\tL2\tL3\t2026/03/04\t2026/03/05\t{PORT}\n"},
    {"text label on an open port", "frmL90.openport\t{PORT}\nL90P35\t1\t紅茶\t30\t大杯\t少冰\t1\t0001\t2\t1\tA02\nClosePortFile\t1\n", 1, true},
    {"Argox labels and a cut", "frmL90.openport\t{COM}\nARGP35\t1\t紅茶\t30\t大杯\t少冰\t1\t0001\t2\t1\tA02\nCutLabel\t1\nClosePortFile\t1\n"},
    {"voucher ticket", "Print_TK_TORVAN\t{PORT}\n"},
    {"promotion ticket", "Print_Promo_ZX\t{PORT}\n"},
    {"cash drawer pulse", "OpenCashDrawer\tEPSON\t{PORT}\n", 1, true},
    {"cash drawer bell", "OpenCashDrawer\tSTAR\t{COM}\n"},
    {"cash drawer on the display port", "OpenCDPortDrawer\t{COM}\n"},
    {"cash drawer through the printer", "OPENCASHDRAWER_WINDRV\t{QUEUE}\n"},
    {"drawer command through the printer", "SendDRAWERCommand\t{QUEUE}\n"},
    {"pole display", "CDshowstring\tD300\t{COM}\t歡迎光臨\tTotal 374\n", 1, true},
    {"pole display on an open port", "OpenPortFile\t{COM}\nDispCD\tD300\t1\t歡迎光臨\tTotal 374\nClosePortFile\t1\n"},
    {"58-mm guest check as a raw job", "PrintCheck58mm\t{QUEUE}\t0001\n"},
    {"raw ESC job", "EscP_Open\t{QUEUE}\nEscP_Text\t1\t測試 Test\nEscP_Bytes\t1\t1B 64 03 1D 56 00\nEscP_Close\t1\n"},
};

class CupsPortWriters : public qdxtest::BackendTest {
protected:
    void SetUp() override {
        db_ = std::make_unique<qdxtest::TestDatabase>(GetParam());
        if (!db_->available()) GTEST_SKIP() << qPrintable(db_->whyNot());
        queue_ = std::make_unique<qdxtest::CupsQueue>(QStringLiteral("qdx-portw-"), printer_.uri());
        if (!queue_->ok()) GTEST_SKIP() << "no CUPS queue (is cupsd running?)";
        home_.write(QStringLiteral("DAT/IDPARAM.INI"),
                    qdxtest::big5(QStringLiteral("[PARAM]\r\nCustName=測試店\r\nGCNT=") + db_->connString() + QStringLiteral("\r\n")));
        const QString cups = QStringLiteral("cups:") + queue_->name();
        home_.mapPort(QStringLiteral("LPT3"), cups);
        home_.mapPort(QStringLiteral("COM3"), cups);
        home_.mapPort(QStringLiteral("LPT4"), filePort());
        home_.mapPort(QStringLiteral("COM4"), filePort());
        const RunResult r = call("InitSchema\nLoadSample\n");
        ASSERT_EQ(QString::fromUtf8(r.out), QStringLiteral("True\nTrue\n")) << r.err.constData();
    }

    QString filePort() const { return home_.path(QStringLiteral("port.bin")); }
    // The error files: the program's, and qdxcall's once the settings are loaded.
    QStringList errFiles() const { return {home_.path(QStringLiteral("prog/QDXPrintSlip.Err")), home_.path(QStringLiteral("LOG/qdxcall.ERR"))}; }
    QString errText() const {
        QString text;
        for (const QString& f : errFiles()) text += qdx::fromCp950(qdxtest::readAll(f));
        return text;
    }

    RunResult call(const QByteArray& input) {
        QProcessEnvironment env = home_.env();
        env.insert(QStringLiteral("QDX_NOW"), QStringLiteral("2026-03-04 13:00:00"));
        return qdxtest::runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, env, input);
    }

    // Runs a writer's session on the ports `lpt` and `com`; the failures go
    // to the test's record.
    void runWriter(const Writer& w, const char* lpt, const char* com) {
        QByteArray input(w.session);
        input.replace("{PORT}", lpt).replace("{COM}", com).replace("{QUEUE}", queue_->name().toUtf8());
        const RunResult r = call(input);
        EXPECT_EQ(r.exitCode, 0) << w.what;
        EXPECT_FALSE(r.out.contains("False")) << w.what << " on " << lpt << "/" << com << ":\n" << r.out.constData();
        EXPECT_TRUE(r.err.isEmpty()) << w.what << ": " << r.err.constData();
        EXPECT_TRUE(errText().isEmpty()) << w.what << ": " << qPrintable(errText());
        for (const QString& f : errFiles()) QFile::remove(f);
    }

    qdxtest::TestHome home_;
    std::unique_ptr<qdxtest::TestDatabase> db_;
    qdxtest::CapturePrinter printer_;
    std::unique_ptr<qdxtest::CupsQueue> queue_;
};

TEST_P(CupsPortWriters, EveryPortWriterPrintsItsJobOnAQueue) {
    for (const Writer& w : kWriters) {
        const qsizetype before = printer_.jobs().size();
        runWriter(w, "LPT3", "COM3");
        // A job closed without being finished is cancelled and never comes.
        EXPECT_TRUE(printer_.waitForJobs(int(before) + w.jobs, 10000)) << w.what << ": no job";
        EXPECT_TRUE(queue_->waitIdle());
        const QList<QByteArray> jobs = printer_.jobs().mid(before);
        // No job twice, none left over for the next row.
        if (jobs.size() != w.jobs) {
            ADD_FAILURE() << w.what << ": " << jobs.size() << " jobs";
            continue;
        }
        for (const QByteArray& job : jobs) EXPECT_FALSE(job.isEmpty()) << w.what;
        if (!w.sameAsFile) continue;
        QFile::remove(filePort());
        runWriter(w, "LPT4", "COM4");
        EXPECT_EQ(jobs.value(0).toHex(' '), qdxtest::readAll(filePort()).toHex(' ')) << w.what;
    }
}

QDX_DB_BACKENDS(CupsPortWriters);

} // namespace
