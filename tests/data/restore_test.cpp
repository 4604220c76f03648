// Restores and loads on SQLite and PostgreSQL: what the back-up writers
// write comes back as it was, twice gives one copy, and a damaged or hostile
// file changes nothing.
#include "support/backup_fixture.h"
#include "support/held_write.h"
#include "core/log.h"
#include "data/backups.h"
#include "data/params.h"
#include "data/restore.h"
#include "data/schema.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace qdx;
using qdxtest::BackupDbTest;
using qdxtest::readAll;
using qdxtest::big5;

namespace {

class Restore : public BackupDbTest {
protected:
    void SetUp() override {
        BackupDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        QDir().mkpath(out());
        SetParamValue(QStringLiteral("InvE2DD"), QStringLiteral("S"));
    }
    QString out(const QString& name = QString()) const { return home_.path(QStringLiteral("out/") + name); }

    // Every table's rows as text: in RNo order, or sorted and without the
    // stamps that a restore sets anew.
    QString dump(bool withRNo = true) const {
        QString text;
        for (const SchemaTable& t : schemaTables()) {
            QSqlQuery q(DBConn->database());
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM ") + t.name + QStringLiteral(" ORDER BY RNo"))) << qPrintable(t.name);
            QStringList rows;
            while (q.next()) {
                QStringList cells;
                const QSqlRecord r = q.record();
                for (int i = 0; i < r.count(); ++i) {
                    // Without the identity, and without FileDate, which a section
                    // that does not carry it (TK_I) gets from the clock.
                    if (!withRNo && (r.fieldName(i).compare(QLatin1String("rno"), Qt::CaseInsensitive) == 0 ||
                                     r.fieldName(i).compare(QLatin1String("filedate"), Qt::CaseInsensitive) == 0))
                        continue;
                    cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
                }
                rows << cells.join(QLatin1Char('|'));
            }
            if (!withRNo) rows.sort();
            text += t.name + QLatin1Char('\n') + rows.join(QLatin1Char('\n')) + QLatin1Char('\n');
        }
        return text;
    }
    void emptyAllTables() const {
        for (const SchemaTable& t : schemaTables()) DBConn->execute(QStringLiteral("DELETE FROM ") + t.name);
        SetParamValue(QStringLiteral("InvE2DD"), QStringLiteral("S"));
    }
    QString backupDay(const QString& name) const {
        EXPECT_TRUE(DailTXNbackup(QStringLiteral("2026/01/05"), out(name))) << qPrintable(errText());
        return out(name);
    }
    // A file's text with the section of one key line taken out.
    static QByteArray withoutSection(const QByteArray& file, const QByteArray& key) {
        QList<QByteArray> kept;
        bool skipping = false;
        for (const QByteArray& line : file.split('\n')) {
            if (line.startsWith("TABLECSV")) skipping = line.trimmed() == key;
            if (!skipping) kept << line;
        }
        return kept.join('\n');
    }
};

TEST_P(Restore, BusinessDayRoundTripGivesTheSameBytes) {
    loadDay();
    const QByteArray first = readAll(backupDay(QStringLiteral("TX20260105_S01.txt")));
    ASSERT_FALSE(first.isEmpty());

    // Into the same database: the day is replaced by the back-up's rows.
    qint64 rows = -1;
    ASSERT_TRUE(LoadDDfile(out(QStringLiteral("TX20260105_S01.txt")), rows)) << qPrintable(errText());
    EXPECT_EQ(rows, 1);   // the last section, InvE
    EXPECT_EQ(readAll(backupDay(QStringLiteral("again.txt"))), first);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM TK_H_X WHERE CSNO = 'T3'")), 1);

    // Restored a second time: one copy of every table, nothing else moved.
    const QString once = dump(false);
    ASSERT_TRUE(LoadDDfile(out(QStringLiteral("TX20260105_S01.txt")), rows)) << qPrintable(errText());
    EXPECT_EQ(dump(false), once);
    EXPECT_EQ(readAll(backupDay(QStringLiteral("third.txt"))), first);
    // The e-invoice detail line that the back-up leaves out stays.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM InvE WHERE InvNo = 'AB12345678'")), 2);
    EXPECT_TRUE(logText().contains(QStringLiteral("TK_H del:1")));
}

// Another station holds a write on the database for a while: a restore and
// a load run from a second station wait for it, like any other writer, and
// then do their whole work. The menu file begins with the parameters, which
// the load reads before it empties the table.
TEST_P(Restore, RestoreAndLoadWaitForAnotherStationsWriter) {
    loadDay();
    loadMenu();
    const QString day = backupDay(QStringLiteral("TX20260105_S01.txt"));
    home_.write(QStringLiteral("out/menu.txt"), big5(QStringLiteral("TABLECSV_xxPARAM\r\nParamID,ParamName,ParamValue,Remark\r\n'StoreID','','S02',''\r\n"
                                                                    "TABLECSV_TBLAREA\r\nAreaNo,AreaName\r\n3,'三樓'\r\n")));
    home_.write(QStringLiteral("DAT/IDPARAM.INI"), toCp950(QStringLiteral("[PARAM]\r\nGCNT=") + db_->connString() + QStringLiteral("\r\n")).raw());
    struct Case {
        const char* what;
        const char* write;   // the other station's, on rows the call changes
        QString call;
        const char* printed;
        const char* check;   // a query whose rows show the call's work
        const char* rows;
    };
    const Case cases[] = {
        {"business-day restore", "UPDATE OCHECK SET ShiftName = 'other station' WHERE CheckNo = 'C002'",
         QStringLiteral("LoadDDfile\t") + day, "True\nRecCount=1\n", "SELECT CheckNo, ShiftName FROM OCHECK WHERE CheckNo LIKE 'C%' ORDER BY CheckNo",
         "C001|\nC002|早班"},
        {"menu load", "UPDATE TBLAREA SET Remark = 'other station' WHERE AreaNo = 1", QStringLiteral("LoadMenu\t") + out(QStringLiteral("menu.txt")),
         "True\n", "SELECT AreaNo, AreaName FROM TBLAREA UNION ALL SELECT 0, ParamValue FROM xxPARAM WHERE ParamID = 'StoreID' ORDER BY 1",
         "0|S02\n3|三樓"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray printed = qdxtest::callWhileAnotherStationWrites(*db_, home_.env(), QLatin1String(c.write), c.call.toUtf8() + '\n');
        EXPECT_EQ(printed, QByteArray(c.printed)) << qPrintable(errText());
        QStringList rows;
        RecordSet rs = DBConn->query(QLatin1String(c.check));
        for (; !rs.eof(); rs.moveNext()) rows << rs.text(0) + QLatin1Char('|') + rs.text(1);
        EXPECT_EQ(rows.join(QLatin1Char('\n')), QString::fromUtf8(c.rows));
    }
}

// A back-up renamed to another day would clear the day of its name and add
// its own day's rows a second time: it is refused whole.
TEST_P(Restore, BusinessDayFileOfAnotherDayIsRefused) {
    loadDay();
    const QByteArray first = readAll(backupDay(QStringLiteral("TX20260105_S01.txt")));
    home_.write(QStringLiteral("out/TX20260107_S01.txt"), first);
    const QString before = dump(false);
    qint64 rows = -1;
    EXPECT_FALSE(LoadDDfile(out(QStringLiteral("TX20260107_S01.txt")), rows));
    EXPECT_EQ(dump(false), before);
    const QString err = errText();
    EXPECT_TRUE(err.contains(QStringLiteral("TX20260107_S01.txt"))) << qPrintable(err);
    EXPECT_TRUE(err.contains(QStringLiteral("2026/01/05")) && err.contains(QStringLiteral("2026/01/07"))) << qPrintable(err);
    EXPECT_EQ(rows, -1);
}

TEST_P(Restore, BusinessDayIntoAnEmptyDatabase) {
    loadDay();
    const QByteArray first = readAll(backupDay(QStringLiteral("TX20260105_S01.txt")));
    emptyAllTables();
    qint64 rows = 0;
    ASSERT_TRUE(LoadDDfile(out(QStringLiteral("TX20260105_S01.txt")), rows)) << qPrintable(errText());
    // The vouchers kept apart go to their own table, so the back-up of the
    // restored day has everything but that section.
    EXPECT_EQ(readAll(backupDay(QStringLiteral("again.txt"))), withoutSection(first, "TABLECSV_TK_H_X"));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM TK_H_X")), 1);
    // The remark with a comma and a quote, Big5 text, the number with
    // decimals and the null date come back as they were.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM OCHECK WHERE Remark = ? AND CheckAmt = 1320"), {QStringLiteral("VIP, 'Wang' 訂位")}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM OCHECK WHERE CheckNo = 'C001' AND CheckDate IS NULL AND CheckAmt = 99.95")), 1);
}

TEST_P(Restore, BusinessDayDatesInTheDialectsForm) {
    home_.write(QStringLiteral("out/TX20260105_S01.txt"),
                "TABLECSV_VCardLog\r\nTxnDept,TxnType,CardNo,TxnDate,TxnAmt\r\n'S01','ADD','V9','2026/01/05 10:11:12',5\r\n"
                "TABLECSV_M_SLIP\r\nStoreID,SlipDate,SlipNo,Amt\r\n'S01','2026/01/05 00:00:00','N1',3\r\n"
                "TABLECSV_VIPPointI\r\nvipno,transdate,point\r\n'V1',#2026/01/05#,2\r\n");
    qint64 rows = 0;
    ASSERT_TRUE(LoadDDfile(out(QStringLiteral("TX20260105_S01.txt")), rows)) << qPrintable(errText());
    if (!isPostgres()) {
        // SQLite keeps the ISO texts the rest of the program writes.
        EXPECT_EQ(count(QStringLiteral("SELECT * FROM VCardLog WHERE TxnDate = '2026-01-05 10:11:12'")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT * FROM M_SLIP WHERE SlipDate = '2026-01-05'")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT * FROM VIPPointI WHERE transdate = '2026-01-05'")), 1);
    }
    // M_SLIP without its first column: the store code is not restored.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM M_SLIP WHERE SlipNo = 'N1' AND StoreID IS NULL AND Amt = 3")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM VCardLog WHERE TxnDate >= ? AND TxnDate < ?"),
                    {QStringLiteral("2026-01-05 10:11:12"), QStringLiteral("2026-01-05 10:11:13")}),
              1);
}

TEST_P(Restore, DamagedOrHostileBusinessDayChangesNothing) {
    loadDay();
    const QString good = backupDay(QStringLiteral("TX20260105_S01.txt"));
    const QStringList lines = QString::fromUtf8(readAll(good)).isEmpty() ? QStringList() : fromCp950(readAll(good)).split(QStringLiteral("\r\n"));
    // Line 11 is the ORDERI key line, 12 its header, 13 to 16 its rows.
    ASSERT_TRUE(lines.at(10).startsWith(QStringLiteral("TABLECSV_ORDERI")));
    const QString before = dump();
    struct Case {
        const char* name;
        int line;          // 1-based line replaced
        QString text;
        int reportedLine;
    } cases[] = {
        {"bad piece in the middle", 14, lines.at(13) + QStringLiteral(",oops"), 14},
        {"missing value", 14, lines.at(13).section(QLatin1Char(','), 0, -3), 14},
        {"hostile piece", 13, QStringLiteral("1); DELETE FROM xxPARAM; --"), 13},
        {"hostile in a value place", 13, QStringLiteral("'S01','2026/01/05',NULL,'P001','x','',0,1,1,'y','',1,1,1); DELETE FROM xxPARAM; --"), 13},
        {"unknown table", 11, QStringLiteral("TABLECSV_NOPE"), 11},
        {"table name with SQL", 11, QStringLiteral("TABLECSV_ORDERI; DROP TABLE OCHECK"), 11},
        {"unknown column", 12, QString(lines.at(11)).replace(QStringLiteral("ItemName"), QStringLiteral("ItemName) VALUES (1); --")), 12},
        {"not a date", 13, QString(lines.at(12)).replace(QStringLiteral("'2026/01/05 11:58:03'"), QStringLiteral("'yesterday'")), 13},
        {"text in a number column", 13, QString(lines.at(12)).replace(QStringLiteral(",180,"), QStringLiteral(",'abc',")), 13},
        {"quote never closed", 16, lines.at(15) + QStringLiteral(",'open"), 16},
    };
    for (const Case& c : cases) {
        QStringList changed = lines;
        changed[c.line - 1] = c.text;
        home_.write(QStringLiteral("out/TX20260105_S01.txt"), toCp950(changed.join(QStringLiteral("\r\n"))).raw());
        QFile::remove(ErrFilePath);
        qint64 rows = 0;
        EXPECT_FALSE(LoadDDfile(out(QStringLiteral("TX20260105_S01.txt")), rows)) << c.name;
        EXPECT_EQ(dump(), before) << c.name;
        EXPECT_TRUE(errText().contains(QStringLiteral("LoadDDfile_TX20260105_S01.txt_ERR> Line: %1, Rec: ").arg(c.reportedLine)))
            << c.name << qPrintable(errText());
    }

    // A file name without a day in characters 3 to 10: nothing deleted.
    for (const char* name : {"TX2026015_S01.txt", "TX20261305_S01.txt", "menu.txt"}) {
        QFile::copy(good, out(QString::fromLatin1(name)));
        qint64 rows = 0;
        EXPECT_FALSE(LoadDDfile(out(QString::fromLatin1(name)), rows)) << name;
        EXPECT_EQ(dump(), before) << name;
        EXPECT_TRUE(errText().contains(QStringLiteral("LoadDDfile_") + QString::fromLatin1(name))) << name;
    }
}

TEST_P(Restore, ClearTxnDataDeletesTheDayOnly) {
    loadDay();
    EXPECT_FALSE(ClearTxnData(QStringLiteral("not a day")));
    ASSERT_TRUE(ClearTxnData(QStringLiteral("2026/01/05")));
    const char* const dayColumns[][2] = {{"M_CHECK", "OPDate"}, {"ORDERI", "OPDate"}, {"ORDERH", "OPDate"}, {"INVOICE", "OPDate"},
                                         {"MATIO", "OPDate"},   {"VIPPointI", "transdate"}, {"UCardLog2", "OPDate"}};
    for (const auto& t : dayColumns)
        EXPECT_EQ(count(QStringLiteral("SELECT * FROM %1 WHERE %2 >= ? AND %2 < ?").arg(QLatin1String(t[0]), QLatin1String(t[1])),
                        {QDate(2026, 1, 5), QDate(2026, 1, 6)}),
                  0)
            << t[0];
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM OCHECK")), 2);   // the days before and after
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM VCardLog")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM TK_H")), 2);     // another store's, and one without TKDateS
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM TK_I")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM OSHIFT")), 1);   // kept
    EXPECT_TRUE(logText().contains(QStringLiteral("TK_H del:1")));
    EXPECT_TRUE(logText().contains(QStringLiteral("TK_I del:1")));
}

TEST_P(Restore, MenuRoundTripAndHostileMenu) {
    loadMenu();
    ASSERT_TRUE(DailyMenuBackup(QVariant(), out(QStringLiteral("menu.txt"))));
    const QByteArray first = readAll(out(QStringLiteral("menu.txt")));
    DBConn->execute(QStringLiteral("DELETE FROM MENUITEM WHERE ItemNo = 1"));
    DBConn->execute(QStringLiteral("INSERT INTO TBLAREA (AreaNo, AreaName) VALUES (7, 'gone')"));
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(LoadMenu(out(QStringLiteral("menu.txt")), DBConn.get())) << qPrintable(errText());
        QFile::remove(out(QStringLiteral("again.txt")));
        ASSERT_TRUE(DailyMenuBackup(QVariant(), out(QStringLiteral("again.txt"))));
        EXPECT_EQ(readAll(out(QStringLiteral("again.txt"))), first) << "round " << round;
    }
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM MENUITEM WHERE ItemName = ?"), {QStringLiteral("陽春麵, 'S'")}), 1);

    // A bad row in the last table: no table of the file is emptied.
    const QString before = dump();
    QByteArray bad = first;
    bad.append("'Evil',NULL); DELETE FROM xxPARAM; --\r\n");
    home_.write(QStringLiteral("out/bad.txt"), bad);
    EXPECT_FALSE(LoadMenu(out(QStringLiteral("bad.txt")), DBConn.get()));
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(errText().contains(QStringLiteral("LoadMenu Line: "))) << qPrintable(errText());

    // An empty header line ends the load with success; that table is emptied.
    home_.write(QStringLiteral("out/short.txt"), "TABLECSV_TBLAREA\r\nAreaNo,AreaName\r\n3,'三樓'\r\nTABLECSV_MENUNOTE\r\n\r\n5,'x'\r\n");
    ASSERT_TRUE(LoadMenu(out(QStringLiteral("short.txt")), DBConn.get()));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM TBLAREA")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM MATUSAGE")), 1);
}

// Back-ups carry no secret parameter, so a load that empties xxPARAM keeps
// the station's secrets that the file does not hold; a file that holds one
// (an older back-up) still sets it.
TEST_P(Restore, SecretParametersSurviveAMenuLoad) {
    loadMenu();   // HiB2BPwd and smsPASSWORD among the parameters
    put("xxPARAM", {{"ParamID", "Extra"}, {"ParamValue", "station only"}});
    const auto params = [this] {
        QStringList p;
        RecordSet rs = DBConn->query(QStringLiteral("SELECT ParamID, ParamValue FROM xxPARAM"));
        for (; !rs.eof(); rs.moveNext()) p << rs.text(0) + QLatin1Char('=') + rs.text(1);
        p.sort();
        return p;
    };
    home_.write(QStringLiteral("out/menu.txt"), "TABLECSV_TBLAREA\r\nAreaNo,AreaName\r\n1,'x'\r\n"
                                                "TABLECSV_xxPARAM\r\nParamID,ParamName,ParamValue,Remark\r\n'StoreID','','S02',''\r\n");
    ASSERT_TRUE(LoadMenu(out(QStringLiteral("menu.txt")), DBConn.get())) << qPrintable(errText());
    EXPECT_EQ(params(), (QStringList{"HiB2BPwd=SmsPw-4455", "StoreID=S02", "smsPASSWORD=SmsPw-6677"}));

    home_.write(QStringLiteral("out/store.txt"), "FILEDATE 20260105\r\nTABLECSV_xxPARAM\r\nParamID,ParamValue\r\n'HiB2BPwd','Old-1'\r\n"
                                                 "'SMSpassword','Other-2'\r\n'StoreID','S03'\r\n");
    ASSERT_TRUE(LoadStoreMenu(out(QStringLiteral("store.txt")))) << qPrintable(errText());
    // Ids compared as the table's key compares them: SMSpassword is a row of its own.
    EXPECT_EQ(params(), (QStringList{"HiB2BPwd=Old-1", "SMSpassword=Other-2", "StoreID=S03", "smsPASSWORD=SmsPw-6677"}));

    // The station's own back-up, loaded back.
    ASSERT_TRUE(DailyMenuBackup(QVariant(), out(QStringLiteral("own.txt"))));
    const QStringList before = params();
    ASSERT_TRUE(LoadMenu(out(QStringLiteral("own.txt")), DBConn.get())) << qPrintable(errText());
    EXPECT_EQ(params(), before);
}

TEST_P(Restore, LoadTextToDBAndItsCheckingTwin) {
    DBConn->execute(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('StoreID', 'S01')"));
    // LoadText2DB's worked example: a short line and a duplicate key.
    home_.write(QStringLiteral("out/p.txt"), "ParamID,ParamValue\r\n'A','1'\r\n'B'\r\n'StoreID','x'\r\n");
    qint64 read = 0, failed = 0;
    QFile::remove(LogFilePath);
    ASSERT_TRUE(LoadText2DB(out(QStringLiteral("p.txt")), QStringLiteral("xxPARAM"), DBConn.get(), read, failed));
    EXPECT_EQ(read, 3);
    EXPECT_EQ(failed, 2);
    const QStringList log = logText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(log.size(), 4) << qPrintable(logText());
    EXPECT_TRUE(log.at(0).endsWith(QStringLiteral("行號:3欄位數不符,'B'")));
    EXPECT_TRUE(log.at(1).endsWith(QStringLiteral("'StoreID','x'")));
    EXPECT_TRUE(log.at(2).contains(QStringLiteral("INSERT INTO xxPARAM ( ParamID,ParamValue ) Values")));
    EXPECT_EQ(ParamValue(QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_EQ(ParamValue(QStringLiteral("StoreID")), QStringLiteral("S01"));

    // LoadTextToDB: all rows or none.
    home_.write(QStringLiteral("out/q.txt"), "'ParamID','ParamValue'\r\n'C','2'\r\n'D',NULL\r\n");
    ASSERT_TRUE(LoadTextToDB(out(QStringLiteral("q.txt")), QStringLiteral("xxparam"), DBConn.get(), read));
    EXPECT_EQ(read, 2);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxPARAM WHERE ParamID = 'D' AND ParamValue IS NULL")), 1);
    const QString before = dump();
    struct Case {
        const char* name;
        QByteArray file;
        const char* table;
    } cases[] = {
        {"duplicate key at the end", "ParamID,ParamValue\r\n'E','3'\r\n'StoreID','y'\r\n", "xxPARAM"},
        {"hostile piece", "ParamID,ParamValue\r\n'E','3'\r\n'F',1); DELETE FROM xxPARAM; --\r\n", "xxPARAM"},
        {"unknown table", "ParamID,ParamValue\r\n'E','3'\r\n", "xxPARAM; DROP TABLE OCHECK"},
        {"unknown column", "ParamID,Secret\r\n'E','3'\r\n", "xxPARAM"},
        {"empty file", "", "xxPARAM"},
    };
    for (const Case& c : cases) {
        home_.write(QStringLiteral("out/bad.txt"), c.file);
        EXPECT_FALSE(LoadTextToDB(out(QStringLiteral("bad.txt")), QString::fromLatin1(c.table), DBConn.get(), read)) << c.name;
        EXPECT_EQ(dump(), before) << c.name;
    }
    EXPECT_TRUE(errText().contains(QStringLiteral("LoadTextToDB")));
}

// Before, LoadText2DB wrote a rejected row into the log as it stood, a
// secret parameter's value included. Rejected rows, their statements and
// the reasons quoting them now show such values as "***", and a
// connection string without its password.
TEST_P(Restore, ARejectedRowShowsNoSecret) {
    DBConn->execute(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('HiB2BPwd', 'own'), ('MenuConn', 'x')"));
    home_.write(QStringLiteral("out/p.txt"),
                "ParamID,ParamValue\r\n"
                "'HiB2BPwd','Sec-9911'\r\n"                      // duplicate key
                "'ReturnPassword',Sec-8822\r\n"                  // not a value
                "'CashDrawerPassword','Sec-7733','extra'\r\n"    // one value too many
                "'MenuConn','Server=db;Password=Sec-6644'\r\n"   // duplicate key
                "'Plain','seen'\r\n");
    qint64 read = 0, failed = 0;
    QFile::remove(LogFilePath);
    ASSERT_TRUE(LoadText2DB(out(QStringLiteral("p.txt")), QStringLiteral("xxPARAM"), DBConn.get(), read, failed));
    EXPECT_EQ(failed, 4);
    EXPECT_EQ(ParamValue(QStringLiteral("Plain")), QStringLiteral("seen"));
    const QString log = logText();
    EXPECT_FALSE(log.contains(QStringLiteral("Sec-"))) << qPrintable(log);
    EXPECT_TRUE(log.contains(QStringLiteral("'HiB2BPwd',***"))) << qPrintable(log);
    EXPECT_TRUE(log.contains(QStringLiteral("INSERT INTO xxPARAM ( ParamID,ParamValue ) Values ( ?,? ) ['HiB2BPwd', '***']")))
        << qPrintable(log);
    EXPECT_TRUE(log.contains(QStringLiteral("行號:3格式錯誤(not a value: ***),'ReturnPassword',***"))) << qPrintable(log);
    EXPECT_TRUE(log.contains(QStringLiteral("行號:4欄位數不符,'CashDrawerPassword',***,***"))) << qPrintable(log);
    EXPECT_TRUE(log.contains(QStringLiteral("'MenuConn','Server=db"))) << qPrintable(log);

    // The loaders that refuse a whole file name the row without its secret.
    home_.write(QStringLiteral("out/one.txt"), "ParamID,ParamValue\r\n'HiB2BPwd',Sec-5533\r\n");
    EXPECT_FALSE(LoadTextToDB(out(QStringLiteral("one.txt")), QStringLiteral("xxPARAM"), DBConn.get(), read));
    home_.write(QStringLiteral("out/menu.txt"), "TABLECSV_xxPARAM\r\nParamID,ParamValue\r\n'HiB2BPwd',Sec-4422\r\n");
    EXPECT_FALSE(LoadMenu(out(QStringLiteral("menu.txt")), DBConn.get()));
    const QString err = errText();
    EXPECT_TRUE(err.contains(QStringLiteral("not a value: ***"))) << qPrintable(err);
    EXPECT_FALSE(err.contains(QStringLiteral("Sec-"))) << qPrintable(err);
    EXPECT_EQ(ParamValue(QStringLiteral("HiB2BPwd")), QStringLiteral("own"));
}

TEST_P(Restore, AFilePastTheReadLimitIsRefusedBeforeAnyRow) {
    // One line of 72 MB, past the 64 MB every whole-file reader stops at:
    // refused with the readers' own error, not read into memory and tried.
    DBConn->execute(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('StoreID', 'S01')"));
    const QString before = dump();
    QByteArray big = "ParamID,ParamValue\r\n'A','";
    big.append(QByteArray(72 * 1024 * 1024, 'x'));
    big.append("'\r\n");
    home_.write(QStringLiteral("out/big.txt"), big);
    big.clear();
    qint64 read = -1, failed = -1;
    EXPECT_FALSE(LoadText2DB(out(QStringLiteral("big.txt")), QStringLiteral("xxPARAM"), DBConn.get(), read, failed));
    EXPECT_FALSE(LoadTextToDB(out(QStringLiteral("big.txt")), QStringLiteral("xxPARAM"), DBConn.get(), read));
    EXPECT_EQ(dump(), before);
    const QString err = errText();
    EXPECT_TRUE(err.contains(QStringLiteral("(LoadText2DB)"))) << qPrintable(err);
    EXPECT_EQ(err.count(QStringLiteral("big.txt: larger than 67108864 bytes)")), 2) << qPrintable(err);
    QFile::remove(out(QStringLiteral("big.txt")));
}

TEST_P(Restore, StoreMenuAndItsDate) {
    home_.write(QStringLiteral("out/store.txt"),
                big5(QStringLiteral("FILEDATE 20260105\r\nTABLECSV_MENUITEM\r\nTypeNo,ItemNo,ItemName,Price1\r\n1,1,'湯麵',50\r\n1,2,'乾麵, 大',60\r\n"
                                    "TABLECSV_TBLAREA\r\nAreaNo,AreaName\r\n2,'二樓'\r\n")));
    loadMenu();
    ASSERT_TRUE(LoadStoreMenu(out(QStringLiteral("store.txt")))) << qPrintable(errText());
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM MENUITEM")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM MENUITEM WHERE ItemName = ?"), {QStringLiteral("乾麵, 大")}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM TBLAREA")), 1);
    EXPECT_TRUE(logText().contains(QStringLiteral("轉入MenuItem筆數:2")));
    EXPECT_TRUE(logText().contains(QStringLiteral("載入分店共用資料檔完成:")));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxAPLOG WHERE ActionID = 'StoreMenu'")), 1);
    EXPECT_FALSE(LoadStoreMenu(out(QStringLiteral("missing.txt"))));

    home_.write(QStringLiteral("out/nodate.txt"), "TABLECSV_TBLAREA\r\nAreaNo\r\n1\r\n");
    struct Case {
        const char* file;
        const char* last;
        bool expected;
        const char* date;
    } cases[] = {
        {"store.txt", "", true, "20260105"},
        {"store.txt", "20260104", true, "20260105"},
        {"store.txt", "20260105", false, "20260105"},
        {"store.txt", "20260201", false, "20260105"},
        {"nodate.txt", "20260201", true, ""},
        {"missing.txt", "", false, ""},
    };
    for (const Case& c : cases) {
        SetParamValue(QStringLiteral("LastFileDate"), QString::fromLatin1(c.last));
        QString date;
        EXPECT_EQ(CanUpdateData(out(QString::fromLatin1(c.file)), date), c.expected) << c.file << " " << c.last;
        EXPECT_EQ(date, QString::fromLatin1(c.date)) << c.file;
    }
}

TEST_P(Restore, SettingsFileLines) {
    home_.write(QStringLiteral("out/xx.txt"),
                big5(QStringLiteral("PARAM\r\nPARAM,OnlyId\r\nparam,RptTitle,小館\r\nPARAM,HiB2BPwd,Sec-4411\r\nPARAM,CashDrawerPassword,Sec-5522\r\n"
                                    "CODE,PayType,9\r\nCODE,PayType,9,禮券,ADD\r\nXYZ,1,2\r\n")));
    ASSERT_TRUE(LoadStoreXXFile(out(QStringLiteral("xx.txt"))));
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("無效行號1, Skip:PARAM")));
    EXPECT_TRUE(log.contains(QStringLiteral("行號2格式錯誤:PARAM,OnlyId")));
    EXPECT_TRUE(log.contains(QStringLiteral("設定參數RptTitle=小館")));
    EXPECT_TRUE(log.contains(QStringLiteral("設定參數HiB2BPwd=***")));
    EXPECT_TRUE(log.contains(QStringLiteral("設定參數CashDrawerPassword=***")));
    EXPECT_TRUE(log.contains(QStringLiteral("行號6格式錯誤:CODE,PayType,9")));
    EXPECT_TRUE(log.contains(QStringLiteral("設定代碼:PayType/9/禮券")));
    EXPECT_FALSE(log.contains(QStringLiteral("Sec-4411")));
    EXPECT_FALSE(log.contains(QStringLiteral("Sec-5522")));
    EXPECT_FALSE(log.contains(QStringLiteral("XYZ")));
    EXPECT_EQ(ParamValue(QStringLiteral("HiB2BPwd")), QStringLiteral("Sec-4411"));   // stored as given
    EXPECT_EQ(ParamValue(QStringLiteral("RptTitle")), QStringLiteral("小館"));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxCODE WHERE CodeType = 'PayType' AND Code = '9'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxAPLOG WHERE ActionID = 'StoreXXFile'")), 1);
    EXPECT_FALSE(LoadStoreXXFile(out(QStringLiteral("missing.txt"))));
    for (const char* id : {"HiB2BPwd", "ReturnPassword", "CashDrawerPassword", "DBpwd"}) EXPECT_TRUE(isSecretParamId(QString::fromLatin1(id)));
    EXPECT_FALSE(isSecretParamId(QStringLiteral("PwdRule")));
}

TEST_P(Restore, CustomerFileAddsOnlyNewCustomers) {
    DBConn->execute(QStringLiteral("INSERT INTO CUST (CustNO, CustName) VALUES ('C1', '老客人')"));
    // The third customer's name is too long for its column: PostgreSQL
    // refuses that row, SQLite keeps any length.
    const QString longName(70, QLatin1Char('N'));
    home_.write(QStringLiteral("out/cust.txt"), big5(QStringLiteral("\"CustNO\",\"CustName\",\"IsuDate\"\r\n'C1','改名',#2026/01/05#\r\n"
                                                                    "'C2','新客人',#2026/01/05#\r\n'C3','%1',NULL\r\n").arg(longName)));
    qint64 read = 0, added = 0, failed = 0;
    ASSERT_TRUE(LoadCustUpdate(out(QStringLiteral("cust.txt")), read, added, failed)) << qPrintable(errText());
    EXPECT_EQ(read, 3);
    EXPECT_EQ(added, isPostgres() ? 1 : 2);
    EXPECT_EQ(failed, isPostgres() ? 1 : 0);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM CUST WHERE CustNO = 'C1' AND CustName = ?"), {QStringLiteral("老客人")}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM CUST WHERE CustNO = 'C2' AND IsuDate IS NOT NULL")), 1);
    if (isPostgres()) EXPECT_TRUE(logText().contains(QStringLiteral("無法新增客戶: 'C3', SQL: INSERT INTO CUST")));

    // A row that does not read, or has too few values, is counted as failed
    // and logged, never inserted in part; the other customers still go in.
    home_.write(QStringLiteral("out/bad.txt"), "CustNO,CustName\r\n'C7','x'\r\n'C8',x\r\n'C9'\r\n");
    ASSERT_TRUE(LoadCustUpdate(out(QStringLiteral("bad.txt")), read, added, failed)) << qPrintable(errText());
    EXPECT_EQ(read, 3);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(failed, 2);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM CUST WHERE CustNO = 'C7'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM CUST WHERE CustNO IN ('C8', 'C9')")), 0);
    EXPECT_TRUE(logText().contains(QStringLiteral("無法新增客戶: 'C8'"))) << qPrintable(logText());
    EXPECT_TRUE(logText().contains(QStringLiteral("無法新增客戶: 'C9'"))) << qPrintable(logText());
}

TEST_P(Restore, ColonTableFiles) {
    // The first section is empty: its key line is followed by the next one.
    home_.write(QStringLiteral("out/csv.txt"),
                "TABLECSV:xxCODE\r\nTABLECSV:TK_H\r\n\"CSNO\",\"TKDateS\",\"TKCount\"\r\n'T9',2024/01/05,3\r\n'T8',,1\r\n");
    ASSERT_TRUE(LoadCSVtables(out(QStringLiteral("csv.txt")), DBConn.get())) << qPrintable(errText());
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM TK_H WHERE CSNO = 'T9' AND TKDateS = ?"), {QDate(2024, 1, 5)}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM TK_H WHERE CSNO = 'T8' AND TKDateS IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxCODE")), 0);

    // A failing table is rolled back; the table before it stays.
    DBConn->execute(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('K', '1')"));
    home_.write(QStringLiteral("out/two.txt"), "TABLECSV:TBLAREA\r\nAreaNo\r\n4\r\nTABLECSV:xxPARAM\r\nParamID\r\n'J'\r\n'K'\r\n");
    EXPECT_FALSE(LoadCSVtables(out(QStringLiteral("two.txt")), DBConn.get()));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM TBLAREA WHERE AreaNo = 4")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxPARAM WHERE ParamID = 'J'")), 0);
    EXPECT_TRUE(errText().contains(QStringLiteral("LoadCSVtables")));

    // "#" dates are not read in these files; nothing of the file goes in.
    home_.write(QStringLiteral("out/hash.txt"), "TABLECSV:TBLAREA\r\nAreaNo\r\n5\r\nTABLECSV:TK_H\r\nCSNO,TKDateS\r\n'T7',#2024/01/05#\r\n");
    EXPECT_FALSE(LoadCSVtables(out(QStringLiteral("hash.txt")), DBConn.get()));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM TBLAREA WHERE AreaNo = 5")), 0);
}

QDX_SCHEMA_DB_BACKENDS(Restore);

} // namespace
