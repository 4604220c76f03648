// Soft row locks by row number and by key, with scripted answers.
#include "common/globals.h"
#include "core/ui.h"
#include "data/connection.h"
#include "data/row_locks.h"
#include "support/schema_db.h"

using namespace qdx;
using qdxtest::SchemaDbTest;

namespace {

class RowLocks : public SchemaDbTest {
protected:
    void SetUp() override {
        SchemaDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ComputerName = QStringLiteral("POS-2");
        CurUserID = QStringLiteral("U02");
        free_ = DBConn->insertNewRNo(QStringLiteral("INSERT INTO ORDERH (OrderPID, EditInfo) VALUES ('A-1', '')"));
        held_ = DBConn->insertNewRNo(
            QStringLiteral("INSERT INTO ORDERH (OrderPID, EditInfo, EditTime) VALUES ('B-1', 'POS-9', '2026-01-02 03:04:05')"));
        DBConn->insertNewRNo(QStringLiteral("INSERT INTO ORDERH (OrderPID, EditInfo) VALUES ('C-1', '')"));
        DBConn->insertNewRNo(QStringLiteral("INSERT INTO ORDERH (OrderPID, EditInfo) VALUES ('C-1', '')"));
    }
    std::pair<QString, QString> lockOf(qint64 rno) {
        RecordSet rs = DBConn->query(QStringLiteral("SELECT EditInfo, EditTime FROM ORDERH WHERE RNo = ?"), {rno});
        return {rs.text(QStringLiteral("EditInfo")), rs.text(QStringLiteral("EditTime"))};
    }
    // Runs a lock call with scripted answers; the boxes' text is returned.
    template <typename F>
    QString withAnswers(const char* answers, bool& result, F call) {
        qputenv("QDX_ANSWER", answers);
        resetScriptedAnswers();
        testing::internal::CaptureStderr();
        result = call();
        return QString::fromUtf8(testing::internal::GetCapturedStderr());
    }
    qint64 free_ = 0, held_ = 0;
};

TEST_P(RowLocks, ByRowNumber) {
    bool ok = false;
    // A free row is taken without a question.
    QString boxes = withAnswers("", ok, [&] { return TXChkLock(QStringLiteral("ORDERH"), free_); });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(boxes.isEmpty()) << qPrintable(boxes);
    EXPECT_EQ(lockOf(free_).first, QStringLiteral("POS-2"));
    EXPECT_FALSE(lockOf(free_).second.isEmpty());

    // A held row asks; No leaves it as it was.
    boxes = withAnswers("No", ok, [&] { return TXChkLock(QStringLiteral("ORDERH"), QString::number(held_)); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(boxes.contains(QStringLiteral("資料使用中: <TXChkLOCK>\r\n本筆記錄已被工作站(POS-9)鎖定編輯\r\n"
                                              "    鎖定時間:2026-01-02 03:04:05\r\n    是否要繼續執行作業?")))
        << qPrintable(boxes);
    EXPECT_EQ(lockOf(held_), std::make_pair(QStringLiteral("POS-9"), QStringLiteral("2026-01-02 03:04:05")));

    // Yes takes it over.
    withAnswers("Yes", ok, [&] { return TXChkLock(QStringLiteral("ORDERH"), held_); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(lockOf(held_).first, QStringLiteral("POS-2"));

    // The same station still asks; without an answer the cautious No holds.
    boxes = withAnswers("", ok, [&] { return TXChkLock(QStringLiteral("ORDERH"), free_); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(boxes.contains(QStringLiteral("工作站(POS-2)")));

    // Release: any station, also of a free row, stamps the time.
    EXPECT_TRUE(TXUnLock(QStringLiteral("ORDERH"), free_));
    EXPECT_TRUE(TXUnLock(QStringLiteral("ORDERH"), free_));
    EXPECT_EQ(lockOf(free_).first, QString());
    EXPECT_FALSE(lockOf(free_).second.isEmpty());
}

TEST_P(RowLocks, RefusedRowsAndNames) {
    bool ok = true;
    // A row number that does not exist: the message box and False.
    QString boxes = withAnswers("", ok, [&] { return TXChkLock(QStringLiteral("ORDERH"), 999999); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(boxes.contains(QStringLiteral("ErrorRNo")));
    // A fraction is no row number: neither the row below it is taken nor released.
    boxes = withAnswers("", ok, [&] { return TXChkLock(QStringLiteral("ORDERH"), QString::number(free_) + QStringLiteral(".5")); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(boxes.contains(QStringLiteral("ErrorRNo"))) << qPrintable(boxes);
    EXPECT_TRUE(TXUnLock(QStringLiteral("ORDERH"), static_cast<double>(held_) + 0.5));
    EXPECT_EQ(lockOf(held_).first, QStringLiteral("POS-9"));
    // Not a number, not a table name: refused before any SQL, with a record.
    EXPECT_FALSE(TXChkLock(QStringLiteral("ORDERH"), QStringLiteral("1 OR 1=1")));
    EXPECT_FALSE(TXUnLock(QStringLiteral("ORDERH"), QStringLiteral("abc")));
    EXPECT_FALSE(TXUnLock(QStringLiteral("ORDERH SET x=1;--"), 1));
    EXPECT_TRUE(errText().contains(QStringLiteral("(TXChkLock)")));
    EXPECT_TRUE(errText().contains(QStringLiteral("(TXUnLock)")));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM ORDERH WHERE EditInfo <> ''")), 1);
}

TEST_P(RowLocks, ByKey) {
    bool ok = false;
    QString boxes = withAnswers("", ok, [&] { return TXChkLockByKey(QStringLiteral("ORDERH"), QStringLiteral("OrderPID=A-1")); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(lockOf(free_).first, QStringLiteral("U02"));

    boxes = withAnswers("No", ok, [&] { return TXChkLockByKey(QStringLiteral("ORDERH"), QStringLiteral("OrderPID = B-1")); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(boxes.contains(QStringLiteral("<TXChkLOCKByKey>\r\nUSERIDPOS-9\r\nEDITTIME2026-01-02 03:04:05\r\nConfirmEXEC?")))
        << qPrintable(boxes);
    EXPECT_EQ(lockOf(held_).first, QStringLiteral("POS-9"));

    // The key value is bound: quotes find nothing and change nothing.
    boxes = withAnswers("", ok, [&] { return TXChkLockByKey(QStringLiteral("ORDERH"), QStringLiteral("OrderPID=x' OR '1'='1")); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(boxes.contains(QStringLiteral("ErrorKey")));
    // A key that names two rows identifies none.
    boxes = withAnswers("", ok, [&] { return TXChkLockByKey(QStringLiteral("ORDERH"), QStringLiteral("OrderPID=C-1")); });
    EXPECT_FALSE(ok);
    // The column must be a name.
    EXPECT_FALSE(TXChkLockByKey(QStringLiteral("ORDERH"), QStringLiteral("1=1 OR OrderPID=A-1")));
    EXPECT_FALSE(TXUnLockByKEY(QStringLiteral("ORDERH"), QStringLiteral("A-1")));
    EXPECT_TRUE(errText().contains(QStringLiteral("(TXChkLockByKey)")));
    EXPECT_TRUE(errText().contains(QStringLiteral("(TXUnLockByKEY)")));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM ORDERH WHERE EditInfo <> ''")), 2);

    EXPECT_TRUE(TXUnLockByKEY(QStringLiteral("ORDERH"), QStringLiteral("OrderPID=A-1")));
    EXPECT_EQ(lockOf(free_).first, QString());
}

QDX_SCHEMA_DB_BACKENDS(RowLocks);

} // namespace
