// The order, payment, card and menu look-ups and the held-back kitchen print
// writer on a small fixture, on SQLite and PostgreSQL.
#include "support/schema_db.h"

#include "common/globals.h"
#include "core/log.h"
#include "data/connection.h"
#include "data/lookups.h"
#include "data/qdx6_settings.h"

#include <functional>

using namespace qdx;
using qdxtest::SchemaDbTest;

namespace {

// Fixture that sets the open business day, store, station and user globals and seeds the rows the
// look-ups read. Several look-ups read these globals instead of taking them as arguments:
// CheckAddCust stamps the store, user and day, and InvE_CheckPOSID compares against the station.
class Lookups : public SchemaDbTest {
protected:
    // Dereferences the global connection that the base fixture opens, so it is only valid after
    // SchemaDbTest::SetUp has succeeded.
    DbConnection& db() { return *DBConn; }
    void SetUp() override {
        SchemaDbTest::SetUp();
        // When the base setup failed or skipped this backend there is no connection to seed, so
        // the rows below must not be inserted.
        if (HasFatalFailure() || IsSkipped()) return;
        // The day is kept in slash form. The CUST test expects IsuDate back in dash form, so the
        // writer converts it.
        CurOPDate = QStringLiteral("2026/12/14");
        CurStoreID = QStringLiteral("S001");
        CurPOSID = QStringLiteral("WS01");
        CurUserID = QStringLiteral("amy");
        // An order of three rounds, a second order, and a line of a closed day.
        for (const auto& [pid, time, day] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
                 {"A12-1", "10:05", nullptr}, {"A12-1", "10:00", nullptr}, {"A12-1", "10:20", nullptr},
                 {"A12-1", "10:05", nullptr}, {"B3-1", "09:00", nullptr}, {"A12-1", "09:30", "2026-12-13"}})
            exec("INSERT INTO ORDERI (OrderPID, OrderTime, OPDate) VALUES (?, ?, ?)",
                 {QString::fromLatin1(pid), QString::fromLatin1(time),
                  day ? QVariant(QString::fromLatin1(day)) : QVariant(QMetaType::fromType<QString>())});
        // Menu type 3 with one caption per price level, read by getMenuTypeName and getPriceCap.
        exec("INSERT INTO MENUTYPE (TypeNo, TypeName, Price1Cap, Price2Cap, Price3Cap) VALUES (3, '麵食', '小', '中', '大')");
        exec("INSERT INTO SHIFT (ShiftID, ShiftName) VALUES ('A', '早班')");
        // The stored key ends in a full-width blank. The getShiftName checks show that this blank
        // stays part of the key while plain blanks around the argument are trimmed.
        exec("INSERT INTO SHIFT (ShiftID, ShiftName) VALUES (?, '晚班')", {QStringLiteral("C\u3000")});   // a full-width blank in the key
        // The one invoice that CheckNextNoDup should find.
        exec("INSERT INTO INVOICE (InvNo, InvDate) VALUES ('AB12345678', '2026-12-14 00:00:00')");
    }

    // Runs a statement with positional '?' values on the test connection and ignores any result.
    // The empty default serves statements without parameters.
    void exec(const char* sql, const QVariantList& values = {}) { db().execute(QString::fromUtf8(sql), values); }

    // Inserts one card V1 log row. The check defaults to C1 so that two rows can share a check and
    // the look-up must pick the latest. TxnDate decides the business day and FileDate orders the
    // rows.
    void vcard(const char* type, double amt, double point, const char* remark, const char* day, const char* fileDate,
               const char* check = "C1") {
        exec("INSERT INTO VCardLog (CardNo, RefCheckNo, TxnType, TxnAmt, TxnPoint, Remark, TxnDate, FileDate)"
             " VALUES ('V1', ?, ?, ?, ?, ?, ?, ?)",
             {QString::fromUtf8(check), QString::fromUtf8(type), amt, point, QString::fromUtf8(remark),
              QString::fromLatin1(day), QString::fromLatin1(fileDate)});
    }
};

} // namespace

// getOrderAddNo counts the distinct earlier times among the open-day lines (OPDate NULL) of the
// order. For 10:20 the earlier times are 10:00 and 10:05, counted once each despite two 10:05
// lines, giving "2". The first round gives empty text rather than "0". A time that is on no
// open-day line gives empty, even 10:10, which has two rounds before it.
TEST_P(Lookups, OrderAddNoCountsRoundsOfTheOpenDay) {
    const struct { const char* pid; const char* time; const char* want; } cases[] = {
        {"A12-1", "10:00", ""},     // first round
        {"A12-1", "10:05", "1"},    // two lines of one round count once
        {"A12-1", "10:20", "2"},
        {"A12-1", "10:10", ""},     // not in the order
        {"A12-1", "09:30", ""},     // a line of a closed day does not count
        {"B3-1", "09:00", ""},
        {"X9-9", "10:00", ""},
    };
    for (const auto& c : cases) {
        // Labels any failure with the order and time of the case.
        SCOPED_TRACE(std::string(c.pid) + " " + c.time);
        EXPECT_EQ(getOrderAddNo(QString::fromLatin1(c.pid), QString::fromLatin1(c.time)), QString::fromLatin1(c.want));
    }
}

// getMainPayType fills the captions of PayType codes 1, 2, 3 and 4 from XXCODE, leaving a caption
// empty when its code is absent. It returns true even when no code exists.
TEST_P(Lookups, MainPayTypeCaptions) {
    // Every caption starts non-empty so the test proves that absent codes clear them rather than
    // leave them.
    QString c1 = QStringLiteral("old"), c2 = QStringLiteral("old"), c3 = QStringLiteral("old"), c4 = QStringLiteral("old");
    EXPECT_TRUE(getMainPayType(c1, c2, c3, &c4));       // no payment codes: empty captions
    EXPECT_EQ(c1 + c2 + c3 + c4, QString());

    // The KPTYPE row has code 3, yet caption 3 must stay empty, so only CodeType PayType is read.
    // Code 5 fills no caption.
    exec("INSERT INTO XXCODE (CodeType, Code, Dscp) VALUES ('PayType', '1', '現金'), ('PayType', '2', '信用卡'),"
         " ('PayType', '4', '禮券'), ('PayType', '5', '其他'), ('KPTYPE', '3', '廚房')");
    c4 = QStringLiteral("old");
    EXPECT_TRUE(getMainPayType(c1, c2, c3, &c4));
    EXPECT_EQ(c1, QStringLiteral("現金"));
    EXPECT_EQ(c2, QStringLiteral("信用卡"));
    EXPECT_EQ(c3, QString());
    EXPECT_EQ(c4, QStringLiteral("禮券"));
    // The fourth caption is taken through an optional pointer, so the three-argument call must
    // also succeed.
    EXPECT_TRUE(getMainPayType(c1, c2, c3));             // caption 4 not asked for
}

// GetTxnLog_VCard finds the latest card row of a check on the open business day. It gives the
// type, the remark, the text after the remark's first comma, and the after balance from the
// remark, with before = after minus the movement. For C1 that is 1380 - (-120) = 1500. For C2 the
// point row gives 230 - 30 = 200.
TEST_P(Lookups, CardMovementOfTheCheck) {
    vcard("加值", 500, 0, "目前餘額1500,older", "2026-12-14 09:00:00", "2026-12-14 09:00:00");
    vcard("抵扣", -120, 0, "目前餘額1380,櫃台", "2026-12-14 12:00:00", "2026-12-14 12:00:01");   // latest
    vcard("加點", 0, 30, "目前點數230", "2026-12-14 00:00:00", "2026-12-14 10:00:00", "C2");
    vcard("退卡", 50, 5, "目前餘額0,x", "2026-12-14 00:00:00", "2026-12-14 10:00:00", "C3");
    // Same card and a real value movement, but on an earlier business day, so C4 must not be
    // found.
    vcard("加值", 100, 0, "目前餘額100,x", "2026-12-13 00:00:00", "2026-12-13 10:00:00", "C4");  // another day

    const struct {
        const char* check;
        bool found;
        const char* type;
        double before, after;
        const char* remark;
        const char* value;
    } cases[] = {
        {"C1", true, "抵扣", 1500, 1380, "目前餘額1380,櫃台", "櫃台"},
        {"C2", true, "加點", 200, 230, "目前點數230", ""},            // no comma: empty remark value
        {"C3", true, "退卡", 0, 0, "目前餘額0,x", "x"},               // not a value or point movement
        {"C4", false, "", 0, 0, "keep", "keep"},                      // not the open business day
        {"C9", false, "", 0, 0, "keep", "keep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.check);
        // The outputs start at sentinels so that a not-found case shows which outputs are reset
        // and which are kept. The type becomes empty, both amounts become 0, and the remark and
        // value stay untouched.
        QString type = QStringLiteral("old"), remark = QStringLiteral("keep"), value = QStringLiteral("keep");
        double before = 7, after = 7;
        EXPECT_EQ(GetTxnLog_VCard(QStringLiteral("V1"), QString::fromLatin1(c.check), type, before, after, remark, &value), c.found);
        EXPECT_EQ(type, QString::fromUtf8(c.type));
        EXPECT_EQ(before, c.before);
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(remark, QString::fromUtf8(c.remark));
        EXPECT_EQ(value, QString::fromUtf8(c.value));
    }
}

// getPriceCap maps levels 1 to 3 onto Price1Cap to Price3Cap. Any other level, an unknown type, a
// non-number or a fraction gives empty text.
TEST_P(Lookups, MenuShiftAndInvoiceLookups) {
    EXPECT_EQ(getMenuTypeName(QStringLiteral("3")), QStringLiteral("麵食"));
    EXPECT_EQ(getMenuTypeName(QStringLiteral("4")), QString());
    const struct { const char* type; const char* level; const char* want; } caps[] = {
        {"3", "1", "小"}, {"3", "2", "中"}, {"3", "3", "大"}, {"3", "4", ""}, {"3", "", ""}, {"9", "1", ""}, {"x", "1", ""},
        {"2.6", "1", ""},   // a fraction is no type number (not rounded to 3)
    };
    for (const auto& c : caps) {
        SCOPED_TRACE(std::string(c.type) + "/" + c.level);
        EXPECT_EQ(getPriceCap(QString::fromLatin1(c.type), QString::fromLatin1(c.level)), QString::fromUtf8(c.want));
    }

    QString name = QStringLiteral("keep");
    EXPECT_TRUE(getShiftName(QStringLiteral("A"), name));
    EXPECT_EQ(name, QStringLiteral("早班"));
    name = QStringLiteral("keep");
    // A missing shift returns false and leaves the output name as it was.
    EXPECT_FALSE(getShiftName(QStringLiteral("B"), name));
    EXPECT_EQ(name, QStringLiteral("keep"));
    // Only blanks are trimmed from a key, as the literal form did.
    EXPECT_TRUE(getShiftName(QStringLiteral(" C\u3000 "), name));
    EXPECT_EQ(name, QStringLiteral("晚班"));
    // Without the full-width blank the key does not match, because that blank is stored as part of
    // ShiftID.
    EXPECT_FALSE(getShiftName(QStringLiteral("C"), name));

    QString date;
    // CheckNextNoDup returns true for an existing invoice number and fills the date from InvDate.
    // Only the date prefix is checked, so the form of the time part does not matter.
    EXPECT_TRUE(CheckNextNoDup(QStringLiteral("AB12345678"), date));
    EXPECT_TRUE(date.startsWith(QStringLiteral("2026-12-14")));
    // An unknown number returns false.
    EXPECT_FALSE(CheckNextNoDup(QStringLiteral("AB12345679"), date));
}

// With the quiet flag, a new number inserts a CUST row whose Mobile equals the number and whose
// store, user and issue day come from the globals. It also sets MsgText and writes the same text
// to the log.
TEST_P(Lookups, CheckAddCustAddsNewMembersAndFindsOldOnes) {
    EXPECT_TRUE(CheckAddCust(QStringLiteral("0912345678"), QStringLiteral("王小明"), true));
    EXPECT_EQ(MsgText, QStringLiteral("新增會員資料:0912345678\r\n會員姓名:王小明"));
    EXPECT_TRUE(logText().contains(QStringLiteral("新增會員資料:0912345678")));
    RecordSet rs = db().query(QStringLiteral("SELECT * FROM CUST WHERE CustNO = '0912345678'"));
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.text(QStringLiteral("Mobile")), QStringLiteral("0912345678"));
    EXPECT_EQ(rs.text(QStringLiteral("FmComID")), QStringLiteral("S001"));
    EXPECT_EQ(rs.text(QStringLiteral("UserID")), QStringLiteral("amy"));
    EXPECT_EQ(rs.text(QStringLiteral("IsuDate")), QStringLiteral("2026-12-14"));
    EXPECT_FALSE(rs.text(QStringLiteral("FileDate")).isEmpty());
    rs.close();

    // Points are set so that the message for an existing member must show the stored points.
    db().execute(QStringLiteral("UPDATE CUST SET TPoint = 120 WHERE CustNO = '0912345678'"));
    EXPECT_TRUE(CheckAddCust(QStringLiteral("0912345678"), QStringLiteral("ignored")));   // not quiet: box answered
    // The message carries the stored name, not the name passed to this call.
    EXPECT_EQ(MsgText, QStringLiteral("會員編號:0912345678\r\n會員姓名:王小明\r\n累積點數:120"));
    // Finding an existing member adds no second row.
    EXPECT_EQ(db().query(QStringLiteral("SELECT count(*) AS n FROM CUST")).number(QStringLiteral("n")), 1);
}

// InvE_CheckPOSID accepts only the station equal to CurPOSID. Any other station returns false and
// leaves the refusal in MsgText.
TEST_P(Lookups, StationCheckOfInvoiceChanges) {
    EXPECT_TRUE(InvE_CheckPOSID(QStringLiteral("WS01")));
    EXPECT_FALSE(InvE_CheckPOSID(QStringLiteral("WS02")));
    EXPECT_EQ(MsgText, QStringLiteral("電子發票必需在同一台POS機上作異動處理"));
}

// ADD_KPDelayLog inserts a row and writes the new RNo back into the record. It stores the slash
// OPDate in dash form, stores DoTime as given and stamps FileDate.
TEST_P(Lookups, KPDelayLogRowsAndTheirIdentity) {
    KPDelayLogRec a;
    a[KPDelayLogRec::OPDate] = QStringLiteral("2026/12/14");
    a[KPDelayLogRec::DoTime] = QStringLiteral("2026/12/14 18:30:00");
    a[KPDelayLogRec::DoFlag] = QStringLiteral("N");
    a[KPDelayLogRec::OrderPID] = QStringLiteral("A12-1");
    a[KPDelayLogRec::KPort] = QStringLiteral("K1");
    a[KPDelayLogRec::KPortPrinter] = QStringLiteral("socket://10.0.0.5:9100");
    a[KPDelayLogRec::Remark] = QStringLiteral(" 1 牛肉麵\r\n2 滷肉飯\r\n");   // blanks trimmed, line ends kept
    // b differs from a only in its empty OPDate, which must be stored as NULL rather than as empty
    // text.
    KPDelayLogRec b = a;
    b[KPDelayLogRec::OPDate] = QString();
    ASSERT_TRUE(ADD_KPDelayLog(a, db()));
    ASSERT_TRUE(ADD_KPDelayLog(b, db()));
    // Each insert writes back its own database-assigned RNo, and the later row gets the larger
    // one.
    EXPECT_GT(b[KPDelayLogRec::RNo].toLongLong(), a[KPDelayLogRec::RNo].toLongLong());
    RecordSet rs = db().query(QStringLiteral("SELECT * FROM KPDelayLog ORDER BY RNo"));
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.text(QStringLiteral("OPDate")), QStringLiteral("2026-12-14"));
    EXPECT_EQ(rs.text(QStringLiteral("DoTime")), QStringLiteral("2026/12/14 18:30:00"));
    EXPECT_EQ(rs.text(QStringLiteral("OrderTime")), QString());
    EXPECT_EQ(rs.text(QStringLiteral("Remark")), QStringLiteral("1 牛肉麵\r\n2 滷肉飯\r\n"));
    EXPECT_FALSE(rs.text(QStringLiteral("FileDate")).isEmpty());
    rs.moveNext();
    EXPECT_TRUE(rs.isNull(QStringLiteral("OPDate")));
    rs.close();

    // With the table gone the insert fails. It returns false, keeps the record's RNo, writes the
    // statement to the log and records the error under the procedure name.
    exec("DROP TABLE KPDelayLog");
    KPDelayLogRec c = a;
    EXPECT_FALSE(ADD_KPDelayLog(c, db()));
    // c was copied from a, so an equal RNo proves nothing was written back on failure.
    EXPECT_EQ(c[KPDelayLogRec::RNo], a[KPDelayLogRec::RNo]);
    EXPECT_TRUE(logText().contains("INSERT INTO KPDelayLog"));
    EXPECT_TRUE(errText().contains("ADD_KPDelayLog"));
}

// Every table the look-ups read is dropped so that each query fails. Each look-up must then return
// its not-found value and leave an error record naming its procedure, some under an fdQDX6_
// prefix.
TEST_P(Lookups, FailedQueriesGiveNotFoundAndAnErrorRecord) {
    for (const char* t : {"ORDERI", "XXCODE", "VCardLog", "MENUTYPE", "SHIFT", "INVOICE", "CUST"})
        exec((std::string("DROP TABLE ") + t).c_str());
    // Output holders shared by reference across the calls; their values are not checked.
    QString s1, s2, s3, s4;
    double d1 = 0, d2 = 0;
    const struct {
        const char* proc;
        std::function<QString()> call;   // the not-found result as text
    } cases[] = {
        {"fdQDX6_getOrderAddNo", [] { return getOrderAddNo(QStringLiteral("A12-1"), QStringLiteral("10:05")); }},
        {"fdQDX6_getMainPayType", [&] { return QString::number(getMainPayType(s1, s2, s3, &s4)); }},
        {"fdQDX6_GetTxnLog_VCard", [&] { return QString::number(GetTxnLog_VCard(QStringLiteral("V1"), QStringLiteral("C1"), s1, d1, d2, s2)); }},
        {"getMenuTypeName", [] { return getMenuTypeName(QStringLiteral("3")); }},
        {"getPriceCap", [] { return getPriceCap(QStringLiteral("3"), QStringLiteral("1")); }},
        {"getShiftName", [&] { return QString::number(getShiftName(QStringLiteral("A"), s1)); }},
        {"CheckNextNoDup", [&] { return QString::number(CheckNextNoDup(QStringLiteral("AB1"), s1)); }},
        {"fdQDX6_CheckAddCust", [] { return QString::number(CheckAddCust(QStringLiteral("1"), QStringLiteral("x"), true)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proc);
        const QString got = c.call();
        // Bool results arrive as QString::number text, so a not-found result is either empty or
        // "0".
        EXPECT_TRUE(got.isEmpty() || got == QLatin1String("0")) << got.toStdString();
        EXPECT_TRUE(errText().contains(c.proc));
    }
}

// Instantiates the parameterised suite over the database backends.
QDX_SCHEMA_DB_BACKENDS(Lookups);
