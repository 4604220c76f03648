// The library's prints when the print service cannot be reached: each keeps
// its own result, and the destination look-up says why, once per outage,
// in an error record and on standard error. Run through qdxcall against a
// closed address; the shared cupsd is left alone.
#include "core/cp950.h"
#include "support/test_home.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qdxtest;

namespace {

const QString kClosed = QStringLiteral("127.0.0.1:1");
const QString kSaid = QStringLiteral("The print service (CUPS) is not reachable at 127.0.0.1:1");

// Every error file a qdxcall run may write: the program folder's and, once a
// form's load ran the common initialisation, the one in LOG.
QString errorFiles(const TestHome& home) {
    QString all = qdx::fromCp950(QByteArrayView(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err"))));
    for (const QString& f : QDir(home.log()).entryList({QStringLiteral("*.ERR")}, QDir::Files))
        all += qdx::fromCp950(QByteArrayView(readAll(home.log() + QLatin1Char('/') + f)));
    return all;
}

// What standard error says of the outage: its own line, and the error
// record qdxcall shows as the record is written. Each must come once.
void expectSaidOnce(const QByteArray& err) {
    const QString text = QString::fromUtf8(err);
    EXPECT_EQ(text.split(u'\n').count(kSaid), 1) << err.constData();
    EXPECT_EQ(text.count(QStringLiteral("處理程序: (PrintService)\n")), 1) << err.constData();
}

QProcessEnvironment serviceAway(const TestHome& home) {
    QProcessEnvironment env = home.env();
    env.insert(QStringLiteral("CUPS_SERVER"), kClosed);
    return env;
}

} // namespace

TEST(PrintServiceDown, EachLookUpKeepsItsResultAndTheOutageIsSaidOnce) {
    const struct Case {
        const char* name;
        QStringList args;
        const char* firstLine;
    } cases[] = {
        {"raw job", {QStringLiteral("EscP_Open"), QStringLiteral("QDX-PDF")}, "False"},
        {"slip program's test", {QStringLiteral("IsPrinterInstalled"), QStringLiteral("QDX-PDF")}, "False"},
        {"kitchen form", {QStringLiteral("frmTMSlip.IsPrinterInstalled"), QStringLiteral("QDX-PDF")}, "False"},
        {"label form", {QStringLiteral("frmL90.IsPrinterInstalled"), QStringLiteral("QDX-PDF")}, "False"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHome home;
        const RunResult r = runProgram(QStringLiteral("qdxcall"), c.args, serviceAway(home));
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        EXPECT_EQ(QString::fromUtf8(r.out).section(u'\n', 0, 0), QString::fromUtf8(c.firstLine));
        expectSaidOnce(r.err);
        const QString errs = errorFiles(home);
        EXPECT_EQ(errs.count(QStringLiteral("處理程序: (PrintService)")), 1) << errs.toStdString();
        EXPECT_EQ(errs.count(kSaid), 1) << errs.toStdString();
    }
}

TEST(PrintServiceDown, ASessionOfPrintsSaysItOnceAndAnswersEveryCall) {
    TestHome home;
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, serviceAway(home),
                                   "EscP_Open\tQDX-PDF\nIsPrinterInstalled\tQDX-PDF\nEscP_Open\tK1\n");
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(QString::fromUtf8(r.out), QStringLiteral("False\nhandle=0\nFalse\nFalse\nhandle=0\n"));
    expectSaidOnce(r.err);
    EXPECT_EQ(errorFiles(home).count(kSaid), 1);
}

TEST(PrintServiceDown, AMissingPrinterOnARunningServiceIsNoOutage) {
    TestHome home;
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("EscP_Open"), QStringLiteral("qdx-no-such-queue")}, home.env());
    EXPECT_EQ(QString::fromUtf8(r.out), QStringLiteral("False\nhandle=0\n"));
    EXPECT_FALSE(r.err.contains("not reachable")) << r.err.constData();
    EXPECT_FALSE(errorFiles(home).contains(QStringLiteral("PrintService")));
}
