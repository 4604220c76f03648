// Parameters, codes, the application log (on SQLite and PostgreSQL) and the
// local message file.
#include "core/cp950.h"
#include "common/globals.h"
#include "core/log.h"
#include "data/ap_log.h"
#include "data/connection.h"
#include "data/dialect.h"
#include "data/local_msg.h"
#include "data/params.h"
#include "support/schema_db.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace qdx;
using qdxtest::SchemaDbTest;

namespace {

class Params : public SchemaDbTest {
protected:
    // Inserts a parameter row directly through DBConn, so the functions under test read data they
    // did not write themselves. A null QVariant binds as NULL, which the BatchKey case below
    // relies on.
    void addParam(const QString& id, const QVariant& value) {
        DBConn->execute(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES (?, ?)"), {id, value});
    }
    // Inserts a code row directly. Dscp and Remark may be an empty string or a null QVariant, so
    // both empty and NULL descriptions can be tested.
    void addCode(const QString& type, const QString& code, const QVariant& dscp, const QVariant& remark) {
        DBConn->execute(QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp, Remark) VALUES (?, ?, ?, ?)"), {type, code, dscp, remark});
    }
    // Reads one column of the first row as text. If there is no row it returns the marker "<no
    // row>", which differs from both an empty string and a real value.
    QString column(const QString& sql, const QVariantList& values, const QString& name) {
        RecordSet rs = DBConn->query(sql, values);
        return rs.eof() ? QStringLiteral("<no row>") : rs.text(name);
    }
};

// getParamValue reports a row as found only when its value is non-empty. For example, SlipRemark
// exists with "", so the call returns false and also replaces the caller's "dflt" with "".
TEST_P(Params, FoundEmptyAndMissingRows) {
    addParam(QStringLiteral("KPDelay"), QStringLiteral("Y"));
    addParam(QStringLiteral("SlipRemark"), QString(""));
    addParam(QStringLiteral("BatchKey"), QVariant());   // NULL
    struct Row {
        const char* id;
        bool found;
        const char* value;   // after a call with "dflt" in the value
    } rows[] = {
        {"KPDelay", true, "Y"},
        {"SlipRemark", false, ""},   // an empty row empties the caller's value
        {"BatchKey", false, ""},     // so does NULL
        {"NoSuchKey", false, "dflt"},   // a missing row keeps the caller's default
        {" KPDelay ", true, "Y"},       // the id is trimmed as the literal was
    };
    // Each case starts from "dflt", so the expected value shows whether the call overwrote the
    // value, emptied it, or left it alone.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        QString v = QStringLiteral("dflt");
        EXPECT_EQ(getParamValue(QString::fromUtf8(r.id), v), r.found);
        EXPECT_EQ(v, QString::fromUtf8(r.value));
    }
    // ParamValue gives the stored text, or an empty QString when the row is missing.
    EXPECT_EQ(ParamValue(QStringLiteral("KPDelay")), QStringLiteral("Y"));
    EXPECT_EQ(ParamValue(QStringLiteral("NoSuchKey")), QString());

    // PostgreSQL compares the id upper-cased on both sides.
    QString v;
    // v starts empty, so only the return value matters. The lower-case id matches the "KPDelay"
    // row on PostgreSQL and misses on SQLite.
    EXPECT_EQ(getParamValue(QStringLiteral("kpdelay"), v), isPostgres());
    // Neither the misses nor the empty or NULL rows above file an error record.
    EXPECT_TRUE(errText().isEmpty()) << qPrintable(errText());
}

// The first call inserts and the second updates the same id. The second value contains a quote and
// SQL text, and it must come back character for character.
TEST_P(Params, SetUpdatesOrInsertsAndKeepsQuotesAsText) {
    const QString hostile = QStringLiteral("it's'; DROP TABLE xxPARAM; --");
    EXPECT_TRUE(SetParamValue(QStringLiteral("OPDATE"), QStringLiteral("2026/01/02")));   // insert
    EXPECT_TRUE(SetParamValue(QStringLiteral("OPDATE"), hostile));                        // update
    // A count of one shows that the second call updated the row rather than adding a duplicate.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxPARAM WHERE ParamID = 'OPDATE'")), 1);
    EXPECT_EQ(ParamValue(QStringLiteral("OPDATE")), hostile);
    // Both stamp columns are non-empty after the update. The count check above ensures the "<no
    // row>" marker cannot be what passes here.
    EXPECT_NE(column(QStringLiteral("SELECT FileDate FROM xxPARAM WHERE ParamID = ?"), {QStringLiteral("OPDATE")}, QStringLiteral("FileDate")),
              QString());
    EXPECT_NE(column(QStringLiteral("SELECT UpdDate FROM xxPARAM WHERE ParamID = ?"), {QStringLiteral("OPDATE")}, QStringLiteral("UpdDate")),
              QString());

    // A second SetXXParam call replaces both the value and the remark: the value reads "S02" and
    // the remark reads "HQ2".
    EXPECT_TRUE(SetXXParam(QStringLiteral("StoreID"), QStringLiteral(" S01 "), QStringLiteral("HQ")));
    EXPECT_TRUE(SetXXParam(QStringLiteral("StoreID"), QStringLiteral("S02"), QStringLiteral("HQ2")));
    EXPECT_EQ(ParamValue(QStringLiteral("StoreID")), QStringLiteral("S02"));
    EXPECT_EQ(column(QStringLiteral("SELECT Remark FROM xxPARAM WHERE ParamID = ?"), {QStringLiteral("StoreID")}, QStringLiteral("Remark")),
              QStringLiteral("HQ2"));
}

// A code whose Dscp is empty and whose Remark is NULL still counts as found, unlike a parameter
// with an empty value.
TEST_P(Params, CodesFoundEvenWithAnEmptyDescription) {
    addCode(QStringLiteral("PayType"), QStringLiteral("1"), QStringLiteral("現金"), QStringLiteral("R1"));
    addCode(QStringLiteral("KPTYPE"), QStringLiteral("A"), QString(""), QVariant());
    QString d = QStringLiteral("keep"), r = QStringLiteral("keep");
    EXPECT_TRUE(getCodeDscp(QStringLiteral("PayType"), QStringLiteral("1"), d, &r));
    EXPECT_EQ(d, QStringLiteral("現金"));
    EXPECT_EQ(r, QStringLiteral("R1"));
    // Both outputs are reset to "keep" before each call, so the checks show whether the call
    // overwrote or emptied them.
    d = r = QStringLiteral("keep");
    EXPECT_TRUE(getCodeDscp(QStringLiteral("KPTYPE"), QStringLiteral("A"), d, &r));
    EXPECT_EQ(d, QString());
    EXPECT_EQ(r, QString());
    d = r = QStringLiteral("keep");
    // A missing code returns false and leaves both outputs untouched.
    EXPECT_FALSE(getCodeDscp(QStringLiteral("PayType"), QStringLiteral("9"), d, &r));
    EXPECT_EQ(d, QStringLiteral("keep"));
    EXPECT_EQ(r, QStringLiteral("keep"));
    // The code type is compared upper-cased on PostgreSQL, the code never.
    EXPECT_EQ(getCodeDscp(QStringLiteral("paytype"), QStringLiteral("1"), d), isPostgres());
    // getCodeRemark gives the remark, or an empty string for a missing code.
    EXPECT_EQ(getCodeRemark(QStringLiteral("PayType"), QStringLiteral("1")), QStringLiteral("R1"));
    EXPECT_EQ(getCodeRemark(QStringLiteral("PayType"), QStringLiteral("9")), QString());
}

// The fourth argument picks the action. "ADD" only inserts, "XXX" deletes, and any other text
// updates or inserts the code and is stored as its Remark. That is why code 01 ends with
// description and remark "去冰" + "R".
TEST_P(Params, SetXXCodeByKeyword) {
    const QString t = QStringLiteral("OrderRemark");
    EXPECT_TRUE(SetXXCode(t, QStringLiteral("01"), QStringLiteral("少冰"), QStringLiteral("ADD")));
    // ADD on an existing code fails at the unique key.
    EXPECT_FALSE(SetXXCode(t, QStringLiteral("01"), QStringLiteral("去冰"), QStringLiteral("ADD")));
    // A failed write files an error record tagged with the procedure name.
    EXPECT_TRUE(errText().contains(QStringLiteral("(SetXXCode)")));
    EXPECT_TRUE(SetXXCode(t, QStringLiteral("01"), QStringLiteral("去冰"), QStringLiteral("R")));   // update
    EXPECT_TRUE(SetXXCode(t, QStringLiteral("02"), QStringLiteral("加辣"), QStringLiteral("R2")));   // insert
    QString d, r;
    ASSERT_TRUE(getCodeDscp(t, QStringLiteral("01"), d, &r));
    EXPECT_EQ(d + r, QStringLiteral("去冰R"));
    // XXX deletes only the row whose description matches, and is True anyway.
    EXPECT_TRUE(SetXXCode(t, QStringLiteral("02"), QStringLiteral("other"), QStringLiteral("XXX")));
    // Code 02 survived the XXX call because its description did not match.
    EXPECT_TRUE(getCodeDscp(t, QStringLiteral("02"), d));
    EXPECT_TRUE(SetXXCode(t, QStringLiteral("02"), QStringLiteral("加辣"), QStringLiteral("XXX")));
    EXPECT_FALSE(getCodeDscp(t, QStringLiteral("02"), d));
}

// With both tables dropped, every query fails. The lookups return false and leave v at "dflt", and
// each of the three procedures files its own tagged record.
TEST_P(Params, FailedLookUpsGiveNotFoundAndAnErrorRecord) {
    DBConn->execute(QStringLiteral("DROP TABLE xxPARAM"));
    DBConn->execute(QStringLiteral("DROP TABLE xxCODE"));
    QString v = QStringLiteral("dflt");
    EXPECT_FALSE(getParamValue(QStringLiteral("KPDelay"), v));
    EXPECT_EQ(v, QStringLiteral("dflt"));
    EXPECT_FALSE(getCodeDscp(QStringLiteral("PayType"), QStringLiteral("1"), v));
    EXPECT_FALSE(SetParamValue(QStringLiteral("A"), QStringLiteral("B")));
    const QString err = errText();
    for (const char* proc : {"(getParamValue)", "(getCodeDscp)", "(SetParamValue)"}) EXPECT_TRUE(err.contains(QLatin1String(proc))) << proc;
}

// The globals CurUserID and ComputerName are what every log row takes as UserID and LoginWS.
TEST_P(Params, ApplicationLogRows) {
    CurUserID = QStringLiteral("U01");
    ComputerName = QStringLiteral("POS-1");
    // This message contains quotes; it must be stored as text exactly as given.
    WriteAPLog(QStringLiteral("qdxprintslip"), QStringLiteral("帳單作廢"), QStringLiteral("O'Neil's check"));
    WriteAPLog(QStringLiteral("qdxprintslip"), QStringLiteral("Print_PO"), QStringLiteral("m"), QStringLiteral("r1"));
    // Ordering by RNo makes the first row the first call.
    RecordSet rs = DBConn->query(QStringLiteral("SELECT * FROM xxAPLOG ORDER BY RNo"));
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.text(QStringLiteral("UserID")), QStringLiteral("U01"));
    EXPECT_EQ(rs.text(QStringLiteral("LoginWS")), QStringLiteral("POS-1"));
    EXPECT_EQ(rs.text(QStringLiteral("ActionID")), QStringLiteral("帳單作廢"));
    EXPECT_EQ(rs.text(QStringLiteral("LogMsg")), QStringLiteral("O'Neil's check"));
    EXPECT_TRUE(rs.isNull(QStringLiteral("Remark")));   // no remark: the column is not written
    EXPECT_FALSE(rs.text(QStringLiteral("FileDate")).isEmpty());
    rs.moveNext();
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.text(QStringLiteral("Remark")), QStringLiteral("r1"));
    rs.close();

    // WriteIDMenuLog is handed the connection explicitly and fills the Action column. Exactly one
    // row is expected, with LoginWS taken from ComputerName.
    WriteIDMenuLog(QStringLiteral("IDMENU"), QStringLiteral("Login"), QStringLiteral("ok"), *DBConn);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxAPLOG WHERE Action = 'Login' AND LoginWS = 'POS-1'")), 1);

    // A failed row is filed and never stops the caller.
    DBConn->execute(QStringLiteral("DROP TABLE xxAPLOG"));
    // After the table is dropped, the call still returns to the test, and the failure shows up
    // only in errText.
    WriteAPLog(QStringLiteral("p"), QStringLiteral("a"), QStringLiteral("m"));
    EXPECT_TRUE(errText().contains(QStringLiteral("(WriteAPLog)")));
}

QDX_SCHEMA_DB_BACKENDS(Params);

// --- local messages ---------------------------------------------------------

void makeMsgFile(const QString& path, const QList<std::pair<QString, QString>>& rows) {
    {
        // Builds the message file through its own named SQLite connection. The inner scope
        // destroys the QSqlDatabase and QSqlQuery handles before removeDatabase, because Qt warns
        // when a connection is removed while still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("msgmaker"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE Msg (MsgID VARCHAR(30) PRIMARY KEY, MsgText VARCHAR(255))")));
        for (const auto& [id, text] : rows) {
            q.prepare(QStringLiteral("INSERT INTO Msg VALUES (?, ?)"));
            q.addBindValue(id);
            q.addBindValue(text);
            ASSERT_TRUE(q.exec());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("msgmaker"));
}

TEST(LocalMessages, PlaceholdersFillInOrder) {
    qdxtest::TestHome home;
    // ErrFilePath points the error file into the test home, so error records stay inside it.
    ErrFilePath = home.path(QStringLiteral("prog/QDXPrintSlip.Err"));
    // "Two" uses %%1 twice, and "Null" stores a NULL text.
    makeMsgFile(home.path(QStringLiteral("prog/IDMSG.MDB")),
                {{QStringLiteral("Two"), QStringLiteral("a %%1 b %%2 c %%3 %%1")}, {QStringLiteral("Null"), QString()}});
    ASSERT_TRUE(InitMsgDB());
    using O = std::optional<QString>;
    // nullopt means an argument was not given, while an empty QString means it was given but
    // empty. In the last case %%1 is therefore replaced by nothing, giving "a  b Y c %%3 ".
    struct Row {
        O t1, t2, t3;
        const char* want;
    } rows[] = {
        {O(QStringLiteral("X")), O(QStringLiteral("Y")), O(QStringLiteral("Z")), "a X b Y c Z X"},
        {O(QStringLiteral("X")), std::nullopt, O(QStringLiteral("Z")), "a X b %%2 c %%3 X"},   // 3 only after 2
        {std::nullopt, O(QStringLiteral("Y")), std::nullopt, "a %%1 b %%2 c %%3 %%1"},        // 2 only after 1
        {O(QString()), O(QStringLiteral("Y")), std::nullopt, "a  b Y c %%3 "},
    };
    for (const Row& r : rows) EXPECT_EQ(LocalMsg(QStringLiteral("Two"), r.t1, r.t2, r.t3), QString::fromUtf8(r.want));
    // An unknown id comes back as the id itself.
    EXPECT_EQ(IDMSG(QStringLiteral("NoSuchId")), QStringLiteral("NoSuchId"));
    // A NULL message text comes back as an empty string.
    EXPECT_EQ(LocalMsg(QStringLiteral("Null")), QString());
    CloseMsgDB();
    // Before the file is open a message is its id.
    EXPECT_EQ(IDMSG(QStringLiteral("ErrorRNo")), QStringLiteral("ErrorRNo"));
}

// When the INI names a file that does not exist, InitMsgDB fails and writes to stderr a message
// holding the full path, resolved under prog/.
TEST(LocalMessages, MissingOrForeignFile) {
    qdxtest::TestHome home;
    ErrFilePath = home.path(QStringLiteral("prog/QDXPrintSlip.Err"));
    // The INI names the file.
    home.write(QStringLiteral("DAT/IDPARAM.INI"), "[PARAM]\r\nIDMSG=msg.db\r\n");
    // The failure message goes to stderr, so it is captured to check the path it names.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(InitMsgDB());
    const QString box = QString::fromUtf8(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(box.contains(QStringLiteral("Error Open MSGDB:") + home.path(QStringLiteral("prog/msg.db")))) << qPrintable(box);

    // A file that exists but is not a database also fails. Its stderr output is captured only to
    // keep it out of the test log. The error file, read as CP950, must hold a record tagged
    // (InitMsgDB).
    home.write(QStringLiteral("prog/msg.db"), "this is not a database file at all, not even close......");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(InitMsgDB());
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fromCp950(qdxtest::readAll(ErrFilePath)).contains(QStringLiteral("(InitMsgDB)")));
}

TEST(LocalMessages, FileNameWithASemicolonOpensThatFile) {
    // The name is pasted into a connection string: a ";" in it must not cut
    // the name short (and open or make another file).
    qdxtest::TestHome home;
    ErrFilePath = home.path(QStringLiteral("prog/QDXPrintSlip.Err"));
    home.write(QStringLiteral("DAT/IDPARAM.INI"), "[PARAM]\r\nIDMSG=msg;v2.db\r\n");
    makeMsgFile(home.path(QStringLiteral("prog/msg;v2.db")), {{QStringLiteral("Hello"), QStringLiteral("你好")}});
    EXPECT_TRUE(InitMsgDB()) << fromCp950(qdxtest::readAll(ErrFilePath)).toStdString();
    EXPECT_EQ(IDMSG(QStringLiteral("Hello")), QStringLiteral("你好"));
    // No file named after the text before ";" was created.
    EXPECT_FALSE(QFileInfo::exists(home.path(QStringLiteral("prog/msg"))));
    CloseMsgDB();
}

} // namespace
