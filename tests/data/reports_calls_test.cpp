// The report procedures through one qdxcall session: a named grid loaded,
// shown and set, a printed report paged and written as PDF, and the slip
// printer check.
#include "core/cp950.h"
#include "support/test_home.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qdxtest;

TEST(ReportCalls, NamedGridsAndThePreviewLiveThroughASession) {
    TestHome home;
    const QString csv = home.write(QStringLiteral("items.csv"), big5(QStringLiteral("品名,數量\r\n牛肉麵,2\r\n紅茶,1\r\n")));
    const QString pdf = home.path(QStringLiteral("report.pdf"));
    QStringList lines{
        "LoadFG_CSV\t" + csv + "\titems",
        "FGAddItem\titems\t1",
        "GridSet\titems\t0\twidth\t3000",
        "GridSet\titems\t1\twidth\t1200",
        "GridSet\titems\t1\thidden\t1",
        "GridText\titems",
        "SetPrintField\titems\t0\tTrue",
        "PrintReport\titems\t日報",
        "PreviewPage\tnext",
        "PreviewPdf\t" + pdf,
        "CheckSysPrinter\tPL3",
        "CheckSysPrinter\tPL8",
        "GridSet\titems\t9\twidth\t100",
    };
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(), lines.join('\n').toUtf8() + '\n');
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    const QString out = QString::fromUtf8(r.out);
    // A named grid keeps one heading row; the file's lines follow it as rows.
    EXPECT_TRUE(out.contains(QStringLiteral("0\t0\t0\t\t\n1\t0\t0\t品名\t數量\n2\t0\t0\t牛肉麵\t2\n3\t0\t0\t紅茶\t1\n4\t1\t0\t\t4\n")))
        << qPrintable(out);
    EXPECT_TRUE(out.endsWith(QStringLiteral("True\n1\nTrue\nTrue\nFalse\nFalse\n"))) << qPrintable(out);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");
}
