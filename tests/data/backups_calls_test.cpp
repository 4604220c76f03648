// The back-up writers through qdxcall on the embedded SQLite database: a
// record set is a SELECT statement, a file number a path that is appended to.
#include "core/cp950.h"
#include "support/test_home.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qdxtest;

// qdxcall with "-" takes one call a line: the name, then its arguments separated by tabs. It
// prints one result line for each call and an "Elapsed=" line after the last one.
TEST(BackupsCalls, WritersByName) {
    TestHome home;
    QDir().mkpath(home.path(QStringLiteral("out")));
    const QString out = home.path(QStringLiteral("out/"));
    const QByteArray input = (QStringLiteral(
        "InitSchema\n"
        "SetXXParam\tStoreID\tS01\tHQ\n"
        "SaveRST2CSV\tSELECT ParamID, ParamValue FROM xxPARAM WHERE ParamID = 'StoreID'\t%1p.txt\n"
        "SaveDDTable\tTABLECSV_xxPARAM\tSELECT ParamID FROM xxPARAM WHERE ParamID = 'StoreID'\t%1p.txt\n"
        "SaveDD_RSTData\tSELECT ParamValue FROM xxPARAM WHERE ParamID = 'StoreID'\t%1p.txt\tTrue\n"
        "SaveRST2CSV\tDELETE FROM xxPARAM\t%1bad.txt\n"
        "DailTXNbackup\t2026/01/05\t%1TX20260105_S01.txt\n"
        "DailyMenuBackup\t\t%1menu.txt\n"
        "GenPOFile\t%1\t../x\n"
        "GenPOFile\t%1\tPO-1\n"
        "SaveLocalData\t%1missing\n"
        "DumpTable\txxPARAM\t%1dump.txt\n").arg(out)).toUtf8();
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(), input);
    const QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 14) << r.out.toStdString() << r.err.toStdString();
    // The DELETE statement, the empty menu, the path "../x", the missing order PO-1 and the
    // missing folder each give False. SaveLocalData also prints its ErrText line, so thirteen
    // lines come before "Elapsed=".
    EXPECT_EQ(lines.mid(0, 13), (QStringList{"True", "True", "True", "True", "True", "False", "True", "False", "False", "False", "False",
                                             QString::fromUtf8("ErrText=下載目錄不存在.."), "True"}))
        << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(lines.at(13).startsWith(QStringLiteral("Elapsed=")));
    // Three calls append to p.txt. The first writes a header and its row, the second a TABLECSV_
    // line with its header and row, and the third, given True, only the row 'S01'.
    EXPECT_EQ(readAll(out + QStringLiteral("p.txt")),
              QByteArray("ParamID,ParamValue\r\n'StoreID','S01'\r\nTABLECSV_xxPARAM\r\nParamID\r\n'StoreID'\r\n'S01'\r\n"));
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("bad.txt")));
    EXPECT_EQ(readAll(out + QStringLiteral("TX20260105_S01.txt")), QByteArray());
    // The order is missing, yet its file is still written with the single TABLECSV_DELETE line.
    EXPECT_EQ(readAll(out + QStringLiteral("POPO-1_S01.txt")), QByteArray("TABLECSV_DELETE\r\n"));
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("dump.txt")));
}
