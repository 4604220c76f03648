// The restores, voids and repairs through qdxcall on the embedded SQLite
// database: a day backed up, voided, restored from its back-up (the void
// undone by the restore) and voided and reversed by name.
#include "support/test_home.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace qdxtest;

TEST(RestoreCalls, RoutinesByName) {
    TestHome home;
    QDir().mkpath(home.path(QStringLiteral("out")));
    const QString out = home.path(QStringLiteral("out/"));
    home.write(QStringLiteral("out/xx.txt"), "PARAM,ReturnPassword,Sec-7788\r\n");
    const QByteArray input = (QStringLiteral(
        "InitSchema\n"
        "SetXXParam\tStoreID\tS01\tHQ\n"
        "LoadCSVtables\t%1csv.txt\n"
        "LoadTextToDB\t%1ocheck.txt\tOCHECK\n"
        "DailTXNbackup\t2026/01/05\t%1TX20260105_S01.txt\n"
        "CheckVoid\tC1\n"
        "LoadDDfile\t%1TX20260105_S01.txt\n"
        "CheckVoid\tC1\n"
        "CheckUnVoid\tC1\n"
        "LoadStoreXXFile\t%1xx.txt\n"
        "ValidateArray\t'a\tb'\t1\n"
        "LoadDDfile\t%1bad.txt\n").arg(out)).toUtf8();
    home.write(QStringLiteral("out/csv.txt"), "TABLECSV:TBLAREA\r\nAreaNo,AreaName\r\n1,'一樓'\r\n");
    home.write(QStringLiteral("out/ocheck.txt"), "OPDate,CheckNo,CheckAmt,Remark\r\n'2026/01/05','C1',110,'生日'\r\n");
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(), input);
    const QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines, (QStringList{"True", "True", "True", "True", "RecCount=1", "True", "True", "True", "RecCount=1", "True", "True", "True",
                                  "True", "Piece0='a,b'", "Piece1=1", "Piece2=1", "False", "RecCount=0"}))
        << r.out.toStdString() << r.err.toStdString();
    // No secret in the log.
    EXPECT_FALSE(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.log")).contains("Sec-7788"));
}
