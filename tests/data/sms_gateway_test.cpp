// Sending a short message: the account settings, the reasons a message is
// not sent, and the helper-program gateway run as a real child program.
#include "core/cp950.h"
#include "core/log.h"
#include "data/connection.h"
#include "data/sms_gateway.h"
#include "platform/settings_store.h"
#include "support/schema_db.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

using namespace qdx;
using qdxtest::SchemaDbTest;

namespace {

// Records the calls it gets; answers as told.
struct FakeLog {
    // Each entry is one call written as the method name followed by its arguments, joined with
    // single spaces, so a whole call sequence compares as one string list.
    QStringList calls;
};
// Stands in for the real gateway through the factory: StartCon returns the start code it was
// given, and SendMsg either throws QdxError(ErrDeviceIO) or hands back the given error text with
// the send code. Every call, EndCon included, is appended to the shared FakeLog.
class FakeGateway : public SmsGateway {
public:
    // The log is held by reference, so the FakeLog must outlive the gateway; in the tests it is a
    // local declared before the factory lambda that captures it.
    FakeGateway(FakeLog& log, int start, int send, QString error, bool throwOnSend)
        : log_(log), start_(start), send_(send), error_(std::move(error)), throw_(throwOnSend) {}
    int StartCon(const QString& host, const QString& port, const QString& account, const QString& password) override {
        // The password is recorded so the expected call lists can prove it was passed through to
        // the gateway; the tests check separately that it never shows in the visible texts.
        log_.calls.append(QStringList{QStringLiteral("StartCon"), host, port, account, password}.join(u' '));
        return start_;
    }
    int SendMsg(const QString& t1, const QString& t2, QString& errorText) override {
        log_.calls.append(QStringLiteral("SendMsg ") + t1 + u' ' + t2);
        // Throwing before errorText is assigned leaves it untouched, which is why the "send call
        // failed" case expects the send-failed prefix with nothing after the colon.
        if (throw_) throw QdxError(ErrDeviceIO);
        errorText = error_;
        return send_;
    }
    void EndCon() override { log_.calls.append(QStringLiteral("EndCon")); }

private:
    FakeLog& log_;
    // Zero is the code the success cases use; the nonzero ones (7 for start, 3 for send) drive the
    // refused cases.
    int start_, send_;
    QString error_;
    bool throw_;
};

class Sms : public SchemaDbTest {
protected:
    // Resetting the factory to an empty function keeps a fake that captured one test's locals from
    // being used by the next test.
    void TearDown() override {
        setSmsGatewayFactory({});
        SchemaDbTest::TearDown();
    }
    // Only inserts, never replaces, so a test that changes a setting deletes or updates the
    // existing row first.
    void param(const QString& id, const QString& value) {
        DBConn->execute(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES (?, ?)"), {id, value});
    }
    // No port row is stored, so every expected StartCon line shows 8000 as the port used by
    // default.
    void account() {
        param(QStringLiteral("HiB2BIP"), QStringLiteral("sms.example.net"));
        param(QStringLiteral("HiB2BHNNo"), QStringLiteral("12345"));
        param(QStringLiteral("HiB2BPwd"), QStringLiteral("s3cret-pw"));
    }
    // Everything the program wrote where a person could read it.
    QString visibleTexts() { return logText() + errText() + MsgText; }
};

} // namespace

// Table-driven check of ZudurSMSG: the value it returns, the message it hands back and the exact
// calls it makes on the gateway, for each failure reason.
TEST_P(Sms, ReasonsAndCallOrderWithTheFakeGateway) {
    account();
    // installed false makes the factory return nullptr; start and send are the fake's return
    // codes; message is the expected text handed back, "untouched" meaning the caller's string is
    // left as it was.
    struct Case {
        const char* name;
        bool installed;
        int start, send;
        const char* error;
        bool throwOnSend;
        bool sent;
        const char* message;
        QStringList calls;
    } cases[] = {
        {"sent", true, 0, 0, "", false, true, "untouched",
         {"StartCon sms.example.net 8000 12345 s3cret-pw", "SendMsg 0912345678 取餐通知", "EndCon"}},
        {"none installed", false, 0, 0, "", false, false, "未安裝簡訊傳送元件(S2ACOM.dll)", {}},
        {"account refused", true, 7, 0, "", false, false, "無法與簡訊服務主機取得連線",
         {"StartCon sms.example.net 8000 12345 s3cret-pw", "EndCon"}},
        {"send refused", true, 0, 3, "餘額不足", false, false, "傳送訊息失敗:餘額不足",
         {"StartCon sms.example.net 8000 12345 s3cret-pw", "SendMsg 0912345678 取餐通知", "EndCon"}},
        {"send call failed", true, 0, 0, "", true, false, "傳送訊息失敗:",
         {"StartCon sms.example.net 8000 12345 s3cret-pw", "SendMsg 0912345678 取餐通知", "EndCon"}},
    };
    // Each case gets a fresh FakeLog and factory; the lambda captures c and log by reference,
    // which holds because both live through the iteration in which ZudurSMSG runs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLog log;
        setSmsGatewayFactory([&]() -> std::unique_ptr<SmsGateway> {
            if (!c.installed) return nullptr;
            return std::make_unique<FakeGateway>(log, c.start, c.send, QString::fromUtf8(c.error), c.throwOnSend);
        });
        QString message = QStringLiteral("untouched");
        EXPECT_EQ(ZudurSMSG(QStringLiteral("0912345678"), QStringLiteral("取餐通知"), message), c.sent);
        EXPECT_EQ(message, QString::fromUtf8(c.message));
        // EndCon follows a refused StartCon and a throwing SendMsg alike, and with no gateway
        // installed no call is made at all.
        EXPECT_EQ(log.calls, c.calls);
        // Only the send failures, whose messages start with the send-failed text, are also
        // expected in MsgText; the other reasons are checked through the returned message alone.
        if (!c.sent && QString::fromUtf8(c.message).startsWith(QStringLiteral("傳送")))
            EXPECT_EQ(MsgText, message);
    }
    // Checked after all cases: the log, the error record and MsgText together must not hold the
    // password.
    EXPECT_FALSE(visibleTexts().contains(QStringLiteral("s3cret-pw")));
}

TEST_P(Sms, SwitchedOffAndPortSettings) {
    account();
    FakeLog log;
    setSmsGatewayFactory([&] { return std::make_unique<FakeGateway>(log, 0, 0, QString(), false); });
    // Upper and lower case Y both switch sending off; the old row is deleted first because param
    // only inserts.
    for (const char* off : {"Y", "y"}) {
        DBConn->execute(QStringLiteral("DELETE FROM xxPARAM WHERE ParamID = 'HiB2BOff'"), {});
        param(QStringLiteral("HiB2BOff"), QString::fromUtf8(off));
        QString message;
        EXPECT_FALSE(ZudurSMSG(QStringLiteral("a"), QStringLiteral("b"), message));
        EXPECT_EQ(message, QStringLiteral("簡訊服務已被停用"));
    }
    EXPECT_TRUE(log.calls.isEmpty()) << "no gateway is made while sending is off";

    DBConn->execute(QStringLiteral("DELETE FROM xxPARAM WHERE ParamID = 'HiB2BOff'"), {});
    param(QStringLiteral("HiB2BOff"), QStringLiteral("N"));
    // An empty port value falls back to 8000, the same as having no port row.
    param(QStringLiteral("HiB2BPort"), QString());   // empty: the default port
    QString message;
    EXPECT_TRUE(ZudurSMSG(QStringLiteral("a"), QStringLiteral("b"), message));
    // Each successful send appends three entries (StartCon, SendMsg, EndCon), so the second send's
    // StartCon is entry 3.
    EXPECT_EQ(log.calls.value(0), QStringLiteral("StartCon sms.example.net 8000 12345 s3cret-pw"));
    DBConn->execute(QStringLiteral("UPDATE xxPARAM SET ParamValue = '9600' WHERE ParamID = 'HiB2BPort'"), {});
    EXPECT_TRUE(ZudurSMSG(QStringLiteral("a"), QStringLiteral("b"), message));
    EXPECT_EQ(log.calls.value(3), QStringLiteral("StartCon sms.example.net 9600 12345 s3cret-pw"));
}

// A shell script plays the helper program, so the gateway is run as a real child process.
TEST_P(Sms, HelperProgramGateway) {
    account();
    // The helper records its arguments and the line it reads, then answers
    // by the text it is given.
    const QString record = home_.path(QStringLiteral("helper.out"));
    // The script reads one line from standard input as the password, writes its arguments
    // separated by "|" and then "pw=" plus that line to the record file, and acts on its fifth
    // argument (the message text): refuse exits 10, fail prints two lines and exits 3, hang
    // becomes a 20 second sleep, spawn starts a background child that writes a mark file at once
    // and another two seconds later; anything else exits 0.
    const QString helper = home_.write(QStringLiteral("bin/sms-helper"),
        ("#!/bin/sh\n"
         "read -r pw\n"
         "printf '%s|' \"$@\" > '" + record.toUtf8() + "'\n"
         "printf 'pw=%s\\n' \"$pw\" >> '" + record.toUtf8() + "'\n"
         "case \"$5\" in\n"
         "  refuse) exit 10 ;;\n"
         "  fail) echo '門號錯誤'; echo 'second line'; exit 3 ;;\n"
         "  hang) exec sleep 20 ;;\n"
         "  spawn) (echo started > \"$4.started\"; sleep 2; echo sent > \"$4.sent\") & exec sleep 20 ;;\n"
         "esac\n"
         "exit 0\n"));
    // The owner execute bit lets the gateway start the script.
    QFile::setPermissions(helper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Not installed until the setting names it.
    QString message;
    EXPECT_FALSE(ZudurSMSG(QStringLiteral("0912"), QStringLiteral("ok"), message));
    EXPECT_EQ(message, QStringLiteral("未安裝簡訊傳送元件(S2ACOM.dll)"));
    // Stores the helper's path under QDX6, section SMS, key Gateway; from here on ZudurSMSG uses
    // the helper program.
    SaveSetting(QStringLiteral("QDX6"), QStringLiteral("SMS"), QStringLiteral("Gateway"), helper);

    struct Case {
        const char* text;
        bool sent;
        const char* message;
    } cases[] = {
        {"ok; rm -rf $HOME", true, ""},
        {"refuse", false, "無法與簡訊服務主機取得連線"},
        {"fail", false, "傳送訊息失敗:門號錯誤"},
    };
    // Exit 10 maps to the connection message and exit 3 to the send-failed text with only the
    // helper's first output line appended; a zero exit leaves the message empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Removing the record first keeps a file from an earlier case from satisfying this case's
        // check.
        QFile::remove(record);
        message.clear();
        // A phone number with a space and a text full of shell characters must each arrive as one
        // argument, which the record shows.
        EXPECT_EQ(ZudurSMSG(QStringLiteral("0912 345"), QString::fromUtf8(c.text), message), c.sent);
        EXPECT_EQ(message, QString::fromUtf8(c.message));
        // Arguments arrive whole; the password only on standard input.
        EXPECT_EQ(QString::fromUtf8(qdxtest::readAll(record)),
                  QStringLiteral("sms.example.net|8000|12345|0912 345|") + QString::fromUtf8(c.text) +
                      QStringLiteral("|pw=s3cret-pw\n"));
    }
    EXPECT_FALSE(visibleTexts().contains(QStringLiteral("s3cret-pw")));

    // A helper that hangs is stopped at the time limit.
    auto gw = makeHelperSmsGateway(helper, 300);
    ASSERT_EQ(gw->StartCon(QStringLiteral("h"), QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("p")), 0);
    QString error;
    QElapsedTimer t;
    t.start();
    EXPECT_NE(gw->SendMsg(QStringLiteral("x"), QStringLiteral("hang"), error), 0);
    EXPECT_LT(t.elapsed(), 10000);

    gw->EndCon();

    // What a stopped helper started is stopped with it: the child that
    // would have sent two seconds later never does.
    gw = makeHelperSmsGateway(helper, 1000);
    ASSERT_EQ(gw->StartCon(QStringLiteral("h"), QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("p")), 0);
    const QString mark = home_.path(QStringLiteral("child"));
    EXPECT_NE(gw->SendMsg(mark, QStringLiteral("spawn"), error), 0);
    EXPECT_EQ(error, QStringLiteral("gateway helper timed out"));
    EXPECT_TRUE(QFile::exists(mark + QStringLiteral(".started"))) << "the helper's child ran";
    QThread::msleep(2500);
    EXPECT_FALSE(QFile::exists(mark + QStringLiteral(".sent")));
    gw->EndCon();
}

// Runs qdxcall as a separate program; IDPARAM.INI gives it the test database's connection string
// under GCNT, and it prints True or False and then a message= line.
TEST_P(Sms, OneQdxcallOpensTheDatabaseForTheAccountAndTheSwitch) {
    account();
    const QString record = home_.path(QStringLiteral("helper.out"));
    const QString helper = home_.write(QStringLiteral("bin/sms-helper"),
        ("#!/bin/sh\nread -r pw\nprintf '%s|' \"$@\" > '" + record.toUtf8() + "'\nexit 0\n"));
    QFile::setPermissions(helper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SaveSetting(QStringLiteral("QDX6"), QStringLiteral("SMS"), QStringLiteral("Gateway"), helper);
    home_.write(QStringLiteral("DAT/IDPARAM.INI"), ("[PARAM]\r\nGCNT=" + db_->connString() + "\r\n").toUtf8());
    const QStringList call{QStringLiteral("ZudurSMSG"), QStringLiteral("0912"), QStringLiteral("取餐")};

    qdxtest::RunResult r = qdxtest::runProgram(QStringLiteral("qdxcall"), call, home_.env());
    EXPECT_EQ(QString::fromUtf8(r.out), QStringLiteral("True\nmessage=\n")) << r.err.constData();
    EXPECT_EQ(QString::fromUtf8(qdxtest::readAll(record)), QStringLiteral("sms.example.net|8000|12345|0912|取餐|"));

    // The switch set in the database is seen by the next run, and the missing record file shows
    // the helper was never started.
    param(QStringLiteral("HiB2BOff"), QStringLiteral("Y"));
    QFile::remove(record);
    r = qdxtest::runProgram(QStringLiteral("qdxcall"), call, home_.env());
    EXPECT_EQ(QString::fromUtf8(r.out), QStringLiteral("False\nmessage=簡訊服務已被停用\n")) << r.err.constData();
    EXPECT_FALSE(QFile::exists(record)) << "switched off: no helper started";
    // Error files the child program may have written, QDXPrintSlip.Err in the program folder and
    // the CP950 *.ERR files in the log folder, must not name getParamValue, so reading the account
    // and the switch raised no errors.
    QString childErrors = QString::fromUtf8(qdxtest::readAll(home_.prog() + QStringLiteral("/QDXPrintSlip.Err")));
    for (const QString& f : QDir(home_.log()).entryList({QStringLiteral("*.ERR")}, QDir::Files))
        childErrors += fromCp950(QByteArrayView(qdxtest::readAll(home_.log() + u'/' + f)));
    EXPECT_FALSE(childErrors.contains(QStringLiteral("getParamValue"))) << childErrors.toStdString();
}

// Instantiates the parameterized Sms tests over the database backends.
QDX_SCHEMA_DB_BACKENDS(Sms);
