// The order routines through qdxcall on the embedded SQLite database: state
// carries between the lines of one `qdxcall -` run.
#include "support/test_home.h"

#include <gtest/gtest.h>

using namespace qdxtest;

TEST(OrdersCalls, WritersAndLookupsByName) {
    TestHome home;
    const QByteArray input =
        "InitSchema\n"
        "ADD_ORDERH\t\t\tA12-1\t2026/12/14\t1\t12\tA12\t1\n"
        "ADD_ORDERH\t\t\tA12-2\t2026/12/14\t1\tA12\n"          // a table name in TblNo: refused
        "ADD_ORDERI\t\t\tA12-1\t\t10:00\n"
        "ADD_ORDERI\t\t\tA12-1\t\t10:05\n"
        "getOrderAddNo\tA12-1\t10:05\n"
        "getPriceCap\t3\t4\n"
        "CalcDailySales\t2026/12/14\t\n";
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(), input);
    const QString out = QString::fromUtf8(r.out);
    EXPECT_EQ(out,
              QStringLiteral("True\n"
                             "True\nRNo=1\n"
                             "False\nRNo=\n"
                             "True\nRNo=1\n"
                             "True\nRNo=2\n"
                             "1\n"
                             "\n"
                             "False\nCheckAmt=0\nTax=0\nNISales=0\nExpenses=0\nMinusLines=0\nDeduction=0\nNetSales=0\n"
                             "Guests=0\nCount=0\nSalesPerGuest=0\n"))
        << r.err.toStdString();
}
