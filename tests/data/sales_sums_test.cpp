// The sales sums on one small day of checks, the same figures on SQLite and
// PostgreSQL: the worked example, the period over midnight, the open
// business day, void checks, shifts, stations and guests.
#include "support/schema_db.h"

#include "core/log.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "data/sales_sums.h"

using namespace qdx;
using qdxtest::SchemaDbTest;

namespace {

struct Check {
    const char* no;
    const char* opDate;      // nullptr: the business day is still open
    const char* checkDate;
    const char* billTime;
    double amt, tax, deduct, guests, service;
    const char* delMark;     // nullptr: no mark
    const char* pos;
    const char* shift;
};

struct Line {
    const char* check;
    const char* table;
    const char* item;
    double price, amt;
    const char* kpType;      // nullptr: none
    const char* itemType;
};

// Business day 2026-12-13 (closed): C1 and C2 make the worked example, C3 is
// void, C4 is not settled. C5 belongs to the day before but was billed after
// midnight on the 13th. C6 and C7 belong to the open day 2026-12-14.
const Check kChecks[] = {
    {"C1", "2026-12-13", "2026-12-13 12:10:00", "12:30", 1000, 50, 30, 0, 100, nullptr, "WS01", "A"},
    {"C2", "2026-12-13", "2026-12-13 22:50:00", "23:10", 500, 25, 0, 0, 0, "", "WS02", "B"},
    {"C3", "2026-12-13", "2026-12-13 12:40:00", "13:00", 300, 15, 0, 2, 0, "X", "WS01", "A"},
    {"C4", "2026-12-13", "2026-12-13 14:00:00", "", 999, 0, 0, 9, 0, nullptr, "WS01", "A"},
    {"C5", "2026-12-12", "2026-12-13 01:20:00", "01:30", 200, 10, 0, 1, 0, nullptr, "WS01", "B"},
    {"C6", nullptr, "2026-12-14 18:00:00", "19:00", 800, 40, 0, 4, 80, nullptr, "WS01", "A"},
    {"C7", nullptr, "2026-12-14 18:30:00", "19:10", 250, 12, 0, 2, 0, nullptr, "WS02", "A"},
};

const Line kLines[] = {
    {"C1", "A12", "牛肉麵", 500, 1000, "HOT", ""},
    {"C1", "A12", "支出-清潔", -200, -200, nullptr, ""},
    {"C1", "A12", "折讓", -50, -50, "", ""},
    {"C2", "B3", "飲料", 100, 100, "NI", ""},
    {"C2", "B3", "水餃", 400, 400, "HOT", ""},
    {"C3", "A12", "炒飯", 300, 300, "HOT", ""},
    {"C4", "A12", "炒麵", 999, 999, "HOT", ""},
    {"C5", "B3", "宵夜", 200, 200, "HOT", ""},
    {"C6", "A12", "套餐", 800, 800, "HOT", ""},
    {"C7", "B3", "外帶餐", 250, 250, "HOT", ""},
};

QVariant orNull(const char* s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(QMetaType::fromType<QString>()); }

class SalesSums : public SchemaDbTest {
protected:
    DbConnection& db() { return *DBConn; }
    void SetUp() override {
        SchemaDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        CurOPDate = QStringLiteral("2026/12/14");
        for (const Check& c : kChecks)
            db().execute(QStringLiteral("INSERT INTO OCHECK (CheckNo, OPDate, CheckDate, BillTime, CheckAmt, Tax, DeductAmt, CustTotal,"
                                        " Service, OrderAmt, Discount, DelMark, POSID, ShiftID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?)"),
                         {QString::fromLatin1(c.no), orNull(c.opDate), QString::fromLatin1(c.checkDate), QString::fromLatin1(c.billTime),
                          c.amt, c.tax, c.deduct, c.guests, c.service, c.amt, orNull(c.delMark), QString::fromLatin1(c.pos),
                          QString::fromLatin1(c.shift)});
        for (const Line& l : kLines)
            db().execute(QStringLiteral("INSERT INTO ORDERI (RefCheckNo, TblName, ItemName, Price, Qty, Amt, RefKPType, ItemType)"
                                        " VALUES (?, ?, ?, ?, 1, ?, ?, ?)"),
                         {QString::fromLatin1(l.check), QString::fromLatin1(l.table), QString::fromUtf8(l.item), l.price, l.amt,
                          orNull(l.kpType), QString::fromLatin1(l.itemType)});
        // Orders: C6 was two orders at one table.
        for (const auto& [pid, check, table] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
                 {"A12-1", "C1", "A12"}, {"B3-1", "C2", "B3"}, {"A12-2", "C3", "A12"}, {"B3-2", "C5", "B3"},
                 {"A12-3", "C6", "A12"}, {"A12-4", "C6", "A12"}, {"B3-3", "C7", "B3"}})
            db().execute(QStringLiteral("INSERT INTO ORDERH (OrderPID, CheckNo, TblName) VALUES (?, ?, ?)"),
                         {QString::fromLatin1(pid), QString::fromLatin1(check), QString::fromLatin1(table)});
        db().execute(QStringLiteral("INSERT INTO TBLINFO (TblName, TblType) VALUES ('A12', 'R'), ('B3', 'T')"));
    }
};

struct Want {
    double checkAmt, tax, deduction, expenses, minusLines, niSales, netSales;
};

void expectFigures(const SalesFigures& f, const Want& w) {
    EXPECT_EQ(f.checkAmt, w.checkAmt);
    EXPECT_EQ(f.tax, w.tax);
    EXPECT_EQ(f.deduction, w.deduction);
    EXPECT_EQ(f.expenses, w.expenses);
    EXPECT_EQ(f.minusLines, w.minusLines);
    EXPECT_EQ(f.niSales, w.niSales);
    EXPECT_EQ(f.netSales, w.netSales);
}

} // namespace

TEST_P(SalesSums, WorkedExampleOfOneDay) {
    SalesFigures f;
    ASSERT_TRUE(CalcDailySales(QStringLiteral("2026/12/13"), QString(), f));
    // 1,500 - 75 - 100 + 200 + 50 + 30; the void check's lines count, it has none of these kinds.
    expectFigures(f, {1500, 75, 30, 200, 50, 100, 1605});
    EXPECT_EQ(f.checkCount, 2);            // a check without a void mark is not void
    EXPECT_EQ(f.guests, 2);                // no guest counts entered: the checks
    EXPECT_EQ(f.salesPerGuest, 802);       // 802.5 to the even neighbour

    // A void check's NI line counts in the day's line figures.
    db().execute(QStringLiteral("INSERT INTO ORDERI (RefCheckNo, ItemName, Price, Amt, ItemType) VALUES ('C3', '小菜', 40, 40, 'NI')"));
    ASSERT_TRUE(CalcDailySales(QStringLiteral("2026-12-13"), QString(), f));
    EXPECT_EQ(f.niSales, 140);
    EXPECT_EQ(f.netSales, 1565);

    // One shift: C1 (C3 is void).
    ASSERT_TRUE(CalcDailySales(QStringLiteral("2026/12/13"), QStringLiteral("A"), f));
    EXPECT_EQ(f.checkAmt, 1000);
    EXPECT_EQ(f.guests, 1);
    EXPECT_EQ(f.niSales, 40);
    EXPECT_EQ(f.netSales, 1000 - 50 - 40 + 200 + 50 + 30);
}

TEST_P(SalesSums, DayKeptWithATimeOfDayIsOneDay) {
    // A check whose business day was stored with a time still belongs to the
    // day, and the day's figures stay whole.
    db().execute(QStringLiteral("INSERT INTO OCHECK (CheckNo, OPDate, CheckDate, BillTime, CheckAmt, Tax, DeductAmt, CustTotal, POSID,"
                                " ShiftID) VALUES ('C8', '2026-12-13 00:00:00', '2026-12-13 20:00:00', '20:10', 100, 5, 0, 0, 'WS02', 'B')"));
    SalesFigures f;
    ASSERT_TRUE(CalcDailySales(QStringLiteral("2026/12/13"), QString(), f));
    expectFigures(f, {1600, 80, 30, 200, 50, 100, 1700});
    EXPECT_EQ(f.checkCount, 3);
    EXPECT_EQ(f.guests, 3);
}

TEST_P(SalesSums, GuestsOfTheDay) {
    db().execute(QStringLiteral("UPDATE OCHECK SET CustTotal = 3 WHERE CheckNo = 'C1'"));
    SalesFigures f;
    ASSERT_TRUE(CalcDailySales(QStringLiteral("2026/12/13"), QString(), f));
    EXPECT_EQ(f.guests, 3);
    EXPECT_EQ(f.salesPerGuest, 535);       // 1605 / 3

    db().execute(QStringLiteral("UPDATE OCHECK SET CustTotal = 0"));
    db().execute(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('ReportNoCheckCount', 'y')"));
    ASSERT_TRUE(CalcDailySales(QStringLiteral("2026/12/13"), QString(), f));
    EXPECT_EQ(f.guests, 0);
    EXPECT_EQ(f.salesPerGuest, 0);

    // A day without settled checks.
    MsgText.clear();
    EXPECT_FALSE(CalcDailySales(QStringLiteral("2026/12/20"), QString(), f));
    EXPECT_EQ(MsgText, QStringLiteral("沒有當日交易資料"));
}

TEST(SalesPerGuest, RoundsHalvesToEven) {
    const struct { double net, guests, want; } cases[] = {
        {1000, 3, 333}, {1001, 2, 500}, {1003, 2, 502}, {1605, 2, 802}, {-1001, 2, -500}, {5, 0, 0}, {5, -1, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(salesPerGuest(c.net, c.guests), c.want) << c.net << "/" << c.guests;
}

TEST_P(SalesSums, StationCountsVoidChecks) {
    SalesFigures f;
    ASSERT_TRUE(CalcPOSSales(QStringLiteral("2026/12/13"), QStringLiteral("WS01"), f));
    // C1 and the void C3; the unsettled C4 stays out.
    expectFigures(f, {1300, 65, 30, 200, 50, 0, 1300 - 65 + 200 + 50 + 30});
    EXPECT_EQ(f.guests, 2);
}

TEST_P(SalesSums, TimePeriodsOfACalendarDate) {
    SalesFigures f;
    // Over midnight: C2 at 23:10 and C5 at 01:30 (a check of the day before, billed on the 13th).
    ASSERT_TRUE(CalcTimeSales(QStringLiteral("2026/12/13"), QStringLiteral("22:00"), QStringLiteral("02:00"), f));
    expectFigures(f, {700, 35, 0, 0, 0, 100, 565});
    EXPECT_EQ(f.checkCount, 2);
    EXPECT_EQ(f.guests, 1);

    // Midday: C1 only; the void C3 at 13:00 counts in no figure.
    ASSERT_TRUE(CalcTimeSales(QStringLiteral("2026/12/13"), QStringLiteral("12:00"), QStringLiteral("13:30"), f));
    expectFigures(f, {1000, 50, 30, 200, 50, 0, 1230});
    EXPECT_EQ(f.checkCount, 1);
}

TEST_P(SalesSums, TableTypesAndTheOpenDay) {
    SalesFigures f;
    // The open business day takes the checks whose OPDate is still NULL; C6 was two orders.
    ASSERT_TRUE(CalcTblSales(QStringLiteral("2026/12/14"), QString(), QStringLiteral("R"), f));
    expectFigures(f, {800, 40, 0, 0, 0, 0, 760});
    EXPECT_EQ(f.guests, 4);
    EXPECT_EQ(f.checkCount, 2);
    EXPECT_EQ(f.service, 80);

    // A closed day: C1 only (C3 is void).
    ASSERT_TRUE(CalcTblSales(QStringLiteral("2026/12/13"), QString(), QStringLiteral("R"), f));
    expectFigures(f, {1000, 50, 30, 200, 50, 0, 1230});
    EXPECT_EQ(f.checkCount, 1);
    EXPECT_EQ(f.service, 100);
    ASSERT_TRUE(CalcTblSales(QStringLiteral("2026/12/13"), QString(), QStringLiteral("T"), f, QStringLiteral("WS02")));
    expectFigures(f, {500, 25, 0, 0, 0, 100, 375});
    EXPECT_FALSE(CalcTblSales(QStringLiteral("2026/12/13"), QStringLiteral("A"), QStringLiteral("R"), f, QStringLiteral("WS02")));

    // Once the 15th is the open day, the NULL days of the 14th no longer count as the 14th.
    CurOPDate = QStringLiteral("2026/12/15");
    MsgText.clear();
    EXPECT_FALSE(CalcTblSales(QStringLiteral("2026/12/14"), QString(), QStringLiteral("R"), f));
    EXPECT_EQ(MsgText, QStringLiteral("沒有當日交易資料"));
}

TEST_P(SalesSums, FailedQueryGivesFalseAndAnErrorRecord) {
    db().execute(QStringLiteral("DROP TABLE ORDERI"));
    SalesFigures f;
    EXPECT_FALSE(CalcDailySales(QStringLiteral("2026/12/13"), QString(), f));
    EXPECT_EQ(f.checkAmt, 1500);           // handed back before the lines failed
    EXPECT_EQ(f.expenses, 0);
    EXPECT_FALSE(CalcPOSSales(QStringLiteral("2026/12/13"), QStringLiteral("WS01"), f));
    EXPECT_FALSE(CalcTimeSales(QStringLiteral("2026/12/13"), QStringLiteral("00:00"), QStringLiteral("23:59"), f));
    EXPECT_FALSE(CalcTblSales(QStringLiteral("2026/12/13"), QString(), QStringLiteral("R"), f));
    for (const char* proc : {"CalcDailySales", "CalcPOSSales", "CalcTimeSales", "CalcTblSales"})
        EXPECT_TRUE(errText().contains(proc)) << proc;
}

QDX_SCHEMA_DB_BACKENDS(SalesSums);
