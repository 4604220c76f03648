// The business-day, menu and menu-database back-ups, the master-data export,
// the e-invoice and advance-order files, on SQLite and PostgreSQL: golden
// files are the same bytes on both.
#include "support/backup_fixture.h"
#include "support/golden_file.h"
#include "core/clock.h"
#include "core/log.h"
#include "data/backups.h"
#include "data/local_export.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "data/transfer_files.h"
#include "data/users_rights.h"
#include "platform/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QProcess>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <functional>
#include <memory>

using namespace qdx;
using qdxtest::BackupDbTest;
using qdxtest::readAll;
using qdxtest::big5;
using qdxtest::matchesGolden;

namespace {

class Backups : public BackupDbTest {
protected:
    void SetUp() override {
        BackupDbTest::SetUp();
        QDir().mkpath(out());
    }
    QString out(const QString& name = QString()) const { return home_.path(QStringLiteral("out/") + name); }
    // The key lines of a TABLECSV file in order.
    static QStringList keys(const QByteArray& bytes) {
        QStringList k;
        for (const QByteArray& line : bytes.split('\n'))
            if (line.startsWith("TABLECSV")) k << QString::fromLatin1(line.trimmed());
        return k;
    }
    static QStringList lines(const QByteArray& bytes) {
        QStringList l = fromCp950(bytes).split(QStringLiteral("\r\n"));
        if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
        return l;
    }
};

TEST_P(Backups, BusinessDayGolden) {
    loadDay();
    SetParamValue(QStringLiteral("InvE2DD"), QStringLiteral("S"));
    ASSERT_TRUE(DailTXNbackup(QStringLiteral("2026/01/05"), out("TX20260105_S01.txt"))) << qPrintable(errText());
    const QByteArray file = readAll(out("TX20260105_S01.txt"));
    EXPECT_TRUE(matchesGolden(QStringLiteral("business_day.txt"), file));
    // No MATRPT rows: no section; VCardLog without its RNo; days around left out.
    EXPECT_EQ(keys(file), (QStringList{"TABLECSV_M_CHECK", "TABLECSV_OCHECK", "TABLECSV_ORDERH", "TABLECSV_ORDERI", "TABLECSV_INVOICE",
                                       "TABLECSV_MATIO", "TABLECSV_VCardLog", "TABLECSV_TK_H_X", "TABLECSV_TK_H", "TABLECSV_TK_I",
                                       "TABLECSV_UCardLog2", "TABLECSV_VIPPointI", "TABLECSV_OSHIFT", "TABLECSV_InvE"}));
    EXPECT_FALSE(fromCp950(file).contains(QStringLiteral("B999")));
    EXPECT_FALSE(fromCp950(file).contains(QStringLiteral("A001")));
    EXPECT_FALSE(fromCp950(file).contains(QStringLiteral("V003")));
    EXPECT_TRUE(errText().isEmpty()) << qPrintable(errText());

    // The same day given as a date writes the same bytes.
    ASSERT_TRUE(DailTXNbackup(QDate(2026, 1, 5), out("again.txt")));
    EXPECT_EQ(readAll(out("again.txt")), file);
}

TEST_P(Backups, BusinessDayEmptyAndRefusedDays) {
    ASSERT_TRUE(DailTXNbackup(QStringLiteral("2026/01/05"), out("empty.txt")));
    EXPECT_TRUE(QFile::exists(out("empty.txt")));
    EXPECT_EQ(readAll(out("empty.txt")), QByteArray());
    home_.write(QStringLiteral("out/keep.txt"), "old");
    EXPECT_FALSE(DailTXNbackup(QStringLiteral("not a day"), out("keep.txt")));
    EXPECT_EQ(readAll(out("keep.txt")), QByteArray("old"));
    EXPECT_TRUE(errText().contains(QStringLiteral("fdQDX6_DailTXNbackup")));
}

TEST_P(Backups, EditionVqBagLinesAndTypeNo999) {
    struct Line {
        const char* name;
        int typeNo;
    };
    struct Case {
        const char* what;
        std::vector<Line> lines;
        const char* custApp;
        std::vector<const char*> written;   // item names in file order; empty: no ORDERI section
    } cases[] = {
        {"VQ: bag lines only", {{"塑膠袋", 9}}, "VQ", {"塑膠袋"}},
        {"VQ: TypeNo 999 only", {{"服務費", 999}}, "VQ", {}},
        {"VQ: both kinds, bags first", {{"麵", 1}, {"服務費", 999}, {"塑膠袋(小)", 9}, {"飯", 1}}, "VQ", {"塑膠袋(小)", "麵", "飯"}},
        {"standard: every line in RNo order", {{"麵", 1}, {"服務費", 999}, {"塑膠袋(小)", 9}}, "", {"麵", "服務費", "塑膠袋(小)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DBConn->execute(QStringLiteral("DELETE FROM ORDERI"));
        for (const Line& l : c.lines)
            put("ORDERI", {{"OPDate", "2026-01-05"}, {"OrderPID", "P1"}, {"ItemName", QString::fromUtf8(l.name)}, {"TypeNo", l.typeNo}});
        CustApp = QString::fromUtf8(c.custApp);
        ASSERT_TRUE(DailTXNbackup(QStringLiteral("2026/01/05"), out("vq.txt")));
        const QStringList l = lines(readAll(out("vq.txt")));
        if (c.written.empty()) {
            EXPECT_TRUE(l.isEmpty()) << qPrintable(l.join(QLatin1Char('\n')));
            continue;
        }
        ASSERT_EQ(l.size(), 2 + static_cast<qsizetype>(c.written.size())) << qPrintable(l.join(QLatin1Char('\n')));
        EXPECT_EQ(l.at(0), QStringLiteral("TABLECSV_ORDERI"));
        EXPECT_TRUE(l.at(1).startsWith(QStringLiteral("StoreID,OPDate,OrderDate,OrderPID,")));
        for (size_t i = 0; i < c.written.size(); ++i)
            EXPECT_TRUE(l.at(2 + i).contains(QStringLiteral("'") + QString::fromUtf8(c.written[i]) + QStringLiteral("'"))) << qPrintable(l.at(2 + i));
    }
}

TEST_P(Backups, EInvoiceLinesByInvE2DD) {
    loadDay();
    struct Case {
        const char* param;   // nullptr: no row
        int lines;           // InvE rows written; -1: no section
    } cases[] = {{"S", 1}, {"Y", 2}, {"s", -1}, {"N", -1}, {nullptr, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param ? c.param : "(none)");
        DBConn->execute(QStringLiteral("DELETE FROM xxPARAM WHERE ParamID = 'InvE2DD'"));
        if (c.param) SetParamValue(QStringLiteral("InvE2DD"), QString::fromUtf8(c.param));
        ASSERT_TRUE(DailTXNbackup(QStringLiteral("2026/01/05"), out("inve.txt")));
        const QStringList l = lines(readAll(out("inve.txt")));
        const qsizetype at = l.indexOf(QStringLiteral("TABLECSV_InvE"));
        if (c.lines < 0) {
            EXPECT_EQ(at, -1);
            continue;
        }
        ASSERT_GE(at, 0);
        EXPECT_EQ(l.size() - at - 2, c.lines);   // InvE is the last section
    }
}

TEST_P(Backups, OptionalSectionsAbsentOrFailing) {
    loadDay();
    // An absent optional table is skipped quietly.
    DBConn->execute(QStringLiteral("DROP TABLE UCardLog2"));
    ASSERT_TRUE(DailTXNbackup(QStringLiteral("2026/01/05"), out("a.txt")));
    EXPECT_FALSE(keys(readAll(out("a.txt"))).contains(QStringLiteral("TABLECSV_UCardLog2")));
    EXPECT_TRUE(errText().isEmpty()) << qPrintable(errText());

    // A failing section of 14 to 21 is recorded, the later ones still come,
    // and the back-up reports that it is not complete.
    DBConn->execute(QStringLiteral("DROP TABLE TK_H"));
    EXPECT_FALSE(DailTXNbackup(QStringLiteral("2026/01/05"), out("b.txt")));
    const QStringList k = keys(readAll(out("b.txt")));
    EXPECT_FALSE(k.contains(QStringLiteral("TABLECSV_TK_H")));
    EXPECT_TRUE(k.contains(QStringLiteral("TABLECSV_TK_I")));
    EXPECT_TRUE(k.contains(QStringLiteral("TABLECSV_OSHIFT")));
    EXPECT_TRUE(errText().contains(QStringLiteral("TABLECSV_TK_H_X")));
    EXPECT_TRUE(errText().contains(QStringLiteral("TABLECSV_TK_H")));

    // A failing section of 1 to 13 stops the back-up; the sections before
    // it stay in the file.
    DBConn->execute(QStringLiteral("DROP TABLE INVOICE"));
    EXPECT_FALSE(DailTXNbackup(QStringLiteral("2026/01/05"), out("c.txt")));
    EXPECT_EQ(keys(readAll(out("c.txt"))),
              (QStringList{"TABLECSV_M_CHECK", "TABLECSV_OCHECK", "TABLECSV_ORDERH", "TABLECSV_ORDERI"}));
}

TEST_P(Backups, MenuBackupGoldenAndItsRules) {
    loadMenu();
    ASSERT_TRUE(DailyMenuBackup(QString(), out("menu.txt"))) << qPrintable(errText());
    EXPECT_TRUE(matchesGolden(QStringLiteral("menu.txt"), readAll(out("menu.txt"))));
    ASSERT_TRUE(GenDDMenu(QString(), out("gendd.txt")));
    EXPECT_TRUE(matchesGolden(QStringLiteral("gendd_menu.txt"), readAll(out("gendd.txt"))));

    // Both append: twice gives every section twice.
    ASSERT_TRUE(DailyMenuBackup(QString(), out("menu.txt")));
    EXPECT_EQ(keys(readAll(out("menu.txt"))).count(QStringLiteral("TABLECSV_TBLAREA")), 2);

    // An empty TBLAREA writes nothing, whatever the other tables hold.
    DBConn->execute(QStringLiteral("DELETE FROM TBLAREA"));
    home_.write(QStringLiteral("out/kept.txt"), "before");
    EXPECT_FALSE(DailyMenuBackup(QString(), out("kept.txt")));
    EXPECT_FALSE(GenDDMenu(QString(), out("kept.txt")));
    EXPECT_EQ(readAll(out("kept.txt")), QByteArray("before"));
    EXPECT_FALSE(DailyMenuBackup(QString(), out("none.txt")));
    EXPECT_FALSE(QFile::exists(out("none.txt")));
}

TEST_P(Backups, MenuBackupThatCannotBeWritten) {
    loadMenu();
    // A folder in the file's place: DailyMenuBackup stops at TBLAREA,
    // GenDDMenu tries every section; both report and give False.
    QDir().mkpath(out("menu.txt"));
    EXPECT_FALSE(DailyMenuBackup(QString(), out("menu.txt")));
    EXPECT_EQ(errText().count(QStringLiteral("fdQDX6_DailyMenuBackup")), 1) << qPrintable(errText());
    EXPECT_FALSE(GenDDMenu(QString(), out("menu.txt")));
    EXPECT_GE(errText().count(QStringLiteral("SaveRST2CSV:")), 2) << qPrintable(errText());
    EXPECT_FALSE(DailTXNbackup(QStringLiteral("2026/01/05"), out("menu.txt")));
    EXPECT_TRUE(errText().contains(QStringLiteral("fdQDX6_DailTXNbackup")));
}

TEST_P(Backups, MenuItemsOfAnOlderTable) {
    loadMenu();
    DBConn->execute(QStringLiteral("ALTER TABLE MENUITEM DROP COLUMN CtrlFlag"));
    DBConn->execute(QStringLiteral("ALTER TABLE MENUITEM DROP COLUMN AvailTime"));
    ASSERT_TRUE(DailyMenuBackup(QString(), out("old.txt"))) << qPrintable(errText());
    const QStringList l = lines(readAll(out("old.txt")));
    const qsizetype at = l.indexOf(QStringLiteral("TABLECSV_MENUITEM"));
    ASSERT_GE(at, 0);
    EXPECT_EQ(l.at(at + 1), QStringLiteral("TypeNo,ItemNo,ItemName,ItemCode,ItemType,Price1,Price2,Price3,KPtype,OpenCode,ImgFile,Remark"));
    EXPECT_EQ(l.at(at + 2), QStringLiteral("1,1,'陽春麵, ''S''','','',60,0,0,'','','',''"));
}

// The menu database: users, groups, programs and rights with their secrets.
void loadMenuDb(const std::function<void(const char*, QVariantMap)>& put) {
    put("ID_APSYS", {{"APID", "QDX6"}, {"APName", "點餐"}, {"ADOCntStr", "Provider=SQLOLEDB;Data Source=hq;User ID=sa;Password=AdoPw-9012;"},
                     {"DBPWD", "DbPw-5523"}});
    put("ID_APSYS", {{"APID", "QDX7"}, {"ADOCntStr", "Driver={PostgreSQL Unicode};Server=h;Uid=u;PWD={AdoPwd-6060};"}});
    put("ID_GRP", {{"GrpID", "ADM"}, {"GrpName", "管理"}});
    put("ID_User", {{"GrpID", "ADM"}, {"UserID", "U1"}, {"UserName", "王"}, {"UserPwd", "UserPw-7781"}, {"PwdUpdDate", "2026-01-01 09:00:00"}});
    put("ID_Right", {{"GrpID", "ADM"}, {"APID", "QDX6"}, {"ProgID", "P1"}, {"RFlag", "Y"}});
}

// A link planted where a back-up goes is replaced by the back-up; the file
// it pointed at is neither written nor copied into the back-up.
TEST_P(Backups, LinksAtTheTargetAreReplacedNeverFollowed) {
    loadDay();
    loadMenu();
    loadMenuDb([this](const char* t, QVariantMap r) { put(t, r); });
    const QString victim = home_.write(QStringLiteral("victim.txt"), "secret of another file\r\n");
    QDir().mkpath(out());
    for (const char* name : {"day.txt", "menu.txt", "ID_USER.TXT"}) ASSERT_TRUE(QFile::link(victim, out(QString::fromUtf8(name))));
    EXPECT_TRUE(DailTXNbackup(QStringLiteral("2026/01/05"), out("day.txt"))) << qPrintable(errText());
    EXPECT_TRUE(DailyMenuBackup(QString(), out("menu.txt"))) << qPrintable(errText());
    EXPECT_TRUE(DailyIDMenuBackup(out(), db_->connString())) << qPrintable(errText());
    EXPECT_EQ(readAll(victim), QByteArray("secret of another file\r\n"));
    for (const char* name : {"day.txt", "menu.txt", "ID_USER.TXT"}) {
        const QFileInfo f(out(QString::fromUtf8(name)));
        EXPECT_FALSE(f.isSymLink()) << name;
        EXPECT_FALSE(readAll(f.filePath()).contains("secret")) << name;
    }
    EXPECT_TRUE(readAll(out("menu.txt")).startsWith("TABLECSV_TBLAREA\r\n"));
    // Nothing is left behind in the folder but the back-ups.
    for (const QString& f : QDir(out()).entryList(QDir::Files | QDir::Hidden | QDir::System)) EXPECT_FALSE(f.startsWith(u'.')) << qPrintable(f);
}

TEST_P(Backups, MenuDatabaseFilesWithoutPasswords) {
    loadMenuDb([this](const char* t, QVariantMap r) { put(t, r); });
    const QString folder = out("idmenu/sub");   // made when missing
    ASSERT_TRUE(DailyIDMenuBackup(folder, db_->connString())) << qPrintable(errText());
    EXPECT_EQ(readAll(folder + QStringLiteral("/ID_USER.TXT")),
              big5(QStringLiteral("GrpID,UserID,UserName,LoginWS,PwdUpdDate,FreezeDate,Remark\r\n"
                                  "'ADM','U1','王','','2026/01/01 09:00:00',NULL,''\r\n")));
    const QString apsys = fromCp950(readAll(folder + QStringLiteral("/ID_APSYS.TXT")));
    EXPECT_TRUE(apsys.startsWith(QStringLiteral("APID,APName,ServerPath,ClientPath,ClientEXEPath,ADOCntStr,DBServer,DBName,Remark\r\n")));
    EXPECT_TRUE(apsys.contains(QStringLiteral("Data Source=hq"))) << qPrintable(apsys);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/ID_GRP.TXT")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/ID_MENU.TXT")));

    // A table emptied since the last back-up loses its older file.
    DBConn->execute(QStringLiteral("DELETE FROM ID_GRP"));
    ASSERT_TRUE(DailyIDMenuBackup(folder, db_->connString()));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/ID_GRP.TXT")));

    // A menu database that does not open: the application log, False.
    EXPECT_FALSE(DailyIDMenuBackup(folder, QStringLiteral("Provider=SQLite3;Data Source=/nonexistent/dir/menu.db;")));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxAPLOG WHERE ActionID = 'DailyIDMenuBackup' AND LogMsg = 'Connect_IDMENU_Fail'")), 1);
}

TEST_P(Backups, LocalExport) {
    loadMenu();
    QString err = QStringLiteral("untouched");
    EXPECT_FALSE(SaveLocalData(out("missing"), err));
    EXPECT_EQ(err, QStringLiteral("下載目錄不存在.."));
    EXPECT_FALSE(QFile::exists(out("missing")));

    // Without IDPARAM.INI no QDXINI.TXT; an older file of an emptied table goes.
    const QString folder = out("local");
    QDir().mkpath(folder);
    home_.write(QStringLiteral("out/local/MENUNOTE.TXT"), "TypeNo,ListNo,ItemNote,Remark\r\n1,1,'stale',''\r\n");
    err = QStringLiteral("untouched");
    ASSERT_TRUE(SaveLocalData(folder, err)) << qPrintable(err + errText());
    EXPECT_EQ(err, QStringLiteral("untouched"));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/MENUNOTE.TXT")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/QDXINI.TXT")));
    EXPECT_EQ(readAll(folder + QStringLiteral("/MATUSAGE.TXT")),
              big5(QStringLiteral("MatName,ItemName,UQty1,UQty2,UQty3,Remark\r\n'麵粉','牛肉麵',0.2,0,0,''\r\n")));
    EXPECT_EQ(readAll(folder + QStringLiteral("/TBLINFO.TXT")),
              QByteArray("AreaNo,TblNo,TblName,TblType,TblSeat,SeqCount,DispTop,DispLeft,DispWidth,DispHeight,Remark\r\n"
                         "1,5,'A5','',4,0,0,0,0,0,''\r\n"));
    EXPECT_TRUE(matchesGolden(QStringLiteral("local_MENUITEM.TXT"), readAll(folder + QStringLiteral("/MENUITEM.TXT"))));

    // A file that cannot be written goes to the error list; the others are
    // still written. (A folder in the file's place: root may write read-only files.)
    QFile::remove(folder + QStringLiteral("/KPORT.TXT"));
    put("KPORT", {{"KPort", "K1"}});
    QFile::remove(folder + QStringLiteral("/TBLAREA.TXT"));
    QDir().mkpath(folder + QStringLiteral("/TBLAREA.TXT"));
    QDir().mkpath(folder + QStringLiteral("/MATLIST.TXT"));
    put("MATLIST", {{"MatNo", "M1"}, {"MatName", "麵粉"}});
    home_.write(QStringLiteral("DAT/IDPARAM.INI"),
                big5(QStringLiteral("[PARAM]\r\nCustName=小吃店\r\nGCNT=Provider=PostgreSQL;Host=h;User ID=u;Password=IniPw-3344;\r\n"
                                    "IDMSG=IDMSG.MDB\r\n")));
    err.clear();
    EXPECT_FALSE(SaveLocalData(folder, err));
    EXPECT_EQ(err, QStringLiteral("\r\nTBLAREA-轉出錯誤\r\nMATLIST-轉出錯誤"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/KPORT.TXT")));
    EXPECT_EQ(readAll(folder + QStringLiteral("/QDXINI.TXT")),
              big5(QStringLiteral("[PARAM]\r\nCustName=小吃店\r\nGCNT=Provider=PostgreSQL;Host=h;User ID=u;\r\nIDMSG=IDMSG.MDB\r\n")));

    // A copy of the INI that fails: the error record and False.
    QDir(folder).rmdir(QStringLiteral("TBLAREA.TXT"));
    QDir(folder).rmdir(QStringLiteral("MATLIST.TXT"));
    QFile::remove(folder + QStringLiteral("/QDXINI.TXT"));
    QDir().mkpath(folder + QStringLiteral("/QDXINI.TXT/x"));
    EXPECT_FALSE(SaveLocalData(folder, err));
    EXPECT_TRUE(errText().contains(QStringLiteral("SaveLocalData")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/TBLAREA.TXT")));
}

// The ids of the xxPARAM rows a file carries: the rows of its
// "TABLECSV_xxPARAM" sections, or every row of a per-table xxPARAM.TXT.
QStringList paramIdsIn(const QByteArray& file, bool perTable) {
    QStringList ids;
    bool in = perTable;
    bool header = perTable;
    for (const QString& line : fromCp950(file).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("TABLECSV_"))) {
            in = header = line == QLatin1String("TABLECSV_xxPARAM");
            continue;
        }
        if (!in) continue;
        if (header) header = false;
        else ids << line.section(QLatin1Char(','), 0, 0);
    }
    ids.sort();
    return ids;
}

// No back-up or transfer file carries a secret parameter (an id ending in
// Pwd or Password, any case), whichever writer reads xxPARAM; the others
// stay. A table holding only secrets gives no section and no file.
TEST_P(Backups, SecretParametersReachNoFile) {
    loadDay();
    loadMenu();
    loadMenuDb([this](const char* t, QVariantMap r) { put(t, r); });
    put("xxPARAM", {{"ParamID", "DBpwd"}, {"ParamValue", "Sec-1"}});
    put("xxPARAM", {{"ParamID", "ReturnPassword "}, {"ParamValue", "Sec-2"}});
    put("xxPARAM", {{"ParamID", "PwdRule"}, {"ParamValue", "8"}});   // named like one, not one
    put("PO_H", {{"OrderNo", "PO-1"}, {"StoreID", "S01"}, {"UpdDate", "2026-01-05 10:00:00"}});
    QDir().mkpath(out("local"));

    const auto writeAll = [this](const QString& tag) {
        EXPECT_TRUE(DailyMenuBackup(QString(), out(tag + QStringLiteral("menu.txt")))) << qPrintable(errText());
        EXPECT_TRUE(GenDDMenu(QString(), out(tag + QStringLiteral("gendd.txt")))) << qPrintable(errText());
        EXPECT_TRUE(DailyIDMenuBackup(out("idmenu"), db_->connString())) << qPrintable(errText());
        QString err;
        EXPECT_TRUE(SaveLocalData(out("local"), err)) << qPrintable(err + errText());
        EXPECT_TRUE(DailTXNbackup(QStringLiteral("2026/01/05"), out(tag + QStringLiteral("TX20260105_S01.txt")))) << qPrintable(errText());
        EXPECT_TRUE(GenPOFile(out(), QStringLiteral("PO-1"))) << qPrintable(errText());
    };
    writeAll(QStringLiteral("a-"));
    const QStringList kept{QStringLiteral("'HQConn'"), QStringLiteral("'PwdRule'"), QStringLiteral("'StoreID'")};
    EXPECT_EQ(paramIdsIn(readAll(out("a-menu.txt")), false), kept);
    EXPECT_EQ(paramIdsIn(readAll(out("a-gendd.txt")), false), kept);
    EXPECT_EQ(paramIdsIn(readAll(out("idmenu/xxPARAM.TXT")), true), kept);
    EXPECT_EQ(paramIdsIn(readAll(out("local/xxPARAM.TXT")), true), kept);
    // The secret ids themselves are nowhere (their values are scanned for
    // in every file when the test ends).
    for (const QString& f : QDir(out()).entryList(QDir::Files) + QStringList{"idmenu/xxPARAM.TXT", "local/xxPARAM.TXT"}) {
        const QString text = fromCp950(readAll(out(f)));
        for (const char* id : {"HiB2BPwd", "smsPASSWORD", "DBpwd", "ReturnPassword"})
            EXPECT_FALSE(text.contains(QString::fromLatin1(id))) << id << " in " << qPrintable(f);
    }

    // Secrets only: no xxPARAM section, and the per-table files of an
    // earlier back-up go, as for an empty table.
    DBConn->execute(QStringLiteral("DELETE FROM xxPARAM WHERE ParamID IN ('StoreID', 'HQConn', 'PwdRule')"));
    writeAll(QStringLiteral("b-"));
    EXPECT_FALSE(readAll(out("b-menu.txt")).contains("TABLECSV_xxPARAM"));
    EXPECT_FALSE(readAll(out("b-gendd.txt")).contains("TABLECSV_xxPARAM"));
    EXPECT_TRUE(readAll(out("b-menu.txt")).contains("TABLECSV_xxCODE\r\n"));
    EXPECT_FALSE(QFile::exists(out("idmenu/xxPARAM.TXT")));
    EXPECT_FALSE(QFile::exists(out("local/xxPARAM.TXT")));
}

// QDXINI.TXT keeps nothing secret of IDPARAM.INI: every connection string
// loses its password items whatever its key, secret keys and sections go,
// and every other byte stays (Big5 bytes that a round trip through text
// would change, or whose second byte is an ASCII letter or "\", included).
TEST_P(Backups, QdxIniWithoutSecrets) {
    const QByteArray shop = big5(QStringLiteral("小吃店"));
    const QByteArray ten = "\xA2\xCC";        // 十, written back as A4 51 by a text round trip
    const QByteArray xu = "\xB3\x5C";         // 許, second byte "\"
    const QByteArray pwdLike = "Pw\xA4" "d";  // "Pw" and 千: its second byte is "d"
    const QByteArray ini =
        "[PARAM]\r\n"
        "CustName=" + shop + "\r\n"
        "GCNT=Provider=PostgreSQL;Host=h;Database=" + ten + ";User ID=u;Password=IniPw-3344;\r\n"
        "MenuDBConnStr = Driver={PostgreSQL Unicode};Server=hq;Uid=u;PWD={IniPw;7001};Port=5432\r\n"
        "ADOCntStr=Provider=Microsoft.Jet.OLEDB.4.0;Data Source=D:\\" + xu + "\\pos.mdb;Jet OLEDB:Database Password=IniPw-5151;\r\n"
        "Extra=Provider=MSDASQL;Extended Properties=\"DSN=pos;PWD=IniPw-8282\";\r\n"
        "DBPWD=IniPw-6262\r\n"
        " hib2bPWD = IniPw-7373\r\n"
        + pwdLike + "=kept\r\n"
        "; a comment\r\n"
        "no equals sign\r\n"
        "\r\n"
        "[DBPWD]\r\n"
        "QDX6=IniPw-9595\r\n"
        "[Other]\n"
        "LogoFile=" + shop + ".bmp";
    const QByteArray expected =
        "[PARAM]\r\n"
        "CustName=" + shop + "\r\n"
        "GCNT=Provider=PostgreSQL;Host=h;Database=" + ten + ";User ID=u;\r\n"
        "MenuDBConnStr = Driver={PostgreSQL Unicode};Server=hq;Uid=u;Port=5432\r\n"
        "ADOCntStr=Provider=Microsoft.Jet.OLEDB.4.0;Data Source=D:\\" + xu + "\\pos.mdb;\r\n"
        "Extra=Provider=MSDASQL;Extended Properties=\"DSN=pos\";\r\n"
        + pwdLike + "=kept\r\n"
        "; a comment\r\n"
        "no equals sign\r\n"
        "\r\n"
        "[Other]\r\n"
        "LogoFile=" + shop + ".bmp\r\n";
    EXPECT_EQ(iniWithoutPasswords(ini), expected);

    home_.write(QStringLiteral("DAT/IDPARAM.INI"), ini);
    loadMenu();
    QDir().mkpath(out("local"));
    QString err;
    ASSERT_TRUE(SaveLocalData(out("local"), err)) << qPrintable(err + errText());
    const QByteArray copy = readAll(out("local/QDXINI.TXT"));
    EXPECT_EQ(copy, expected);
    EXPECT_FALSE(copy.contains("IniPw")) << copy.constData();
}

// The scrubber takes lines as the INI reader does: with CR line ends, or a
// byte-order mark before a first section [DBPWD], no secret is copied.
TEST_P(Backups, QdxIniWithoutSecretsWhateverTheLineEnds) {
    const QByteArray shop = big5(QStringLiteral("小吃店"));
    struct Row {
        const char* what;
        QByteArray mark, end;
    };
    const Row rows[] = {
        {"lone CR", "", "\r"},
        {"lone CR behind a mark", "\xEF\xBB\xBF", "\r"},
        {"CR LF behind a mark", "\xEF\xBB\xBF", "\r\n"},
        {"LF behind a mark", "\xEF\xBB\xBF", "\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QByteArray& e = row.end;
        const QByteArray ini = row.mark + "[DBPWD]" + e + "QDX6=IniPw-9595" + e + "[PARAM]" + e + "CustName=" + shop + e +
                               "GCNT=Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=h;Uid=u;Pwd=IniPw-3344;" + e +
                               "DBPWD=IniPw-6262" + e;
        const QByteArray expected = row.mark + "[PARAM]\r\nCustName=" + shop +
                                    "\r\nGCNT=Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=h;Uid=u;\r\n";
        EXPECT_EQ(iniWithoutPasswords(ini), expected);
        home_.write(QStringLiteral("DAT/IDPARAM.INI"), ini);
        QDir().mkpath(out("local"));
        QString err;
        ASSERT_TRUE(SaveLocalData(out("local"), err)) << qPrintable(err + errText());
        const QByteArray copy = readAll(out("local/QDXINI.TXT"));
        EXPECT_FALSE(copy.contains("IniPw")) << copy.constData();
        EXPECT_EQ(copy, expected);
    }
}

// A FIFO at IDPARAM.INI is no file to copy: the export says so at once
// (the error record and False) instead of waiting for a writer.
TEST_P(Backups, QdxIniFromAFifoDoesNotHoldTheExport) {
    const QString ini = home_.dat() + QStringLiteral("/IDPARAM.INI");
    ASSERT_EQ(::mkfifo(QFile::encodeName(ini).constData(), 0644), 0);
    QDir().mkpath(out("local"));
    QString err;
    // The export runs here (the connection belongs to this thread); a
    // watchdog lets a reader held on the FIFO go after the limit, so the
    // test ends either way.
    std::atomic<bool> finished{false}, released{false};
    std::thread watchdog([&] {
        qdxtest::waitUntil([&] { return finished.load(); }, 10000);
        if (finished) return;
        released = true;
        const int fd = ::open(QFile::encodeName(ini).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    });
    const bool result = SaveLocalData(out("local"), err);
    finished = true;
    watchdog.join();
    EXPECT_FALSE(released) << "SaveLocalData waited on the FIFO";
    EXPECT_FALSE(result);
    EXPECT_TRUE(errText().contains(QStringLiteral("SaveLocalData"))) << qPrintable(errText());
    EXPECT_TRUE(errText().contains(ini)) << qPrintable(errText());
    EXPECT_FALSE(QFile::exists(out("local/QDXINI.TXT")));
}

void loadOrders(const std::function<void(const char*, QVariantMap)>& put) {
    put("PO_H", {{"OrderNo", "PO-1"}, {"OrderDate", "2026-01-05 10:00:00"}, {"CustName", "陳先生"}, {"Addr", "台北市, 中正區"}, {"Amt", 850},
                 {"PayedAmt", 300.5}, {"ShipDate", "2026-01-07"}, {"Status", "1"}, {"StoreID", "S01"}, {"UpdDate", "2026-01-05 00:00:00"}});
    put("PO_I", {{"OrderNo", "PO-1"}, {"ListNo", 2}, {"ItemName", "油飯"}, {"Qty", 10}, {"Price", 80}, {"Amt", 800}});
    put("PO_I", {{"OrderNo", "PO-1"}, {"ListNo", 1}, {"ItemName", "雞腿"}, {"Qty", 1}, {"Price", 50}, {"Amt", 50}});
    put("PO_H", {{"OrderNo", "PO-2"}, {"CustName", "林"}, {"UpdDate", "2026-01-05 23:59:59"}});
    put("PO_H", {{"OrderNo", "PO-0"}, {"UpdDate", "2026-01-04 23:59:59"}});
    put("PO_H", {{"OrderNo", "PO-3"}, {"UpdDate", "2026-01-06 00:00:00"}});
}

TEST_P(Backups, AdvanceOrderFiles) {
    loadOrders([this](const char* t, QVariantMap r) { put(t, r); });
    ASSERT_TRUE(GenPOFile(out(), QStringLiteral("PO-1"))) << qPrintable(errText());
    EXPECT_TRUE(matchesGolden(QStringLiteral("PO-1_S01.txt"), readAll(out("POPO-1_S01.txt"))));

    struct Case {
        const char* what;
        const char* orderNo;
        bool result;
        const char* file;      // expected file name, nullptr: none
        QByteArray content;    // empty: not checked
    } cases[] = {
        {"no lines: PO_H alone", "PO-2", true, "POPO-2_S01.txt", {}},
        {"order gone", "PO-9", false, "POPO-9_S01.txt", "TABLECSV_DELETE\r\n"},
        {"order number leaving the folder", "../x", false, nullptr, {}},
        {"backslash", "a\\b", false, nullptr, {}},
        {"control character", "a\tb", false, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GenPOFile(out(), QString::fromUtf8(c.orderNo)), c.result);
        if (c.file) {
            ASSERT_TRUE(QFile::exists(out(QString::fromUtf8(c.file))));
            if (!c.content.isEmpty()) EXPECT_EQ(readAll(out(QString::fromUtf8(c.file))), c.content);
        }
    }
    EXPECT_EQ(keys(readAll(out("POPO-2_S01.txt"))), QStringList{QStringLiteral("TABLECSV_PO_H")});
    EXPECT_FALSE(QFile::exists(home_.path(QStringLiteral("x_S01.txt"))));
    EXPECT_FALSE(QFile::exists(home_.path(QStringLiteral("POx_S01.txt"))));
    EXPECT_TRUE(errText().contains(QStringLiteral("../x")));
    EXPECT_FALSE(GenPOFile(out("no-such-folder"), QStringLiteral("PO-1")));

    // A store code that could leave the folder is refused too.
    CurStoreID = QStringLiteral("../S");
    EXPECT_FALSE(GenPOFile(out(), QStringLiteral("PO-1")));
    EXPECT_EQ(QDir(out()).entryList({QStringLiteral("*S.txt")}, QDir::Files), QStringList());
}

TEST_P(Backups, ChangedAdvanceOrdersOfADayAndTheHandOverCopy) {
    loadOrders([this](const char* t, QVariantMap r) { put(t, r); });
    const QString handOver = out("hq");
    home_.write(QStringLiteral("out/hq/PO/POPO-1_S01.txt"), "older copy");
    genUpdPOFiles(QStringLiteral("2026/01/05"), handOver);
    EXPECT_EQ(QDir(home_.dat()).entryList({QStringLiteral("PO*.txt")}, QDir::Files),
              (QStringList{"POPO-1_S01.txt", "POPO-2_S01.txt"}));
    EXPECT_EQ(QDir(handOver + QStringLiteral("/PO")).entryList(QDir::Files), (QStringList{"POPO-1_S01.txt", "POPO-2_S01.txt"}));
    EXPECT_EQ(readAll(handOver + QStringLiteral("/PO/POPO-1_S01.txt")), readAll(home_.dat() + QStringLiteral("/POPO-1_S01.txt")));

    // An order number that could leave the folder: logged, the next follows.
    put("PO_H", {{"OrderNo", "../evil"}, {"UpdDate", "2026-01-05 12:00:00"}});
    genUpdPOFiles(QStringLiteral("2026/01/05"), handOver);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxAPLOG WHERE LogMsg = ?"), {QStringLiteral("GenPOFile失敗:../evil")}), 1);
    EXPECT_TRUE(QFile::exists(handOver + QStringLiteral("/PO/POPO-2_S01.txt")));
}

TEST_P(Backups, EInvoiceDayFiles) {
    loadDay();
    put("InvELog", {{"LogDate", "2026/01/05"}, {"CheckNo", "C002"}, {"InvNo", "AB12345678"}, {"BNO", "12345678"}, {"ListNo", 1},
                    {"LineText", "列印,發票"}, {"UserID", "U1"}});
    qputenv("QDX_NOW", "2026-01-05 23:00:00");
    const QString bak = out("invbak");
    SaveSetting(QStringLiteral("QDX6"), QStringLiteral("IP"), QStringLiteral("InvE_BakDir"), bak);
    home_.write(QStringLiteral("out/invbak/6/InvD20251206_S01.txt"), "old");
    home_.write(QStringLiteral("out/invbak/6/keep.dat"), "other");
    home_.write(QStringLiteral("out/invbak/5/InvD20251205_S01.txt"), "today's folder");
    home_.write(QStringLiteral("DAT/") + invEBackupName(QDate(2025, 6, 19), QStringLiteral("S01")), "200 days old");
    home_.write(QStringLiteral("DAT/") + invEBackupName(QDate(2025, 6, 20), QStringLiteral("S01")), "199 days old");
    home_.write(QStringLiteral("DAT/") + invELogBackupName(QDate(2025, 12, 5), QStringLiteral("S01")), "a month old");

    // DAT exists: the files go there whatever folder is given.
    DailyInvEBakup(QStringLiteral("2026/01/05"), out());
    GenInvElogBakup(QStringLiteral("2026/01/05"), out());
    EXPECT_TRUE(matchesGolden(QStringLiteral("InvD20260105_S01.txt"), readAll(home_.dat() + QStringLiteral("/InvD20260105_S01.txt"))));
    EXPECT_EQ(readAll(home_.dat() + QStringLiteral("/InvL20260105_S01.txt")),
              big5(QStringLiteral("LogDate,CheckNo,InvNo,BNO,ListNo,LineText,POSID,UserID,Remark,FileDate\r\n"
                                  "'2026/01/05','C002','AB12345678','12345678',1,'列印,發票','','U1','','2026/01/05 21:00:00'\r\n")));
    EXPECT_EQ(QDir(out()).entryList({QStringLiteral("Inv*")}, QDir::Files), QStringList());
    EXPECT_FALSE(QFile::exists(home_.dat() + QStringLiteral("/InvD20250619_S01.txt")));
    EXPECT_TRUE(QFile::exists(home_.dat() + QStringLiteral("/InvD20250620_S01.txt")));
    EXPECT_FALSE(QFile::exists(home_.dat() + QStringLiteral("/InvL20251205_S01.txt")));
    EXPECT_EQ(QDir(bak + QStringLiteral("/6")).entryList(QDir::Files), QStringList{QStringLiteral("keep.dat")});
    EXPECT_TRUE(QFile::exists(bak + QStringLiteral("/5/InvD20251205_S01.txt")));

    // A day without lines writes no file and leaves one of that name alone;
    // the removals still run.
    home_.write(QStringLiteral("DAT/InvD20260107_S01.txt"), "kept");
    home_.write(QStringLiteral("DAT/InvD20250621_S01.txt"), "200 days before the 7th");
    home_.write(QStringLiteral("out/invbak/6/again.txt"), "x");
    DailyInvEBakup(QStringLiteral("2026/01/07"), out());
    EXPECT_EQ(readAll(home_.dat() + QStringLiteral("/InvD20260107_S01.txt")), QByteArray("kept"));
    EXPECT_FALSE(QFile::exists(home_.dat() + QStringLiteral("/InvD20250621_S01.txt")));
    EXPECT_FALSE(QFile::exists(bak + QStringLiteral("/6/again.txt")));

    // Without DAT the given folder takes the file; a store code that could
    // leave the folder writes nothing.
    QDir(home_.dat()).removeRecursively();
    DailyInvEBakup(QStringLiteral("2026/01/05"), out());
    EXPECT_TRUE(QFile::exists(out("InvD20260105_S01.txt")));
    CurStoreID = QStringLiteral("a/b");
    DailyInvEBakup(QStringLiteral("2026/01/05"), out());
    EXPECT_TRUE(errText().contains(QStringLiteral("a/b")));
    EXPECT_EQ(QDir(out()).entryList({QStringLiteral("InvD*")}, QDir::Files), QStringList{QStringLiteral("InvD20260105_S01.txt")});
}

// Before, a day folder that was a link had every *.txt of its target
// removed (the back-up folder is shared): a link there is now refused, and
// only regular files of the folder itself go.
TEST_P(Backups, TomorrowsDayFolderIsNeverEmptiedThroughALink) {
    loadDay();
    qputenv("QDX_NOW", "2026-01-05 23:00:00");
    const QString bak = out("invbak");
    SaveSetting(QStringLiteral("QDX6"), QStringLiteral("IP"), QStringLiteral("InvE_BakDir"), bak);
    QDir().mkpath(bak);
    const QString others = home_.write(QStringLiteral("others/a.txt"), "another user's");
    home_.write(QStringLiteral("others/B.TXT"), "another user's too");
    ASSERT_TRUE(QFile::link(QFileInfo(others).path(), bak + QStringLiteral("/6")));
    DailyInvEBakup(QStringLiteral("2026/01/05"), out());
    EXPECT_EQ(QDir(QFileInfo(others).path()).entryList(QDir::Files, QDir::Name), (QStringList{"B.TXT", "a.txt"}));
    EXPECT_TRUE(QFileInfo(bak + QStringLiteral("/6")).isSymLink());
    EXPECT_TRUE(errText().contains(QStringLiteral("fdQDX6_DailyInvEBakup"))) << qPrintable(errText());
    EXPECT_TRUE(errText().contains(bak + QStringLiteral("/6: a symbolic link, not a folder; no file removed"))) << qPrintable(errText());

    // A real folder: its regular files named *.txt in any case go; a link
    // named *.txt, a folder and a FIFO so named stay, and so does the link's
    // target.
    QFile::remove(bak + QStringLiteral("/6"));
    home_.write(QStringLiteral("out/invbak/6/old.txt"), "old");
    home_.write(QStringLiteral("out/invbak/6/OLD2.TXT"), "old");
    home_.write(QStringLiteral("out/invbak/6/keep.dat"), "kept");
    ASSERT_TRUE(QFile::link(others, bak + QStringLiteral("/6/link.txt")));
    QDir().mkpath(bak + QStringLiteral("/6/sub.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(bak + QStringLiteral("/6/fifo.txt")).constData(), 0600), 0);
    DailyInvEBakup(QStringLiteral("2026/01/05"), out());
    EXPECT_EQ(QDir(bak + QStringLiteral("/6")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"fifo.txt", "keep.dat", "link.txt", "sub.txt"}));
    EXPECT_EQ(readAll(others), QByteArray("another user's"));
}

// Programs of the test home on the test's own database.
void useTestDatabase(const qdxtest::TestHome& home, const qdxtest::TestDatabase& db) {
    home.write(QStringLiteral("DAT/IDPARAM.INI"), toCp950(QStringLiteral("[PARAM]\r\nGCNT=") + db.connString() + QStringLiteral("\r\n")).raw());
}

// qdxcall reading one call a line from `script`, started at once.
std::unique_ptr<QProcess> startCalls(const qdxtest::TestHome& home, const QByteArray& script) {
    return qdxtest::startProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(), script);
}

// Restores that replace the day over and over while back-ups of it run: each
// back-up is one of the two states the restores leave, never checks of one
// and order lines of the other.
TEST_P(Backups, ABackupIsOneStateOfTheDayWhileRestoresRun) {
    loadDay();
    put("xxPARAM", {{"ParamID", "StoreID"}, {"ParamValue", "S01"}});
    ASSERT_TRUE(DailTXNbackup(QStringLiteral("2026/01/05"), out("TA20260105_S01.txt"))) << qPrintable(errText());
    // The second state changes the day's sums, checks, order lines and
    // shift: the first section, the second, the fourth and the twentieth.
    DBConn->execute(QStringLiteral("UPDATE M_CHECK SET CheckAmt = CheckAmt + 1000"));
    DBConn->execute(QStringLiteral("UPDATE OCHECK SET CheckAmt = CheckAmt + 1000"));
    DBConn->execute(QStringLiteral("UPDATE ORDERI SET Qty = Qty + 10"));
    DBConn->execute(QStringLiteral("UPDATE OSHIFT SET CashAmt = CashAmt + 1000"));
    ASSERT_TRUE(DailTXNbackup(QStringLiteral("2026/01/05"), out("TB20260105_S01.txt")));
    const QByteArray a = readAll(out("TA20260105_S01.txt")), b = readAll(out("TB20260105_S01.txt"));
    ASSERT_NE(a, b);
    useTestDatabase(home_, *db_);

    QByteArray restores, backups;
    for (int i = 0; i < 200; ++i) restores += "LoadDDfile\t" + out(i % 2 ? "TA20260105_S01.txt" : "TB20260105_S01.txt").toUtf8() + "\n";
    const int taken = 60;
    for (int i = 0; i < taken; ++i) backups += "DailTXNbackup\t2026/01/05\t" + out(QStringLiteral("day%1.txt").arg(i)).toUtf8() + "\n";
    std::unique_ptr<QProcess> writer = startCalls(home_, restores), reader = startCalls(home_, backups);
    ASSERT_TRUE(reader->waitForFinished(120000));
    ASSERT_TRUE(writer->waitForFinished(120000));
    EXPECT_EQ(QString::fromUtf8(reader->readAllStandardOutput()).count(QStringLiteral("True")), taken)
        << reader->readAllStandardError().constData();
    EXPECT_EQ(QString::fromUtf8(writer->readAllStandardOutput()).count(QStringLiteral("True")), 200)
        << writer->readAllStandardError().constData();
    int mixed = 0;
    for (int i = 0; i < taken; ++i) {
        const QByteArray f = readAll(out(QStringLiteral("day%1.txt").arg(i)));
        if (f != a && f != b) ++mixed;
    }
    EXPECT_EQ(mixed, 0) << "back-ups of no single state among " << taken;
}

// Ten programs appending menu back-ups to one file at once, ten each: every
// back-up's sections are in it, whole and one after the other, after what
// the file held.
TEST_P(Backups, AppendsAtOnceToOneFileKeepEverySection) {
    loadMenu();
    ASSERT_TRUE(DailyMenuBackup(QString(), out("one.txt"))) << qPrintable(errText());
    const QByteArray one = readAll(out("one.txt"));
    useTestDatabase(home_, *db_);
    home_.write(QStringLiteral("out/menu.txt"), "older\r\n");
    const QByteArray call = "DailyMenuBackup\t\t" + out("menu.txt").toUtf8() + "\n";
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < 10; ++i) runs.push_back(startCalls(home_, call.repeated(10)));
    for (const auto& p : runs) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->readAllStandardOutput(), QByteArray("True\n").repeated(10)) << p->readAllStandardError().constData();
    }
    const QByteArray file = readAll(out("menu.txt"));
    EXPECT_EQ(keys(file).count(QStringLiteral("TABLECSV_TBLAREA")), 100);
    EXPECT_EQ(file, "older\r\n" + one.repeated(100));
    EXPECT_EQ(QDir(out()).entryList(QDir::Files | QDir::Hidden), (QStringList{"menu.txt", "one.txt"}));
}

// Error records written while `work` runs, each write into a file past
// `bytes` failing as on a full disk. The records are kept in memory, so the
// error file's own writes are not cut.
QStringList recordsOnAFullDisk(rlim_t bytes, const std::function<void()>& work) {
    static QStringList records;
    records.clear();
    const QString errFile = ErrFilePath;
    ErrFilePath.clear();
    setErrorRecordWatcher([](const QString& r) { records << r; });
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit lim{bytes, before.rlim_max};
    setrlimit(RLIMIT_FSIZE, &lim);
    work();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    setErrorRecordWatcher(nullptr);
    ErrFilePath = errFile;
    return records;
}

// A file that cannot be written whole keeps the older one, replaced or
// appended to; the failure is one error record.
TEST_P(Backups, AFullDiskKeepsTheOlderFile) {
    loadDay();
    loadMenu();
    loadOrders([this](const char* t, QVariantMap r) { put(t, r); });
    // Order lines enough that the disk is full in the middle of a section,
    // not only when the file is finished.
    for (int i = 0; i < 200; ++i)
        put("ORDERI", {{"OPDate", "2026-01-05"}, {"OrderPID", "P002"}, {"TypeNo", 1}, {"ListNo", i}, {"ItemName", "滷肉飯"}, {"Qty", 1},
                       {"Amt", 35}, {"Remark", QString(40, u'x')}});
    struct Case {
        const char* file;
        std::function<bool()> write;
        const char* procedure;
    } cases[] = {
        {"POPO-1_S01.txt", [&] { return GenPOFile(out(), QStringLiteral("PO-1")); }, "GenPOFile"},
        {"TX20260105_S01.txt", [&] { return DailTXNbackup(QStringLiteral("2026/01/05"), out("TX20260105_S01.txt")); },
         "fdQDX6_DailTXNbackup"},
        {"menu.txt", [&] { return DailyMenuBackup(QString(), out("menu.txt")); }, "fdQDX6_DailyMenuBackup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = home_.write(QStringLiteral("out/") + QString::fromUtf8(c.file), "older file\r\n");
        bool written = true;
        const QStringList records = recordsOnAFullDisk(512, [&] { written = c.write(); });
        EXPECT_FALSE(written);
        EXPECT_EQ(readAll(path), QByteArray("older file\r\n"));
        ASSERT_EQ(records.size(), 1) << qPrintable(records.join(QStringLiteral("\n")));
        EXPECT_TRUE(records.first().contains(QString::fromUtf8(c.procedure))) << qPrintable(records.first());
        // It names the file asked for, not the hidden one it was written in.
        EXPECT_TRUE(records.first().contains(path)) << qPrintable(records.first());
        EXPECT_FALSE(records.first().contains(QStringLiteral(".tmp"))) << qPrintable(records.first());
        // Written again with room, the file is whole.
        EXPECT_TRUE(c.write()) << qPrintable(errText());
        EXPECT_GT(readAll(path).size(), 512);
    }
    EXPECT_EQ(QDir(out()).entryList(QDir::Files | QDir::Hidden), (QStringList{"menu.txt", "POPO-1_S01.txt", "TX20260105_S01.txt"}));
}

// Inside a transaction the caller holds (a void giving back deposits), a
// transfer file reads what that transaction changed, and neither ends it nor
// is spoilt by it: the caller still decides, here by a rollback.
TEST_P(Backups, ATransferFileInsideTheCallersTransaction) {
    loadOrders([this](const char* t, QVariantMap r) { put(t, r); });
    DBConn->beginTrans();
    DBConn->execute(QStringLiteral("UPDATE PO_H SET PayedAmt = 0, Status = '' WHERE OrderNo = 'PO-1'"));
    EXPECT_TRUE(GenPOFile(out(), QStringLiteral("PO-1"))) << qPrintable(errText());
    DBConn->execute(QStringLiteral("UPDATE PO_H SET Remark = 'still open' WHERE OrderNo = 'PO-1'"));
    DBConn->rollbackTrans();
    const QStringList l = lines(readAll(out("POPO-1_S01.txt")));
    ASSERT_GE(l.size(), 3);
    const QStringList header = l.at(1).split(u','), row = l.at(2).split(u',');
    EXPECT_EQ(row.at(header.indexOf(QStringLiteral("PayedAmt")) + 1), QStringLiteral("0"));   // the address holds a comma
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM PO_H WHERE OrderNo = 'PO-1' AND PayedAmt = 300.5")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM PO_H WHERE Remark = 'still open'")), 0);
}

// The single line of an order that is gone replaces an older file of the
// order rather than joining it.
TEST_P(Backups, AGoneOrderReplacesItsOlderFile) {
    home_.write(QStringLiteral("out/POPO-9_S01.txt"), "TABLECSV_PO_H\r\nOrderNo\r\n'PO-9'\r\n");
    EXPECT_FALSE(GenPOFile(out(), QStringLiteral("PO-9")));
    EXPECT_EQ(readAll(out("POPO-9_S01.txt")), QByteArray("TABLECSV_DELETE\r\n"));
}

QDX_SCHEMA_DB_BACKENDS(Backups);

} // namespace
