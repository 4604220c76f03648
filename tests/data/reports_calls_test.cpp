// The report procedures through one qdxcall session: a named grid loaded,
// shown and set, a printed report paged and written as PDF, and the slip
// printer check.
#include "core/cp950.h"
#include "support/test_home.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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

// Before, these readers blocked for ever on a FIFO, grew without end on a
// link to /dev/zero and read a file of any size whole. Each now reads only a
// regular file within the readers' 64 MB limit, and names the file in its
// error; a hang is caught by the call's time limit.
TEST(ReportCalls, ReportAndGridReadersReadOnlyRegularFilesWithinTheLimit) {
    TestHome home;
    const QString fifo = home.path(QStringLiteral("in.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = home.path(QStringLiteral("zero.txt"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString big = home.write(QStringLiteral("big.txt"), "a,b\r\n");
    ASSERT_EQ(::truncate(QFile::encodeName(big).constData(), qint64(64) * 1024 * 1024 + 1), 0);   // sparse
    const struct { QString input; const char* error; } inputs[] = {
        {fifo, ": not a regular file"}, {zero, ": not a regular file"}, {big, ": larger than 67108864 bytes"}};
    const QString xlsx = home.path(QStringLiteral("out.xlsx"));
    const QStringList readers{QStringLiteral("frmVSPBlank.PrintFile\t%1"),  QStringLiteral("LoadFG_CSV\t%1\titems"),
                              QStringLiteral("frmPrint.LoadExportGrid\t%1"), QStringLiteral("frmVSPBlank.LoadExportGrid\t%1"),
                              "Save2XLS\t%1\t" + xlsx,                      "frmVSPBlank.Save2SampleXLS\t%1\t" + xlsx};
    for (const QString& reader : readers) {
        for (const auto& in : inputs) {
            SCOPED_TRACE((reader.arg(in.input)).toStdString());
            QFile::remove(home.prog() + QStringLiteral("/QDXPrintSlip.Err"));
            const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(),
                                           reader.arg(in.input).toUtf8() + '\n', 20000);
            ASSERT_NE(r.exitCode, -1) << "ended within the time limit";
            const QString said = QString::fromUtf8(r.err) +
                                 qdx::fromCp950(QByteArrayView(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err"))));
            EXPECT_TRUE(said.contains(in.input + QLatin1String(in.error))) << qPrintable(said);
            EXPECT_FALSE(QFile::exists(xlsx));
        }
    }
}

// The plain preview of a text file holds its lines' text and place, not
// their glyphs: the program's peak (wait4's maximum resident size) grows
// with the file by a few bytes a byte. Holding the glyphs of every line, a
// 6 MB file took about 55 bytes a byte, some 300 MB more than a 1 MB one.
TEST(ReportCalls, APreviewedTextFileTakesLittleMoreThanItsText) {
    TestHome home;
    const long bytes[2] = {1024 * 1024, 6 * 1024 * 1024};
    long peak[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        QByteArray text;
        for (int n = 0; text.size() < bytes[i]; ++n)
            text += big5(QStringLiteral("%1 2026/03/%2 招牌牛肉麵 大碗 加辣   x%3  %4\r\n")
                             .arg(n, 6, 10, QLatin1Char('0')).arg(n % 28 + 1, 2, 10, QLatin1Char('0')).arg(n % 9 + 1).arg((n % 9 + 1) * 160, 6));
        const QString path = home.write(QStringLiteral("report%1.txt").arg(i), text.left(bytes[i]));
        const int code = runProgramBytes(QStringLiteral("qdxcall"), {"frmVSPBlank.PrintFile", QFile::encodeName(path)}, home.env(),
                                         home.path(QStringLiteral("err.txt")), nullptr, &peak[i]);
        ASSERT_EQ(code, 0) << readAll(home.path(QStringLiteral("err.txt"))).toStdString();
    }
    // KB per byte grown, with room for allocators and builds to differ.
    const double perByte = double(peak[1] - peak[0]) * 1024 / double(bytes[1] - bytes[0]);
    EXPECT_LT(perByte, 20) << "peak " << peak[0] << " KB for " << bytes[0] << " bytes, " << peak[1] << " KB for " << bytes[1];
}
