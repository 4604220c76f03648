// The SQL-literal CSV writers and the tab dump, on SQLite and PostgreSQL.
#include "support/backup_fixture.h"
#include "core/run_error.h"
#include "data/table_csv.h"

#include <QDateTime>
#include <QFile>

using namespace qdx;
using qdxtest::BackupDbTest;
using qdxtest::readAll;

namespace {

// Text is trimmed and quoted with apostrophes doubled, and null text is ''; dates are written as
// yyyy/MM/dd HH:mm:ss from a date-time, a date or SQLite's dash text, and Day drops the time; null
// dates are NULL; a number loses trailing zeros and null is 0; Other is written bare and null as
// nothing; ByValue follows the value's own type.
TEST(SqlLiteral, ValueClasses) {
    const QVariant nullText(QMetaType::fromType<QString>());
    struct Row {
        const char* name;
        QVariant value;
        ValueClass cls;
        const char* written;
    } rows[] = {
        {"text", QStringLiteral(" abc "), ValueClass::Text, "'abc'"},
        {"text with apostrophe and comma", QStringLiteral("it's, ok"), ValueClass::Text, "'it''s, ok'"},
        {"null text", nullText, ValueClass::Text, "''"},
        {"number in a text column", QVariant(12), ValueClass::Text, "'12'"},
        {"Chinese text", QStringLiteral("牛肉麵"), ValueClass::Text, "'牛肉麵'"},
        {"date and time", QDateTime(QDate(2020, 1, 5), QTime(13, 4, 5)), ValueClass::Date, "'2020/01/05 13:04:05'"},
        {"date text as SQLite keeps it", QStringLiteral("2020-01-05 13:04:05"), ValueClass::Date, "'2020/01/05 13:04:05'"},
        {"date alone", QDate(2020, 1, 5), ValueClass::Date, "'2020/01/05 00:00:00'"},
        {"business day with a stray time", QStringLiteral("2020-01-05 13:04:05"), ValueClass::Day, "'2020/01/05 00:00:00'"},
        {"null date", nullText, ValueClass::Date, "NULL"},
        {"null day", QVariant(), ValueClass::Day, "NULL"},
        {"date column holding no date", QStringLiteral("soon"), ValueClass::Date, "'soon'"},
        {"whole number", QVariant(100.0), ValueClass::Number, "100"},
        {"fraction", QVariant(12.5), ValueClass::Number, "12.5"},
        {"quarter", QVariant(0.25), ValueClass::Number, "0.25"},
        {"negative", QVariant(-80), ValueClass::Number, "-80"},
        {"numeric text with trailing zeros", QStringLiteral("12.50"), ValueClass::Number, "12.5"},
        {"null number", QVariant(), ValueClass::Number, "0"},
        {"other", QVariant(true), ValueClass::Other, "true"},
        {"null other", QVariant(), ValueClass::Other, ""},
        {"computed text", QStringLiteral("S01"), ValueClass::ByValue, "'S01'"},
        {"computed 0 as SeqCount", QVariant(qint64(0)), ValueClass::ByValue, "0"},
        {"computed null", QVariant(), ValueClass::ByValue, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(sqlLiteral(r.value, r.cls), QString::fromUtf8(r.written));
    }
    // A text that is no number in a Number column throws QdxError number 13 rather than writing
    // anything.
    try {
        sqlLiteral(QStringLiteral("abc"), ValueClass::Number);
        ADD_FAILURE() << "a text in a number column is an error";
    } catch (const QdxError& e) {
        EXPECT_EQ(e.number(), 13);
    }
}

TEST(SqlLiteral, SchemaKindsAndTheTableOfASelect) {
    EXPECT_EQ(classOfSchemaKind(QStringLiteral("T")), ValueClass::Text);
    EXPECT_EQ(classOfSchemaKind(QStringLiteral("M")), ValueClass::Text);
    EXPECT_EQ(classOfSchemaKind(QStringLiteral("D")), ValueClass::Day);
    EXPECT_EQ(classOfSchemaKind(QStringLiteral("DT")), ValueClass::Date);
    EXPECT_EQ(classOfSchemaKind(QStringLiteral("N")), ValueClass::Number);
    EXPECT_EQ(classOfSchemaKind(QStringLiteral("I")), ValueClass::Number);
    EXPECT_EQ(tableOfSelect(QStringLiteral("select a, b from OCHECK where x = 1")), QStringLiteral("OCHECK"));
    EXPECT_EQ(tableOfSelect(QStringLiteral("SELECT 1")), QString());
}

// out() names files under out/ in the test home, which SetUp creates before each test.
class TableCsv : public BackupDbTest {
protected:
    QString out(const QString& name) const { return home_.path(QStringLiteral("out/") + name); }
    void SetUp() override {
        BackupDbTest::SetUp();
        QDir().mkpath(home_.path(QStringLiteral("out")));
    }
};

TEST_P(TableCsv, WholeFileHeaderRowsAndEmptySets) {
    put("OCHECK", {{"OPDate", "2020-01-05"}, {"CheckDate", "2020-01-05 13:04:05"}, {"CheckNo", "C1"}, {"CheckAmt", 12.5},
                   {"Remark", "it's, ok"}, {"ShiftName", "晚班"}, {"Discount", null()}, {"VIPNo", null()}});
    const QString sql = QStringLiteral("SELECT RNo, CheckNo, CheckDate, OPDate, CheckAmt, Discount, Remark, VIPNo, ShiftName, RNo AS RNo "
                                       "FROM OCHECK ORDER BY RNo");
    RecordSet rs = DBConn->query(sql);
    // Writes a header and one row per record and reads the set to its end; the leading RNo column
    // is dropped while the later alias stays, null Discount is 0 and null VIPNo is '', OPDate is
    // written as a day at midnight, and the file is Big5 with CRLF ends.
    ASSERT_TRUE(SaveRST2CSV(rs, out("a.txt"), false, tableOfSelect(sql)));
    EXPECT_TRUE(rs.eof());
    // The first RNo goes; one in a later place stays; names as the schema
    // spells them on every database; a comma inside a text is not escaped.
    EXPECT_EQ(readAll(out("a.txt")), qdxtest::big5(QStringLiteral(
                                         "CheckNo,CheckDate,OPDate,CheckAmt,Discount,Remark,VIPNo,ShiftName,RNo\r\n"
                                         "'C1','2020/01/05 13:04:05','2020/01/05 00:00:00',12.5,0,'it''s, ok','','晚班',1\r\n")));

    // Appending adds a header and rows; a set at its end writes nothing.
    rs = DBConn->query(sql);
    // Appending adds a second header line ahead of its rows.
    ASSERT_TRUE(SaveRST2CSV(rs, out("a.txt"), true, QStringLiteral("OCHECK")));
    EXPECT_EQ(readAll(out("a.txt")).count("CheckNo,"), 2);
    const QByteArray before = readAll(out("a.txt"));
    RecordSet none = DBConn->query(QStringLiteral("SELECT * FROM OCHECK WHERE 1 = 0"));
    // An empty set returns false, leaves an existing file as it was and creates no new file.
    EXPECT_FALSE(SaveRST2CSV(none, out("a.txt")));
    EXPECT_EQ(readAll(out("a.txt")), before);
    none = DBConn->query(QStringLiteral("SELECT * FROM OCHECK WHERE 1 = 0"));
    EXPECT_FALSE(SaveRST2CSV(none, out("new.txt")));
    EXPECT_FALSE(QFile::exists(out("new.txt")));

    // An append switch given as false replaces the file; a character Big5
    // lacks becomes "?".
    DBConn->execute(QStringLiteral("UPDATE OCHECK SET Remark = ?"), {QStringLiteral("é😀")});
    rs = DBConn->query(QStringLiteral("SELECT rno, Remark FROM OCHECK"));
    ASSERT_TRUE(SaveRST2CSV(rs, out("a.txt"), false, QStringLiteral("OCHECK")));
    EXPECT_EQ(readAll(out("a.txt")), QByteArray("Remark\r\n'?\?'\r\n"));
    EXPECT_TRUE(errText().isEmpty()) << qPrintable(errText());
}

TEST_P(TableCsv, TitledBlocksIntoAnOpenFile) {
    put("KPORT", {{"KPort", "K1"}, {"KPortName", "廚房"}});
    // The blocks are written to the file object's device, and the file is read only after commit.
    auto file = openTextOut(out("dd.txt"), false);
    QIODevice* f = &file->device();
    RecordSet none = DBConn->query(QStringLiteral("SELECT KPort FROM KPORT WHERE 1 = 0"));
    // With no rows only the title line is written and false is returned; with rows the title, the
    // header and the rows follow.
    EXPECT_FALSE(SaveDDTable(QStringLiteral("TABLECSV_KPORT"), none, *f));   // the title alone
    RecordSet rs = DBConn->query(QStringLiteral("SELECT KPort, KPortName FROM KPORT"));
    EXPECT_TRUE(SaveDDTable(QStringLiteral("TABLECSV_KPORT"), rs, *f, QStringLiteral("KPORT")));
    rs = DBConn->query(QStringLiteral("SELECT KPort, KPortName FROM KPORT"));
    // Adds only the data row here, with no title or header, as the expected file shows; the empty
    // set after it writes nothing and returns false.
    EXPECT_TRUE(SaveDD_RSTData(rs, *f, true, QStringLiteral("KPORT")));
    none = DBConn->query(QStringLiteral("SELECT KPort FROM KPORT WHERE 1 = 0"));
    EXPECT_FALSE(SaveDD_RSTData(none, *f, false));
    file->commit();
    EXPECT_EQ(readAll(out("dd.txt")), qdxtest::big5(QStringLiteral("TABLECSV_KPORT\r\nTABLECSV_KPORT\r\nKPort,KPortName\r\n"
                                                                   "'K1','廚房'\r\n'K1','廚房'\r\n")));
}

// DumpTable writes tab-separated values with CRLF ends and no header; an empty table still
// succeeds with an empty file and reports the elapsed time through ms.
TEST_P(TableCsv, TabDump) {
    qint64 ms = -1;
    ASSERT_TRUE(DumpTable(DBConn.get(), QStringLiteral("KPORT"), out("empty.txt"), &ms));
    EXPECT_EQ(readAll(out("empty.txt")), QByteArray());
    EXPECT_GE(ms, 0);

    put("VCardLog", {{"TxnDept", null()}, {"TxnType", "ADD"}, {"CardNo", "V1"}, {"TxnDate", "2020-01-05 13:04:05"}, {"TxnAmt", 12.5},
                     {"Remark", "卡"}});
    ASSERT_TRUE(DumpTable(DBConn.get(), QStringLiteral("VCardLog"), out("dump.txt")));
    // No header, a NULL first value as an empty field (RNo is the first
    // column of the table, so the NULL sits second here).
    EXPECT_EQ(readAll(out("dump.txt")),
              qdxtest::big5(QStringLiteral("1\t\tADD\tV1\t2020/01/05 13:04:05\t12.5\t\t\t\t\t卡\t2026/01/05 21:00:00\t2026/01/05 21:30:00\r\n")));

    // A first column that is NULL writes an empty field instead of stopping.
    DBConn->execute(QStringLiteral("CREATE TABLE firstnull (a VARCHAR(10), b VARCHAR(10))"));
    DBConn->execute(QStringLiteral("INSERT INTO firstnull (a, b) VALUES (NULL, 'x')"));
    DBConn->execute(QStringLiteral("INSERT INTO firstnull (a, b) VALUES ('y', NULL)"));
    ASSERT_TRUE(DumpTable(DBConn.get(), QStringLiteral("firstnull"), out("fn.txt")));
    EXPECT_EQ(readAll(out("fn.txt")), QByteArray("\tx\r\ny\t\r\n"));

    // A table name that is not a plain name is refused.
    EXPECT_FALSE(DumpTable(DBConn.get(), QStringLiteral("KPORT; DROP TABLE KPORT"), out("bad.txt")));
    EXPECT_TRUE(errText().contains(QStringLiteral("DumpTable")));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM KPORT")), 0);
}

// Instantiates the parameterized TableCsv tests over the database backends.
QDX_SCHEMA_DB_BACKENDS(TableCsv);

} // namespace
