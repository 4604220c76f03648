// The stand-alone 58-mm list slip (PrintList58), read back through its dump
// on both databases, and through qdxcall.
#include "slips/kitchen/kitchen_list58.h"

#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "slips/kitchen/kitchen_form.h"
#include "support/kitchen_fixture.h"
#include "support/test_home.h"

using namespace qdx;
using namespace qdxtest;

namespace {

// Fixture for PrintList58. Every test registers the KPTYPE codes HOT and AK, so department titles
// such as "熱炒單-0001" and "甜點單-0012" can be looked up.
class KitchenList58 : public KitchenQueueTest {
protected:
    void SetUp() override {
        KitchenQueueTest::SetUp();
        // Returns early when the base SetUp skipped this backend or failed fatally, so no codes
        // are written to a database that is not there.
        if (IsSkipped() || HasFatalFailure()) return;
        // The third argument is the caption that starts the title. HOT gives "熱炒單-…" and AK gives
        // "甜點單-…" in TitlesNumbersAndJobName.
        addCode(QStringLiteral("KPTYPE"), QStringLiteral("HOT"), QStringLiteral("熱炒"));
        addCode(QStringLiteral("KPTYPE"), QStringLiteral("AK"), QStringLiteral("甜點"));
    }
    // The pid defaults to A1-1, the order that addOrder({}) creates in most tests.
    KitchenPortArgs args(const QString& pid = QStringLiteral("A1-1")) const {
        // The list prints whatever printList and printItem say.
        return portArgs(QStringLiteral("N"), QStringLiteral("N"), true, pid);
    }
    // Prints the list of a round and gives its dump ("" when none was written).
    QString printList(const QString& pid = QStringLiteral("A1-1"), bool expected = true) {
        // Counts the dumps before the call. lastDump alone would still return an older document
        // when this call writes none.
        const int before = int(dumps().size());
        // expected is false only where the call must fail, such as an order id that has no open
        // order.
        EXPECT_EQ(PrintList58(args(pid)), expected);
        // Gives an empty string when no dump was added, as for a take-away order under
        // KPNoTakeOut.
        return int(dumps().size()) > before ? lastDump() : QString();
    }
    // The first cell row is the column header (for example "      品名|數|金額"), so mid(1) keeps only
    // the body rows.
    static QStringList bodyCells(const QString& dump) { return dumpCells(dump).mid(1); }
    QString column(const QString& col, qint64 rno) {
        // col is pasted into the statement text, while rno is bound as a parameter.
        RecordSet rs = requireConnection().query(QStringLiteral("SELECT ") + col + QStringLiteral(" FROM ORDERI WHERE RNo = ?"), {rno});
        // Gives "?" for a missing line, so a check for an empty mark fails when the RNo does not
        // exist.
        return rs.eof() ? QStringLiteral("?") : rs.text(col);
    }
};

TEST_P(KitchenList58, TitlesNumbersAndJobName) {
    // With HideTimeMark Y the title loses its number, and with P only a reprint shows it as
    // "-C12". New rows keep counting (1, 2, then 3 after two reprints), while reprints reuse their
    // mark 0012 and draw nothing.
    checkListTitles(
        {
            {"new list", "N", false, nullptr, "HOT", "熱炒單-0001", 1},
            {"add-on round", "N", true, nullptr, "HOT", "熱炒加點-0002", 2},
            {"reprint", "N", false, "0012", "HOT", "熱炒補印-0012", 12},
            {"reprint of AK", "N", false, "0012", "AK", "甜點單-0012", 12},
            {"new, HideTimeMark Y", "Y", false, nullptr, "HOT", "熱炒單", 3},
            {"reprint, HideTimeMark Y", "Y", false, "0012", "HOT", "熱炒單", 12},
            {"reprint, HideTimeMark P", "P", false, "0012", "HOT", "熱炒單-C12", 12},
        },
        [this](const QString& pid) { return printList(pid); }, QStringLiteral("  "));
}

// The list marks nothing: a second call draws a new number, the lines keep
// their marks, and no strip is printed.
TEST_P(KitchenList58, MarksNothingAndPrintsNoStrips) {
    addOrder({});
    // addRound gives the RNo of each line, in the order the lines are listed.
    const QList<qint64> rno = addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵"}, {"炒飯"}});
    const int before = int(dumps().size());
    printList();
    printList();
    EXPECT_EQ(int(dumps().size()), before + 2) << "one document a call";
    // Two calls give KPortSlipNo 2, because nothing marks the lines as printed and each call draws
    // the next number.
    EXPECT_EQ(kitchenSlipForm().KPortSlipNo, 2);
    for (qint64 r : rno) {
        EXPECT_TRUE(column(QStringLiteral("KPMark"), r).isEmpty());
        EXPECT_TRUE(column(QStringLiteral("KSMark"), r).isEmpty());
    }
}

TEST_P(KitchenList58, TableAndOrdererLines) {
    // chkPrintKPortCust Y adds the guest count, shown as "3位" in the rows whose custTotal is 3.
    setRegistry(QStringLiteral("chkPrintKPortCust"), QStringLiteral("Y"));
    // Each row sets chkNoSeqNo and CustApp and gives the expected head line. With N the line shows
    // the order id, indented further when there are no guests. With Y it shows "桌: " and the
    // table; under QUNO with no guests, "-2034" follows the table.
    const struct {
        const char* name;
        const char* noSeqNo;
        const char* custApp;
        double custTotal;
        const char* line;
    } rows[] = {
        {"order id and guests", "N", "", 3, " T1-1  3位"},
        {"order id, no guests", "N", "", 0, "    T2-1"},
        {"table and guests", "Y", "QUNO", 3, " 桌: T3  3位"},
        {"QUNO check number", "Y", "QUNO", 0, " 桌: T4-2034"},
        {"table alone", "Y", "", 0, " 桌: T5"},
    };
    int n = 0;
    for (const auto& r : rows) {
        ++n;
        // n gives every row its own order, T1-1 to T5-1, so the rounds of different cases never
        // mix.
        const QString pid = QStringLiteral("T%1-1").arg(n);
        addOrder({.orderPID = pid, .tblName = QStringLiteral("T%1").arg(n), .custTotal = r.custTotal, .checkNo = QStringLiteral("A0012-34")});
        addRound(pid, QString::fromLatin1(kTime), {{"牛肉麵"}});
        setRegistry(QStringLiteral("chkNoSeqNo"), QString::fromLatin1(r.noSeqNo));
        // The form is unloaded after each registry change, so the next print starts from a new
        // form.
        unloadKitchenSlipForm();
        CustApp = QString::fromLatin1(r.custApp);
        const QString dump = printList(pid);
        const QStringList texts = dumpTexts(dump);
        EXPECT_TRUE(texts.contains(QString::fromUtf8(r.line))) << r.name << "\n" << dump.toStdString();
        // Every case draws some text at size 14 bold.
        EXPECT_TRUE(dump.contains(QStringLiteral("size=14 bold=1"))) << r.name;
        // Orderer, day and time on one line: 12 bytes, two blanks, MM/DD, one blank, hh:mm.
        EXPECT_TRUE(texts.contains(QStringLiteral("點單: U01     12/14 12:30"))) << r.name << "\n" << dump.toStdString();
    }
}

TEST_P(KitchenList58, OrderFormRowsAndRules) {
    // KPortFORM Y switches to the order form, which has a 金額 column.
    setRegistry(QStringLiteral("KPortFORM"), QStringLiteral("Y"));
    setParam(QStringLiteral("KPFontBold"), QStringLiteral("Y"));
    setParam(QStringLiteral("KPItemRed2"), QStringLiteral("Y"));
    setParam(QStringLiteral("KPScanWait20m"), QStringLiteral("Y"));
    addOrder({});
    // The fields used here are name, quantity, type, price, a fifth value and the remark. A fifth
    // value of 0 sets the amount to 0 and adds "[招]". Amounts are quantity times price: 2 × 100 =
    // 200, and -2 × 100 = -200 for the return.
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime),
             {{"牛肉麵", 2, "", 100, -1, "少辣"}, {"招待湯", 1, "", 50, 0}, {"炒飯", -2}, {"催菜", 0, "", 100, 0},
              {"甜湯", 1, "", 50, -1, "餐後上"}});
    const QString dump = printList();
    EXPECT_EQ(dumpCells(dump).value(0), QStringLiteral("      品名|數|金額"));
    // The two layouts both sum to 2700 (1400+550+750 and 1500+550+650), the end of the rule under
    // the title.
    EXPECT_TRUE(dump.contains(QStringLiteral("cols=\"<1400|^550|>750\""))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("cols=\"<1500|^550|>650\""))) << dump.toStdString();
    // The remark stays in the row, "[招]" marks every free line, "餐後上" is
    // listed, and return and rush rows carry their words.
    EXPECT_EQ(bodyCells(dump), (QStringList{QStringLiteral("牛肉麵 -[少辣]|2|200"), QStringLiteral("招待湯[招]|1|0"),
                                            QStringLiteral("炒飯 退2份|退|-200"), QStringLiteral("催菜[招] 0份|快|0"),
                                            QStringLiteral("甜湯 -[餐後上]|1|50")}));
    EXPECT_FALSE(dump.contains(QStringLiteral("row font=\"Arial\" size=12 bold=1"))) << "rows are never bold";
    // Red only for the return and the rush, not for quantity 2 under KPItemRed2.
    EXPECT_EQ(dump.count(QStringLiteral("..<<通知>>..")), 2) << dump.toStdString();
    // The red switch comes before the return row.
    EXPECT_LT(dump.indexOf(QStringLiteral("8 cpi (RED)")), dump.indexOf(QStringLiteral("cells=\"炒飯"))) << dump.toStdString();
    // Rules end at 2600; the one under the title at 2700; the footer at 10 points.
    EXPECT_TRUE(dump.contains(QStringLiteral("x2=2600"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("x2=2700"))) << dump.toStdString();
    // No rule reaches 3680.
    EXPECT_FALSE(dump.contains(QStringLiteral("x2=3680")));
    // "[共2項]" is the sum of the quantities: 2 + 1 - 2 + 0 + 1 = 2.
    EXPECT_TRUE(dumpTexts(dump).contains(QStringLiteral("[共2項]          人數: 3"))) << dump.toStdString();
}

TEST_P(KitchenList58, AddOnsAreAlwaysCollectedInOneRow) {
    // KPSlipA1Line Y is set, yet the 58-mm list still gathers all add-ons into one row.
    setParam(QStringLiteral("KPSlipA1Line"), QStringLiteral("Y"));
    addOrder({});
    // Add-ons of types A1, T1 and AN are all gathered under 牛肉麵. A quantity of 2 prints as "*2"
    // and the remark follows a dash.
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime),
             {{"牛肉麵"}, {"加蛋", 1, "A1", 10}, {"醬", 2, "T1", 0, 0, "多"}, {"蔥", 1, "AN", 0}, {"炒飯"}});
    const QString dump = printList();
    EXPECT_EQ(bodyCells(dump), (QStringList{QStringLiteral("牛肉麵|1"), QStringLiteral("|-加蛋 醬*2-多 蔥 |"), QStringLiteral("炒飯|1")}))
        << dump.toStdString();
    // The add-on row has its own three-column layout, 200+3100+350 = 3650 wide.
    EXPECT_TRUE(dump.contains(QStringLiteral("cols=\"<200|<3100|<350\" cells=\"|-加蛋 醬*2-多 蔥 |\""))) << dump.toStdString();
}

TEST_P(KitchenList58, SortModes) {
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime),
             {{"炒飯", 1, "", 100, -1, nullptr, nullptr, "K1", nullptr, nullptr, 3, "HOT", "B"},
              {"牛肉麵", 1, "", 100, -1, nullptr, nullptr, "K1", nullptr, nullptr, 2, "HOT", "A"},
              {"炒飯", 2, "", 100, -1, nullptr, nullptr, "K1", nullptr, nullptr, 3, "HOT", "B"},
              {"湯", 1, "", 50, -1, nullptr, nullptr, "K1", nullptr, nullptr, 1, "HOT", "B"},
              {"麵線", 1, "", 50, -1, nullptr, nullptr, "K1", nullptr, nullptr, 1, "HOT", "A"}});
    const struct {
        const char* mode;
        QStringList rows;
    } cases[] = {
        {"", {"炒飯|1", "牛肉麵|1", "炒飯|2", "湯|1", "麵線|1"}},
        // By type and ListNo: StoreID does not reorder the type-1 lines.
        {"T", {"湯|1", "麵線|1", "牛肉麵|1", "炒飯|1", "炒飯|2"}},
        {"Y", {"麵線|1", "牛肉麵|1", "湯|1", "炒飯|3"}},
        // Without the type: by StoreID, then name.
        {"G", {"牛肉麵|1", "麵線|1", "湯|1", "炒飯|3"}},
        {"S", {"麵線|1", "牛肉麵|1", "湯|1", "炒飯|1", "炒飯|2"}},
        // Modes of the kitchen-port list only keep ListNo order here.
        {"NAME", {"炒飯|1", "牛肉麵|1", "炒飯|2", "湯|1", "麵線|1"}},
        {"VQ", {"炒飯|1", "牛肉麵|1", "炒飯|2", "湯|1", "麵線|1"}},
    };
    for (const auto& c : cases) {
        setParam(QStringLiteral("KPSortByType"), QString::fromLatin1(c.mode));
        // Unloaded for each mode, so KPSortByType is read again.
        unloadKitchenSlipForm();
        EXPECT_EQ(bodyCells(printList()), c.rows) << "mode " << c.mode;
    }
}

TEST_P(KitchenList58, EditionsAndTakeAway) {
    // NUV keeps the department title and the remark in the row.
    CustApp = QStringLiteral("NUV");
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵", 1, "", 100, -1, "少辣"}});
    // The form's ListTitle is checked after the print, while it still holds the title of this
    // call.
    const QString nuv = printList();
    EXPECT_EQ(kitchenSlipForm().ListTitle, QStringLiteral("熱炒單-0001"));
    EXPECT_EQ(bodyCells(nuv), QStringList{QStringLiteral("牛肉麵 -[少辣]|1")});

    // A take-away order under KPNoTakeOut: True, nothing printed, no number drawn.
    setParam(QStringLiteral("KPNoTakeOut"), QStringLiteral("Y"));
    unloadKitchenSlipForm();
    addOrder({.orderPID = QStringLiteral("外帶1-1"), .tblName = QStringLiteral("外帶1")});
    addRound(QStringLiteral("外帶1-1"), QString::fromLatin1(kTime), {{"炒飯"}});
    // The call returns true but writes no dump, so printList gives an empty string.
    EXPECT_TRUE(printList(QStringLiteral("外帶1-1")).isEmpty());
    addOrder({.orderPID = QStringLiteral("B1-1"), .tblName = QStringLiteral("B1")});
    addRound(QStringLiteral("B1-1"), QString::fromLatin1(kTime), {{"炒飯"}});
    printList(QStringLiteral("B1-1"));
    // The NUV print drew 1 and B1-1 drew 2, so the take-away call in between drew no number.
    EXPECT_EQ(kitchenSlipForm().KPortSlipNo, 2) << "the take-away order drew no number";

    // No open order, no printer.
    EXPECT_TRUE(printList(QStringLiteral("Z9-9"), false).isEmpty());
    EXPECT_TRUE(logText().contains(QStringLiteral("無法讀取點單主檔:Z9-9")));
    KitchenPortArgs none = args();
    // A printer name the kitchen printer lookup does not know makes PrintList58 return false and
    // log the name.
    none.printer = QStringLiteral("qdx-kitchen-none");
    EXPECT_FALSE(PrintList58(none));
    EXPECT_TRUE(logText().contains(QStringLiteral("廚房印表機尚未安裝(pvPrinter), 無法列印:qdx-kitchen-none")));
}

// The 58-mm prints and the strips end to end through qdxcall: the list's
// number, and a strip standing on a line leaves the round on its last add-on.
TEST_P(KitchenList58, QdxcallRunsTheListAndTheStrips) {
    // qdxcallEnvironment gives the child process the environment it needs to reach this test's
    // database and printer.
    QProcessEnvironment env = qdxcallEnvironment();
    addOrder({});
    const QList<qint64> rno =
        addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵"}, {"加蛋", 1, "A1"}, {"醬", 1, "T1"}, {"炒飯"}});
    const QString t = QString::fromLatin1(kTime);
    // The script is read from stdin ("-"): one tab-separated command per line. %1 is kTime, %2 the
    // printer, %3 the RNo of 牛肉麵 and %4 the RNo of 炒飯.
    const QString input = QStringLiteral("frmTMSlip.PrintList58\tA1-1\t%1\tK1\t%2\tN\tN\n"
                                         "frmTMSlip.Get\tListTitle\n"
                                         "frmTMSlip.PrintKPortShortSize\t%2\tA1-1\t%1\tK1\t%3\t0007\t0\t3\t熱炒\tY\n"
                                         "frmTMSlip.PrintKPortItem_A1PS\t%2\tA1-1\t%1\tK1\t%3\t0008\t1\t3\t熱炒\n"
                                         "frmTMSlip.PrintKPortItem\t%2\tA1-1\t%1\tK1\t%4\t0009\t1\t1\tS01\n"
                                         "frmTMSlip.PrintItem_Wait20m\t%2\tA1-1\t%1\tK1\t%4\t熱炒\tW\n")
                              .arg(t, printer_, QString::number(rno[0]), QString::number(rno[3]));
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, env, input.toUtf8());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList out = QString::fromUtf8(r.out).split(QLatin1Char('\n'));
    // Each print answers "True" and then a value. The strip started on 牛肉麵 (rno[0]) reports
    // rno[2], the last add-on 醬 after it. The A1PS strip on the same line reports rno[0] itself.
    const QStringList expected = {QStringLiteral("True"),
                                  QStringLiteral("KPortSlipNo=1"),
                                  QStringLiteral("熱炒單-0001"),
                                  QStringLiteral("True"),
                                  QStringLiteral("RNo=") + QString::number(rno[2]),
                                  QStringLiteral("True"),
                                  QStringLiteral("RNo=") + QString::number(rno[0]),
                                  QStringLiteral("True"),
                                  QStringLiteral("RNo=") + QString::number(rno[3]),
                                  QStringLiteral("True"),
                                  QStringLiteral("RNo=") + QString::number(rno[3])};
    EXPECT_EQ(out.mid(0, expected.size()), expected) << r.out.toStdString() << r.err.toStdString();
    // The add-on strip after the 58-mm strip marked the add-ons with its own number.
    EXPECT_EQ(column(QStringLiteral("KSMark"), rno[1]), QStringLiteral("0008"));

    // A line that is not in the round is an error, not a strip.
    const RunResult bad = runProgram(QStringLiteral("qdxcall"),
                                     {QStringLiteral("frmTMSlip.PrintKPortRed"), printer_, QStringLiteral("A1-1"), t, QStringLiteral("K1"),
                                      QStringLiteral("999999"), QStringLiteral("0007"), QStringLiteral("0"), QStringLiteral("3"),
                                      QStringLiteral("熱炒")},
                                     env);
    EXPECT_NE(bad.exitCode, 0);
    // The error output names the RNo that was not found.
    EXPECT_TRUE(QString::fromUtf8(bad.err).contains(QStringLiteral("999999"))) << bad.err.toStdString();
}

// Runs every test of the fixture on each database backend.
QDX_SCHEMA_DB_BACKENDS(KitchenList58);

} // namespace
