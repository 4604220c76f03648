// The slips written to a port through qdxcall on the embedded SQLite
// database: the print form stays loaded between the lines of one
// `qdxcall -` run, so a copy and a later Get see the title and number the
// call before left.
#include "support/test_home.h"

#include <gtest/gtest.h>

using namespace qdxtest;

TEST(PortSlipCalls, FormStateCarriesAcrossLines) {
    TestHome home;
    const QString file = home.path(QStringLiteral("lpt1.prn"));
    home.mapPort(QStringLiteral("LPT1"), file);
    QProcessEnvironment env = home.env();
    env.insert(QStringLiteral("QDX_NOW"), QStringLiteral("2026-12-14 10:00:00"));
    const QByteArray input = QStringLiteral(
        "InitSchema\n"
        "InitQDX6\n"
        "ADD_ORDERH\t\t\tA1-1\t2026/12/14\t1\t1\tA1\t1\t\t\t\t2\n"
        "ADD_ORDERI\t\t\tA1-1\t2026/12/14\t10:05\tA1\t1\t1\t1\t牛肉麵\t\t120\t2\t240\t\t\tK1\n"
        "TM_LPTorder\tA1-1\t10:05\tLPT1\n"
        "frmTM88II.Get\tOrderSlipTitle\n"
        "frmTM88II.TM_LPTorder\tA1-1\t10:05\tLPT1\tY\n"
        "frmTM88II.Get\tOrderSlipTitle\n"
        "frmTM88II.TM_LPTKPort\tA1-1\t10:05\tK1\tLPT1\tY\tN\n"
        "frmTM88II.Get\tKPortSlipNo\n"
        "frmTM88II.Get\tOrderSlipTitle\n"
        "TM_LPTtogo\tA1\t1\t10:05\tLPT1\n").toUtf8();
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, env, input);
    const QStringList out = QString::fromUtf8(r.out).split(QLatin1Char('\n'));
    const qsizetype first = out.indexOf(QStringLiteral("0001")) - 1;
    ASSERT_GE(first, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_EQ(out.mid(first, 8), QStringList({QStringLiteral("True"), QStringLiteral("0001"), QStringLiteral("True"),
                                             QStringLiteral("0001"), QStringLiteral("True"), QStringLiteral("1"),
                                             QStringLiteral("K1出菜單-0001"), QStringLiteral("True")}));
    const QByteArray slip = readAll(file);
    EXPECT_TRUE(slip.startsWith(QByteArray::fromHex("1B40")));
    EXPECT_TRUE(slip.contains(big5(QStringLiteral("  <號碼單> "))));
}
