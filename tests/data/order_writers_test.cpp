// The order record writers on SQLite and PostgreSQL: round trips, the open
// business day, the stamps, identities, ServType kept by the line update,
// and numbers that are not numbers refused.
#include "support/schema_db.h"

#include "data/connection.h"
#include "data/order_writers.h"

using namespace qdx;
using qdxtest::SchemaDbTest;

namespace {

// Gives the tests the global connection as a reference.
class OrderWriters : public SchemaDbTest {
protected:
    DbConnection& db() { return *DBConn; }
};

// Builds a header with numbers given both as int and as text. CustCount01 is padded and the remark
// has outer blanks, quotes and statement text, which must come back verbatim once trimmed.
OrderHRec header(const QString& table) {
    OrderHRec h;
    h[OrderHRec::OPDate] = QString();                        // open business day
    h[OrderHRec::OrderPID] = table + QStringLiteral("-1");
    h[OrderHRec::OrderDate] = QStringLiteral("2026/12/14 18:05:09");
    h[OrderHRec::AreaNo] = QStringLiteral("2");
    h[OrderHRec::TblNo] = 12;
    h[OrderHRec::TblName] = table;
    h[OrderHRec::TblSeq] = QStringLiteral("1");
    h[OrderHRec::OrderAmt] = QStringLiteral("1250.5");
    h[OrderHRec::CheckNo] = QString();
    h[OrderHRec::CustTotal] = QStringLiteral("4");
    h[OrderHRec::CustCount01] = QStringLiteral(" 3 ");
    h[OrderHRec::ServID] = QStringLiteral("S1");
    h[OrderHRec::UserID] = QStringLiteral("amy");
    h[OrderHRec::Remark] = QStringLiteral("  靠窗'; DROP TABLE ORDERH; --  ");
    h[OrderHRec::POSID] = QStringLiteral("WS01");
    h[OrderHRec::StoreID] = QStringLiteral("S001");
    return h;
}

// Builds a line with a caller-chosen ServType. OrderDate holds only a date, which the database
// returns with a midnight time.
OrderIRec line(const QString& pid, const QString& time, const QString& servType) {
    OrderIRec i;
    i[OrderIRec::OrderPID] = pid;
    i[OrderIRec::OrderDate] = QStringLiteral("2026-12-14");
    i[OrderIRec::OrderTime] = time;
    i[OrderIRec::TblName] = QStringLiteral("A12");
    i[OrderIRec::TblSeq] = 1;
    i[OrderIRec::TypeNo] = 3;
    i[OrderIRec::ListNo] = 7;
    i[OrderIRec::ItemName] = QStringLiteral("牛肉麵");
    i[OrderIRec::Price] = 180;
    i[OrderIRec::Qty] = QStringLiteral("2");
    i[OrderIRec::Amt] = 360.0;
    i[OrderIRec::KPort] = QStringLiteral("K1");
    i[OrderIRec::ItemCode] = QStringLiteral("N001");
    i[OrderIRec::RefKPType] = QStringLiteral("HOT");
    i[OrderIRec::ServType] = servType;
    i[OrderIRec::FileDate] = QStringLiteral("not a date, never read");
    return i;
}

} // namespace

// ADD_ORDERH writes the new RNo back into slot 1, growing with each insert. It converts text
// numbers, stores the slash OrderDate in dash form, stamps FileDate and leaves UpdDate NULL.
TEST_P(OrderWriters, HeaderRoundTripKeepsTheOpenDayAndStampsFromTheDatabase) {
    OrderHRec a = header(QStringLiteral("A12"));
    OrderHRec b = header(QStringLiteral("B3"));
    ASSERT_TRUE(ADD_ORDERH(a, db()));
    ASSERT_TRUE(ADD_ORDERH(b, db()));
    const qint64 ra = a[OrderHRec::RNo].toLongLong(), rb = b[OrderHRec::RNo].toLongLong();
    EXPECT_GT(ra, 0);
    EXPECT_GT(rb, ra);

    RecordSet rs = db().query(QStringLiteral("SELECT * FROM ORDERH WHERE RNo = ?"), {ra});
    ASSERT_FALSE(rs.eof());
    EXPECT_TRUE(rs.isNull(QStringLiteral("OPDate")));
    EXPECT_EQ(rs.text(QStringLiteral("OrderPID")), QStringLiteral("A12-1"));
    EXPECT_EQ(rs.text(QStringLiteral("OrderDate")), QStringLiteral("2026-12-14 18:05:09"));
    EXPECT_EQ(rs.number(QStringLiteral("AreaNo")), 2);
    EXPECT_EQ(rs.number(QStringLiteral("TblNo")), 12);
    EXPECT_EQ(rs.number(QStringLiteral("OrderAmt")), 1250.5);
    EXPECT_EQ(rs.number(QStringLiteral("CustCount01")), 3);
    EXPECT_EQ(rs.number(QStringLiteral("CustCount02")), 0);          // empty number slot
    EXPECT_FALSE(rs.isNull(QStringLiteral("CheckNo")));              // empty text is '' not NULL
    EXPECT_EQ(rs.text(QStringLiteral("CheckNo")), QString());
    EXPECT_EQ(rs.text(QStringLiteral("Remark")), QStringLiteral("靠窗'; DROP TABLE ORDERH; --"));
    EXPECT_FALSE(rs.text(QStringLiteral("FileDate")).isEmpty());
    EXPECT_TRUE(rs.isNull(QStringLiteral("UpdDate")));
    const QString fileDate = rs.text(QStringLiteral("FileDate"));
    rs.close();

    // Closing the day: every column rewritten, FileDate kept, UpdDate stamped.
    a[OrderHRec::OPDate] = QStringLiteral("2026/12/14");
    a[OrderHRec::CheckNo] = QStringLiteral("C0001");
    a[OrderHRec::BillTime] = QStringLiteral("19:40");
    a[OrderHRec::OrderAmt] = 1300;
    // UPD_ORDERH rewrites the row of the record's RNo, keeping FileDate and stamping UpdDate.
    ASSERT_TRUE(UPD_ORDERH(a, db()));
    rs = db().query(QStringLiteral("SELECT * FROM ORDERH WHERE RNo = ?"), {ra});
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.text(QStringLiteral("OPDate")), QStringLiteral("2026-12-14"));
    EXPECT_EQ(rs.text(QStringLiteral("CheckNo")), QStringLiteral("C0001"));
    EXPECT_EQ(rs.number(QStringLiteral("OrderAmt")), 1300);
    EXPECT_EQ(rs.text(QStringLiteral("FileDate")), fileDate);
    EXPECT_FALSE(rs.text(QStringLiteral("UpdDate")).isEmpty());
    rs.close();
    // Only b's row still has no business day.
    EXPECT_EQ(db().query(QStringLiteral("SELECT count(*) AS n FROM ORDERH WHERE OPDate IS NULL")).number(QStringLiteral("n")), 1);
}

// UPD_ORDERI rewrites the other columns of a line but never ServType, so a line keeps its service
// type from insert.
TEST_P(OrderWriters, LineUpdateKeepsServTypeAndStampsUpdDate) {
    OrderIRec first = line(QStringLiteral("A12-1"), QStringLiteral("18:05"), QStringLiteral("外帶"));
    OrderIRec second = line(QStringLiteral("A12-1"), QStringLiteral("18:20"), QStringLiteral("內用"));
    ASSERT_TRUE(ADD_ORDERI(first, db()));
    ASSERT_TRUE(ADD_ORDERI(second, db()));
    // With a fresh table the two inserts get consecutive RNo values.
    EXPECT_EQ(second[OrderIRec::RNo].toLongLong(), first[OrderIRec::RNo].toLongLong() + 1);

    RecordSet rs = db().query(QStringLiteral("SELECT * FROM ORDERI WHERE RNo = ?"), {first[OrderIRec::RNo]});
    ASSERT_FALSE(rs.eof());
    EXPECT_TRUE(rs.isNull(QStringLiteral("OPDate")));
    EXPECT_TRUE(rs.isNull(QStringLiteral("UpdDate")));
    EXPECT_EQ(rs.text(QStringLiteral("ServType")), QStringLiteral("外帶"));
    EXPECT_EQ(rs.text(QStringLiteral("ItemName")), QStringLiteral("牛肉麵"));
    EXPECT_EQ(rs.number(QStringLiteral("Amt")), 360);
    EXPECT_EQ(rs.text(QStringLiteral("RefKPType")), QStringLiteral("HOT"));
    EXPECT_EQ(rs.text(QStringLiteral("OrderDate")), QStringLiteral("2026-12-14 00:00:00"));
    rs.close();

    first[OrderIRec::ServType] = QStringLiteral("內用");
    first[OrderIRec::KSMark] = QStringLiteral("0012");
    first[OrderIRec::RefCheckNo] = QStringLiteral("C0001");
    // Qty is now an int where the insert gave text. Both forms are accepted.
    first[OrderIRec::Qty] = 3;
    ASSERT_TRUE(UPD_ORDERI(first, db()));
    rs = db().query(QStringLiteral("SELECT * FROM ORDERI WHERE RNo = ?"), {first[OrderIRec::RNo]});
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.text(QStringLiteral("ServType")), QStringLiteral("外帶"));
    EXPECT_EQ(rs.text(QStringLiteral("KSMark")), QStringLiteral("0012"));
    EXPECT_EQ(rs.text(QStringLiteral("RefCheckNo")), QStringLiteral("C0001"));
    EXPECT_EQ(rs.number(QStringLiteral("Qty")), 3);
    EXPECT_FALSE(rs.text(QStringLiteral("UpdDate")).isEmpty());
    rs.close();
    // The other line is untouched.
    rs = db().query(QStringLiteral("SELECT * FROM ORDERI WHERE RNo = ?"), {second[OrderIRec::RNo]});
    EXPECT_TRUE(rs.isNull(QStringLiteral("UpdDate")));
    EXPECT_EQ(rs.number(QStringLiteral("Qty")), 2);
}

// A number slot holding text makes the write fail before any row is written. This holds for an
// update key too. The error record names the procedure and says "Type mismatch".
TEST_P(OrderWriters, NumberSlotHoldingTextRefusesTheRecord) {
    struct Case {
        const char* name;
        std::function<bool()> write;
        const char* proc;
        const char* table;
    };
    OrderHRec h = header(QStringLiteral("A12"));
    h[OrderHRec::TblNo] = QStringLiteral("A12");               // a table name in a number slot
    OrderIRec i = line(QStringLiteral("A12-1"), QStringLiteral("18:05"), QString());
    i[OrderIRec::Qty] = QStringLiteral("2 bowls");
    OrderHRec u = header(QStringLiteral("A12"));
    u[OrderHRec::RNo] = QStringLiteral("first");
    const Case cases[] = {
        {"header TblNo", [&] { return ADD_ORDERH(h, db()); }, "ADD_ORDERH", "ORDERH"},
        {"line Qty", [&] { return ADD_ORDERI(i, db()); }, "ADD_ORDERI:", "ORDERI"},
        {"update key", [&] { return UPD_ORDERH(u, db()); }, "UPD_ORDERH", "ORDERH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.write());
        EXPECT_TRUE(errText().contains(c.proc));
        EXPECT_TRUE(errText().contains("Type mismatch"));
        EXPECT_EQ(db().query(QStringLiteral("SELECT count(*) AS n FROM ") + QLatin1String(c.table)).number(QStringLiteral("n")), 0);
    }
    // header() never set RNo, and the refused insert wrote nothing back.
    EXPECT_TRUE(h[OrderHRec::RNo].isNull());                  // slot 1 unchanged
}

// A failed insert keeps the preset RNo of 77, writes the statement to the log and records the
// error under ADD_ORDERH.
TEST_P(OrderWriters, FailedInsertLogsTheStatementAndKeepsSlotOne) {
    db().execute(QStringLiteral("DROP TABLE ORDERH"));
    OrderHRec h = header(QStringLiteral("A12"));
    h[OrderHRec::RNo] = 77;
    EXPECT_FALSE(ADD_ORDERH(h, db()));
    EXPECT_EQ(h[OrderHRec::RNo].toInt(), 77);
    EXPECT_TRUE(logText().contains("INSERT INTO ORDERH"));
    EXPECT_TRUE(errText().contains("ADD_ORDERH"));
}

QDX_SCHEMA_DB_BACKENDS(OrderWriters);
