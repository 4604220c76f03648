// Document numbers on SQLite (the numbering table in one write transaction)
// and PostgreSQL (the getnonext function): the sequence, its texts, two
// stations drawing together, and the failure rows.
#include "common/buffers.h"
#include "core/cp950.h"
#include "common/globals.h"
#include "data/connection.h"
#include "data/dialect.h"
#include "data/numbering.h"
#include "support/schema_db.h"

#include <QProcess>
#include <QSet>

using namespace qdx;
using qdxtest::SchemaDbTest;

namespace {

// noText appends the number to the prefix. Below 1000 it adds a dash and pads to three digits, so
// 42 becomes "-042". From 1000 on it adds no dash and no padding, so 12345 adds five digits.
TEST(NumberText, DashUpTo999ThenFourDigits) {
    const std::pair<qint64, const char*> rows[] = {
        {1, "20260105-001"}, {42, "20260105-042"}, {999, "20260105-999"}, {1000, "202601051000"}, {12345, "2026010512345"},
    };
    for (const auto& [n, want] : rows) EXPECT_EQ(noText(QStringLiteral("20260105"), n), QString::fromUtf8(want)) << n;
}

class Numbering : public SchemaDbTest {
protected:
    // Draws through getXXNo, failing the test with the error record if the draw does not succeed.
    // It starts from -1 so an unset number is visible.
    std::pair<qint64, QString> draw(const QString& code, const QString& by) {
        qint64 n = -1;
        QString t;
        EXPECT_TRUE(getXXNo(code, by, n, t)) << qPrintable(errText());
        return {n, t};
    }
    // Reads the stored NoNext of a series, with an empty NoType for the untyped one. Returns -1
    // when the series has no row.
    qint64 noNext(const QString& code, const QString& by, const QString& type = QString()) {
        RecordSet rs = DBConn->query(QStringLiteral("SELECT NoNext FROM xxNO WHERE NoCode = ? AND NoBy = ? AND NoType = ?"), {code, by, type});
        return rs.eof() ? -1 : static_cast<qint64>(rs.number(QStringLiteral("NoNext")));
    }
};

// The first draw of a code and NoBy creates its xxNO row, returns 1 and leaves NoNext at 2. Each
// later draw returns NoNext and then increments it.
TEST_P(Numbering, FirstSecondNewDayAndFrom1000) {
    using P = std::pair<qint64, QString>;
    EXPECT_EQ(draw(QStringLiteral("O"), QStringLiteral("20260105")), P(1, QStringLiteral("20260105-001")));
    EXPECT_EQ(noNext(QStringLiteral("O"), QStringLiteral("20260105")), 2);
    EXPECT_EQ(draw(QStringLiteral("O"), QStringLiteral("20260105")), P(2, QStringLiteral("20260105-002")));
    EXPECT_EQ(noNext(QStringLiteral("O"), QStringLiteral("20260105")), 3);
    // Another code and a new business day are series of their own.
    EXPECT_EQ(draw(QStringLiteral("KL"), QStringLiteral("20260105")), P(1, QStringLiteral("20260105-001")));
    EXPECT_EQ(draw(QStringLiteral("O"), QStringLiteral("20260106")), P(1, QStringLiteral("20260106-001")));

    // Moving NoNext to 999 makes the next two draws cross from the dashed form into the four-digit
    // form.
    DBConn->execute(QStringLiteral("UPDATE xxNO SET NoNext = 999 WHERE NoCode = 'O' AND NoBy = '20260105'"));
    EXPECT_EQ(draw(QStringLiteral("O"), QStringLiteral("20260105")), P(999, QStringLiteral("20260105-999")));
    EXPECT_EQ(draw(QStringLiteral("O"), QStringLiteral("20260105")), P(1000, QStringLiteral("202601051000")));
    // Three series exist: O and KL on the first day, and O on the second.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxNO")), 3);

    // Inside a transaction of the caller's the draw joins it.
    DBConn->beginTrans();
    EXPECT_EQ(draw(QStringLiteral("O"), QStringLiteral("20260105")), P(1001, QStringLiteral("202601051001")));
    // The rollback undoes the increment made inside the caller's transaction, so 1001 is drawn
    // again.
    DBConn->rollbackTrans();
    EXPECT_EQ(draw(QStringLiteral("O"), QStringLiteral("20260105")), P(1001, QStringLiteral("202601051001")));
}

// A print that needs only the number passes the shared scratch value for its
// text, and the shared row count for the statement that marks its lines.
TEST_P(Numbering, SharedBuffersTakeTheNumberTextAndTheRowsChanged) {
    qint64 n = 0;
    TmpValue = QStringLiteral("old");
    // The number text goes into the shared TmpValue, replacing its old contents.
    ASSERT_TRUE(getXXNo(QStringLiteral("KL"), QStringLiteral("20261214"), n, TmpValue));
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(TmpValue.contains(QLatin1String("001"))) << qPrintable(TmpValue);
    SQLText = QStringLiteral("UPDATE xxNO SET NoNext = NoNext WHERE NoCode = ?");
    // RecsAffected takes the row count from execute. NoNext = NoNext changes no value but still
    // counts the one KL row.
    RecsAffected = DBConn->execute(SQLText, {QStringLiteral("KL")});
    EXPECT_EQ(RecsAffected, 1);
}

// getNoMDB draws from the xxNO table with an optional text pointer. getNextNo adds a NoType that
// opens a series of its own.
TEST_P(Numbering, TableRoadByCodeAndByType) {
    qint64 n = 0;
    QString t;
    ASSERT_TRUE(getNoMDB(QStringLiteral("TK"), QStringLiteral("S01"), n, &t));
    EXPECT_EQ(n, 1);
    EXPECT_EQ(t, QStringLiteral("S01-001"));
    ASSERT_TRUE(getNoMDB(QStringLiteral("TK"), QStringLiteral("S01"), n));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(noNext(QStringLiteral("TK"), QStringLiteral("S01")), 3);
    // A typed series is apart from the untyped one of the same code.
    ASSERT_TRUE(getNextNo(QStringLiteral("A"), QStringLiteral("TK"), QStringLiteral("S01"), n, &t));
    // The typed series starts at 1 although the untyped TK series already stands at 3.
    EXPECT_EQ(n, 1);
    ASSERT_TRUE(getNextNo(QStringLiteral("A"), QStringLiteral("TK"), QStringLiteral("S01"), n, &t));
    EXPECT_EQ(t, QStringLiteral("S01-002"));
    EXPECT_EQ(noNext(QStringLiteral("TK"), QStringLiteral("S01"), QStringLiteral("A")), 3);
    // The stamps are this computer's time.
    qputenv("QDX_NOW", "2026-02-03 04:05:06");
    ASSERT_TRUE(getNoMDB(QStringLiteral("TK"), QStringLiteral("S02"), n));
    RecordSet rs = DBConn->query(QStringLiteral("SELECT FileDate, UpdDate FROM xxNO WHERE NoBy = 'S02'"));
    ASSERT_FALSE(rs.eof());
    // A new row takes the same stamp for FileDate and UpdDate, read from QDX_NOW.
    EXPECT_EQ(rs.text(QStringLiteral("FileDate")), QStringLiteral("2026-02-03 04:05:06"));
    EXPECT_EQ(rs.text(QStringLiteral("UpdDate")), QStringLiteral("2026-02-03 04:05:06"));
}

// getXXNo uses the global DBConn, so the test swaps it between two connections to the same
// database for 200 draws. All numbers must be distinct with 200 as the highest, so none is
// repeated or skipped.
TEST_P(Numbering, TwoConnectionsInterleavedNeverDrawTheSameNumber) {
    DbConnPtr first = DBConn, second;
    ASSERT_TRUE(ConnectADO(db_->connString(), second));
    QSet<qint64> seen;
    for (int i = 0; i < 200; ++i) {
        DBConn = (i % 2) ? second : first;
        const auto [n, t] = draw(QStringLiteral("O"), QStringLiteral("20260105"));
        EXPECT_FALSE(seen.contains(n)) << n;
        seen.insert(n);
    }
    // Restores the fixture's own connection before the checks and teardown.
    DBConn = first;
    EXPECT_EQ(seen.size(), 200);
    EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), 200);
}

// Two programs drawing at the same moment, each on its own connection.
TEST_P(Numbering, TwoStationsAtOnceNeverDrawTheSameNumber) {
    // Writes a cp950-encoded IDPARAM.INI into the test home with GCNT set to this database's
    // connection string, so both child programs open the same database.
    home_.write(QStringLiteral("DAT/IDPARAM.INI"), toCp950(QStringLiteral("[PARAM]\r\nGCNT=") + db_->connString() + QStringLiteral("\r\n")).raw());
    QByteArray script;
    // One hundred tab-separated commands, each drawing a KL number.
    for (int i = 0; i < 100; ++i) script += "getXXNo\tKL\t20260105\n";
    QProcess a, b;
    for (QProcess* p : {&a, &b}) {
        p->setProcessEnvironment(home_.env());
        // The qdxcall program reads its commands from standard input ("-") and runs in the test
        // home's environment.
        p->start(QStringLiteral(QDX_BIN_DIR "/qdxcall"), {QStringLiteral("-")});
    }
    // Both programs are started before either is fed. Closing the write channel ends their input
    // so they can finish.
    for (QProcess* p : {&a, &b}) {
        ASSERT_TRUE(p->waitForStarted());
        p->write(script);
        p->closeWriteChannel();
    }
    QSet<qint64> seen;
    int drawn = 0;
    for (QProcess* p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(120000));
        const QStringList lines = QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            // Each successful draw prints a "number=" line. The value starts after those seven
            // characters.
            if (!line.startsWith(QLatin1String("number="))) continue;
            ++drawn;
            seen.insert(line.mid(7).toLongLong());
        }
        // Each call also prints a line "True", so each program must report 100 successes. Standard
        // error is shown on failure.
        EXPECT_EQ(lines.count(QStringLiteral("True")), 100) << p->readAllStandardError().constData();
    }
    EXPECT_EQ(drawn, 200);
    EXPECT_EQ(seen.size(), 200);
    // 200 distinct numbers that include both 1 and 200 mean the two programs shared one unbroken
    // series.
    EXPECT_TRUE(seen.contains(1) && seen.contains(200));
}

// A draw that gets no number returns false, keeps both outputs, and leaves exactly one xxAPLOG row
// with the action of its road, the code and NoBy in the message, and the current user.
TEST_P(Numbering, NoNumberGivesFalseAndAnApplicationLogRow) {
    CurUserID = QStringLiteral("U01");
    QString action;
    if (isPostgres()) {
        // A numbering function that hands out nothing.
        DBConn->execute(QStringLiteral("CREATE OR REPLACE FUNCTION getnonext(pnocode VARCHAR, pnoby VARCHAR) "
                                       "RETURNS TABLE (pnonext INTEGER, pnonextstr VARCHAR) LANGUAGE sql AS "
                                       "$$ SELECT 1, 'x' WHERE false $$"));
        action = QStringLiteral("getNo_PGSQL");
    } else {
        // On SQLite the draw uses the table road, so dropping xxNO makes it fail.
        DBConn->execute(QStringLiteral("DROP TABLE xxNO"));
        action = QStringLiteral("getNoMDB");
    }
    qint64 n = 77;
    QString t = QStringLiteral("keep");
    EXPECT_FALSE(getXXNo(QStringLiteral("O"), QStringLiteral("20260105"), n, t));
    EXPECT_EQ(n, 77);
    EXPECT_EQ(t, QStringLiteral("keep"));
    RecordSet rs = DBConn->query(QStringLiteral("SELECT * FROM xxAPLOG"));
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.text(QStringLiteral("ActionID")), action);
    EXPECT_EQ(rs.text(QStringLiteral("LogMsg")), QStringLiteral("編號程序錯誤-NoCode:O/NoBy:20260105"));
    EXPECT_EQ(rs.text(QStringLiteral("UserID")), QStringLiteral("U01"));
    rs.moveNext();
    // Exactly one application log row is written.
    EXPECT_TRUE(rs.eof());
}

// The server-procedure road (SQL Server's dialect values): a procedure that
// cannot run leaves its error record and the log line, and no number.
TEST_P(Numbering, ProcedureRoadFailureIsLogged) {
    // SQLNow and DBType are global and are restored right after the call, before any check, so
    // later tests run with the real dialect.
    const QString sqlNow = SQLNow, dbType = DBType;
    SQLNow = QStringLiteral("getDate()");
    // The MS_SQL type selects the server-procedure road, which these backends cannot run.
    DBType = QStringLiteral("MS_SQL");
    qint64 n = 5;
    QString t;
    const bool ok = getXXNo(QStringLiteral("KL"), QStringLiteral("20260105"), n, t);
    SQLNow = sqlNow;
    DBType = dbType;
    EXPECT_FALSE(ok);
    EXPECT_EQ(n, 5);
    EXPECT_TRUE(errText().contains(QStringLiteral("(getNoNext)")));
    EXPECT_TRUE(logText().contains(QStringLiteral("GetNextXXNo:SQL編號程序錯誤-NoCode:KL/NoBy:20260105\r\n"))) << qPrintable(logText());
    // Unlike the table road, this road writes the log file line and the error record, but no
    // xxAPLOG row.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxAPLOG")), 0);
}

// On PostgreSQL a dropped getnonext makes the draw a run-time error, recorded under
// basADODB_getXXNo.
TEST_P(Numbering, AMissingNumberingFunctionIsARunTimeError) {
    if (!isPostgres()) GTEST_SKIP() << "PostgreSQL only";
    DBConn->execute(QStringLiteral("DROP FUNCTION getnonext(varchar, varchar)"));
    qint64 n = 0;
    QString t;
    EXPECT_FALSE(getXXNo(QStringLiteral("O"), QStringLiteral("20260105"), n, t));
    EXPECT_TRUE(errText().contains(QStringLiteral("(basADODB_getXXNo)")));
}

QDX_SCHEMA_DB_BACKENDS(Numbering);

} // namespace
