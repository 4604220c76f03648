// The connection layer, dialect values, record sets and generic routines,
// run once on SQLite and once on PostgreSQL from the same cases.
#include "common/bytes.h"
#include "core/cp950.h"
#include "core/log.h"
#include "common/conn_string.h"
#include "data/connection.h"
#include "common/credentials.h"
#include "data/dialect.h"
#include "data/generic_queries.h"
#include "data/schema.h"
#include "platform/settings_store.h"
#include "support/db_backends.h"
#include "support/test_database.h"
#include "support/test_home.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <limits>

#include <gtest/gtest.h>

using namespace qdx;
using qdxtest::TestDatabase;
using qdxtest::TestHome;

namespace {

// Reads the error file inside the test home and decodes it from CP950. Cases take its text before
// and after a call, then count the records that the call added.
QString errFileText(const TestHome& home) { return fromCp950(qdxtest::readAll(home.path(QStringLiteral("prog/QDXPrintSlip.Err")))); }

// --- cases that need no database ----------------------------------------------

struct DialectRow {
    // Each row holds the provider and connection text handed to dialectKey, then the four values
    // that dialectValues must return for that key. They are compared as exact strings, spaces
    // included.
    const char* provider;
    const char* text;
    const char* dbType;
    const char* sqlNow;
    const char* dateQuote;
    const char* newRNo;
};

// Rows 7 and 8 show that a database word found in the text overrides the provider. Rows 9 and 10
// show that a text starting with that word keeps the provider's dialect. Row 11 shows that an
// unknown provider falls to SQL_DB.
TEST(Dialect, KeyAndValuesFollowTheTable) {
    const DialectRow rows[] = {
        /* 0*/ {"SQLite3", "Provider=SQLite3;Data Source=a.db;", "SQLITE", "strftime('%Y-%m-%d %H:%M:%S' , 'now', 'localtime')", "'",
                " SELECT last_insert_rowid() AS NewRNo "},
        /* 1*/ {"SQLOLEDB", "Provider=SQLOLEDB;Data Source=x;", "MS_SQL", "getDate()", "'", " SELECT @@IDENTITY AS 'NewRNo' "},
        /* 2*/ {"SQLOLEDB.1", "Provider=SQLOLEDB.1;Data Source=x;", "MS_SQL", "getDate()", "'", " SELECT @@IDENTITY AS 'NewRNo' "},
        /* 3*/ {"MSDAORA", "Provider=MSDAORA;Data Source=x;", "ORACLE", "SYSDATE", "TO_DATE", " SELECT @@IDENTITY AS 'NewRNo' "},
        /* 4*/ {"MSDASQL", "DSN=shop;", "PG_SQL", "now()", "'", " SELECT lastval() AS NewRNo "},
        /* 5*/ {"Microsoft.Jet.OLEDB.4.0", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;", "ACCESS", "now()", "#",
                " SELECT @@IDENTITY AS 'NewRNo' "},
        /* 6*/ {"MSDASQL", "Driver={PostgreSQL Unicode};Server=h;", "PG_SQL", "now()", "'", " SELECT lastval() AS NewRNo "},
        /* 7*/ {"SQLOLEDB", "Driver={postgresql};", "PG_SQL", "now()", "'", " SELECT lastval() AS NewRNo "},   // the word wins over the provider
        /* 8*/ {"MSDASQL", "Driver={SQLite3 ODBC Driver};Database=a.db;", "SQLITE", "strftime('%Y-%m-%d %H:%M:%S' , 'now', 'localtime')",
                "'", " SELECT last_insert_rowid() AS NewRNo "},   // ODBC naming SQLite3
        /* 9*/ {"SQLOLEDB", "PostgreSQL", "MS_SQL", "getDate()", "'", " SELECT @@IDENTITY AS 'NewRNo' "},   // position 1 does not count
        /*10*/ {"MSDAORA", "SQLite3;x", "ORACLE", "SYSDATE", "TO_DATE", " SELECT @@IDENTITY AS 'NewRNo' "},   // position 1 does not count
        /*11*/ {"Other", "Provider=Other;", "SQL_DB", "getDate()", "'", " SELECT @@IDENTITY AS 'NewRNo' "},
        /*12*/ {"sqloledb", "Provider=sqloledb;", "MS_SQL", "getDate()", "'", " SELECT @@IDENTITY AS 'NewRNo' "},   // provider upper-cased
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const DialectRow& r = rows[i];
        // The key and the values are tested together. A change to either function shows up in the
        // same four comparisons.
        const DialectValues v = dialectValues(dialectKey(QString::fromUtf8(r.provider), QString::fromUtf8(r.text)));
        // Row 3's dateQuote is TO_DATE and row 5's is "#". So dateQuote is not always a single
        // quote character.
        EXPECT_EQ(v.dbType, QString::fromUtf8(r.dbType)) << "row " << i;
        EXPECT_EQ(v.sqlNow, QString::fromUtf8(r.sqlNow)) << "row " << i;
        EXPECT_EQ(v.dateQuote, QString::fromUtf8(r.dateQuote)) << "row " << i;
        EXPECT_EQ(v.sqlNewRNo, QString::fromUtf8(r.newRNo)) << "row " << i;
    }
}

// Each pair is an input and the exact string expected once every password item, with its
// separator, is removed. Keys match in any case. Values may be bare, braced, double-quoted or
// single-quoted. A nested connection string inside another item's value is cleaned as well.
TEST(ConnString, PasswordItemsAreHiddenInAnyCaseAndForm) {
    const std::pair<const char*, const char*> rows[] = {
        {"Provider=SQLOLEDB;Data Source=s;Password=Secr3t;", "Provider=SQLOLEDB;Data Source=s;"},
        {"Server=h;PWD=Secr3t;Uid=u", "Server=h;Uid=u"},
        {"Server=h; pwd = Secr3t ;Uid=u;", "Server=h;Uid=u;"},
        {"Server=h;Pwd={Se;cr3t};Uid=u;", "Server=h;Uid=u;"},   // a braced password with ";" goes whole
        {"Server=h;Pwd=\"S\"\"e;cr3t\";Uid=u", "Server=h;Uid=u"},  // a doubled quote does not end the value
        {"Data Source=a.mdb;jet oledb:database password=Secr3t;", "Data Source=a.mdb;"},
        {"Data Source=a.mdb;Jet OLEDB:Database Password=;", "Data Source=a.mdb;"},
        {"PASSWORD=Secr3t", ""},
        {"Provider=SQLite3;Data Source=a.db;", "Provider=SQLite3;Data Source=a.db;"},
        {"Data Source=a.mdb;Jet OLEDB:New Database Password=Secr3t;", "Data Source=a.mdb;"},
        {"Data Source=x{;Pwd=Secr3t;Uid=u", "Data Source=x{;Uid=u"},   // a brace inside a value opens nothing
        // A password inside another item's quoted or braced connection string.
        {"Provider=MSDASQL;Extended Properties=\"DSN=pos;PWD=Secr3t;UID=u\";", "Provider=MSDASQL;Extended Properties=\"DSN=pos;UID=u\";"},
        {"Provider=MSDASQL;Extended Properties={DSN=pos;Pwd='Se;cr3t'}", "Provider=MSDASQL;Extended Properties={DSN=pos}"},
        {"Provider=MSDASQL;Extended Properties=\"DSN=pos;UID=u\"", "Provider=MSDASQL;Extended Properties=\"DSN=pos;UID=u\""},
        // A doubled quote anywhere inside the quoted string keeps its password hidden.
        {"Provider=MSDASQL;Extended Properties=\"DSN=pos;PWD=Se\"\"cr3t\"", "Provider=MSDASQL;Extended Properties=\"DSN=pos\""},
        {"Provider=MSDASQL;Extended Properties=\"DSN=a\"\"b;PWD=Secr3t\"", "Provider=MSDASQL;Extended Properties=\"DSN=a\"\"b\""},
        {"Provider=MSDASQL;Extended Properties='DSN=pos;PWD=Se''cr3t;UID=u'", "Provider=MSDASQL;Extended Properties='DSN=pos;UID=u'"},
    };
    // The exact match alone would pass if an expected string were mistyped to keep a piece of the
    // secret. The second check forbids "Secr3t" in any letter case.
    for (const auto& [in, out] : rows) {
        EXPECT_EQ(HidePassword(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
        EXPECT_FALSE(HidePassword(QString::fromUtf8(in)).contains(QStringLiteral("Secr3t"), Qt::CaseInsensitive)) << in;
    }
    // Only whole key names count. PassWord with an empty value is a password item, while
    // PasswordHint is not.
    EXPECT_TRUE(hasPasswordItem(QStringLiteral("a=1;PassWord=;")));
    EXPECT_TRUE(hasPasswordItem(QStringLiteral("a=1;pwd=x")));
    EXPECT_FALSE(hasPasswordItem(QStringLiteral("a=1;PasswordHint=x")));
}

// connValueText writes a value so that connValue reads it back unchanged and HidePassword removes
// it along with its item.
TEST(ConnString, WrittenPasswordsReadBackWholeAndHideWhole) {
    // Whatever a stored password holds, the item written for it reads back
    // as that password and goes whole out of what is logged.
    const char* passwords[] = {"Secr3t", "Se;cr3t", "Se}cr3t", "Se};cr3t", " Secr3t ", "\"Secr3t", "'Secr3t", "Se{cr3t",
                               "Se};\"cr3t", "Se}\"'cr3t", "S}\"\"';e\"", "\"Se}'cr3t\""};
    for (const char* p : passwords) {
        const QString pw = QString::fromUtf8(p);
        // Uid follows the password so that a quoted value swallowing the next item would fail the
        // Uid check.
        const QString s = QStringLiteral("Server=h;Password=") + connValueText(pw) + QStringLiteral(";Uid=u;");
        // connValue returns an optional, and value_or turns a missing item into an empty string
        // that fails the comparison.
        EXPECT_EQ(connValue(s, {QStringLiteral("Password")}).value_or(QString()), pw) << s.toStdString();
        EXPECT_EQ(connValue(s, {QStringLiteral("Uid")}).value_or(QString()), QStringLiteral("u")) << s.toStdString();
        EXPECT_EQ(HidePassword(s), QStringLiteral("Server=h;Uid=u;")) << s.toStdString();
    }
    // A plain value is written bare, while one holding ";" is wrapped in braces: "Se;cr3t" becomes
    // "{Se;cr3t}".
    EXPECT_EQ(connValueText(QStringLiteral("Secr3t")), QStringLiteral("Secr3t"));
    EXPECT_EQ(connValueText(QStringLiteral("Se;cr3t")), QStringLiteral("{Se;cr3t}"));
}

TEST(ConnString, FormsResolveToDrivers) {
    TestHome home;
    // A relative SQLite Data Source is resolved against the test home's data folder. Both sides
    // pass through absoluteFilePath so that separator or relative forms do not matter.
    ConnTarget t = resolveConnString(QStringLiteral("Provider=SQLite3;Data Source=QDX6.db;"));
    EXPECT_EQ(t.kind, DbKind::SQLite);
    EXPECT_EQ(QFileInfo(t.database).absoluteFilePath(), QFileInfo(home.dat() + QStringLiteral("/QDX6.db")).absoluteFilePath());
    // An absolute Database path in the ODBC form is kept as given.
    t = resolveConnString(QStringLiteral("Driver={SQLite3 ODBC Driver};Database=/tmp/x.db;"));
    EXPECT_EQ(t.kind, DbKind::SQLite);
    EXPECT_EQ(t.database, QStringLiteral("/tmp/x.db"));
    // In the ODBC-style PostgreSQL form, each item lands in its own field and Port is read as a
    // number.
    t = resolveConnString(QStringLiteral("Driver={PostgreSQL Unicode};Server=db1;Port=5433;Database=shop;Uid=pos;Pwd=p;Schema=s1;"));
    EXPECT_EQ(t.kind, DbKind::PostgreSQL);
    EXPECT_EQ(t.host, QStringLiteral("db1"));
    EXPECT_EQ(t.port, 5433);
    EXPECT_EQ(t.database, QStringLiteral("shop"));
    EXPECT_EQ(t.user, QStringLiteral("pos"));
    EXPECT_EQ(t.password, QStringLiteral("p"));
    EXPECT_EQ(t.schema, QStringLiteral("s1"));
    // The provider form uses the Host and User ID spellings and gives the same PostgreSQL target.
    t = resolveConnString(QStringLiteral("Provider=PostgreSQL;Host=db1;Database=shop;User ID=pos;Password=p;"));
    EXPECT_EQ(t.kind, DbKind::PostgreSQL);
    EXPECT_EQ(t.user, QStringLiteral("pos"));
    // SQL Server resolves to an ODBC target whose database field holds a FreeTDS string.
    // "mssql,1444" splits into SERVER and PORT, and the password is written braced.
    t = resolveConnString(QStringLiteral("Provider=SQLOLEDB;Data Source=mssql,1444;Initial Catalog=shop;User ID=sa;Password=p;"));
    EXPECT_EQ(t.kind, DbKind::Odbc);
    EXPECT_TRUE(t.database.contains(QStringLiteral("DRIVER={FreeTDS};SERVER=mssql;PORT=1444;DATABASE=shop;UID=sa;PWD={p};")));
    // A "}" or ";" in a value stays inside it: the driver gets the password
    // whole and no item of the caller's making.
    t = resolveConnString(QStringLiteral("Provider=SQLOLEDB;Data Source=mssql;Initial Catalog={shop;SERVER=evil};User ID=sa;Password={a}b};"));
    // The catalog value holding ";" stays braced as one DATABASE value. The password read from
    // "{a}b}" is a}b, written back with its "}" doubled as {a}}b}.
    EXPECT_TRUE(t.database.contains(QStringLiteral(";DATABASE={shop;SERVER=evil};UID=sa;PWD={a}}b};"))) << t.database.toStdString();

    // Jet, Oracle and an empty string must each raise QdxError with a description rather than
    // resolve.
    const char* refused[] = {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;", "Provider=MSDAORA;Data Source=orcl;", ""};
    for (const char* s : refused) {
        try {
            resolveConnString(QString::fromUtf8(s));
            // This line runs only when resolveConnString returned instead of raising.
            ADD_FAILURE() << "accepted: " << s;
        } catch (const QdxError& e) {
            EXPECT_FALSE(e.description().isEmpty());
        }
    }
    try {
        // The Jet refusal is checked again for its wording, which names the platform as the
        // reason.
        resolveConnString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;"));
    } catch (const QdxError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("not supported on this platform")));
    }
    // A search path is a plain name, never SQL.
    EXPECT_THROW(resolveConnString(QStringLiteral("Driver={PostgreSQL};Server=h;Schema=a\"; DROP SCHEMA x;")), QdxError);
}

// Passwords live in a credentials file that only its owner may read or write. A value left
// scrambled in the settings store is moved into that file by its first take.
TEST(Credentials, PrivateFileOnlyAndOldScrambledValueMovesOnce) {
    TestHome home;
    // The log paths point into the temporary home so that anything these calls record stays inside
    // it.
    ErrFilePath = home.path(QStringLiteral("prog/QDXPrintSlip.Err"));
    LogFilePath = home.path(QStringLiteral("prog/QDXPrintSlip.log"));
    ASSERT_TRUE(storeDbPassword(QStringLiteral("GCNT"), QStringLiteral("pa;ss=wd")));
    // The group and other read/write bits are masked out. The result must be the empty set, so
    // only owner bits may be set on the file.
    EXPECT_EQ(QFileInfo(credentialsFilePath()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                                                QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_EQ(storedDbPassword(QStringLiteral("GCNT")).value_or(QString()), QStringLiteral("pa;ss=wd"));
    // Granting read access to others makes storedDbPassword return nothing. The owner-only mode is
    // then restored for the rest of the case.
    QFile::setPermissions(credentialsFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    EXPECT_FALSE(storedDbPassword(QStringLiteral("GCNT")).has_value());   // readable by others: ignored
    QFile::setPermissions(credentialsFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const QString kit = identityKitApp();
    // An old-style password, scrambled with Encrypt under the kit application's DBPWD section for
    // key POS.
    SaveSetting(kit, QStringLiteral("DBPWD"), QStringLiteral("POS"), Encrypt(QStringLiteral("oldpw"), kit));
    // The take decrypts and returns the value, clears it from the settings store and stores it as
    // a credential. A second take finds nothing to move.
    EXPECT_EQ(takeScrambledDbPassword(QStringLiteral("POS")).value_or(QString()), QStringLiteral("oldpw"));
    EXPECT_EQ(GetSetting(kit, QStringLiteral("DBPWD"), QStringLiteral("POS")), QString());   // gone from the settings store
    EXPECT_EQ(storedDbPassword(QStringLiteral("POS")).value_or(QString()), QStringLiteral("oldpw"));
    EXPECT_FALSE(takeScrambledDbPassword(QStringLiteral("POS")).has_value());
}

// --- one suite, two databases -----------------------------------------------------

class DbLayer : public qdxtest::BackendTest {
protected:
    // Each case starts on a fresh test database for the backend given by GetParam. A backend that
    // cannot be reached skips the case, with its reason, instead of failing it.
    void SetUp() override {
        db_ = std::make_unique<TestDatabase>(GetParam());
        if (!db_->available()) GTEST_SKIP() << qPrintable(db_->whyNot());
        ErrFilePath = home_.path(QStringLiteral("prog/QDXPrintSlip.Err"));
        LogFilePath = home_.path(QStringLiteral("prog/QDXPrintSlip.log"));
        // On a failed connect, the error file's text becomes the failure message.
        ASSERT_TRUE(ConnectADO(db_->connString(), DBConn)) << qPrintable(errFileText(home_));
        // This is called after the connect so that the dialect values read by addRow and the cases
        // below (SQLNow, DateQuote, SQLNewRNo) match the open connection.
        SetDBType(DBConn.get(), db_->connString());
        // RNo is an identity column in each backend's own syntax. The dates are DATE and
        // TIMESTAMP(0) on PostgreSQL but TEXT on SQLite, and TIMESTAMP(0) keeps whole seconds
        // only.
        DBConn->execute(QStringLiteral("CREATE TABLE T1 (RNo INTEGER %1, Name VARCHAR(60), Qty NUMERIC, OPDate %2, FileDate %3)")
                            .arg(db_->isPostgres() ? QStringLiteral("GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                                                   : QStringLiteral("PRIMARY KEY AUTOINCREMENT"),
                                 db_->isPostgres() ? QStringLiteral("DATE") : QStringLiteral("TEXT"),
                                 db_->isPostgres() ? QStringLiteral("TIMESTAMP(0)") : QStringLiteral("TEXT")));
    }
    // The shared connection is released before the test database it was opened on.
    void TearDown() override {
        DBConn.reset();
        db_.reset();
    }
    // RNo is left to the identity and FileDate is spliced in as the dialect's SQLNow expression.
    // Only the name and quantity are bound. The return value is the new RNo reported by
    // insertNewRNo.
    qint64 addRow(const QString& name, const QVariant& qty = 1) {
        return DBConn->insertNewRNo(QStringLiteral("INSERT INTO T1 (Name, Qty, FileDate) VALUES (?, ?, ") + SQLNow + QLatin1Char(')'),
                                    {name, qty});
    }
    // Counts every row of T1 through the generic count routine.
    qint64 rows() { return GetRecCount(QStringLiteral("SELECT * FROM T1")); }

    // Declared before db_, so the home is built first and destroyed after the database object.
    TestHome home_;
    std::unique_ptr<TestDatabase> db_;
};

TEST_P(DbLayer, DialectOfTheOpenConnection) {
    EXPECT_EQ(DBType, db_->isPostgres() ? QStringLiteral("PG_SQL") : QStringLiteral("SQLITE"));
    EXPECT_EQ(DateQuote, QStringLiteral("'"));
    // SQLNow is valid SQL on the database it was chosen for.
    RecordSet rs = DBConn->query(QStringLiteral("SELECT ") + SQLNow + QStringLiteral(" AS t"));
    ASSERT_FALSE(rs.eof());
    EXPECT_FALSE(rs.text(QStringLiteral("T")).isEmpty());
    EXPECT_TRUE(GetDBServerDate().toDateTime().isValid());
    // With the default limit the size check passes, and with a limit of 0 it fails.
    EXPECT_TRUE(CheckDBSizeMB());
    EXPECT_FALSE(CheckDBSizeMB(0));
}

TEST_P(DbLayer, NewIdentitiesAndAffectedRowCounts) {
    const qint64 a = addRow(QStringLiteral("a"));
    const qint64 b = addRow(QStringLiteral("b"));
    EXPECT_GT(a, 0);
    // On a fresh table, two inserts in a row get consecutive numbers.
    EXPECT_EQ(b, a + 1);
    // The dialect's identity query agrees with the insert's own answer.
    RecordSet rs = DBConn->query(SQLNewRNo);
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(static_cast<qint64>(rs.number(QStringLiteral("NewRNo"))), b);
    rs.close();
    addRow(QStringLiteral("c"), 5);
    // Rows a and b have Qty 1 and c has 5, so "Qty < 3" matches exactly two rows.
    EXPECT_EQ(DBConn->execute(QStringLiteral("UPDATE T1 SET Qty = Qty + 1 WHERE Qty < ?"), {3}), 2);
    EXPECT_EQ(DBConn->execute(QStringLiteral("UPDATE T1 SET Qty = 0 WHERE Name = ?"), {QStringLiteral("nobody")}), 0);
    // A statement without parameters still reports its affected count, here all three rows.
    EXPECT_EQ(DBConn->execute(QStringLiteral("DELETE FROM T1")), 3);
    // A failing insert raises and leaves the error in the collection.
    EXPECT_THROW(DBConn->insertNewRNo(QStringLiteral("INSERT INTO NoSuchTable (x) VALUES (?)"), {1}), QdxError);
    // Besides raising, the failure is kept in the connection's error collection.
    EXPECT_FALSE(DBConn->errors().empty());
}

TEST_P(DbLayer, BulkInsertSpansStatementsAndChecksItsInput) {
    QList<QVariantList> many;
    // The rows are named n0 to n1200, each with Qty equal to its index. That is enough rows for
    // insertRows to spread them over more than one statement.
    for (int i = 0; i < 1201; ++i) many.append({QStringLiteral("n%1").arg(i), i});
    EXPECT_EQ(DBConn->insertRows(QStringLiteral("T1"), {QStringLiteral("Name"), QStringLiteral("Qty")}, many), 1201);
    // The very last row arrives with its own quantity, so the tail of the final statement is not
    // dropped or shifted.
    EXPECT_EQ(GetRecCount(QStringLiteral("SELECT * FROM T1 WHERE Name = ? AND Qty = ?"), {QStringLiteral("n1200"), 1200}), 1);
    // A row shorter than the column list is refused, and so is a column name that is not a plain
    // name.
    EXPECT_THROW(DBConn->insertRows(QStringLiteral("T1"), {QStringLiteral("Name"), QStringLiteral("Qty")}, {{QStringLiteral("short")}}), QdxError);
    EXPECT_THROW(DBConn->insertRows(QStringLiteral("T1"), {QStringLiteral("Name) VALUES ('x'); --")}, {{QStringLiteral("x")}}), QdxError);
    // Neither refused call added a row, so the count is still 1201.
    EXPECT_EQ(rows(), 1201);
}

TEST_P(DbLayer, RecordSetReadsNamesInAnyCaseAndNullAsEmpty) {
    // The first row has a typed NULL name, a fractional quantity, a QDate and a QDateTime, all
    // bound as parameters.
    DBConn->execute(QStringLiteral("INSERT INTO T1 (Name, Qty, OPDate, FileDate) VALUES (?, ?, ?, ?)"),
                    {QVariant(QMetaType::fromType<QString>()), 12.5, QDate(2023, 6, 13), QDateTime(QDate(2023, 6, 13), QTime(14, 5, 9))});
    DBConn->execute(QStringLiteral("INSERT INTO T1 (Name, Qty) VALUES (?, ?)"), {QStringLiteral(""), 3});
    RecordSet rs = DBConn->query(QStringLiteral("SELECT RNo, Name, Qty, OPDate, FileDate FROM T1 ORDER BY RNo"));
    ASSERT_FALSE(rs.eof());
    // Field names match regardless of case.
    EXPECT_TRUE(rs.hasField(QStringLiteral("NAME")));
    EXPECT_TRUE(rs.hasField(QStringLiteral("name")));
    // A NULL reads as isNull, and text() turns it into an empty string.
    EXPECT_TRUE(rs.isNull(QStringLiteral("Name")));
    EXPECT_EQ(rs.text(QStringLiteral("Name")), QString());
    EXPECT_EQ(rs.text(QStringLiteral("qty")), QStringLiteral("12.5"));
    // Dates read as yyyy-MM-dd and timestamps as yyyy-MM-dd HH:mm:ss on both backends, whatever
    // the column type.
    EXPECT_EQ(rs.text(QStringLiteral("OpDate")), QStringLiteral("2023-06-13"));
    EXPECT_EQ(rs.text(QStringLiteral("filedate")), QStringLiteral("2023-06-13 14:05:09"));
    // An unknown column raises rather than reading as empty.
    EXPECT_THROW(rs.value(QStringLiteral("NoSuchColumn")), QdxError);
    rs.moveNext();
    ASSERT_FALSE(rs.eof());
    EXPECT_FALSE(rs.isNull(QStringLiteral("Name")));   // an empty text stays empty text, not NULL
    EXPECT_EQ(rs.text(QStringLiteral("Qty")), QStringLiteral("3"));
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    // Stepping past the end raises instead of leaving the set at EOF.
    EXPECT_THROW(rs.moveNext(), QdxError);
}

// The kitchen prints walk a static set of a round's lines: last row for the
// count, back to the first, previous rows, and an UPDATE of each line while
// the set is open.
TEST_P(DbLayer, StaticRecordSetMovesBothWaysWhileTheConnectionUpdates) {
    // Three rows, a, b and c, in RNo order.
    for (const char* n : {"a", "b", "c"}) addRow(QString::fromLatin1(n));
    RecordSet rs = DBConn->queryStatic(QStringLiteral("SELECT RNo, Name FROM T1 ORDER BY RNo"));
    // queryStatic opens on the first row, so it is not at BOF.
    ASSERT_TRUE(rs.isStatic());
    EXPECT_FALSE(rs.bof());
    rs.moveLast();
    EXPECT_EQ(rs.text(QStringLiteral("Name")), QStringLiteral("c"));
    // Only a static set knows its count; a forward set reports -1, as checked further down.
    EXPECT_EQ(rs.recordCount(), 3);
    rs.movePrevious();
    EXPECT_EQ(rs.text(QStringLiteral("Name")), QStringLiteral("b"));
    rs.moveFirst();
    QStringList seen;
    // Each row is updated through the connection while the set stays open. The set still yields a,
    // b, c in order, and each UPDATE hits exactly one row.
    for (; !rs.eof(); rs.moveNext()) {
        seen << rs.text(QStringLiteral("Name"));
        EXPECT_EQ(DBConn->execute(QStringLiteral("UPDATE T1 SET Qty = 9 WHERE RNo = ?"), {rs.value(QStringLiteral("RNo"))}), 1);
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(GetRecCount(QStringLiteral("SELECT * FROM T1 WHERE Qty = 9")), 3);
    // From EOF one step back is the last row; from the first row one step
    // back is BOF, where nothing can be read and no further step back taken.
    rs.movePrevious();
    // After the loop the set is at EOF.
    EXPECT_EQ(rs.text(QStringLiteral("Name")), QStringLiteral("c"));
    rs.moveFirst();
    rs.movePrevious();
    EXPECT_TRUE(rs.bof());
    EXPECT_THROW(rs.value(QStringLiteral("Name")), QdxError);
    EXPECT_THROW(rs.movePrevious(), QdxError);
    // From BOF, one step forward lands on the first row again.
    rs.moveNext();
    EXPECT_EQ(rs.text(QStringLiteral("Name")), QStringLiteral("a"));

    // An empty set is at BOF and EOF; moving to its first or last row fails.
    RecordSet none = DBConn->queryStatic(QStringLiteral("SELECT Name FROM T1 WHERE Name = ?"), {QStringLiteral("z")});
    // The empty set is at BOF and EOF at the same time, with a count of 0.
    EXPECT_TRUE(none.bof());
    EXPECT_TRUE(none.eof());
    EXPECT_EQ(none.recordCount(), 0);
    EXPECT_THROW(none.moveLast(), QdxError);
    EXPECT_THROW(none.moveFirst(), QdxError);
    // A forward-only set cannot go back and does not know its count.
    RecordSet forward = DBConn->query(QStringLiteral("SELECT Name FROM T1"));
    // -1 means the count is unknown. Moving back or to the first row raises instead of rereading.
    EXPECT_EQ(forward.recordCount(), -1);
    EXPECT_THROW(forward.movePrevious(), QdxError);
    EXPECT_THROW(forward.moveFirst(), QdxError);
    // A failing statement raises as query does.
    EXPECT_THROW(DBConn->queryStatic(QStringLiteral("SELECT Nope FROM T1")), QdxError);
}

// A row that fails while the rows are read (here a value whose absolute
// value is out of range) fails the query: the rows before it are not handed
// over as if they were all.
TEST_P(DbLayer, RowThatFailsWhileReadFailsTheWholeSet) {
    // The third row stores the smallest 64-bit value, whose absolute value has no 64-bit form.
    // Rows 1 and 2 give 1 and 2, and row 3 makes abs fail.
    const qint64 lowest = std::numeric_limits<qint64>::min();
    for (const QVariant& q : {QVariant(qint64(1)), QVariant(qint64(2)), QVariant(lowest)})
        DBConn->execute(QStringLiteral("INSERT INTO T1 (Name, Qty) VALUES ('x', ?)"), {q});
    const QString sql = QStringLiteral("SELECT Name, abs(CAST(Qty AS BIGINT)) AS A FROM T1 ORDER BY RNo");
    // A static query reads every row before returning, so it raises outright and hands over no
    // partial set.
    EXPECT_THROW(DBConn->queryStatic(sql), QdxError);
    // Walked forward, the set fails at that row instead of ending there.
    QStringList read;
    // Forward reading collects each row as it comes, and the raise leaves the loop with whatever
    // was read before the bad row.
    EXPECT_THROW(
        {
            for (RecordSet rs = DBConn->query(sql); !rs.eof(); rs.moveNext()) read << rs.text(QStringLiteral("A"));
        },
        QdxError);
    // PostgreSQL fails the statement itself; SQLite reads the rows before.
    EXPECT_EQ(read, db_->isPostgres() ? QStringList() : (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST_P(DbLayer, OutsideValuesAreStoredAsText) {
    const QString evil = QStringLiteral("'; DROP TABLE T1; --");
    const QString quote = QStringLiteral("O'Neil");
    // Both names are bound by addRow, so the quote and the DROP text are stored as plain
    // characters.
    addRow(evil);
    addRow(quote);
    RecordSet rs;
    // When a record set is passed, a match leaves it on the found row; without one, only found or
    // not is reported.
    ASSERT_TRUE(QryByKeyText(QStringLiteral("T1"), QStringLiteral("Name"), evil, &rs));
    EXPECT_EQ(rs.text(QStringLiteral("Name")), evil);
    EXPECT_TRUE(QryByKeyText(QStringLiteral("T1"), QStringLiteral("Name"), quote));
    // The blanks around the key are trimmed, so this finds the row stored as "O'Neil".
    EXPECT_TRUE(QryByKeyText(QStringLiteral("T1"), QStringLiteral("Name"), QStringLiteral("  O'Neil ")));   // trimmed as the literal form was
    // Only blanks are trimmed: a full-width blank or a line end belongs to the key.
    const QString wide = QStringLiteral("外帶\u3000"), crlf = QStringLiteral("A\r\n");
    addRow(wide);
    addRow(crlf);
    // The trailing ideographic space is part of the stored key, so only the exact text finds it.
    EXPECT_TRUE(QryByKeyText(QStringLiteral("T1"), QStringLiteral("Name"), wide));
    EXPECT_FALSE(QryByKeyText(QStringLiteral("T1"), QStringLiteral("Name"), QStringLiteral("外帶")));
    // DelByKey, DelByPKey and getRec also take the key as a bound value.
    EXPECT_TRUE(DelByKey(QStringLiteral("T1"), QStringLiteral("Name"), crlf));
    EXPECT_TRUE(DelByPKey(QStringLiteral("T1"), QStringLiteral("Name"), wide));
    EXPECT_TRUE(getRec(QStringLiteral("T1"), QStringLiteral("Name = ?"), rs, {evil}));
    EXPECT_TRUE(DelByKey(QStringLiteral("T1"), QStringLiteral("Name"), evil));
    // Four rows went in (evil, quote, wide, crlf) and crlf, wide and evil were deleted, leaving
    // only the quote row.
    EXPECT_EQ(rows(), 1);   // the table is still there, one row gone
    // Names are the program's own and must be plain names.
    EXPECT_FALSE(QryByKeyText(QStringLiteral("T1; DROP TABLE T1"), QStringLiteral("Name"), quote));
    // The table name carrying a second statement was refused before any SQL ran, so the count is
    // unchanged.
    EXPECT_EQ(rows(), 1);
}

TEST_P(DbLayer, GenericRoutinesRefuseNonNumbersAndRunNoSql) {
    const qint64 a = addRow(QStringLiteral("a"));
    addRow(QStringLiteral("b"));
    RecordSet rs;
    // Each case is text given where a row number is expected, with whether it should find a row.
    // Every case here expects false.
    struct Row {
        const char* value;
        bool found;
    } rowsCase[] = {{"1 OR 1=1", false}, {"abc", false}, {"", false}, {"nan", false}, {"inf", false}};
    // None of these is a plain number (a SQL tail, letters, empty, nan, inf). Each one goes to
    // three routines that must refuse it.
    for (const Row& r : rowsCase) {
        // Comparing counts per routine name shows that each refusal adds exactly one error record.
        const QString before = errFileText(home_);
        EXPECT_EQ(getRecByRNo(QStringLiteral("T1"), QString::fromUtf8(r.value), rs), r.found) << r.value;
        EXPECT_FALSE(QryByKey(QStringLiteral("T1"), QStringLiteral("RNo"), QString::fromUtf8(r.value), rs)) << r.value;
        EXPECT_FALSE(DelByRNo(QStringLiteral("T1"), QString::fromUtf8(r.value))) << r.value;
        // Each refusal leaves its own record.
        const QString after = errFileText(home_);
        for (const char* proc : {"(getRecByRNo)", "(QryByKey)", "(DelByRNo)"})
            EXPECT_EQ(after.count(QLatin1String(proc)), before.count(QLatin1String(proc)) + 1) << r.value << " " << proc;
    }
    // No refusal deleted anything: both rows remain.
    EXPECT_EQ(rows(), 2);
    const QString err = errFileText(home_);
    EXPECT_TRUE(err.contains(QStringLiteral("(getRecByRNo)")));
    EXPECT_TRUE(err.contains(QStringLiteral("(QryByKey)")));
    EXPECT_TRUE(err.contains(QStringLiteral("(DelByRNo)")));

    // The same routines accept a real row number, whether given as text or as a number.
    EXPECT_TRUE(getRecByRNo(QStringLiteral("T1"), QString::number(a), rs));
    EXPECT_EQ(rs.text(QStringLiteral("Name")), QStringLiteral("a"));
    EXPECT_TRUE(QryByKey(QStringLiteral("T1"), QStringLiteral("RNo"), a, rs));
    // A fraction finds no whole row number, on no database (none rounds it).
    EXPECT_FALSE(getRecByRNo(QStringLiteral("T1"), QString::number(a) + QStringLiteral(".5"), rs));
    EXPECT_FALSE(QryByKey(QStringLiteral("T1"), QStringLiteral("RNo"), a + 0.5, rs));
    EXPECT_FALSE(DelByRNo(QStringLiteral("T1"), a + 0.5));
    // 0 is refused as a row number. 99999 is a number but matches no row. Only a deletes, leaving
    // one row.
    EXPECT_FALSE(DelByRNo(QStringLiteral("T1"), 0));        // below 1: nothing runs
    EXPECT_FALSE(DelByRNo(QStringLiteral("T1"), 99999));    // no such row
    EXPECT_TRUE(DelByRNo(QStringLiteral("T1"), a));
    EXPECT_EQ(rows(), 1);
    // A fractional key still finds its fraction.
    addRow(QStringLiteral("c"), 2.5);
    EXPECT_TRUE(QryByKey(QStringLiteral("T1"), QStringLiteral("Qty"), QStringLiteral("2.5"), rs));
    EXPECT_EQ(rs.text(QStringLiteral("Name")), QStringLiteral("c"));
}

TEST_P(DbLayer, CountsNextRowNumberAndClearing) {
    EXPECT_EQ(GetNextRNo(QStringLiteral("T1")), 0);   // empty: Max is NULL
    const QString before = errFileText(home_);
    // A missing table also gives 0, and the unchanged error file shows nothing was recorded.
    EXPECT_EQ(GetNextRNo(QStringLiteral("NoSuchTable")), 0);
    EXPECT_EQ(errFileText(home_), before);              // no error record
    const qint64 a = addRow(QStringLiteral("a"));
    addRow(QStringLiteral("b"), 2);
    addRow(QStringLiteral("c"), 2);
    // Rows a, a+1 and a+2 exist, so the next number is the highest plus one, a+3.
    EXPECT_EQ(GetNextRNo(QStringLiteral("T1")), a + 3);
    EXPECT_EQ(GetRecCount(QStringLiteral("SELECT * FROM T1 WHERE Qty = ?"), {2}), 2);
    // A failed count also returns 0. So 0 alone cannot tell an empty result from an error.
    EXPECT_EQ(GetRecCount(QStringLiteral("SELECT * FROM NoSuchTable")), 0);
    // A where clause with a bound value and no explicit connection deletes the two rows with Qty
    // 2.
    EXPECT_TRUE(DelTable(QStringLiteral("T1"), QStringLiteral("Qty = ?"), nullptr, {2}));
    EXPECT_EQ(rows(), 1);
    // The same deletion can name its connection explicitly.
    EXPECT_TRUE(DelByPKey(QStringLiteral("T1"), QStringLiteral("Name"), QStringLiteral("a"), DBConn.get()));
    addRow(QStringLiteral("d"));
    // Without a where clause, every row of the table is deleted.
    EXPECT_TRUE(DelTable(QStringLiteral("T1")));
    EXPECT_EQ(rows(), 0);
    // A null value describes as empty and leaves a record under basADODB_FieldDscp. A number
    // describes as its plain text.
    EXPECT_EQ(FieldDscp(QVariant()), QString());
    EXPECT_TRUE(errFileText(home_).contains(QStringLiteral("(basADODB_FieldDscp)")));
    EXPECT_EQ(FieldDscp(QVariant(12)), QStringLiteral("12"));
}

TEST_P(DbLayer, FailedConnectLogsTheStringWithoutPassword) {
    const QString secret = QStringLiteral("Zq7Secret");
    QStringList bad;
    // On PostgreSQL, a wrong password is appended in three spellings, one of them braced with ";"
    // inside. On SQLite, the database folder does not exist, and the Jet string is refused on this
    // platform.
    if (db_->isPostgres()) {
        bad << db_->connStringWithoutPassword() + QStringLiteral("Pwd=") + secret + QLatin1Char(';')
            << db_->connStringWithoutPassword() + QStringLiteral("PASSWORD=") + secret + QLatin1Char(';')
            << db_->connStringWithoutPassword() + QStringLiteral("pwd={") + secret + QStringLiteral(";x};");
    } else {
        bad << QStringLiteral("Provider=SQLite3;Data Source=/no/such/folder/x.db;Password=") + secret + QLatin1Char(';')
            << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;Jet OLEDB:Database Password=") + secret + QLatin1Char(';');
    }
    for (const QString& s : bad) {
        DbConnPtr c;
        // The failure message is itself passed through HidePassword before printing.
        EXPECT_FALSE(ConnectADO(s, c)) << qPrintable(HidePassword(s));
    }
    const QString err = errFileText(home_);
    // The error record follows "ConnectADO:" with the hidden form of the string. The secret
    // appears in no case in the error file and not in the log file.
    EXPECT_TRUE(err.contains(QStringLiteral("ConnectADO:") + HidePassword(bad.first())));
    EXPECT_FALSE(err.contains(secret, Qt::CaseInsensitive));
    EXPECT_FALSE(fromCp950(qdxtest::readAll(LogFilePath)).contains(secret));
}

TEST_P(DbLayer, ConnectADO3TMakesThreeAttempts) {
    // A connection that must fail: a wrong password on PostgreSQL, or a folder that does not exist
    // on SQLite.
    const QString bad = db_->isPostgres() ? db_->connStringWithoutPassword() + QStringLiteral("Pwd=wrong-pw;")
                                          : QStringLiteral("Provider=SQLite3;Data Source=/no/such/folder/x.db;");
    DbConnPtr c;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(ConnectADO3T(bad, c));
    // Three waits of half a second come to 1500 ms. The 1400 ms bound leaves room for timer slack.
    EXPECT_GE(t.elapsed(), 1400);   // a half-second wait after each attempt, the third included
    // Each failed attempt records once, so there are three records. The good string then connects
    // and adds none.
    EXPECT_EQ(errFileText(home_).count(QStringLiteral("ConnectADO:")), 3);
    EXPECT_TRUE(ConnectADO3T(db_->connString(), c));
    EXPECT_EQ(errFileText(home_).count(QStringLiteral("ConnectADO:")), 3);
}

TEST_P(DbLayer, SchemaIsCreatedTwiceWithoutHarmAndNumberingSeriesAreUnique) {
    // The second run over tables that already exist must succeed as well.
    ASSERT_TRUE(InitSchema()) << qPrintable(errFileText(home_));
    ASSERT_TRUE(InitSchema()) << qPrintable(errFileText(home_));
    for (const SchemaTable& t : schemaTables()) {
        RecordSet rs;
        // Each schema table has RNo, FileDate and UpdDate and starts empty. Since a failed count
        // also returns 0, the error-file check below shows that every select ran.
        EXPECT_EQ(GetRecCount(QStringLiteral("SELECT RNo, FileDate, UpdDate FROM ") + t.name), 0) << qPrintable(t.name);
    }
    EXPECT_FALSE(errFileText(home_).contains(QStringLiteral("GetRecCount")));
    const QString ins = QStringLiteral("INSERT INTO xxNO (NoCode, NoBy, NoNext, FileDate) VALUES (?, ?, ?, ") + SQLNow + QLatin1Char(')');
    DBConn->execute(ins, {QStringLiteral("O"), QStringLiteral("20231231"), 2});
    // NoCode and NoBy together are unique, so a second "O"/"20231231" row is refused whatever its
    // NoNext.
    EXPECT_THROW(DBConn->execute(ins, {QStringLiteral("O"), QStringLiteral("20231231"), 5}), QdxError);
    // FileDate is stamped by the insert; an insert without it gets the default.
    const qint64 id = DBConn->insertNewRNo(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES (?, ?)"),
                                           {QStringLiteral("X"), QStringLiteral("1")});
    RecordSet rs;
    // The identity from insertNewRNo locates the new parameter row.
    ASSERT_TRUE(getRecByRNo(QStringLiteral("xxPARAM"), id, rs));
    // FileDate was not in the insert, so its column default filled it, while UpdDate stays empty.
    EXPECT_FALSE(rs.text(QStringLiteral("FileDate")).isEmpty());
    EXPECT_TRUE(rs.text(QStringLiteral("UpdDate")).isEmpty());
    // The widest void mark of a check fits its column.
    const QString mark = QStringLiteral("作廢") + QString(78, QLatin1Char('9'));
    // The remark is 2 CJK characters plus 78 nines, 80 characters in all, and StoreID is 20
    // characters. The remark must read back whole.
    DBConn->execute(QStringLiteral("INSERT INTO OCHECK (CheckNo, Remark, StoreID) VALUES (?, ?, ?)"),
                    {QStringLiteral("1"), mark, QString(20, QLatin1Char('r'))});
    ASSERT_TRUE(QryByKeyText(QStringLiteral("OCHECK"), QStringLiteral("CheckNo"), QStringLiteral("1"), &rs));
    EXPECT_EQ(rs.text(QStringLiteral("Remark")), mark);
}

TEST_P(DbLayer, SchemaAddsColumnsMissingFromAnOlderTableAndKeepsItsRows) {
    // A database made before the check's room columns and the numbering
    // table's type existed: its rows stay, the columns are added.
    DBConn->execute(QStringLiteral("CREATE TABLE OCHECK (RNo INTEGER PRIMARY KEY, CheckNo VARCHAR(20), Remark VARCHAR(255))"));
    // The old check row has RNo 7. The old numbering table lacks NoNext and NoType.
    DBConn->execute(QStringLiteral("INSERT INTO OCHECK (RNo, CheckNo, Remark) VALUES (7, 'A1', '舊帳單')"));
    DBConn->execute(QStringLiteral("CREATE TABLE xxNO (RNo INTEGER PRIMARY KEY, NoCode VARCHAR(30) NOT NULL, NoBy VARCHAR(30) NOT NULL)"));
    DBConn->execute(QStringLiteral("INSERT INTO xxNO (RNo, NoCode, NoBy) VALUES (1, 'O', '20231231')"));
    // InitSchema adds the missing columns to the existing tables without rebuilding them.
    ASSERT_TRUE(InitSchema()) << qPrintable(errFileText(home_));
    RecordSet rs;
    ASSERT_TRUE(getRecByRNo(QStringLiteral("OCHECK"), 7, rs));
    EXPECT_EQ(rs.text(QStringLiteral("Remark")), QStringLiteral("舊帳單"));
    EXPECT_EQ(rs.text(QStringLiteral("RoomAmt")), QString()) << "a new column reads empty in an old row";
    // The added columns are usable in the old row.
    DBConn->execute(QStringLiteral("UPDATE OCHECK SET RoomAmt = 120, StoreID = 'S1' WHERE RNo = 7"));
    EXPECT_EQ(GetRecCount(QStringLiteral("SELECT * FROM OCHECK WHERE RoomAmt = 120 AND StoreID = 'S1'")), 1);
    ASSERT_TRUE(getRecByRNo(QStringLiteral("xxNO"), 1, rs));
    EXPECT_EQ(rs.text(QStringLiteral("NoType")), QString()) << "an added NOT NULL column takes its default";
    // The old row had no NoNext, yet it reads 1 after the column is added.
    EXPECT_EQ(rs.number(QStringLiteral("NoNext")), 1);
    const QString ins = QStringLiteral("INSERT INTO xxNO (NoCode, NoBy, NoNext) VALUES ('O', '20231231', 3)");
    // The uniqueness on NoCode and NoBy is applied to the old table as well.
    EXPECT_THROW(DBConn->execute(ins), QdxError) << "the series is unique in the old table too";
    ASSERT_TRUE(InitSchema()) << "and a second run adds nothing";
}

TEST_P(DbLayer, PostgresNumberingFunctionHandsOutEachNumberOnce) {
    if (!db_->isPostgres()) GTEST_SKIP() << "the numbering function is PostgreSQL's";
    ASSERT_TRUE(InitSchema());
    // getnonext(code, by) returns the number handed out as pnonext and its text form as
    // pnonextstr.
    auto draw = [](const QString& code, const QString& by) {
        RecordSet rs = DBConn->query(QStringLiteral("Select * From getnonext( ?, ? )"), {code, by});
        return std::make_pair(static_cast<qint64>(rs.number(QStringLiteral("pnonext"))), rs.text(QStringLiteral("pnonextstr")));
    };
    // A new code and date start at 1, shown as the date, "-" and the number padded to three
    // digits.
    EXPECT_EQ(draw(QStringLiteral("O"), QStringLiteral("20231231")), std::make_pair(qint64(1), QStringLiteral("20231231-001")));
    EXPECT_EQ(draw(QStringLiteral("O"), QStringLiteral("20231231")), std::make_pair(qint64(2), QStringLiteral("20231231-002")));
    // Each code and date pair counts on its own.
    EXPECT_EQ(draw(QStringLiteral("O"), QStringLiteral("20240101")).first, 1);   // a new day starts again
    EXPECT_EQ(draw(QStringLiteral("KL"), QStringLiteral("20231231")).first, 1);  // another series
    DBConn->execute(QStringLiteral("UPDATE xxNO SET NoNext = 1000 WHERE NoCode = 'O' AND NoBy = '20231231'"));
    // After NoNext is set to 1000 the next draw returns 1000, so NoNext holds the number handed
    // out next. Its text is the date followed directly by "1000", with no dash.
    EXPECT_EQ(draw(QStringLiteral("O"), QStringLiteral("20231231")), std::make_pair(qint64(1000), QStringLiteral("202312311000")));
}

// Each backend supplied here reaches SetUp through GetParam, and a backend that is not available
// skips its cases instead of failing them.
QDX_DB_BACKENDS(DbLayer);

} // namespace
