// Tickets through qdxcall on the embedded SQLite database: arguments in
// order, the drink voucher's numbers carried across lines of one run, and
// PrintTagFans handing its order id back.
#include "support/test_home.h"

#include <gtest/gtest.h>

using namespace qdxtest;

TEST(TicketCalls, VouchersCouponAndStorePageThroughQdxcall) {
    TestHome home;
    // Each COM port is mapped to a file in the test home, so the bytes the child writes can be
    // read back afterwards.
    home.mapPort(QStringLiteral("COM7"), home.path(QStringLiteral("com7.bin")));
    home.mapPort(QStringLiteral("COM3"), home.path(QStringLiteral("com3.bin")));
    QProcessEnvironment env = home.env();
    // QDX_NOW fixes the child process's clock for the dated lines it prints.
    env.insert(QStringLiteral("QDX_NOW"), QStringLiteral("2026-12-14 10:00:00"));
    // One command per line, with arguments separated by tabs. The voucher prints twice on COM7
    // within this one run, so the second copy carries serial 0002.
    const QByteArray input = QByteArrayLiteral(
        "InitSchema\n"
        "InitQDX6\n"
        "Print_TK_TORVAN\tCOM7\n"
        "frmTM88II.Print_TK_TORVAN\tCOM7\n"
        "Print_Promo_ZX\tCOM3\n"
        "frmTM88II.PrintTagFans\tA&B\t\\\\nowhere\\P\n");
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, env, input);
    const QStringList out = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Only the last five lines are compared, because the two init commands may also print.
    ASSERT_GE(out.size(), 5) << r.out.toStdString() << r.err.toStdString();
    // The two vouchers and the coupon answer True. PrintTagFans answers False for the \\nowhere\P
    // printer, yet still writes its order id back as pvOrderPID.
    EXPECT_EQ(out.mid(out.size() - 5), QStringList({QStringLiteral("True"), QStringLiteral("True"), QStringLiteral("True"),
                                                     QStringLiteral("False"), QStringLiteral("pvOrderPID=A&B")}))
        << r.err.toStdString();
    EXPECT_TRUE(readAll(home.path(QStringLiteral("com7.bin"))).contains(big5(QStringLiteral(" 序號: 0002\r\n"))));
    // No product code is set in this run, so the coupon's GS k CODE39 command carries thirteen
    // zeros.
    EXPECT_TRUE(readAll(home.path(QStringLiteral("com3.bin"))).contains(QByteArrayLiteral("\x1D\x6B\x04" "0000000000000")));
}
