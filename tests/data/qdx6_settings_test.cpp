// The settings loader: every default with a fixed clock, the conversions,
// the business-day repair, the registry values, the customer display, the
// column upgrades, the secrets, and the small checks.
#include "common/globals.h"
#include "core/log.h"
#include "data/connection.h"
#include "data/dialect.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "platform/settings_store.h"
#include "support/schema_db.h"

#include <QHash>

using namespace qdx;
using qdxtest::SchemaDbTest;

namespace {

// Fixture run once for each schema database backend registered through QDX_SCHEMA_DB_BACKENDS
// below; each test starts from the base fixture's database and adds only the rows and registry
// values it needs.
class Qdx6Settings : public SchemaDbTest {
protected:
    // The base SetUp runs first, and a skipped or fatally failed base stops here before the
    // environment is touched. QDX_NOW fixes the clock, so every default business day in these
    // tests is 2026/03/04, numbered 20260304. The shop name, company name and logo path are set
    // because the defaults expect CurStoreID, SlipRemark and LogoFilePath to echo them.
    void SetUp() override {
        SchemaDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        qputenv("QDX_NOW", "2026-03-04 10:11:12");
        ShopName = QStringLiteral("好味小館");
        CorpName = QStringLiteral("好味股份有限公司");
        LogoFilePath = QStringLiteral("logo.bmp");
    }
    // Writes one parameter row. A failed write ends only this helper through ASSERT_TRUE, and the
    // test goes on to report whatever follows from the missing row.
    void param(const char* id, const QString& value) { ASSERT_TRUE(SetParamValue(QLatin1String(id), value)); }
    // Runs the loader with stderr captured into boxes_, where the tests look for message box text,
    // then returns the loaded setting list keyed by name. Each call replaces boxes_, so checks see
    // only the latest load. A repeated name would keep its last value.
    QHash<QString, QString> load() {
        testing::internal::CaptureStderr();
        InitQDX6();
        boxes_ = QString::fromUtf8(testing::internal::GetCapturedStderr());
        QHash<QString, QString> out;
        for (const Qdx6SettingValue& s : qdx6SettingList()) out.insert(s.name, s.value);
        return out;
    }
    // Message text that the most recent load() wrote to stderr.
    QString boxes_;
};

// With nothing stored, every setting falls back to its default. The business day is missing, so it
// becomes the fixed clock's day.
TEST_P(Qdx6Settings, DefaultsOnAnEmptyParameterTable) {
    const QHash<QString, QString> s = load();
    const std::pair<const char*, const char*> rows[] = {
        {"KPDelay", ""}, {"ICType", ""}, {"PrintPackALL", ""}, {"FreeDrinkSet", "0"}, {"CalAmtMode", "1"}, {"PrintOrderIN", ""},
        {"InvE_Type", ""}, {"InvELog", ""}, {"UseInvE", ""}, {"InvE", ""},
        {"InvEFolder", "C:\\551inv\\green_inv_tran\\InvoiceData\\Receiver"}, {"InvE_D", ""}, {"HideCheckNo", ""},
        {"IDMenuTitle", ""}, {"VIPPointRate", "0"}, {"ICPointRate", "0"}, {"KPPrintPrice", ""}, {"ReturnPassword", ""},
        {"CheckLOITEM", "N"}, {"CheckLOItemOn", "Y"}, {"SetOrderItemCode", "N"}, {"PrintCheckSort", "N"},
        {"OpenTableFirst", "N"}, {"HideTimeMark", "N"}, {"CasherNeedCard", "N"}, {"CalcCashDrawerAmt", "0"},
        {"HelpDeskCode", "R25"}, {"CDtype", ""}, {"CDport", ""}, {"CurOPDate", "2026/03/04"}, {"OPDateNoBy", "20260304"},
        {"CurStoreID", "好味小館"}, {"InputCustCount", "N"}, {"ShowTableTime", "N"}, {"SlipRemark", "好味股份有限公司"},
        {"CurPOSID", "WS01"}, {"ImgFilePath", ".\\ImgFile"}, {"LogoFilePath", "logo.bmp"}, {"PrintRptSum", "N"},
        {"ProdAPP", "N"}, {"HolidayCheck", "N"}, {"KPSplitS1item", "N"}, {"KPSplitS2item", "N"}, {"EasyCardPayType", ""},
        {"UseNatecCard", "N"}, {"CustCheckType", ""}, {"DeductCaption", ""}, {"CheckTblTime", ""}, {"InputServID", "N"},
        {"S2ItemDeductAmt", "0"}, {"InputCardType", "N"}, {"InputCardNo", "N"}, {"PrintOrderNoAmt", "N"},
        {"KPPrintItemCode", "N"}, {"CashDrawerPassword", ""}, {"InputSignID", "N"}, {"InputCustCheck", "N"},
        {"KPFontSize", "14"}, {"TakeOutPriceType", "1"}, {"BatchKey", ""}, {"TakeOutNS", "N"}, {"TakeOutND", "N"},
        {"UseXPay", "N"}, {"InvNoPrintS2", "N"}, {"CheckSetS2", "N"}, {"CheckLastOrderTime", "0"}, {"UseItemReturn", "N"},
        {"CalcWeekDayNS", "N"}, {"CustApp", ""}, {"AutoAddS2item", ""}, {"AutoSet", ""}, {"BakPath", "C:\\QDX62_SD"},
    };
    // The count check makes the test fail when a setting is added to the loader's list without a
    // row here.
    EXPECT_EQ(s.size(), static_cast<qsizetype>(std::size(rows)));
    for (const auto& [name, want] : rows) EXPECT_EQ(s.value(QLatin1String(name), QStringLiteral("<none>")), QString::fromUtf8(want)) << name;

    // The missing business day became today: written back, shown and logged.
    EXPECT_EQ(ParamValue(QStringLiteral("OPDATE")), QStringLiteral("2026/03/04"));
    // The box text joins its two lines with CR LF, and the same text goes to the log.
    EXPECT_TRUE(boxes_.contains(QStringLiteral("營業日期設定錯誤\r\n重設為: 2026/03/04"))) << qPrintable(boxes_);
    EXPECT_TRUE(logText().contains(QStringLiteral("營業日期設定錯誤\r\n重設為: 2026/03/04")));
    // Settings are logged as NAME=value, so an empty value still leaves its name and line end in
    // the log.
    EXPECT_TRUE(logText().contains(QStringLiteral("CustApp=\r\n")));
    // The station id was saved.
    EXPECT_EQ(GetSetting(QStringLiteral("QDX6"), QStringLiteral("SYS"), QStringLiteral("POSID")), QStringLiteral("WS01"));
    // A full load with nothing stored writes no error record.
    EXPECT_TRUE(errText().isEmpty()) << qPrintable(errText());
}

// Stored values are converted on load. Text flags are upper-cased (to→TO, p→P). A number keeps its
// leading numeric part (1.5x→1.5, 12pt→12), or becomes 0 when it has none. A take-out price type
// of 4 falls back to 1. An unpadded business day is padded (2026/3/5→2026/03/05, numbered
// 20260305). Registry values replace the station id (WS07 over WS01) and the menu title.
TEST_P(Qdx6Settings, ConversionsOfStoredValues) {
    param("KPDelay", QStringLiteral("to"));
    param("CalAmtMode", QStringLiteral("2"));
    param("HideTimeMark", QStringLiteral("p"));
    param("PrintCheckSort", QString());   // an empty value counts as missing
    param("VIPPointRate", QStringLiteral("1.5x"));
    param("KPFontSize", QStringLiteral("12pt"));
    param("CheckLastOrderTime", QStringLiteral("abc"));
    param("StoreID", QStringLiteral("S01"));
    param("SlipRemark", QStringLiteral("謝謝光臨"));
    param("TakeOutPriceType", QStringLiteral("4"));
    param("CustApp", QStringLiteral("qk"));
    param("OPDATE", QStringLiteral("2026/3/5"));
    param("LogoFile", QStringLiteral("LOGO.BMP"));
    param("BakPath", QStringLiteral("/srv/backup"));
    // The help-desk code comes from this row's Remark, not its value: of 'R99 help' the loader
    // keeps 'R99 ', trailing space included.
    DBConn->execute(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue, Remark) VALUES ('.HelpDesk0800', '', 'R99 help')"));
    // This pay type row is what gives EasyCardPayType its value "3".
    DBConn->execute(QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp) VALUES ('PayType', '3', '悠遊卡')"));
    SaveSetting(QStringLiteral("QDX6"), QStringLiteral("SYS"), QStringLiteral("POSID"), QStringLiteral("WS07"));
    SaveSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("IDMENUTITLE"), QStringLiteral("總部"));

    const QHash<QString, QString> s = load();
    const std::pair<const char*, const char*> rows[] = {
        {"KPDelay", "TO"}, {"CalAmtMode", "2"}, {"HideTimeMark", "P"}, {"PrintCheckSort", "N"}, {"VIPPointRate", "1.5"},
        {"KPFontSize", "12"}, {"CheckLastOrderTime", "0"}, {"CurStoreID", "S01"}, {"SlipRemark", "謝謝光臨"},
        {"TakeOutPriceType", "1"}, {"CustApp", "QK"}, {"CurOPDate", "2026/03/05"}, {"OPDateNoBy", "20260305"},
        {"HelpDeskCode", "R99 "}, {"EasyCardPayType", "3"}, {"CurPOSID", "WS07"}, {"IDMenuTitle", "總部"},
        {"BakPath", "/srv/backup"},
    };
    for (const auto& [name, want] : rows) EXPECT_EQ(s.value(QLatin1String(name)), QString::fromUtf8(want)) << name;
    // The logo is looked for as ../DAT beside the prog folder. Only the end of the path is
    // compared because the test home's root varies.
    EXPECT_TRUE(s.value(QStringLiteral("LogoFilePath")).endsWith(QStringLiteral("/prog/../DAT/LOGO.BMP")));
    // A day without leading zeros is only rewritten in memory.
    EXPECT_EQ(ParamValue(QStringLiteral("OPDATE")), QStringLiteral("2026/3/5"));
    // A valid but unpadded day raises no message box.
    EXPECT_FALSE(boxes_.contains(QStringLiteral("營業日期設定錯誤")));
    EXPECT_TRUE(logText().contains(QStringLiteral("CustApp=QK")));
}

// A month of 13, an empty value and plain text all count as no date. Each is replaced by the
// clock's day in memory, written back to OPDATE and announced. Each pass overwrites OPDATE first,
// so one pass's repair cannot hide the next bad value.
TEST_P(Qdx6Settings, BusinessDayThatIsNotADate) {
    for (const char* bad : {"2026/13/01", "", "yesterday"}) {
        SCOPED_TRACE(bad);
        param("OPDATE", QLatin1String(bad));
        load();
        EXPECT_EQ(CurOPDate, QStringLiteral("2026/03/04"));
        EXPECT_EQ(OPDateNoBy, QStringLiteral("20260304"));
        EXPECT_EQ(ParamValue(QStringLiteral("OPDATE")), QStringLiteral("2026/03/04"));
        EXPECT_TRUE(boxes_.contains(QStringLiteral("營業日期設定錯誤")));
    }
}

// The deduction caption follows CustCheckType: 8 and 9 share one caption, and 5 gets a caption
// only when UseNatecCard is DRU. TakeOutPriceType keeps 1, 2 or 3 and turns empty, "x" or "4" into
// 1.
TEST_P(Qdx6Settings, CardCaptionsAndTakeOutPrices) {
    struct Row {
        const char* natec;
        const char* custCheckType;
        const char* takeOut;
        const char* caption;
        const char* takeOutWant;
    } rows[] = {
        {"", "2", "3", "紅利抵扣", "3"},   {"", "3", "2", "寄款抵扣", "2"},   {"", "4", "", "會員抵扣", "1"},
        {"", "8", "x", "IC卡抵扣", "1"},   {"", "9", "1", "IC卡抵扣", "1"},   {"", "HGO", "4", "點數抵扣", "1"},
        {"dru", "5", "", "Ｖ卡抵扣", "1"}, {"", "5", "", "", "1"},           {"DRU", "2", "", "紅利抵扣", "1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.natec) + "/" + r.custCheckType);
        param("UseNatecCard", QLatin1String(r.natec));
        param("CustCheckType", QLatin1String(r.custCheckType));
        param("TakeOutPriceType", QLatin1String(r.takeOut));
        load();
        EXPECT_EQ(DeductCaption, QString::fromUtf8(r.caption));
        EXPECT_EQ(TakeOutPriceType, QLatin1String(r.takeOutWant));
        // The no-longer-supported box appears exactly when UseNatecCard is DRU in any case, and
        // loading still sets the caption.
        EXPECT_EQ(boxes_.contains(QStringLiteral("UseNatecCard參數已不再支援!")), QString::fromLatin1(r.natec).toUpper() == QLatin1String("DRU"));
    }
}

// Registry values persist between the loads of this test, so each step builds on the last. InvE
// "y" turns on UseInvE and writes it back to the parameter table. An InvPrintType of ML01 sets
// InvE to ML and checks its invoice folder, which is missing here. CHT01 is kept whole and clears
// UseInvE, in the stored parameter too.
TEST_P(Qdx6Settings, InvoiceStationAndCustomerDisplay) {
    auto reg = [](const char* app, const char* sec, const char* key, const char* v) {
        SaveSetting(QLatin1String(app), QLatin1String(sec), QLatin1String(key), QLatin1String(v));
    };
    reg("QDX6", "SYS", "InvE", "y");
    load();
    EXPECT_EQ(InvE, QStringLiteral("Y"));
    EXPECT_EQ(UseInvE, QStringLiteral("Y"));
    EXPECT_EQ(ParamValue(QStringLiteral("UseInvE")), QStringLiteral("Y"));   // written back

    reg("QDX6", "IP", "InvPrintType", "ML01");
    load();
    EXPECT_EQ(InvE, QStringLiteral("ML"));
    EXPECT_TRUE(boxes_.contains(QStringLiteral("訊息視窗: 盟立電子發票資料夾C:\\551inv\\green_inv_tran\\InvoiceData\\Receiver找不到!")))
        << qPrintable(boxes_);

    reg("QDX6", "IP", "InvPrintType", "CHT01");
    load();
    EXPECT_EQ(InvE, QStringLiteral("CHT01"));
    EXPECT_EQ(UseInvE, QString());
    EXPECT_EQ(ParamValue(QStringLiteral("UseInvE")), QString());

    // Turn the invoice settings back off so the display cases below load with InvE empty.
    reg("QDX6", "SYS", "InvE", "N");
    reg("QDX6", "IP", "InvPrintType", "");
    // Customer display cases. The type is trimmed, and SCREEN2 forces the port to SCREEN. A port
    // with no type, and the LED8N type, leave both empty.
    const struct {
        const char* type;
        const char* port;
        const char* typeWant;
        const char* portWant;
    } displays[] = {
        {" SCREEN2 ", "", "SCREEN2", "SCREEN"},
        {"", "COM1", "", ""},
        {"LED8N", "", "", ""},
    };
    for (const auto& d : displays) {
        SCOPED_TRACE(d.type);
        reg("QDX6", "CD", "CDtype", d.type);
        reg("QDX6", "CD", "CDport", d.port);
        load();
        EXPECT_EQ(InvE, QString());
        EXPECT_EQ(CDtype, QLatin1String(d.typeWant));
        EXPECT_EQ(CDport, QLatin1String(d.portWant));
    }
    // A display port that cannot be opened is logged and loading goes on.
    home_.mapPort(QStringLiteral("COM7"), home_.path(QStringLiteral("no/such/folder/com7")));
    reg("QDX6", "CD", "CDtype", "CD7110");
    reg("QDX6", "CD", "CDport", "COM7");
    load();
    EXPECT_TRUE(logText().contains(QStringLiteral("CD連接埠:COM7無法開啟")));
    EXPECT_EQ(CurOPDate, QStringLiteral("2026/03/04"));
}

// Passwords are trimmed into their globals but listed only as ***. The shared fragment Secr3t must
// appear in none of the log, the error record or the message boxes.
TEST_P(Qdx6Settings, SecretsAreNeverLoggedOrListed) {
    param("ReturnPassword", QStringLiteral("  Ret-Secr3t "));
    param("CashDrawerPassword", QStringLiteral("Drw-Secr3t"));
    const QHash<QString, QString> s = load();
    EXPECT_EQ(ReturnPassword, QStringLiteral("Ret-Secr3t"));
    EXPECT_EQ(CashDrawerPassword, QStringLiteral("Drw-Secr3t"));
    EXPECT_EQ(s.value(QStringLiteral("ReturnPassword")), QStringLiteral("***"));
    EXPECT_EQ(s.value(QStringLiteral("CashDrawerPassword")), QStringLiteral("***"));
    for (const QString& text : {logText(), errText(), boxes_}) EXPECT_FALSE(text.contains(QStringLiteral("Secr3t")));
}

// The loader adds oldvipno to a VIPPointI table that lacks it. The query with 1 <> 1 returns no
// rows, but it throws if the column is still missing.
TEST_P(Qdx6Settings, ColumnUpgradesAndAFailureThatStopsTheLoader) {
    // An older member table without the old member number column.
    DBConn->execute(QStringLiteral("DROP TABLE VIPPointI"));
    DBConn->execute(QStringLiteral("CREATE TABLE VIPPointI (RNo INTEGER, vipno VARCHAR(30))"));
    load();
    EXPECT_NO_THROW(DBConn->query(QStringLiteral("Select oldvipno from vippointi Where 1 <> 1")).close());
    EXPECT_TRUE(errText().isEmpty()) << qPrintable(errText());

    // A loader step that fails ends loading there, after its error record.
    DBConn->execute(QStringLiteral("DROP TABLE xxCODE"));
    // KPFontSize is set to 0 as a marker. When a failing step ends the load, it stays 0, while the
    // business day, read earlier, is set. The error record names the loader routine.
    KPFontSize = 0;
    load();
    EXPECT_TRUE(errText().contains(QStringLiteral("(fdQDX6_InitQDX6)")));
    EXPECT_EQ(CurOPDate, QStringLiteral("2026/03/04"));   // read before the failing step
    EXPECT_EQ(KPFontSize, 0);                              // after it: not read
}

// AutoUpdOPDate refuses in each of these cases: NoUpdOPDate set to y in any case; an order row
// with no OPDate; order rows already on the new day, a midnight time of day included; and a failed
// parameter write. Only when the orders sit on an earlier day does it move OPDATE and return true.
TEST_P(Qdx6Settings, AutoUpdOPDateRefusalsAndMove) {
    CurUserID = QStringLiteral("U01");
    param("OPDATE", QStringLiteral("2026/03/04"));
    QString msg;
    const QDate next(2026, 3, 5);
    param("NoUpdOPDate", QStringLiteral("y"));
    EXPECT_FALSE(AutoUpdOPDate(next, QStringLiteral("2026/03/05"), msg));
    EXPECT_EQ(msg, QStringLiteral("參數NoUpdOPDate設Y, 不調整營業日:2026/03/05"));
    param("NoUpdOPDate", QStringLiteral("N"));

    DBConn->execute(QStringLiteral("INSERT INTO ORDERH (OrderPID) VALUES ('A-1')"));   // still open
    EXPECT_FALSE(AutoUpdOPDate(next, QStringLiteral("2026/03/05"), msg));
    EXPECT_EQ(msg, QStringLiteral("營業日有問題, 還有資料未結算, 無法自動更新營業日期"));
    DBConn->execute(QStringLiteral("UPDATE ORDERH SET OPDate = ?"), {next});
    EXPECT_FALSE(AutoUpdOPDate(next, QStringLiteral("2026/03/05"), msg));
    EXPECT_EQ(msg, QStringLiteral("電腦營業日期有營業資料, 無法自動更新營業日期"));
    // A business day stored with a time of day is that day all the same.
    DBConn->execute(QStringLiteral("UPDATE ORDERH SET OPDate = ?"), {QDateTime(next, QTime(0, 0))});
    // The message is cleared so the check below sees only text written by this call.
    msg.clear();
    EXPECT_FALSE(AutoUpdOPDate(next, QStringLiteral("2026/03/05"), msg));
    EXPECT_EQ(msg, QStringLiteral("電腦營業日期有營業資料, 無法自動更新營業日期"));
    DBConn->execute(QStringLiteral("UPDATE ORDERH SET OPDate = ?"), {QDate(2026, 3, 4)});
    msg.clear();
    EXPECT_TRUE(AutoUpdOPDate(next, QStringLiteral("2026/03/05"), msg));
    EXPECT_EQ(ParamValue(QStringLiteral("OPDATE")), QStringLiteral("2026/03/05"));

    // A new day that is no date moves nothing and leaves its record.
    EXPECT_FALSE(AutoUpdOPDate(QDate(), QStringLiteral("x"), msg));
    EXPECT_EQ(ParamValue(QStringLiteral("OPDATE")), QStringLiteral("2026/03/05"));
    // An invalid QDate returns false and leaves an error record under the routine's name.
    EXPECT_TRUE(errText().contains(QStringLiteral("(fdQDX6_AutoUpdOPDate)")));

    // With the OPDATE row gone, writing the new day fails, and the refusal says so.
    DBConn->execute(QStringLiteral("DELETE FROM xxPARAM WHERE ParamID = 'OPDATE'"));
    EXPECT_FALSE(AutoUpdOPDate(next, QStringLiteral("2026/03/05"), msg));
    EXPECT_EQ(msg, QStringLiteral("寫入系統參數失敗, 無法自動更新營業日期"));
}

// DBTableExists answers false for an unknown name, for a name carrying extra SQL and for a null
// connection, and none of these writes an error record.
TEST_P(Qdx6Settings, TableExists) {
    EXPECT_TRUE(DBTableExists(DBConn.get(), QStringLiteral("xxPARAM")));
    EXPECT_FALSE(DBTableExists(DBConn.get(), QStringLiteral("NoSuchTable")));
    EXPECT_FALSE(DBTableExists(DBConn.get(), QStringLiteral("xxPARAM; DROP TABLE xxCODE")));
    EXPECT_FALSE(DBTableExists(nullptr, QStringLiteral("xxPARAM")));
    EXPECT_TRUE(errText().isEmpty());
}

QDX_SCHEMA_DB_BACKENDS(Qdx6Settings);

// The length picks the form: 4 for HHMM, 5 for HH:MM, 8 for HH:MM:SS. It must equal the text's
// length, so 12:30 fails at 4 and at 6. Hours run 0–23, minutes and seconds 0–59, and each digit
// place must hold a digit, so a leading space or a letter fails.
TEST(ChkTimeFmt, Forms) {
    const struct {
        const char* text;
        int length;
        bool ok;
    } rows[] = {
        {"0000", 4, true},      {"2359", 4, true},      {"2400", 4, false},   {"1260", 4, false},  {"23:59", 5, true},
        {"24:00", 5, false},    {"12:5", 5, false},     {"12:30", 4, false},  {"23:59:59", 8, true}, {"23:59:60", 8, false},
        {"12:00:99", 8, false},  // seconds above 59 are refused
        {"ab:cd", 5, false},    {" 9:30", 5, false},    {"1a:30", 5, false},  {"12:30", 6, false}, {"", 0, false},
    };
    for (const auto& r : rows) EXPECT_EQ(ChkTimeFmt(QLatin1String(r.text), r.length), r.ok) << r.text << " " << r.length;
}

} // namespace
