// The take-away number, seating-note and calling-number slips on SQLite and
// PostgreSQL, read back from the trace dump under a fixed clock.
#include "order_slip_fixture.h"

#include "slips/orders/short_slips.h"

using namespace qdx;
using namespace qdxtest;

namespace {

// Converts a UTF-8 literal to a QString, because most expected items hold Chinese text that a
// Latin-1 conversion would garble.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

class ShortSlip : public OrderSlipTest {
protected:
    // Matches a whole dump item exactly, not a substring of one, so the size, bold flag and quoted
    // text must all agree.
    bool has(const QString& item) { return lastItems().contains(item); }
    // Joins the items one per line, so a failing check can print every item the slip produced.
    QString items() { return lastItems().join(QLatin1Char('\n')); }
    // Inserts an ORDERH row with the business date, area, table number and sequence held fixed.
    // Only the order id, table name and check number vary, and these are what CallNumbers looks up
    // by check.
    void checkOrder(const QString& pid, const QString& tblName, const QString& checkNo) {
        exec(QStringLiteral("INSERT INTO ORDERH (OrderPID, OPDate, AreaNo, TblNo, TblName, TblSeq, CheckNo) VALUES (?, '2026-12-13', 1, 1, ?, 1, ?)"),
             {pid, tblName, checkNo});
    }
};

} // namespace

TEST_P(ShortSlip, ToGoNumberWithAndWithoutTime) {
    // Points the to-go printer setting at the fixture's queue so that PrintToGo has somewhere to
    // print.
    kp("ToGoPrinter", queue_);
    ASSERT_TRUE(PrintToGo(*form_, s("外帶3"), QStringLiteral("17"), QStringLiteral("10:05"), true));
    EXPECT_TRUE(matchesGoldenText(QStringLiteral("short_slips"), QStringLiteral("to_go"), lastDump()));
    EXPECT_TRUE(has(s("text size=12 bold=0 \"<號碼單> 點單時間:10:05\""))) << qPrintable(items());
    EXPECT_TRUE(has(s("text size=20 bold=1 \"  序號: 17\"")));
    EXPECT_TRUE(has(s("text size=18 bold=1 \"  外帶3\"")));
    // The date line reads 2026/12/14, while the seat note below stamps 26/03/04. The two slips
    // therefore take their dates from different sources.
    EXPECT_TRUE(has(s("text size=12 bold=1 \"  <2026/12/14>\"")));
    EXPECT_TRUE(has(QStringLiteral("line x=500 x2=3600")));
    // The preview argument never switches the preview on.
    EXPECT_FALSE(form_->view().Preview());
    // The first call must leave exactly one printed job.
    EXPECT_EQ(kit().printedJobs(1).size(), 1);

    // With HideTimeMark "P" and an empty time, the header ends right after <號碼單>. The 序號 line is
    // gone altogether, even though "17" is still passed.
    HideTimeMark = QStringLiteral("P");
    ASSERT_TRUE(PrintToGo(*form_, s("外帶3"), QStringLiteral("17"), QString(), false));
    EXPECT_TRUE(lastDump().contains(s(" \"<號碼單>\"\n"))) << qPrintable(items());
    EXPECT_FALSE(lastDump().contains(s("序號")));
    EXPECT_TRUE(has(s("text size=18 bold=1 \"  外帶3\"")));
}

TEST_P(ShortSlip, SeatNoteNeedsTheOrderPrinter) {
    // No printer is set in this test before the call. The order printer therefore comes from the
    // fixture, until kp("OPrinter") clears it below.
    ASSERT_TRUE(PrintSeatNote(*form_, QStringLiteral("A5"), QStringLiteral("1"), QString(), QStringLiteral("V0001"), s("王小明"), s("金卡")));
    const QStringList it = lastItems();
    // The member lines are located relative to the table line, which pins their order. The name
    // prints before the card number, although the card number is passed first.
    const qsizetype at = it.indexOf(s("text size=12 bold=0 \"桌號:  A5\""));
    ASSERT_GE(at, 0) << qPrintable(items());
    EXPECT_EQ(it.value(at + 1), s("text size=12 bold=0 \"會員:  王小明\""));
    EXPECT_EQ(it.value(at + 2), s("text size=12 bold=0 \"卡號:  V0001\""));
    EXPECT_EQ(it.value(at + 3), s("text size=12 bold=0 \"卡別:  金卡\""));
    EXPECT_TRUE(has(s("text size=14 bold=0 \"<入座單>\"")));
    EXPECT_TRUE(has(s("text size=10 bold=0 \"26/03/04 12:34\"")));
    EXPECT_TRUE(has(QStringLiteral("line x=140 x2=2850")));

    // Empty member values leave the captions alone.
    ASSERT_TRUE(PrintSeatNote(*form_, QStringLiteral("A5"), QString(), QString(), QString(), QString(), QString()));
    // An empty card type still prints its caption and the two spaces that follow it.
    EXPECT_TRUE(has(s("text size=12 bold=0 \"卡別:  \"")));

    // Clears the order printer and the earlier dumps, so the empty-dumps check sees only the
    // failing call.
    kp("OPrinter", QString());
    kit().clearDumps();
    // The refusal is reported on standard error, so stderr is captured around the call.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PrintSeatNote(*form_, QStringLiteral("A5"), QString(), QString(), QString(), QString(), QString()));
    const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(err.contains(s("未設定點單印表機, 無法列印"))) << qPrintable(err);
    EXPECT_TRUE(kit().dumps().isEmpty());
}

TEST_P(ShortSlip, CallNumbers) {
    checkOrder(QStringLiteral("T5-3"), QStringLiteral("T5"), QStringLiteral("C1"));
    checkOrder(s("外帶-5"), s("外帶"), QStringLiteral("C2"));
    checkOrder(QStringLiteral("B9-12"), QStringLiteral("B9"), QStringLiteral("C3"));
    // Two orders on one check: the first by order id.
    checkOrder(QStringLiteral("K2-1"), QStringLiteral("K2"), QStringLiteral("C4"));
    checkOrder(QStringLiteral("K1-7"), QStringLiteral("K1"), QStringLiteral("C4"));
    const struct {
        const char* check;
        // For "Y" the order id splits at the dash and the part after it is zero-padded to two
        // digits: T5-3 becomes "  T5 - 03", while 12 stays 12. For "N" the order id is printed
        // whole after one space.
        const char* shortLine;   // HideTimeMark "Y"
        const char* longLine;
    } cases[] = {
        {"C1", "  T5 - 03", " T5-3"},
        {"C2", "  外帶 - 05", " 外帶-5"},
        {"C3", "  B9 - 12", " B9-12"},
        {"C4", "  K1 - 07", " K1-7"},
        {"C9", "   - ", " "},   // unknown check: the slip still prints
    };
    // HideTimeMark is global and is set before each pass, so every case is printed once in each
    // mode.
    for (const char* hide : {"N", "Y"}) {
        HideTimeMark = QString::fromLatin1(hide);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(hide) + " " + c.check);
            ASSERT_TRUE(PrintCallNo(*form_, queue_, QString::fromLatin1(c.check)));
            // The number line at 20 points bold, where the classic form drew 0.
            const QString line = s(*hide == 'Y' ? c.shortLine : c.longLine);
            EXPECT_TRUE(has(QStringLiteral("text size=20 bold=1 \"%1\"").arg(line))) << qPrintable(items());
            EXPECT_TRUE(has(s("text size=12 bold=0 \"  < 2026/12/14 12:34 >\"")));
        }
    }
    // An empty part after the dash becomes 0, so "A-" gives "A0". An id without a dash comes back
    // unchanged.
    EXPECT_EQ(callNumberOf(QStringLiteral("A-")), QStringLiteral("A0"));
    EXPECT_EQ(callNumberOf(QStringLiteral("7")), QStringLiteral("7"));
}

// Instantiates the parameterized ShortSlip tests; TEST_P cases run only through an instantiation.
QDX_LAYOUT_BACKENDS(ShortSlip);
