// Voiding a guest check in place and bringing it back, and the repairs that
// follow a void (advance-order deposits, item codes), on SQLite and
// PostgreSQL.
#include "support/backup_fixture.h"
#include "support/held_write.h"
#include "common/globals.h"
#include "common/sure_form.h"
#include "data/advance_orders.h"
#include "data/voids.h"
#include "platform/program_paths.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace qdx;
using qdxtest::BackupDbTest;

namespace {

// Each test starts with CurUserID set to "U9", which a void writes into the check's UserID;
// TearDown clears it again.
class Voids : public BackupDbTest {
protected:
    void SetUp() override {
        BackupDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CurUserID = QStringLiteral("U9");
    }
    void TearDown() override {
        CurUserID.clear();
        BackupDbTest::TearDown();
    }
    // The worked check: 100 ordered, 10 service, 110 paid in cash.
    void loadCheck(const QString& remark = QStringLiteral("生日")) const {
        // The check is C100, with order header P100, two order lines and two card rows. A NULL
        // Discount and zero amounts show how empty and zero values travel through the mark.
        put("OCHECK", {{"OPDate", "2026-01-05"}, {"CheckNo", "C100"}, {"OrderAmt", 100}, {"Service", 10}, {"Discount", null()}, {"Tax", 0},
                       {"CheckAmt", 110}, {"CustTotal", 0}, {"CashAmt", 110}, {"PayAmt1", 0}, {"PayAmt2", 0}, {"PayAmt3", 0}, {"PayAmt4", 0},
                       {"DeductAmt", 0}, {"MiscAmt", 0}, {"PrePayAmt", 0}, {"DelMark", ""}, {"Remark", remark}, {"StoreID", "S01"}});
        put("ORDERH", {{"OPDate", "2026-01-05"}, {"OrderPID", "P100"}, {"CheckNo", "C100"}, {"OrderAmt", 100}, {"CustTotal", 2},
                       {"CustCount01", 2}, {"Remark", "靠窗"}});
        put("ORDERI", {{"OPDate", "2026-01-05"}, {"OrderPID", "P100"}, {"RefCheckNo", "C100"}, {"ListNo", 1}, {"ItemName", "牛肉麵"},
                       {"Qty", 1}, {"Amt", 60}, {"Remark", "少辣|不要蔥"}});
        put("ORDERI", {{"OPDate", "2026-01-05"}, {"OrderPID", "P100"}, {"RefCheckNo", "C100"}, {"ListNo", 2}, {"ItemName", "豆干"},
                       {"Qty", 2.5}, {"Amt", 40}, {"Remark", null()}});
        // ADD and MPAY card rows both point at C100; only the ADD row is expected to change on a
        // void.
        put("VCardLog", {{"TxnType", "ADD"}, {"CardNo", "V1"}, {"TxnDate", "2026-01-05"}, {"TxnAmt", 50}, {"TxnPoint", 5}, {"RefCheckNo", "C100"},
                         {"Remark", "r"}});
        put("VCardLog", {{"TxnType", "MPAY"}, {"CardNo", "V1"}, {"TxnDate", "2026-01-05"}, {"TxnAmt", 30}, {"TxnPoint", 0}, {"RefCheckNo", "C100"},
                         {"Remark", "m"}});
    }
    // The query runs on the shared connection. Cells are joined with "|" and rows with a newline,
    // and NULL prints as "<null>" so it can be told apart from an empty string; a failed statement
    // fails the test but still returns the rows read so far.
    QString text(const QString& sql) const {
        QSqlQuery q(DBConn->database());
        EXPECT_TRUE(q.exec(sql)) << qPrintable(sql);
        QStringList rows;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i) cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            rows << cells.join(QLatin1Char('|'));
        }
        return rows.join(QLatin1Char('\n'));
    }
    // Numbers read the same on both databases (PostgreSQL's NUMERIC keeps
    // the scale it was given).
    static QString n(const char* column) { return QStringLiteral("CAST(%1 AS DOUBLE PRECISION)").arg(QLatin1String(column)); }
    // The check row shows DelMark, Remark, StoreID, UserID and then nine amounts from OrderAmt to
    // PrePayAmt.
    QString checkRow() const {
        return text(QStringLiteral("SELECT DelMark, Remark, StoreID, UserID, %1, %2, %3, %4, %5, %6, %7, %8, %9 FROM OCHECK WHERE CheckNo = 'C100'")
                        .arg(n("OrderAmt"), n("Service"), n("Discount"), n("Tax"), n("CheckAmt"), n("CustTotal"), n("CashAmt"), n("MiscAmt"),
                             n("PrePayAmt")));
    }
    QString rowsOfCheck() const {
        // OCHECK, ORDERH, ORDERI and VCardLog appear in that order, each in RNo order, so a single
        // string comparison covers every table a void touches.
        return checkRow() + QLatin1Char('\n') +
               text(QStringLiteral("SELECT Remark, %1, %2, %3 FROM ORDERH ORDER BY RNo").arg(n("OrderAmt"), n("CustTotal"), n("CustCount01"))) +
               QLatin1Char('\n') + text(QStringLiteral("SELECT Remark, %1, %2 FROM ORDERI ORDER BY RNo").arg(n("Qty"), n("Amt"))) + QLatin1Char('\n') +
               text(QStringLiteral("SELECT TxnType, Remark, %1, %2 FROM VCardLog ORDER BY RNo").arg(n("TxnAmt"), n("TxnPoint")));
    }
    QStringList apLog() const {
        // Each xxAPLOG entry becomes one "ActionID|LogMsg" line, in insertion order.
        return text(QStringLiteral("SELECT ActionID, LogMsg FROM xxAPLOG ORDER BY RNo")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

TEST_P(Voids, WorkedCheckBothWays) {
    loadCheck();
    ASSERT_TRUE(CheckVoid(QStringLiteral("C100"))) << qPrintable(errText());
    // After the void, DelMark is X, the remark holds "作廢" followed by the amounts joined by "|",
    // StoreID holds the old remark, and every amount is 0. Order rows keep "作廢:" plus their
    // amounts and old remark, the ADD card row is marked and zeroed, and the MPAY row stays as it
    // was.
    EXPECT_EQ(rowsOfCheck(), QStringLiteral("X|作廢100|10|||110||110|||||||0|生日|U9|0|0|0|0|0|0|0|0|0\n"
                                            "作廢:100|2|靠窗|0|0|0\n"
                                            "作廢:1|60|少辣|不要蔥|0|0\n作廢:2.5|40||0|0\n"
                                            "ADD|作廢:50|5|r|0|0\nMPAY|m|30|0"));
    // Each table touched by the void adds one log entry, in the order check, header, lines, card
    // rows.
    EXPECT_EQ(apLog(), (QStringList{"帳單作廢|已備份:C100", "點單作廢|點單桌次:P100", "點單明細作廢|帳單號碼:C100", "VCardLog作廢|帳單號碼:C100"}));

    // A second void changes nothing.
    const QString voided = rowsOfCheck();
    // A check that is already voided is refused and only logged, so its marks are not overwritten
    // by zeros.
    EXPECT_FALSE(CheckVoid(QStringLiteral("C100")));
    EXPECT_EQ(rowsOfCheck(), voided);
    EXPECT_EQ(apLog().last(), QStringLiteral("帳單作廢|C100本筆帳單已作廢, 不需重覆備份"));

    ASSERT_TRUE(CheckUnVoid(QStringLiteral("C100"))) << qPrintable(errText());
    // The old remarks come back whole, also one holding "|"; the store code
    // goes back into StoreID; the guests per kind stay 0.
    EXPECT_EQ(rowsOfCheck(), QStringLiteral("|生日|S01|U9|100|10|0|0|110|0|110|0|0\n"
                                            "靠窗|100|2|0\n"
                                            "少辣|不要蔥|1|60\n|2.5|40\n"
                                            "ADD|r|50|5\nMPAY|m|30|0"));
    // The reversal adds four entries at the end of the log, one per table.
    const QStringList log = apLog();
    EXPECT_EQ(log.mid(log.size() - 4), (QStringList{"帳單復原|單號:C100", "點單復原|單號:P100", "點單明細復原|單號:C100", "VCardLog資料復原|單號:C100"}));
}

TEST_P(Voids, LongRemarksAreCutNotEmptied) {
    const QString remark25 = QStringLiteral("一二三四五六七八九十一二三四五六七八九十ABCDE");
    // The check's remark is 25 characters long, but during a void it is kept in StoreID, which
    // takes only 20.
    loadCheck(remark25);
    const QString long50(50, QLatin1Char('r'));
    // With "作廢:100|2|" taking 9 characters, a 50-character header remark keeps 40 − 9 = 31
    // characters inside the mark.
    DBConn->execute(QStringLiteral("UPDATE ORDERH SET Remark = ?"), {long50});
    DBConn->execute(QStringLiteral("UPDATE ORDERI SET Remark = ? WHERE ListNo = 2"), {QString(30, QLatin1Char('x'))});
    ASSERT_TRUE(CheckVoid(QStringLiteral("C100")));
    EXPECT_EQ(text(QStringLiteral("SELECT StoreID FROM OCHECK")), remark25.left(20));
    const QString orderMark = text(QStringLiteral("SELECT Remark FROM ORDERH"));
    EXPECT_EQ(orderMark, QStringLiteral("作廢:100|2|") + long50.left(40 - 9));
    // An order line keeps a 30-character remark inside its mark.
    EXPECT_EQ(text(QStringLiteral("SELECT Remark FROM ORDERI WHERE ListNo = 2")), QStringLiteral("作廢:2.5|40|") + QString(30, QLatin1Char('x')));
    // Each cut is logged with the full text it replaced and the width it was cut to.
    EXPECT_TRUE(apLog().contains(QStringLiteral("帳單作廢|備份欄位(") + remark25 + QStringLiteral(")過長, 已縮小為20碼C100")));
    EXPECT_TRUE(apLog().contains(QStringLiteral("點單作廢|備份欄位(") + orderMark + QStringLiteral(")過長, 已縮小為40碼C100")));
    ASSERT_TRUE(CheckUnVoid(QStringLiteral("C100")));
    // The reversal can restore only the 20 characters that StoreID kept.
    EXPECT_EQ(text(QStringLiteral("SELECT Remark FROM OCHECK")), remark25.left(20));
    EXPECT_EQ(text(QStringLiteral("SELECT Remark FROM ORDERI WHERE ListNo = 2")), QString(30, QLatin1Char('x')));
}

TEST_P(Voids, RefusedVoidsChangeNothing) {
    loadCheck();
    // C999 exists only as an order header, with no OCHECK row.
    put("ORDERH", {{"OrderPID", "P999"}, {"CheckNo", "C999"}, {"OrderAmt", 5}});
    const QString before = rowsOfCheck();
    // A check that does not exist.
    EXPECT_FALSE(CheckVoid(QStringLiteral("C999")));
    EXPECT_EQ(frmSure().message(), QStringLiteral("奇怪?找不到這張帳單?C999"));
    EXPECT_EQ(rowsOfCheck(), before);
    // Amounts too long for the check's mark: the whole void is undone.
    DBConn->execute(QStringLiteral("UPDATE OCHECK SET OrderAmt = 1234567.25, Service = 1234567.25, Discount = 1234567.25, Tax = 1234567.25, "
                                   "CheckAmt = 1234567.25, CustTotal = 1234567.25, CashAmt = 1234567.25, PayAmt1 = 1234567.25, "
                                   "PayAmt2 = 1234567.25, DeductAmt = 1234567.25"));
    const QString big = rowsOfCheck();
    EXPECT_FALSE(CheckVoid(QStringLiteral("C100")));
    // Comparing all four tables shows the order and card rows were rolled back along with the
    // check.
    EXPECT_EQ(rowsOfCheck(), big);
    EXPECT_TRUE(errText().contains(QStringLiteral("fdQDX6_CheckVoid")));
}

TEST_P(Voids, ReversalReadsOnlyItsMarks) {
    loadCheck();
    const QString before = rowsOfCheck();
    struct Case {
        const char* remark;
        const char* message;
    } cases[] = {
        {"生日", "備份欄位前兩碼不是作廢, 格式錯誤"},
        {"作廢1|2|3", "備份欄位錯誤.無法復原\r\n1|2|3"},
    };
    for (const Case& c : cases) {
        DBConn->execute(QStringLiteral("UPDATE OCHECK SET Remark = ?"), {QString::fromUtf8(c.remark)});
        EXPECT_FALSE(CheckUnVoid(QStringLiteral("C100"))) << c.remark;
        EXPECT_EQ(frmSure().message(), QString::fromUtf8(c.message));
    }
    EXPECT_FALSE(CheckUnVoid(QStringLiteral("C404")));
    EXPECT_EQ(frmSure().message(), QStringLiteral("查詢交易帳單檔(OCHECK)錯誤.無法復原:\r\nC404"));
    // After the failed reversals and the remark is set back, every table matches the original, so
    // nothing was changed.
    DBConn->execute(QStringLiteral("UPDATE OCHECK SET Remark = '生日'"));
    EXPECT_EQ(rowsOfCheck(), before);

    // A mark of exactly 12 pieces restores MiscAmt and PrePayAmt as 0; an
    // order whose mark does not read undoes the whole reversal.
    ASSERT_TRUE(CheckVoid(QStringLiteral("C100")));
    // The two trailing pieces are missing, so MiscAmt and PrePayAmt come back as 0.
    DBConn->execute(QStringLiteral("UPDATE OCHECK SET Remark = '作廢100|10|||110||110|||||'"));
    ASSERT_TRUE(CheckUnVoid(QStringLiteral("C100")));
    EXPECT_EQ(checkRow(), QStringLiteral("|生日|S01|U9|100|10|0|0|110|0|110|0|0"));
    ASSERT_TRUE(CheckVoid(QStringLiteral("C100")));
    const QString voided = rowsOfCheck();
    // A broken header mark makes the reversal fail after the check was already read, so the
    // check's restore is rolled back too.
    DBConn->execute(QStringLiteral("UPDATE ORDERH SET Remark = 'broken'"));
    EXPECT_FALSE(CheckUnVoid(QStringLiteral("C100")));
    EXPECT_EQ(frmSure().message(), QStringLiteral("備份欄位錯誤.無法復原\r\nbroken"));
    // The check row is still the voided one, which is the first line of rowsOfCheck.
    EXPECT_EQ(checkRow(), voided.section(QLatin1Char('\n'), 0, 0));
}

TEST_P(Voids, EditionWeploLeavesCardsAlone) {
    loadCheck();
    // In the WEPLO edition a void leaves the card rows unmarked and unzeroed, and the reversal
    // ignores them, even when their remarks are not marks.
    CustApp = QStringLiteral("WEPLO");
    ASSERT_TRUE(CheckVoid(QStringLiteral("C100")));
    EXPECT_EQ(text(QStringLiteral("SELECT Remark, %1 FROM VCardLog ORDER BY RNo").arg(n("TxnAmt"))), QStringLiteral("r|50\nm|30"));
    DBConn->execute(QStringLiteral("UPDATE VCardLog SET Remark = 'not a mark'"));
    ASSERT_TRUE(CheckUnVoid(QStringLiteral("C100")));
    EXPECT_EQ(text(QStringLiteral("SELECT Remark, %1 FROM VCardLog ORDER BY RNo").arg(n("TxnAmt"))), QStringLiteral("not a mark|50\nnot a mark|30"));
}

// Advance-order deposits given back when their check is voided.
TEST_P(Voids, DepositsGivenBackOncePerLine) {
    // The DAT folder must exist for the order file that each deposit refund writes there.
    QDir().mkpath(datFolder());
    struct Case {
        const char* edition;
        double deposit;
        double paid;
        const char* clear;
        const char* expected;   // ClearMark|PayedAmt|Status|PayType
    } cases[] = {
        {"", 500, 800, "Y", "|300|S|"},
        {"", 800, 500, "N", "N|0||"},
        {"WAF", 100, 100, "", "|0||A005"},
    };
    int k = 0;
    for (const Case& c : cases) {
        CustApp = QString::fromLatin1(c.edition);
        // k gives each case its own check and order, D0 with PO0 and so on, so earlier cases
        // cannot affect later ones.
        const QString check = QStringLiteral("D%1").arg(k), order = QStringLiteral("PO%1").arg(k);
        ++k;
        put("PO_H", {{"OrderNo", order}, {"PayedAmt", c.paid}, {"Status", "S"}, {"ClearMark", c.clear}, {"PayType", "CASH"}});
        put("OCHECK", {{"CheckNo", check}, {"CheckAmt", c.deposit}, {"Remark", ""}});
        put("ORDERI", {{"RefCheckNo", check}, {"ItemName", "訂單訂金"}, {"Qty", 1}, {"Amt", c.deposit}, {"Remark", "訂金:" + order}});
        // A deposit line whose remark names no order is skipped.
        put("ORDERI", {{"RefCheckNo", check}, {"ItemName", "訂單訂金"}, {"Qty", 1}, {"Amt", 9}, {"Remark", "訂金:"}});   // no order: skipped
        // Not voided yet: nothing is given back.
        UpdatePO_WAF(check);
        EXPECT_EQ(text(QStringLiteral("SELECT %1 FROM PO_H WHERE OrderNo = '%2'").arg(n("PayedAmt"), order)), QString::number(c.paid));
        ASSERT_TRUE(CheckVoid(check));
        // Calling twice on the voided check must give the same row, so each deposit line is given
        // back only once.
        for (int call = 0; call < 2; ++call) {
            UpdatePO_WAF(check);
            EXPECT_EQ(text(QStringLiteral("SELECT ClearMark, %1, Status, PayType FROM PO_H WHERE OrderNo = '%2'").arg(n("PayedAmt"), order)),
                      QString::fromLatin1(c.expected))
                << qPrintable(order) << " call " << call;
        }
        // Exactly one log entry records each refund; arg(500.0) prints 500.
        EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxAPLOG WHERE LogMsg = ?"),
                        {QStringLiteral("訂單訂金取消:%1 金額:%2").arg(order).arg(c.deposit)}),
                  1);
        // The file name adds "PO" in front of an order number that already begins with PO, giving
        // for example POPO0_S01.txt.
        EXPECT_TRUE(QFile::exists(datFolder() + QStringLiteral("/PO%1_S01.txt").arg(order))) << qPrintable(order);
    }
    EXPECT_TRUE(errText().isEmpty()) << qPrintable(errText());
}

TEST_P(Voids, ItemCodesFromKitchenDepartments) {
    // A kitchen department's code remark becomes the item code; K2 has an empty remark, so its
    // description is used instead.
    put("xxCODE", {{"CodeType", "KPTYPE"}, {"Code", "K1"}, {"Dscp", "熱炒"}, {"Remark", "RC1"}});
    put("xxCODE", {{"CodeType", "KPTYPE"}, {"Code", "K2"}, {"Dscp", "冷盤"}, {"Remark", ""}});
    auto line = [this](const char* day, const char* name, const char* dept, double price) {
        put("ORDERI", {{"OPDate", day}, {"TypeNo", 1}, {"ItemName", name}, {"RefKPType", dept}, {"Price", price}, {"ItemCode", "old"}});
    };
    line("2026-01-05", "炒飯", "K1", 80);
    // A price of 0 does not stop the line from being coded like its item.
    line("2026-01-06", "炒飯", "K1", 0);     // priced 0: coded with its item
    line("2026-01-05", "涼麵", "K2", 60);
    // K3 has no xxCODE row, so its code becomes the department followed by "部門".
    line("2026-01-05", "湯", "K3", 30);
    // Lines in the NI department and lines with no department keep their old code.
    line("2026-01-05", "贈品", "NI", 10);
    line("2026-01-05", "飲料", "", 10);
    line("2026-01-07", "炒飯", "K1", 80);    // outside the days
    // The range includes both end days and is written with slashes; the line from 01-07 falls
    // outside it.
    UpdateItemCode(QStringLiteral("2026/01/05"), QStringLiteral("2026/01/06"));
    EXPECT_EQ(text(QStringLiteral("SELECT ItemCode FROM ORDERI ORDER BY RNo")),
              QStringLiteral("RC1\nRC1\n冷盤\nK3部門\nold\nold\nold"));
}

// Another station holds a write on the database for a while: a void and
// its reversal run from a second station wait for it, like any other
// writer, and then do their whole work.
TEST_P(Voids, VoidAndReversalWaitForAnotherStationsWriter) {
    loadCheck();
    // The station started by the helper reads its database from GCNT in this CP950 file, so it
    // works on the test's own database.
    home_.write(QStringLiteral("DAT/IDPARAM.INI"), toCp950(QStringLiteral("[PARAM]\r\nGCNT=") + db_->connString() + QStringLiteral("\r\n")).raw());
    // The other station's write touches the check itself, so that on
    // PostgreSQL too the row is locked.
    const QString write = QStringLiteral("UPDATE OCHECK SET ShiftName = 'other station' WHERE CheckNo = 'C100'");
    const QString amounts = QStringLiteral("SELECT DelMark, Remark, ShiftName, %1, %2 FROM OCHECK WHERE CheckNo = 'C100'")
                                .arg(n("OrderAmt"), n("CashAmt"));

    // The helper holds the write while a second station runs the command line, then returns that
    // station's output.
    EXPECT_EQ(qdxtest::callWhileAnotherStationWrites(*db_, home_.env(), write, "CheckVoid\tC100\n"), "True\n");
    // ShiftName keeps the other station's value, so the void waited for that write and then made
    // its changes on top of it.
    EXPECT_EQ(text(amounts), QStringLiteral("X|作廢100|10|||110||110|||||||0|other station|0|0"));
    EXPECT_EQ(text(QStringLiteral("SELECT Remark FROM ORDERI ORDER BY RNo")), QStringLiteral("作廢:1|60|少辣|不要蔥\n作廢:2.5|40|"));

    EXPECT_EQ(qdxtest::callWhileAnotherStationWrites(*db_, home_.env(), write, "CheckUnVoid\tC100\n"), "True\n");
    // The reversal waits in the same way and brings back the remark and the amounts.
    EXPECT_EQ(text(amounts), QStringLiteral("|生日|other station|100|110"));
    EXPECT_EQ(text(QStringLiteral("SELECT Remark FROM ORDERI ORDER BY RNo")), QStringLiteral("少辣|不要蔥\n"));
}

// This runs each of the tests above once for every schema database backend.
QDX_SCHEMA_DB_BACKENDS(Voids);

} // namespace
