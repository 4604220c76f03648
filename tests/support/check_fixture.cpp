/*
 * Builds the guest-check test data on top of the schema database fixture. SetUp installs a
 * ProcessStateGuard before the base SetUp, then pins the clock through QDX_NOW and sets the
 * program's globals to the fixture's values. TearDown runs the base TearDown before dropping the
 * guard. Each add helper starts from a map of default columns for one table, overlays the test's
 * values with merged, and passes the result to insert, which binds every value and writes one row.
 * updateCheck changes the fixture's check row in place; the code, parameter and switch helpers
 * write through the program's own setters.
 */
#include "support/check_fixture.h"

#include "common/format_settings.h"
#include "common/globals.h"
#include "data/connection.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "platform/settings_store.h"
#include "support/process_state.h"
#include "support/test_home.h"

#include <QRegularExpression>

#include <QDate>
#include <QDateTime>


namespace qdxtest {

const QString GuestCheckFixture::kCheckNo = QStringLiteral("231201-0012");
const QString GuestCheckFixture::kOrderPID = QStringLiteral("A12-3");

namespace {

// The business day of every default row; it matches CurOPDate "2023/12/01" set in SetUp.
const QDate kDay(2023, 12, 1);

// defaults is taken by value, so the caller's map is left as it was. Keys in values replace
// defaults and new keys are added; for example, {CashAmt: 330} replaces the default 0.
QVariantMap merged(QVariantMap defaults, const QVariantMap& values) {
    for (auto it = values.cbegin(); it != values.cend(); ++it) defaults.insert(it.key(), it.value());
    return defaults;
}

} // namespace

GuestCheckFixture::GuestCheckFixture() = default;
GuestCheckFixture::~GuestCheckFixture() = default;

void GuestCheckFixture::SetUp() {
    // Created before the base SetUp and reset only after the base TearDown, so the guard's
    // lifetime brackets the whole database fixture.
    guard_ = std::make_unique<ProcessStateGuard>();
    SchemaDbTest::SetUp();
    // A skipped or fatally failed base setup returns before any global is touched.
    if (IsSkipped() || HasFatalFailure()) return;
    using namespace qdx;
    // The program's clock, pinned to the fixture's business day, with 12:34 as the time.
    guard_->setEnv("QDX_NOW", "2023-12-01 12:34:00");
    CustApp.clear();
    PrintCheckSort = QStringLiteral("N");
    HideTimeMark = QStringLiteral("N");
    HideCheckNo.clear();
    InputCardType = QStringLiteral("N");
    InputServID = QStringLiteral("N");
    UseNatecCard = QStringLiteral("N");
    VIPPointRate = 0;
    CustCheckType.clear();
    BatchKey.clear();
    DeductCaption.clear();
    CorpName = QStringLiteral("好吃公司");
    SlipRemark = QStringLiteral("謝謝光臨");
    CurOPDate = QStringLiteral("2023/12/01");
    CurPOSID = QStringLiteral("WS01");
    ShopName = QStringLiteral("好吃小館");
    // The store id is the shop name, 好吃小館.
    CurStoreID = ShopName;
    AmtFmt = QStringLiteral("#,##0");
    // Restarts line numbering, so each test's first addLine gets ListNo 1 and OrderTime 12:01:00.
    nextListNo_ = 1;
}

void GuestCheckFixture::TearDown() {
    SchemaDbTest::TearDown();
    guard_.reset();
}

void GuestCheckFixture::insert(const QString& table, const QVariantMap& values) {
    QVariantList row;
    // QVariantMap iterates in key order, the same order keys() returns, so each bound value lines
    // up with its column name.
    for (const QVariant& v : values) row.append(qdx::DbConnection::bindable(v));
    qdx::DBConn->insertRows(table, values.keys(), {row});
}

void GuestCheckFixture::addCheck(const QVariantMap& values) {
    const QVariantMap defaults{
        {QStringLiteral("OPDate"), kDay}, {QStringLiteral("CheckDate"), QDateTime(kDay, QTime(0, 0))},
        {QStringLiteral("CheckNo"), kCheckNo}, {QStringLiteral("BillTime"), QStringLiteral("14:05")},
        {QStringLiteral("OrderAmt"), 300}, {QStringLiteral("Service"), 30}, {QStringLiteral("Discount"), 0},
        {QStringLiteral("Tax"), 0}, {QStringLiteral("CheckAmt"), 330}, {QStringLiteral("CashAmt"), 0},
        {QStringLiteral("PayType"), QString()}, {QStringLiteral("PayAmt1"), 0}, {QStringLiteral("PayAmt2"), 0},
        {QStringLiteral("PayAmt3"), 0}, {QStringLiteral("PayAmt4"), 0}, {QStringLiteral("CustNo"), QString()},
        {QStringLiteral("VIPNo"), QString()}, {QStringLiteral("CustTotal"), 2}, {QStringLiteral("ServID"), QStringLiteral("S01")},
        {QStringLiteral("UserID"), QStringLiteral("U01")}, {QStringLiteral("POSID"), QStringLiteral("WS01")},
        {QStringLiteral("DeductAmt"), 0}, {QStringLiteral("MiscAmt"), 0}, {QStringLiteral("PrePayAmt"), 0},
        {QStringLiteral("DelMark"), QString()}, {QStringLiteral("Remark"), QString()}, {QStringLiteral("RoomAmt"), 0},
        {QStringLiteral("RoomDiscount"), 0}, {QStringLiteral("RoomService"), 0},
        {QStringLiteral("FileDate"), QDateTime(kDay, QTime(14, 30))}};
    insert(QStringLiteral("OCHECK"), merged(defaults, values));
}

void GuestCheckFixture::addOrder(const QVariantMap& values) {
    const QVariantMap defaults{
        {QStringLiteral("OPDate"), kDay}, {QStringLiteral("OrderPID"), kOrderPID},
        {QStringLiteral("OrderDate"), QDateTime(kDay, QTime(12, 0))}, {QStringLiteral("TblName"), QStringLiteral("A12")},
        {QStringLiteral("TblSeq"), 3}, {QStringLiteral("OrderAmt"), 300}, {QStringLiteral("CheckNo"), kCheckNo},
        {QStringLiteral("BillTime"), QStringLiteral("14:05")}, {QStringLiteral("CustTotal"), 2},
        {QStringLiteral("ServID"), QStringLiteral("S01")}, {QStringLiteral("UserID"), QStringLiteral("U01")},
        {QStringLiteral("Remark"), QString()}, {QStringLiteral("POSID"), QStringLiteral("WS01")}};
    insert(QStringLiteral("ORDERH"), merged(defaults, values));
}

void GuestCheckFixture::addLine(const QVariantMap& values) {
    // The counter advances on every call, even when values supplies its own ListNo.
    const int n = nextListNo_++;
    // The nth line defaults to ListNo n and OrderTime with n as a two-digit minute. For example,
    // the third call gives ListNo 3 and 12:03:00.
    const QVariantMap defaults{
        {QStringLiteral("OPDate"), kDay}, {QStringLiteral("OrderPID"), kOrderPID},
        {QStringLiteral("OrderDate"), QDateTime(kDay, QTime(12, 0))},
        {QStringLiteral("OrderTime"), QStringLiteral("12:%1:00").arg(n, 2, 10, QLatin1Char('0'))},
        {QStringLiteral("TblName"), QStringLiteral("A12")}, {QStringLiteral("TblSeq"), 3}, {QStringLiteral("TypeNo"), 1},
        {QStringLiteral("ListNo"), n}, {QStringLiteral("ItemName"), QStringLiteral("牛肉麵")},
        {QStringLiteral("ItemType"), QString()}, {QStringLiteral("Price"), 150}, {QStringLiteral("Qty"), 2},
        {QStringLiteral("Amt"), 300}, {QStringLiteral("PriceType"), QStringLiteral("1")}, {QStringLiteral("PriceCap"), QString()},
        {QStringLiteral("DelMark"), QString()}, {QStringLiteral("Remark"), QString()}, {QStringLiteral("RefCheckNo"), kCheckNo},
        {QStringLiteral("RefKPType"), QStringLiteral("K1")}, {QStringLiteral("ServType"), QString()},
        {QStringLiteral("POSID"), QStringLiteral("WS01")}};
    insert(QStringLiteral("ORDERI"), merged(defaults, values));
}

void GuestCheckFixture::addInvoice(const QString& invNo, const QString& cardType, const QVariantMap& values) {
    const QVariantMap defaults{{QStringLiteral("OPDate"), kDay}, {QStringLiteral("CheckNo"), kCheckNo},
                               {QStringLiteral("InvNo"), invNo}, {QStringLiteral("CardType"), cardType},
                               {QStringLiteral("DelMark"), QString()}, {QStringLiteral("Remark"), QString()},
                               {QStringLiteral("InvAmt"), 330}};
    insert(QStringLiteral("INVOICE"), merged(defaults, values));
}

void GuestCheckFixture::addMember(const QString& custNo, const QVariantMap& values) {
    const QVariantMap defaults{{QStringLiteral("CustNO"), custNo}, {QStringLiteral("CustName"), QStringLiteral("王小明")},
                               {QStringLiteral("TPoint"), 0}, {QStringLiteral("TBonusAmt"), 0}};
    insert(QStringLiteral("CUST"), merged(defaults, values));
}

void GuestCheckFixture::addCode(const QString& codeType, const QString& code, const QString& dscp) {
    // ASSERT_TRUE in a void helper returns from this helper only. The test goes on unless it
    // checks HasFatalFailure.
    ASSERT_TRUE(qdx::SetXXCode(codeType, code, dscp, QString()));
}

void GuestCheckFixture::setParam(const QString& id, const QString& value) { ASSERT_TRUE(qdx::SetParamValue(id, value)); }

void GuestCheckFixture::updateCheck(const QVariantMap& values) {
    QStringList sets;
    QVariantList bound;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Column names are pasted into the SQL text while only values are bound, so each key must
        // pass isSqlName. A failing key stops before anything is executed.
        ASSERT_TRUE(qdx::isSqlName(it.key()));
        sets.append(it.key() + QStringLiteral(" = ?"));
        bound.append(qdx::DbConnection::bindable(it.value()));
    }
    // The last placeholder is the WHERE key, so only row kCheckNo changes. For example, {Tax: 10}
    // runs "UPDATE OCHECK SET Tax = ? WHERE CheckNo = ?" with (10, "231201-0012").
    bound.append(kCheckNo);
    qdx::DBConn->execute(QStringLiteral("UPDATE OCHECK SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE CheckNo = ?"), bound);
}

void GuestCheckFixture::setSwitch(const QString& section, const QString& key, const QString& value) {
    // Saved under application QDX6, the same store that CupsQueue::drawnAsPdf writes to.
    qdx::SaveSetting(QStringLiteral("QDX6"), section, key, value);
}

void GuestCheckFixture::addStandardCheck() {
    // One row each in OCHECK, ORDERH and ORDERI, all with defaults; the line takes the next list
    // number.
    addCheck();
    addOrder();
    addLine();
}

QStringList dumpContentLines(const QString& dump) {
    // Matches a space, a place or extent key, "=" and an optionally negative integer, such as "
    // x=12" or " y2=-3". Every match in a line is removed.
    static const QRegularExpression geometry(QStringLiteral(" (x|y|w|h|x2|y2)=-?\\d+"));
    QStringList out;
    for (QString l : dump.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!l.startsWith(QLatin1String("document"))) out.append(l.remove(geometry));
    return out;
}

void GuestCheckFixture::writeCallIdParam() {
    // The text goes through big5 before writing, uses CRLF line ends, and GCNT carries the fixture
    // database's connection string.
    home_.write(QStringLiteral("DAT/IDPARAM.INI"),
                big5(QStringLiteral("[PARAM]\r\nCustName=好吃小館\r\nCorpName=好吃公司\r\nGCNT=") + db_->connString() + QStringLiteral("\r\n")));
}

} // namespace qdxtest
