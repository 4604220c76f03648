// The connectors as a program meets them: qdxcall opens the shared
// connection from GCNT of DAT/IDPARAM.INI, InitSchema and LoadSample build the
// sample shop on SQLite and PostgreSQL, the registry road of InitGCNT and the
// credentials file.
#include "common/bytes.h"
#include "core/cp950.h"
#include "common/dialog_host.h"
#include "core/log.h"
#include "data/connection.h"
#include "common/conn_string.h"
#include "common/credentials.h"
#include "platform/settings_store.h"
#include "support/db_backends.h"
#include "support/other_user.h"
#include "support/test_database.h"
#include "support/test_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using qdxtest::RunResult;
using qdxtest::TestDatabase;
using qdxtest::TestHome;

namespace {

QString out(const RunResult& r) { return QString::fromUtf8(r.out); }
QString err(const RunResult& r) { return QString::fromUtf8(r.err); }

class Connectors : public qdxtest::BackendTest {
protected:
    void SetUp() override {
        db_ = std::make_unique<TestDatabase>(GetParam());
        if (!db_->available()) GTEST_SKIP() << qPrintable(db_->whyNot());
    }
    void setGcnt(const QString& connStr) {
        home_.write(QStringLiteral("DAT/IDPARAM.INI"), qdxtest::big5(QStringLiteral("[PARAM]\r\nCustName=測試店\r\nGCNT=") + connStr + QStringLiteral("\r\n")));
    }
    RunResult call(const QStringList& args, const QByteArray& input = {}) { return qdxtest::runProgram(QStringLiteral("qdxcall"), args, home_.env(), input); }
    QString errFile() { return qdx::fromCp950(qdxtest::readAll(home_.path(QStringLiteral("prog/QDXPrintSlip.Err")))); }

    TestHome home_;
    std::unique_ptr<TestDatabase> db_;
};

TEST_P(Connectors, SchemaAndSampleShopByTheSameCommands) {
    setGcnt(db_->connString());
    // One qdxcall session: the connection opens once, on first need.
    const RunResult r = call({QStringLiteral("-")},
                             "InitSchema\nLoadSample\nGetRecCount\tSELECT * FROM ORDERI\n"
                             "getRst\tSELECT COUNT(*) AS n, SUM(CheckAmt) AS amt FROM OCHECK WHERE CheckNo = ?\t0001\n"
                             "QryByKeyText\tMENUITEM\tItemName\t珍珠奶茶\n"
                             "GetRecCount\tSELECT * FROM ORDERH WHERE OPDate IS NULL\n"
                             "LoadSample\n");
    ASSERT_EQ(r.exitCode, 0) << qPrintable(err(r));
    const QStringList lines = out(r).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 10) << qPrintable(out(r));
    EXPECT_EQ(lines[0], QStringLiteral("True")) << qPrintable(errFile());
    EXPECT_EQ(lines[1], QStringLiteral("True")) << qPrintable(errFile());
    EXPECT_EQ(lines[2], QStringLiteral("9"));
    EXPECT_EQ(lines[3], QStringLiteral("True"));
    EXPECT_EQ(lines[5], QStringLiteral("row=1\t374"));
    EXPECT_EQ(lines[6], QStringLiteral("True"));
    EXPECT_TRUE(out(r).contains(QStringLiteral("\t珍珠奶茶\t3002\t")));
    EXPECT_TRUE(out(r).contains(QStringLiteral("\n4\n")));   // the four orders of the open day
    EXPECT_TRUE(out(r).endsWith(QStringLiteral("False\n")));   // the sample goes only into an empty database
    // Again on the filled database: the schema stays, nothing is lost.
    const RunResult again = call({QStringLiteral("-")}, "InitSchema\nGetRecCount\tSELECT * FROM ORDERI\n");
    EXPECT_EQ(out(again), QStringLiteral("True\n9\n"));
}

// The sample is one open business day on the clock's date, whose numbers
// agree with each other: the README and the quick start quote its ids, times
// and amounts.
TEST_P(Connectors, SampleShopIsOneConsistentDay) {
    setGcnt(db_->connString());
    QProcessEnvironment env = home_.env();
    env.insert(QStringLiteral("QDX_NOW"), QStringLiteral("2026-03-04 13:00:00"));
    auto run = [&](const QByteArray& input) { return qdxtest::runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, env, input); };
    RunResult r = run("InitSchema\nLoadSample\n");
    ASSERT_EQ(out(r), QStringLiteral("True\nTrue\n")) << qPrintable(err(r) + errFile());

    struct Case {
        const char* what;
        const char* sql;
        const char* want;   // the values of getRst's "row=" line
    };
    const Case cases[] = {
        {"every order, line and check in the open day (no business date yet)",
         "SELECT (SELECT COUNT(*) FROM ORDERH WHERE OPDate IS NOT NULL) + (SELECT COUNT(*) FROM ORDERI WHERE OPDate IS NOT NULL)"
         " + (SELECT COUNT(*) FROM OCHECK WHERE OPDate IS NOT NULL) + (SELECT COUNT(*) FROM INVOICE WHERE OPDate IS NOT NULL) AS n",
         "0"},
        {"the open day is the clock's", "SELECT ParamValue FROM xxPARAM WHERE ParamID = 'OPDATE'", "2026/03/04"},
        {"each order's amount is the sum of its lines",
         "SELECT COUNT(*) AS n FROM ORDERH h WHERE h.OrderAmt <> (SELECT SUM(i.Amt) FROM ORDERI i WHERE i.OrderPID = h.OrderPID)", "0"},
        {"fixed ids and times", "SELECT OrderPID, OrderTime, ListNo FROM ORDERI WHERE ItemName = '紅茶' AND RefCheckNo = '0001'", "A02-1\t11:45:00\t2"},
        {"the check's order amount is its lines'",
         "SELECT c.OrderAmt, (SELECT SUM(Amt) FROM ORDERI WHERE RefCheckNo = c.CheckNo) AS lines FROM OCHECK c WHERE c.CheckNo = '0001'",
         "340\t340"},
        {"the check amount is paid once, in cash",
         "SELECT CheckAmt, OrderAmt + Service - Discount + Tax AS due, CashAmt + PayAmt1 + PayAmt2 + PayAmt3 + PayAmt4 AS paid, PayType"
         " FROM OCHECK WHERE CheckNo = '0001'",
         "374\t374\t374\t"},
        {"the invoice is over the check amount", "SELECT InvNo, InvAmt FROM INVOICE WHERE CheckNo = '0001'", "AB12345678\t374"},
        {"the settled order points to its check", "SELECT CheckNo, BillTime FROM ORDERH WHERE OrderPID = 'A02-1'", "0001\t12:40"},
    };
    QByteArray input;
    for (const Case& k : cases) input += "getRst\t" + QByteArray(k.sql) + "\n";
    r = run(input);
    ASSERT_EQ(r.exitCode, 0) << qPrintable(err(r));
    const QStringList rows = out(r).split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^row=")));
    ASSERT_EQ(rows.size(), std::size(cases)) << qPrintable(out(r) + err(r) + errFile());
    for (size_t i = 0; i < std::size(cases); ++i) {
        // PostgreSQL gives sums of a numeric column with decimals.
        QString row = rows[int(i)];
        row.replace(QRegularExpression(QStringLiteral("\\.0+(?=\t|$)")), QString());
        EXPECT_EQ(row, QStringLiteral("row=") + QString::fromUtf8(cases[i].want)) << cases[i].what;
    }

    // The guest check reads one cash payment, not cash twice.
    r = run("ReadGuestCheck\t0001\n");
    EXPECT_TRUE(out(r).contains(QStringLiteral("PayLabel=(現收)\n"))) << qPrintable(out(r) + err(r));
    EXPECT_FALSE(out(r).contains(QStringLiteral("Payments="))) << qPrintable(out(r));
    EXPECT_TRUE(out(r).contains(QStringLiteral("Total=結帳額:|374元;"))) << qPrintable(out(r));
}

TEST_P(Connectors, APortBeyondAnyNumberIsRefusedNotTakenForTheDefaultPort) {
    if (!db_->isPostgres()) GTEST_SKIP() << "a server port";
    QString connStr = db_->connString();
    connStr.replace(QRegularExpression(QStringLiteral("Port=\\d+;")), QStringLiteral("Port=99999999999;"));
    ASSERT_TRUE(connStr.contains(QStringLiteral("Port=99999999999;")));
    qdx::DbConnPtr conn;
    EXPECT_FALSE(qdx::ConnectADO(connStr, conn));
}

TEST_P(Connectors, FailedConnectShowsAndLogsNoPassword) {
    const QString secret = QStringLiteral("Zq7Secret");
    const QString gcnt = db_->isPostgres() ? db_->connStringWithoutPassword() + QStringLiteral("PWD=") + secret + QLatin1Char(';')
                                           : QStringLiteral("Provider=SQLite3;Data Source=/no/such/folder/x.db;password=") + secret +
                                                 QLatin1Char(';');
    setGcnt(gcnt);
    const RunResult r = call({QStringLiteral("-")}, "InitINIgCNT\nInitINIgCNT_S\nSetINIGCNT\nShowADOErrors\n");
    EXPECT_EQ(out(r), QStringLiteral("False\nFalse\nFalse\n\n"));
    // Each failed open is filed as the connect of any other road is.
    EXPECT_EQ(errFile().count(QStringLiteral("ConnectADO:") + qdx::HidePassword(gcnt)), 3) << qPrintable(errFile());
    EXPECT_TRUE(err(r).contains(QStringLiteral("連線失敗!")));
    EXPECT_TRUE(err(r).contains(QStringLiteral("請檢查GCNT設定:")));
    EXPECT_TRUE(err(r).contains(QStringLiteral("ADO Error Count: 1")));
    const QString log = qdx::fromCp950(qdxtest::readAll(home_.path(QStringLiteral("prog/QDXPrintSlip.log"))));
    EXPECT_TRUE(log.contains(QStringLiteral("連線失敗!")));
    for (const QString& text : {err(r), out(r), log, errFile()}) EXPECT_FALSE(text.contains(secret, Qt::CaseInsensitive));
}

TEST_P(Connectors, PasswordComesFromTheCredentialsFile) {
    if (!db_->isPostgres()) GTEST_SKIP() << "SQLite has no password";
    setGcnt(db_->connStringWithoutPassword());
    // Without a stored password (and no .pgpass entry for this home) the open fails.
    RunResult r = call({QStringLiteral("-")}, "SetDBPassword\tGCNT\n" + db_->password().toUtf8() + "\nInitINIgCNT_S\nSetDBType\n");
    ASSERT_EQ(r.exitCode, 0) << qPrintable(err(r));
    EXPECT_TRUE(out(r).startsWith(QStringLiteral("True\nTrue\n"))) << qPrintable(out(r) + err(r));
    EXPECT_TRUE(out(r).contains(QStringLiteral("DBType=PG_SQL")));
    const QString cred = home_.config() + QStringLiteral("/qdxprintslip/credentials.ini");
    EXPECT_EQ(QFileInfo(cred).permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::Permissions());
}

TEST_P(Connectors, ACredentialsFileThatIsNoFileHoldsNoCallAndALinkThereIsReplaced) {
    if (!db_->isPostgres()) GTEST_SKIP() << "SQLite has no password";
    setGcnt(db_->connStringWithoutPassword());
    const QString cred = home_.config() + QStringLiteral("/qdxprintslip/credentials.ini");
    const QByteArray credPath = QFile::encodeName(cred);
    QDir().mkpath(QFileInfo(cred).absolutePath());
    // A FIFO: the call that reads the stored password and the writer are
    // refused at once (a waiting run ends at the time-out, exit -1).
    ASSERT_EQ(::mkfifo(credPath.constData(), 0600), 0);
    RunResult r = qdxtest::runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home_.env(),
                                      "InitINIgCNT_S\nSetDBPassword\tGCNT\n" + db_->password().toUtf8() + "\n", 20000);
    ASSERT_EQ(r.exitCode, 0) << "a call waited on the FIFO";
    EXPECT_TRUE(out(r).startsWith(QStringLiteral("False\n")) && out(r).endsWith(QStringLiteral("False\n"))) << qPrintable(out(r));
    EXPECT_EQ(errFile().count(QStringLiteral("credentials.ini: not a regular file)")), 2) << qPrintable(errFile());
    struct stat st {};
    ASSERT_EQ(::lstat(credPath.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // A link: replaced by a private file of the password; its target is
    // neither read into it nor changed.
    ::unlink(credPath.constData());
    const QByteArray victimBytes = "[DBPWD]\nGCNT=Zq7Wrong\nPOS=Zq7Other\n";
    const QString victim = home_.write(QStringLiteral("victim.ini"), victimBytes);
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), credPath.constData()), 0);
    r = call({QStringLiteral("-")}, "SetDBPassword\tGCNT\n" + db_->password().toUtf8() + "\nInitINIgCNT_S\n");
    EXPECT_EQ(out(r), QStringLiteral("True\nTrue\n")) << qPrintable(err(r) + errFile());
    EXPECT_EQ(qdxtest::readAll(victim), victimBytes);
    ASSERT_EQ(::lstat(credPath.constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(qdxtest::readAll(cred).contains("Zq7"));
}

TEST_P(Connectors, RegistryRoadReadsAnOldScrambledPasswordOnce) {
    if (!db_->isPostgres()) GTEST_SKIP() << "SQLite has no password";
    const QString kit = qdx::identityKitApp();
    qdx::SaveSetting(kit, QStringLiteral("ADOCntStr"), QStringLiteral("POS"), db_->connStringWithoutPassword());
    qdx::SaveSetting(kit, QStringLiteral("DBPWD"), QStringLiteral("POS"), qdx::Encrypt(db_->password(), kit));
    qdx::SaveSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("APID"), QStringLiteral("POS"));
    RunResult r = call({QStringLiteral("-")}, "InitGCNT\nSetDBType\n");
    EXPECT_TRUE(out(r).startsWith(QStringLiteral("True\n"))) << qPrintable(out(r) + err(r) + errFile());
    EXPECT_EQ(qdx::GetSetting(kit, QStringLiteral("DBPWD"), QStringLiteral("POS")), QString());
    EXPECT_EQ(qdx::storedDbPassword(QStringLiteral("POS")).value_or(QString()), db_->password());
    // Second start: from the credentials file.
    r = call({QStringLiteral("InitGCNT")});
    EXPECT_EQ(out(r), QStringLiteral("True\n"));

    // A refused connection ends the process after the box, the password not in it.
    qdx::storeDbPassword(QStringLiteral("POS"), QStringLiteral("Zq7Wrong"));
    r = call({QStringLiteral("InitGCNT")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(err(r).contains(QStringLiteral("連線失敗!"))) << qPrintable(err(r));
    EXPECT_FALSE(err(r).contains(QStringLiteral("Zq7Wrong")));
    EXPECT_FALSE(errFile().contains(QStringLiteral("Zq7Wrong")));
    // No connection string at all: the stop box and the end.
    qdx::DeleteSetting(kit, QStringLiteral("ADOCntStr"));
    r = call({QStringLiteral("InitGCNT")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(err(r).contains(QStringLiteral("未設定連線字串!")));
}

TEST(ConnectorsDefault, NoGcntMeansTheSqliteFileInDat) {
    TestHome home;
    const RunResult r = qdxtest::runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(), "InitSchema\nSetDBType\n");
    EXPECT_TRUE(QString::fromUtf8(r.out).startsWith(QStringLiteral("True\n\nDBType=SQLITE\n"))) << r.out.constData() << r.err.constData();
    EXPECT_TRUE(QFileInfo::exists(home.dat() + QStringLiteral("/QDX6.db")));
}

TEST(ConnectorsDefault, SqlServerStringWithoutPasswordAsksForIt) {
    TestHome home;
    home.write(QStringLiteral("DAT/IDPARAM.INI"),
               "[PARAM]\r\nGCNT=Provider=SQLOLEDB;Data Source=127.0.0.1,1;Initial Catalog=pos;User ID=sa;\r\n");
    const RunResult r = qdxtest::runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(), "InitINIgCNT_S\nSetINIGCNT\n");
    EXPECT_EQ(QString::fromUtf8(r.out), QStringLiteral("False\nFalse\n"));
    // Headless, the prompt is shown on standard error and answered by no one.
    EXPECT_EQ(QString::fromUtf8(r.err).count(QStringLiteral("資料庫連線密碼: Provider=SQLOLEDB;Data Source=127.0.0.1,1;")), 2)
        << r.err.constData();
}

TEST(ConnectorsDefault, StoredPasswordWithABraceStaysOutOfTheBox) {
    // The stored password is added to the string; one holding "};" must
    // neither be cut there nor show its tail in the failure box.
    TestHome home;
    home.write(QStringLiteral("DAT/IDPARAM.INI"),
               "[PARAM]\r\nGCNT=Provider=SQLOLEDB;Data Source=127.0.0.1,1;Initial Catalog=pos;User ID=sa;\r\n");
    ASSERT_TRUE(qdx::storeDbPassword(QStringLiteral("GCNT"), QStringLiteral("Zq7};LeakedTail")));
    const RunResult r = qdxtest::runProgram(QStringLiteral("qdxcall"), {QStringLiteral("InitINIgCNT")}, home.env());
    EXPECT_EQ(QString::fromUtf8(r.out), QStringLiteral("False\n"));
    const QString box = QString::fromUtf8(r.err);
    EXPECT_TRUE(box.contains(QStringLiteral("連線失敗!"))) << box.toStdString();
    EXPECT_FALSE(box.contains(QStringLiteral("LeakedTail"))) << box.toStdString();
    EXPECT_FALSE(box.contains(QStringLiteral("Zq7"))) << box.toStdString();
}

TEST(ConnectorsDefault, SqlServerConnectorFilesServerAndCatalogOnly) {
    // The password is read from the input, so it is on no command line.
    TestHome home;
    const RunResult r = qdxtest::runProgram(QStringLiteral("qdxcall"),
                                            {QStringLiteral("ConnectSQL"), QStringLiteral("127.0.0.1,1"), QStringLiteral("pos"),
                                             QStringLiteral("sa")},
                                            home.env(), "Zq7SqlPw\n");
    EXPECT_EQ(QString::fromUtf8(r.out), QStringLiteral("False\n")) << r.err.constData();
    const QString errFile = qdx::fromCp950(qdxtest::readAll(home.path(QStringLiteral("prog/QDXPrintSlip.Err"))));
    EXPECT_TRUE(errFile.contains(QStringLiteral("ConnectSQL127.0.0.1,1-pos"))) << qPrintable(errFile);
    for (const QString& text : {errFile, QString::fromUtf8(r.err)}) EXPECT_FALSE(text.contains(QStringLiteral("Zq7SqlPw")));
}

// A refused registry connection ends the process after its window: the stop
// box with the string when a network is up, the suite's confirmation window
// naming the lost network when none is.
namespace network {
bool up() { return true; }
bool down() { return false; }
int endedWith = 0;
void end(int code) { endedWith = code; }

struct SureRecorder : qdx::DialogHost {
    std::vector<qdx::SureView> shown;
    qdx::SureAnswer showSure(const qdx::SureView& v) override {
        shown.push_back(v);
        return qdx::SureAnswer::OK;
    }
    void showTimedMessage(const QString&, int, bool) override {}
    int showPicker(const qdx::PickView&, bool&) override { return -1; }
    QString chooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&) override { return {}; }
};
} // namespace network

TEST(ConnectorsDefault, RefusedRegistryConnectionWindowFollowsTheNetwork) {
    TestHome home;
    qdx::ErrFilePath = home.path(QStringLiteral("prog/QDXPrintSlip.Err"));
    qdx::LogFilePath = home.path(QStringLiteral("prog/QDXPrintSlip.log"));
    const QString bad = QStringLiteral("Provider=SQLite3;Data Source=/no/such/folder/x.db;");
    qdx::SaveSetting(qdx::identityKitApp(), QStringLiteral("ADOCntStr"), QStringLiteral("POS"), bad);
    qdx::setProcessEndHook(network::end);
    auto recorder = std::make_unique<network::SureRecorder>();
    network::SureRecorder* sure = recorder.get();
    qdx::setDialogHost(std::move(recorder));

    struct Row {
        bool (*probe)();
        const char* box;       // on standard error (the stop box), empty: none
        const char* window;    // the confirmation window's text, empty: none
    } rows[] = {
        {network::up, "連線失敗!\r\nProvider=SQLite3;Data Source=/no/such/folder/x.db;", ""},
        {network::down, "", "連線失敗!\r\n[原因]網路已斷線, 請檢查集線器/路由器!!"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.probe == network::up ? "network up" : "network down");
        sure->shown.clear();
        network::endedWith = 0;
        qdx::setNetworkProbe(row.probe);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(qdx::InitGCNT(QStringLiteral("POS")));
        const QString box = QString::fromUtf8(testing::internal::GetCapturedStderr());
        EXPECT_EQ(network::endedWith, 1);
        if (*row.box) EXPECT_TRUE(box.contains(QString::fromUtf8(row.box))) << qPrintable(box);
        if (!*row.window) {
            EXPECT_TRUE(sure->shown.empty());
            continue;
        }
        ASSERT_EQ(sure->shown.size(), 1u);
        const qdx::SureView& v = sure->shown.front();
        EXPECT_EQ(v.message, QString::fromUtf8(row.window));
        EXPECT_EQ(v.title, QString());
        EXPECT_EQ(v.okTitle, QStringLiteral("確定"));
        EXPECT_EQ(v.cancelTitle, QStringLiteral("取消"));
        EXPECT_TRUE(v.layout.cancelVisible);
        EXPECT_FALSE(v.layout.optionVisible);
        EXPECT_FALSE(box.contains(QStringLiteral("連線失敗!"))) << "no stop box as well";
    }
    qdx::setNetworkProbe(nullptr);
    qdx::setProcessEndHook(nullptr);
    qdx::setDialogHost(qdx::makeHeadlessDialogHost());
    qdx::DBConn.reset();
}

TEST(ConnectorsDefault, RegistryStringGetsOnePasswordItemOfItsKind) {
    TestHome home;
    qdx::ErrFilePath = home.path(QStringLiteral("prog/QDXPrintSlip.Err"));
    qdx::LogFilePath = home.path(QStringLiteral("prog/QDXPrintSlip.log"));
    qdx::setProcessEndHook(network::end);
    qdx::setNetworkProbe(network::up);
    ASSERT_TRUE(qdx::storeDbPassword(QStringLiteral("POS"), QStringLiteral("Zq7Pw")));
    const std::pair<const char*, const char*> rows[] = {
        // A password item of any case or form is kept as it is.
        {"Provider=SQLite3;Data Source=/no/such/folder/x.db;PASSWORD=own;", "Provider=SQLite3;Data Source=/no/such/folder/x.db;PASSWORD=own;"},
        {"Provider=SQLite3;Data Source=/no/such/folder/x.db;password=;", "Provider=SQLite3;Data Source=/no/such/folder/x.db;password=;"},
        // Access files take the Jet item, everything else Password=.
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;Jet OLEDB:Database Password=Zq7Pw;"},
        {"Provider=SQLite3;Data Source=/no/such/folder/x.db;", "Provider=SQLite3;Data Source=/no/such/folder/x.db;Password=Zq7Pw;"},
        {"Provider=SQLite3;Data Source=/no/such/folder/x.Jet.db", "Provider=SQLite3;Data Source=/no/such/folder/x.Jet.db;Jet OLEDB:Database Password=Zq7Pw;"},
    };
    for (const auto& [stored, used] : rows) {
        qdx::SaveSetting(qdx::identityKitApp(), QStringLiteral("ADOCntStr"), QStringLiteral("POS"), QString::fromUtf8(stored));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(qdx::InitGCNT(QStringLiteral("POS"))) << stored;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(qdx::ConnStr, QString::fromUtf8(used)) << stored;
    }
    EXPECT_FALSE(qdx::fromCp950(qdxtest::readAll(qdx::ErrFilePath)).contains(QStringLiteral("Zq7Pw")));
    qdx::setNetworkProbe(nullptr);
    qdx::setProcessEndHook(nullptr);
    qdx::DBConn.reset();
}

TEST(ConnectorsDefault, AConnectionStringPastItsBoundIsRefusedNamingTheFileAndKey) {
    // A damaged shared IDPARAM.INI (or settings file) must neither hang every
    // call nor be tried: each connect refuses it at once with a record.
    TestHome home;
    const QByteArray longGcnt = "Provider=SQLite3;Data Source=QDX6.db;" + QByteArray(100000, 'x') + "=;{" + QByteArray(1000, ';');
    home.write(QStringLiteral("DAT/IDPARAM.INI"), "[PARAM]\r\nGCNT=" + longGcnt + "\r\n");
    const RunResult r = qdxtest::runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(), "InitINIgCNT_S\nSetINIGCNT\n");
    EXPECT_EQ(out(r), QStringLiteral("False\nFalse\n")) << r.out.constData();
    const QString rec = qdx::fromCp950(qdxtest::readAll(home.path(QStringLiteral("prog/QDXPrintSlip.Err"))));
    EXPECT_TRUE(rec.contains(QStringLiteral("(basADODB_InitINIgCNT_S)"))) << rec.toStdString();
    EXPECT_TRUE(rec.contains(home.dat() + QStringLiteral("/IDPARAM.INI [PARAM] GCNT: %1 characters, at most 8192").arg(longGcnt.size())))
        << rec.left(2000).toStdString();
    EXPECT_LT(rec.size(), 20000) << "the string itself is not written out";

    // The same bound holds for the registry road's ADOCntStr.
    qdx::ErrFilePath = home.path(QStringLiteral("prog/QDXPrintSlip.Err"));
    qdx::setProcessEndHook(network::end);
    qdx::SaveSetting(qdx::identityKitApp(), QStringLiteral("ADOCntStr"), QStringLiteral("POS"), QString::fromLatin1(longGcnt));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(qdx::InitGCNT(QStringLiteral("POS")));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(qdx::fromCp950(qdxtest::readAll(qdx::ErrFilePath)).contains(QStringLiteral("[ADOCntStr] POS: %1 characters").arg(longGcnt.size())));
    EXPECT_TRUE(qdx::ConnStr.isEmpty());
    qdx::setProcessEndHook(nullptr);
    qdx::DBConn.reset();
}

// An IDPARAM.INI saved with a byte-order mark keeps its [PARAM]: GCNT opens
// the shop's database, not a new empty QDX6.db.
TEST(ConnectorsDefault, AByteOrderMarkInFrontHidesNoGcnt) {
    TestHome home;
    home.write(QStringLiteral("DAT/IDPARAM.INI"), "\xEF\xBB\xBF[PARAM]\r\nGCNT=Provider=SQLite3;Data Source=shop.db;\r\n");
    const RunResult r = qdxtest::runProgram(QStringLiteral("qdxcall"), {QStringLiteral("EnsureDBConn")}, home.env());
    EXPECT_TRUE(out(r).startsWith(QStringLiteral("True\n"))) << r.out.constData() << r.err.constData();
    EXPECT_TRUE(QFileInfo::exists(home.dat() + QStringLiteral("/shop.db")));
    EXPECT_FALSE(QFileInfo::exists(home.dat() + QStringLiteral("/QDX6.db")));
}

// The records of the error file that hold `text`.
QStringList recordsWith(const QString& errFile, const QString& text) {
    QStringList found;
    for (const QString& record : qdx::fromCp950(qdxtest::readAll(errFile)).split(QStringLiteral("處理程序:")))
        if (record.contains(text)) found << record;
    return found;
}

// An IDPARAM.INI that is there but cannot be read (a folder, a FIFO at its
// name) is no file without GCNT or IDMSG: nothing opens the default QDX6.db
// or looks for the default message file, each call answers False at once
// with an error record naming the file.
TEST(ConnectorsDefault, AnIdparamThatCannotBeReadOpensNoDefaultDatabase) {
    for (const qdxtest::NotAFile& kind : qdxtest::notAFileKinds()) {
        SCOPED_TRACE(kind.what);
        TestHome home;
        const QString ini = home.dat() + QStringLiteral("/IDPARAM.INI");
        ASSERT_TRUE(kind.make(ini));
        // Within the limit: a read that waited on the FIFO would be killed there.
        const RunResult r = qdxtest::runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(),
                                                "EnsureDBConn\nInitINIgCNT\nInitMsgDB\n", 20000);
        EXPECT_EQ(r.exitCode, 0) << "-1: killed at the limit\n" << r.err.constData();
        const QStringList answers = out(r).split(u'\n');
        EXPECT_EQ(answers.value(0), QStringLiteral("False")) << r.out.constData();
        EXPECT_EQ(answers.filter(QStringLiteral("False")).size(), 3) << r.out.constData();
        EXPECT_FALSE(QFileInfo::exists(home.dat() + QStringLiteral("/QDX6.db")));
        const QString errFile = home.path(QStringLiteral("prog/QDXPrintSlip.Err"));
        for (const char* procedure : {"(basADODB_InitINIgCNT_S)", "(basADODB_InitINIgCNT)", "(InitMsgDB)"})
            EXPECT_EQ(recordsWith(errFile, QString::fromLatin1(procedure)).filter(ini).size(), 1)
                << procedure << "\n" << qdx::fromCp950(qdxtest::readAll(errFile)).toStdString();
    }
}

// The till's user cannot read IDPARAM.INI (another user's file, mode 0600):
// an older QDX6.db in DAT draws no number the shop's database has issued.
TEST(ConnectorsDefault, AnIdparamTheUserCannotReadDrawsNoNumberFromAnOlderDatabase) {
    QString why;
    if (!qdxtest::canRunAsOtherUser(&why)) GTEST_SKIP() << qPrintable(why);
    TestHome home;
    // The older database: the default SQLite file with the schema.
    ASSERT_EQ(out(qdxtest::runProgram(QStringLiteral("qdxcall"), {QStringLiteral("InitSchema")}, home.env())), QStringLiteral("True\n"));
    ASSERT_TRUE(qdxtest::giveTreeToOtherUser(home.root()));
    const QString ini = home.write(QStringLiteral("DAT/IDPARAM.INI"), "[PARAM]\r\nGCNT=Provider=SQLite3;Data Source=shop.db;\r\n");
    ASSERT_TRUE(qdxtest::keepFromOtherUser(ini));
    const RunResult r = qdxtest::runProgramAsOtherUser(QStringLiteral("qdxcall"),
                                                       {QStringLiteral("getXXNo"), QStringLiteral("O"), QStringLiteral("20260105")}, home.env());
    EXPECT_TRUE(out(r).startsWith(QStringLiteral("False\n"))) << r.out.constData() << r.err.constData();
    const QString errFile = home.path(QStringLiteral("prog/QDXPrintSlip.Err"));
    EXPECT_EQ(recordsWith(errFile, QStringLiteral("(basADODB_InitINIgCNT_S)")).filter(ini).size(), 1)
        << qdx::fromCp950(qdxtest::readAll(errFile)).toStdString();
    EXPECT_FALSE(QFileInfo::exists(home.dat() + QStringLiteral("/shop.db")));
}

// On a new machine InitSchema makes the DAT folder of the SQLite file; a
// missing folder elsewhere (a share not mounted, say) is named, not made.
TEST(SchemaOnANewMachine, InitSchemaMakesTheDatFolderAndNamesAnyOtherMissingFolder) {
    {
        TestHome home;
        ASSERT_TRUE(QDir(home.dat()).removeRecursively());
        const RunResult r = qdxtest::runProgram(QStringLiteral("qdxcall"), {QStringLiteral("InitSchema")}, home.env());
        EXPECT_EQ(out(r), QStringLiteral("True\n")) << qPrintable(err(r));
        EXPECT_TRUE(QFileInfo::exists(home.dat() + QStringLiteral("/QDX6.db")));
    }
    {
        TestHome home;
        const QString elsewhere = home.path(QStringLiteral("share/pos"));
        home.write(QStringLiteral("DAT/IDPARAM.INI"),
                   qdxtest::big5(QStringLiteral("[PARAM]\r\nGCNT=Provider=SQLite3;Data Source=") + elsewhere + QStringLiteral("/QDX6.db;\r\n")));
        const RunResult r = qdxtest::runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(), "InitSchema\nLoadSample\n");
        EXPECT_EQ(out(r), QStringLiteral("False\nFalse\n"));
        // Each says why the database is closed, not only that it is, in its
        // error record; qdxcall shows that once (headless, the record stands
        // for the box).
        EXPECT_EQ(err(r).count(QStringLiteral("the database could not be opened: folder of the SQLite file does not exist: ") + elsewhere), 2)
            << qPrintable(err(r));
        EXPECT_FALSE(QFileInfo::exists(elsewhere));
    }
}

// The shop's database holds its customers and sales: the file InitSchema
// makes, its journal files and a DAT folder made for it are private to
// their owner whatever the umask (it used to be 0644, read by every user of
// the machine).
TEST(SchemaOnANewMachine, TheDatabaseAndTheFolderMadeForItArePrivate) {
    struct Umask {
        mode_t old = ::umask(022);
        ~Umask() { ::umask(old); }
    } umask;
    const struct {
        const char* what;
        bool datThere;
    } cases[] = {{"DAT there", true}, {"DAT made", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestHome home;
        if (!c.datThere) ASSERT_TRUE(QDir(home.dat()).removeRecursively());
        const RunResult r = qdxtest::runProgram(QStringLiteral("qdxcall"), {QStringLiteral("InitSchema")}, home.env());
        EXPECT_EQ(out(r), QStringLiteral("True\n")) << qPrintable(err(r));
        const QFileInfoList files = QDir(home.dat()).entryInfoList({QStringLiteral("QDX6.db*")}, QDir::Files);
        ASSERT_FALSE(files.isEmpty());
        for (const QFileInfo& f : files) {
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(f.filePath()).constData(), &st), 0);
            EXPECT_EQ(QString::number(st.st_mode & 0777, 8).toStdString(), "600") << qPrintable(f.fileName());
        }
        struct stat dat {};
        ASSERT_EQ(::stat(QFile::encodeName(home.dat()).constData(), &dat), 0);
        EXPECT_EQ(QString::number(dat.st_mode & 0777, 8).toStdString(), c.datThere ? "755" : "700")
            << "a folder it did not make keeps its mode";
    }
}

// A connection whose open failed is still closed before Qt SQL goes at the
// program's end: whatever made the open fail, qdxcall answers False, files
// the record and ends normally, in one call and in a session.
TEST(FailedOpens, EachAnswersFalseAndEndsTheProgramNormally) {
    struct Row {
        const char* what;
        QString gcnt;
        const char* record;   // in the record on standard error
    };
    std::vector<Row> rows = {
        {"Access provider", QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\POS\\QDX6.mdb;"),
         "provider not supported on this platform: Microsoft.Jet.OLEDB.4.0"},
        {"Access 2007 provider", QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/srv/pos/QDX6.accdb;"),
         "provider not supported on this platform: Microsoft.ACE.OLEDB.12.0"},
        {"Oracle provider", QStringLiteral("Provider=MSDAORA;Data Source=POSDB;User ID=pos;Password=Zq7-secret;"),
         "provider not supported on this platform: MSDAORA"},
        {"Oracle's own provider", QStringLiteral("Provider=OraOLEDB.Oracle;Data Source=POSDB;User ID=pos;Password=Zq7-secret;"),
         "provider not supported on this platform: OraOLEDB.Oracle"},
        {"missing SQLite folder", QStringLiteral("Provider=SQLite3;Data Source=/no/such/folder/QDX6.db;"),
         "folder of the SQLite file does not exist: /no/such/folder"},
    };
    std::unique_ptr<TestDatabase> pg;
    if (qdxtest::postgresConfigured()) {
        pg = std::make_unique<TestDatabase>(QStringLiteral("PostgreSQL"));
        if (pg->available())
            rows.push_back({"refused PostgreSQL login", pg->connStringWithoutPassword() + QStringLiteral("Pwd={not-the-password};"),
                            "password authentication failed"});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TestHome home;
        home.write(QStringLiteral("DAT/IDPARAM.INI"), qdxtest::big5(QStringLiteral("[PARAM]\r\nGCNT=") + row.gcnt + QStringLiteral("\r\n")));
        struct Run {
            QStringList args;
            QByteArray input;
            const char* out;
        };
        const Run runs[] = {
            {{QStringLiteral("InitSchema")}, {}, "False\n"},
            {{QStringLiteral("getRst"), QStringLiteral("SELECT 1")}, {}, "False\n"},
            {{QStringLiteral("-")}, "InitSchema\ngetRst\tSELECT 1\n", "False\nFalse\n"},
        };
        for (const Run& run : runs) {
            SCOPED_TRACE(run.args.join(u' ').toStdString());
            const RunResult r = qdxtest::runProgram(QStringLiteral("qdxcall"), run.args, home.env(), run.input);
            // -1: ended by a signal (or not at all).
            EXPECT_EQ(r.exitCode, 0) << qPrintable(err(r));
            EXPECT_EQ(r.out, QByteArray(run.out));
            EXPECT_TRUE(err(r).contains(QLatin1String(row.record))) << qPrintable(err(r));
            EXPECT_FALSE(err(r).contains(QStringLiteral("Zq7-secret")));
        }
    }
}

QDX_DB_BACKENDS(Connectors);

} // namespace

TEST(CredentialsFile, KeepsTheFormEveryVersionReads) {
    // Earlier versions wrote and read the file with QSettings: what they
    // wrote reads back here, and what is written here reads back there.
    TestHome home;
    const QString values[] = {QStringLiteral("plain"),       QStringLiteral("pa;ss=wd"),   QStringLiteral("a,b"),
                              QStringLiteral(" both ends "), QStringLiteral("@at"),        QStringLiteral("q\"uote\\back"),
                              QStringLiteral("中文密碼"),    QStringLiteral("tab\there")};
    const auto id = [](int i) { return i % 2 ? QStringLiteral("AP %1").arg(i) : QStringLiteral("ID%1").arg(i); };
    QDir().mkpath(QFileInfo(qdx::credentialsFilePath()).absolutePath());
    {
        QSettings earlier(qdx::credentialsFilePath(), QSettings::IniFormat);
        for (int i = 0; i < int(std::size(values)); ++i) earlier.setValue(QStringLiteral("DBPWD/") + id(i), values[i]);
    }
    // And a line written by hand as the earlier documents advised.
    {
        QFile f(qdx::credentialsFilePath());
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("HAND1 = \"Zq7 quoted\"\nHAND2=Zq7;plain\n");
    }
    ASSERT_TRUE(QFile::setPermissions(qdx::credentialsFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    for (int i = 0; i < int(std::size(values)); ++i)
        EXPECT_EQ(qdx::storedDbPassword(id(i)).value_or(QStringLiteral("<none>")), values[i]) << qPrintable(id(i));
    EXPECT_EQ(qdx::storedDbPassword(QStringLiteral("HAND1")).value_or(QString()), QStringLiteral("Zq7 quoted"));
    EXPECT_EQ(qdx::storedDbPassword(QStringLiteral("hand2")).value_or(QString()), QStringLiteral("Zq7;plain"));

    ASSERT_TRUE(QFile::remove(qdx::credentialsFilePath()));
    for (int i = 0; i < int(std::size(values)); ++i) ASSERT_TRUE(qdx::storeDbPassword(id(i), values[i]));
    QSettings earlier(qdx::credentialsFilePath(), QSettings::IniFormat);
    for (int i = 0; i < int(std::size(values)); ++i)
        EXPECT_EQ(earlier.value(QStringLiteral("DBPWD/") + id(i)).toString(), values[i]) << qPrintable(id(i));
}
