// Users and rights: the hand-over checked against the menu database, the
// rights flags, menu entries, password hashes and the old scrambled form.
#include "common/bytes.h"
#include "common/globals.h"
#include "common/processes.h"
#include "data/connection.h"
#include "common/credentials.h"
#include "data/users_rights.h"
#include "platform/qt_window_controls.h"
#include "platform/qt_app.h"
#include "platform/settings_store.h"
#include "support/schema_db.h"

#include <QAction>
#include <QPushButton>
#include <QWidget>

using namespace qdx;
using qdxtest::SchemaDbTest;

namespace {

// Each test starts from a schema database holding three users and five rights rows; CurAPID is
// "QDX" and CurUserID is the sentinel "before", so a test can see whether SetRight replaced the
// current user.
class UsersRights : public SchemaDbTest {
protected:
    void SetUp() override {
        SchemaDbTest::SetUp();
        // When the backend is skipped or its setup failed there is no usable DBConn, so nothing is
        // seeded.
        if (IsSkipped() || HasFatalFailure()) return;
        CurAPID = QStringLiteral("QDX");
        CurUserID = QStringLiteral("before");
        CurGrpID.clear();
        // Every user gets an empty UserPwd; a default QVariant stores a NULL FreezeDate, meaning
        // never frozen.
        auto user = [](const char* id, const char* grp, const QVariant& freeze) {
            DBConn->execute(QStringLiteral("INSERT INTO ID_User (UserID, GrpID, UserPwd, FreezeDate) VALUES (?, ?, '', ?)"),
                            {QLatin1String(id), QLatin1String(grp), freeze});
        };
        user("U1", "G1", QVariant());
        user("U2", "G1", QDateTime(QDate(2020, 1, 1), QTime(0, 0)));   // frozen since 2020
        user("U3", "G2", QDateTime(QDate(2099, 1, 1), QTime(0, 0)));   // frozen only from 2099
        auto right = [](const char* grp, const char* ap, const char* prog, const char* flags) {
            QVariantList v{QLatin1String(grp), QLatin1String(ap), QLatin1String(prog)};
            // Each of the six flag characters fills one column from RFlag to PFlag, and "_"
            // becomes an empty string; for example "YYN_yN" stores R=Y, A=Y, D=N, U="", Q=y, P=N.
            // The flags string must therefore have at least six characters.
            for (int i = 0; i < 6; ++i) v << QString(QLatin1Char(flags[i])).remove(QLatin1Char('_'));
            DBConn->execute(QStringLiteral("INSERT INTO ID_Right (GrpID, APID, ProgID, RFlag, AFlag, DFlag, UFlag, QFlag, PFlag) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                            v);
        };
        // Flags R A D U Q P; "_" is an empty flag.
        right("G1", "QDX", "PROG1", "YYN_yN");
        // PROG2 has an empty run flag, PROG3 a run flag of N, PROG4 is filed under another
        // application and G2's PROG1 run flag is a lower-case "y".
        right("G1", "QDX", "PROG2", "_YYYYY");
        right("G1", "QDX", "PROG3", "NYYYYY");
        right("G1", "OTHER", "PROG4", "YYYYYY");
        right("G2", "QDX", "PROG1", "yYYYYY");
    }
    void TearDown() override {
        // The hand-over variables are removed so that one test's hand-over never reaches the next
        // test.
        for (const char* v : {kIdUserVar, kIdGroupVar, kIdMenuDbVar}) qunsetenv(v);
        SchemaDbTest::TearDown();
    }
    void handOver(const QString& user, const QString& group, const QString& menuDb) {
        // The user, group and menu database connection string go into the environment, the way a
        // program started from the menu receives them.
        qputenv(kIdUserVar, user.toUtf8());
        qputenv(kIdGroupVar, group.toUtf8());
        qputenv(kIdMenuDbVar, menuDb.toUtf8());
    }
};

TEST_P(UsersRights, HandOverIsCheckedAgainstTheMenuDatabase) {
    struct Row {
        const char* user;
        const char* group;
        const char* prog;
        bool ok;
        const char* message;
    } rows[] = {
        {"U1", "G1", "prog1", true, ""},
        {"U1", "G2", "PROG1", false, "ErrorUserGroup"},   // forged: U1 is not in G2
        {"U1", "", "PROG1", false, "ErrorUserGroup"},
        {"U9", "G1", "PROG1", false, "ErrorNoUserRec"},   // no such user
        {"", "G1", "PROG1", false, "ErrorNoUserRec"},
        {"U2", "G1", "PROG1", false, "ErrorUserFrozen"},
        {"U3", "G2", "PROG1", true, ""},                  // a freeze date still ahead
        {"U1", "G1", "PROG2", false, "ErrorNoRunRight"},  // an empty run flag grants nothing
        {"U1", "G1", "PROG3", false, "ErrorNoRunRight"},
        {"U1", "G1", "PROGX", false, "ErrorNoRightRec"},
        {"U1", "G1", "PROG4", false, "ErrorNoRightRec"},  // a right of another application
    };
    // For each row, CurUserID is reset to the sentinel and the message is preset to "old", so the
    // checks prove that SetRight overwrites the message, with an empty one on success.
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.user) + "/" + r.group + "/" + r.prog);
        CurUserID = QStringLiteral("before");
        handOver(QLatin1String(r.user), QLatin1String(r.group), db_->connString());
        QString message = QStringLiteral("old");
        // The lower-case "prog1" in the first row still finds the PROG1 right.
        EXPECT_EQ(SetRight(QLatin1String(r.prog), message), r.ok);
        EXPECT_EQ(message, QLatin1String(r.message));
        // A refused hand-over leaves the current user unchanged.
        EXPECT_EQ(CurUserID, r.ok ? QLatin1String(r.user) : QLatin1String("before"));
        // The hand-over is used once.
        EXPECT_FALSE(qEnvironmentVariableIsSet(kIdUserVar));
    }
    // Nothing handed over: no user.
    QString message;
    // The loop's last call consumed the hand-over, so the variables are gone and no user is found.
    EXPECT_FALSE(SetRight(QStringLiteral("PROG1"), message));
    EXPECT_EQ(message, QStringLiteral("ErrorNoUserRec"));
}

// A started program receives the hand-over in its environment and checks it.
TEST_P(UsersRights, StartedProgramRefusesAForgedHandOver) {
    // qdxcall runs without an application id.
    DBConn->execute(QStringLiteral("INSERT INTO ID_Right (GrpID, APID, ProgID, RFlag) VALUES ('G1', '', 'PROG1', 'Y')"));
    // Each row is a claimed user and group plus the start of qdxcall's output: the answer, then
    // the message and CurGrpID lines. U3 really belongs to G2, so claiming G1 is forged.
    const struct {
        const char* user;
        const char* group;
        const char* out;
    } rows[] = {
        {"U1", "G1", "True\nmessage=\nCurGrpID=G1\n"},
        {"U1", "G2", "False\nmessage=ErrorUserGroup\nCurGrpID=\n"},
        {"U3", "G1", "False\nmessage=ErrorUserGroup\nCurGrpID=\n"},
    };
    // Every run gets a fresh environment from the test home plus the three hand-over variables
    // pointing at this test's database.
    for (const auto& r : rows) {
        QProcessEnvironment env = home_.env();
        env.insert(QLatin1String(kIdUserVar), QLatin1String(r.user));
        env.insert(QLatin1String(kIdGroupVar), QLatin1String(r.group));
        env.insert(QLatin1String(kIdMenuDbVar), db_->connString());
        const qdxtest::RunResult run = qdxtest::runProgram(QStringLiteral("qdxcall"), {QStringLiteral("SetRight"), QStringLiteral("prog1")}, env);
        // The process exits with 0 even when SetRight refuses; the refusal shows only in its
        // output.
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(QString::fromUtf8(run.out).startsWith(QLatin1String(r.out))) << run.out.constData() << run.err.constData();
    }
}

TEST_P(UsersRights, FlagsAndWindowButtons) {
    // A QApplication must exist before widgets are created.
    ensureApplication();
    QWidget window;
    for (const char* name : {"cmdAddnew", "cmdDelete", "cmdUpdate", "cmdQuery", "cmdBrowse", "cmdPrint"}) {
        // The buttons are owned by the window, which deletes them; the later lookups find them by
        // object name.
        auto* b = new QPushButton(&window);
        b->setObjectName(QLatin1String(name));
    }
    handOver(QStringLiteral("U1"), QStringLiteral("G1"), db_->connString());
    QString message;
    QtWindowControls controls(&window);
    ASSERT_TRUE(SetRight(QStringLiteral("PROG1"), message, &controls)) << qPrintable(message);
    EXPECT_EQ(CurGrpID, QStringLiteral("G1"));
    // These are G1's PROG1 flags "YYN_yN" for A, D, U and P, with the empty U flag left empty.
    EXPECT_EQ(CurAFlag + QLatin1Char('|') + CurDFlag + QLatin1Char('|') + CurUFlag + QLatin1Char('|') + CurPFlag, QStringLiteral("Y|N||N"));
    // Flags Y N _ y N for A D U Q P: "y" counts as "Y".
    const std::pair<const char*, bool> hidden[] = {{"cmdAddnew", false}, {"cmdDelete", true}, {"cmdUpdate", true},
                                                  {"cmdQuery", false},  {"cmdBrowse", false}, {"cmdPrint", true}};
    // Buttons whose flag is N or empty (delete, update, print) are hidden; the add and query
    // buttons stay visible because their flags are Y and y.
    for (const auto& [name, isHidden] : hidden) EXPECT_EQ(window.findChild<QWidget*>(QLatin1String(name))->isHidden(), isHidden) << name;
}

TEST_P(UsersRights, RegistryHandOverOfOlderMenusIsUsedOnceAndChecked) {
    // Without a password in the string: the credentials file gives it.
    if (isPostgres()) ASSERT_TRUE(storeDbPassword(QStringLiteral("IDMENU"), db_->password()));
    const QString app = QStringLiteral("SYS"), sec = QStringLiteral("ID");
    SaveSetting(app, sec, QStringLiteral("UserID"), QStringLiteral("U1"));
    SaveSetting(app, sec, QStringLiteral("GrpID"), QStringLiteral("G1"));
    // The older menus hand over through SYS/ID settings rather than the environment.
    SaveSetting(app, sec, QStringLiteral("IDMENUCNTSTR"), db_->connStringWithoutPassword());
    QString message;
    EXPECT_TRUE(SetRight(QStringLiteral("PROG1"), message)) << qPrintable(message + errText());
    // After reading them, SetRight empties all three keys, so the hand-over can be used only once.
    for (const char* key : {"UserID", "GrpID", "IDMENUCNTSTR"}) EXPECT_EQ(GetSetting(app, sec, QLatin1String(key)), QString()) << key;
    // The menu connection string is kept without the password.
    EXPECT_EQ(MenuDBConnStr, db_->connStringWithoutPassword());
    // With the settings emptied there is nothing left to hand over, so the second call finds no
    // user.
    EXPECT_FALSE(SetRight(QStringLiteral("PROG1"), message));
    EXPECT_EQ(message, QStringLiteral("ErrorNoUserRec"));
}

TEST_P(UsersRights, MenuDatabaseThatCannotBeOpened) {
    // The database path cannot exist, so opening fails. The string carries a password, which must
    // never appear in any report.
    handOver(QStringLiteral("U1"), QStringLiteral("G1"), QStringLiteral("Provider=SQLite3;Data Source=/no/such/folder/menu.db;Password=Secr3t;"));
    // SetRight's failure report is written to stderr here, so capturing stderr catches the message
    // box text.
    testing::internal::CaptureStderr();
    QString message;
    EXPECT_FALSE(SetRight(QStringLiteral("PROG1"), message));
    const QString box = QString::fromUtf8(testing::internal::GetCapturedStderr());
    // The box repeats the connection string only up to the data source; the part holding the
    // password is dropped.
    EXPECT_TRUE(box.contains(QStringLiteral("Connect_IDMENU_Fail\r\nProvider=SQLite3;Data Source=/no/such/folder/menu.db;"))) << qPrintable(box);
    EXPECT_FALSE(box.contains(QStringLiteral("Secr3t")));
    EXPECT_FALSE(errText().contains(QStringLiteral("Secr3t")));
}

TEST_P(UsersRights, SingleRightsQuestions) {
    // ChkRight answers from the run flag alone, and a lower-case "y" counts as granted.
    EXPECT_TRUE(ChkRight(QStringLiteral("G1"), QStringLiteral("PROG1")));
    EXPECT_TRUE(ChkRight(QStringLiteral("G2"), QStringLiteral("PROG1")));   // "y"
    EXPECT_FALSE(ChkRight(QStringLiteral("G1"), QStringLiteral("PROG2")));  // empty flag
    EXPECT_FALSE(ChkRight(QStringLiteral("G9"), QStringLiteral("PROG1")));
    // The questions ask by group and program only: a right filed under
    // another application counts, and no application id is needed.
    EXPECT_TRUE(ChkRight(QStringLiteral("G1"), QStringLiteral("PROG4")));
    // Even with no application id, the PROG1 right is found and PROG3's run flag of N still
    // refuses.
    CurAPID.clear();
    EXPECT_TRUE(ChkRight(QStringLiteral("G1"), QStringLiteral("PROG1")));
    EXPECT_FALSE(ChkRight(QStringLiteral("G1"), QStringLiteral("PROG3")));

    // The menu connection string is set before the ChkRightADUQP questions.
    MenuDBConnStr = db_->connString();
    // Letters are case-insensitive and stored "y" comes back as "Y". Only A, D, U, Q and P are
    // answered: "r" gets nothing although the run flag is Y, and so does the unknown "X".
    const std::pair<const char*, const char*> letters[] = {{"a", "Y"}, {"D", "N"}, {"U", ""}, {"q", "Y"}, {"P", "N"}, {"r", ""}, {"X", ""}};
    for (const auto& [letter, want] : letters)
        EXPECT_EQ(ChkRightADUQP(QStringLiteral("G1"), QStringLiteral("PROG1"), QLatin1String(letter)), QLatin1String(want)) << letter;
    // A program with no rights row answers an empty string.
    EXPECT_EQ(ChkRightADUQP(QStringLiteral("G1"), QStringLiteral("NOPROG"), QStringLiteral("A")), QString());
    // A right filed under another application also answers here, as it does for ChkRight.
    EXPECT_EQ(ChkRightADUQP(QStringLiteral("G1"), QStringLiteral("PROG4"), QStringLiteral("d")), QStringLiteral("Y"));
}

TEST_P(UsersRights, MenuEntriesOfProgramsTheGroupMayNotRun) {
    ensureApplication();
    // EnableMenu judges each entry by the current group's run rights, so G1 is set directly here
    // without a hand-over.
    CurGrpID = QStringLiteral("G1");
    QWidget window;
    auto entry = [&window](const char* name, const char* tag) {
        auto* a = new QAction(&window);
        a->setObjectName(QLatin1String(name));
        a->setData(QLatin1String(tag));
        return a;
    };
    // The program is taken from the entry's data: here a Windows path ending in PROG1.exe still
    // counts as PROG1, which G1 may run.
    QAction* byPath = entry("mnuProg1", "C:\\QDX\\PROG1.exe");
    QAction* byFolder = entry("mnuProg1b", "/opt/qdx/PROG1");
    // PROG2's run flag is empty, so its entry is disabled.
    QAction* empty = entry("mnuProg2", "PROG2");
    QAction* other = entry("mnuProg4", "PROG4");
    QAction* top = entry("menuFile", "PROG2");
    QtWindowControls menu(&window);
    EnableMenu(&menu);
    EXPECT_TRUE(byPath->isEnabled());
    EXPECT_TRUE(byFolder->isEnabled());
    EXPECT_FALSE(empty->isEnabled());
    EXPECT_TRUE(other->isEnabled());   // run right filed under another application
    EXPECT_TRUE(top->isEnabled());   // "menu..." entries are never disabled
}

TEST_P(UsersRights, PasswordsAreStoredAsHashesAndAnOldScrambledOneOnce) {
    // The new password comes first and the user id second.
    ASSERT_TRUE(UpdUserPwd(QStringLiteral("n3w-Pass"), QStringLiteral("U1")));
    RecordSet rs = DBConn->query(QStringLiteral("SELECT UserPwd, PwdUpdDate FROM ID_User WHERE UserID = 'U1'"));
    const QString stored = rs.text(QStringLiteral("UserPwd"));
    // The stored value is an argon2id hash string, never the password itself.
    EXPECT_TRUE(stored.startsWith(QLatin1String("$argon2id$"))) << qPrintable(stored);
    EXPECT_FALSE(stored.contains(QStringLiteral("n3w-Pass")));
    EXPECT_FALSE(rs.text(QStringLiteral("PwdUpdDate")).isEmpty());
    rs.close();
    EXPECT_TRUE(VerifyUserPwd(QStringLiteral("U1"), QStringLiteral("n3w-Pass")));
    // Checking is case-sensitive, and an unknown user is refused rather than treated as a match.
    EXPECT_FALSE(VerifyUserPwd(QStringLiteral("U1"), QStringLiteral("n3w-pass")));
    EXPECT_FALSE(VerifyUserPwd(QStringLiteral("U9"), QStringLiteral("n3w-Pass")));
    // Two hashes of one password differ (salted).
    EXPECT_NE(hashUserPwd(QStringLiteral("x")), hashUserPwd(QStringLiteral("x")));

    // An old scrambled password: a wrong one leaves it, the right one is
    // accepted and stored again as a hash.
    const QString old = EncodePwd(QStringLiteral("abc123"));
    ASSERT_FALSE(old.isEmpty());
    DBConn->execute(QStringLiteral("UPDATE ID_User SET UserPwd = ? WHERE UserID = 'U2'"), {old});
    // A wrong password must leave the scrambled value untouched, as the next query shows.
    EXPECT_FALSE(VerifyUserPwd(QStringLiteral("U2"), QStringLiteral("abc124")));
    RecordSet before = DBConn->query(QStringLiteral("SELECT UserPwd FROM ID_User WHERE UserID = 'U2'"));
    EXPECT_EQ(before.text(QStringLiteral("UserPwd")), old);
    before.close();
    // A right password is accepted, and the row is rewritten as an argon2id hash.
    EXPECT_TRUE(VerifyUserPwd(QStringLiteral("U2"), QStringLiteral("abc123")));
    RecordSet after = DBConn->query(QStringLiteral("SELECT UserPwd FROM ID_User WHERE UserID = 'U2'"));
    EXPECT_TRUE(after.text(QStringLiteral("UserPwd")).startsWith(QLatin1String("$argon2id$")));
    after.close();
    // The rehashed value still verifies with the same password.
    EXPECT_TRUE(VerifyUserPwd(QStringLiteral("U2"), QStringLiteral("abc123")));

    // A failed update names the statement, never the password.
    DBConn->execute(QStringLiteral("DROP TABLE ID_User"));
    EXPECT_FALSE(UpdUserPwd(QStringLiteral("Secr3t-pw"), QStringLiteral("U1")));
    // The error record names the function and the statement with its "?" placeholder, so the
    // password never appears.
    EXPECT_TRUE(errText().contains(QStringLiteral("UpdUserPwd\r\nSQL: UPDATE ID_User SET UserPwd = ?")));
    EXPECT_FALSE(errText().contains(QStringLiteral("Secr3t-pw")));
}

// Before, a user that does not exist got True and no password.
TEST_P(UsersRights, ANewPasswordForNoSuchUserIsRefused) {
    // An update for a user that does not exist returns false and records "no user NOBODY in
    // ID_User".
    EXPECT_FALSE(UpdUserPwd(QStringLiteral("n3w-Pass"), QStringLiteral("NOBODY")));
    EXPECT_TRUE(errText().contains(QStringLiteral("no user NOBODY in ID_User"))) << qPrintable(errText());
    EXPECT_FALSE(errText().contains(QStringLiteral("n3w-Pass")));
    // No row is created for the missing user.
    RecordSet rs = DBConn->query(QStringLiteral("SELECT COUNT(*) FROM ID_User WHERE UserID = 'NOBODY'"));
    EXPECT_EQ(rs.value(0).toInt(), 0);
}

// This runs each of the tests above once for every schema database backend.
QDX_SCHEMA_DB_BACKENDS(UsersRights);

} // namespace
