// Kitchen number series, their failure values and the strip marks.
#include "slips/kitchen/kitchen_numbers.h"

#include "core/log.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "support/kitchen_fixture.h"

#include <gtest/gtest.h>

using namespace qdx;
using namespace qdxtest;

namespace {

using KS = KitchenSeries;

// Each row gives a series, a port and the code and issuer it should get, on day 20261214. Ports of
// up to four characters keep the full date as the issuer and take the code from the port. Strips
// swap the port's first character for S, so "K1" gives "S1", "KIT4" gives "SIT4" and "3" gives
// just "S". Ports of five or more characters keep their last four characters ("KITCHEN5" gives
// "HEN5"). Their issuer is the date's last six digits plus two series letters, for example
// "261214KS". Label series keep the whole port, and the pass lists ignore the port.
TEST(KitchenSeriesKeys, EverySeriesByPortLength) {
    const QString day = QStringLiteral("20261214");
    const struct {
        KS series;
        const char* port;
        const char* code;
        const char* issuer;
    } rows[] = {
        {KS::List, "K1", "K1", "20261214"},
        {KS::Strip, "K1", "S1", "20261214"},
        {KS::KitchenDisplay, "K1", "K1", "20261214"},   // shares the list's counter
        {KS::ItemList, "K1", "I1", "20261214"},
        {KS::List, "KITCHEN5", "HEN5", "261214KP"},
        {KS::Strip, "KITCHEN5", "HEN5", "261214KS"},
        {KS::KitchenDisplay, "KITCHEN5", "HEN5", "261214KD"},
        {KS::ItemList, "KITCHEN5", "HEN5", "261214LI"},
        {KS::Strip, "3", "S", "20261214"},               // nothing from the second character on
        {KS::List, "KIT4", "KIT4", "20261214"},          // 4 characters: still short
        {KS::Strip, "KIT4", "SIT4", "20261214"},
        {KS::List, "KITC5", "ITC5", "261214KP"},         // 5 characters: long
        {KS::Strip, "KITC5", "ITC5", "261214KS"},
        {KS::List, "廚房一", "廚房一", "20261214"},       // characters, not bytes
        {KS::LabelList, "KITCHEN5", "KITCHEN5", "20261214"},
        {KS::LabelStrip, "KITCHEN5", "SITCHEN5", "20261214"},
        {KS::PassList, "K1", "KL", "20261214"},
        {KS::PassList2, "K1", "KL2", "20261214"},
    };
    for (const auto& r : rows) {
        const SeriesKeys k = kitchenSeriesKeys(r.series, QString::fromUtf8(r.port), day);
        // The port and the series number go into each failure message, so a broken row can be told
        // apart from the others in the table.
        EXPECT_EQ(k.code, QString::fromUtf8(r.code)) << r.port << " series " << int(r.series);
        EXPECT_EQ(k.issuer, QString::fromUtf8(r.issuer)) << r.port << " series " << int(r.series);
    }
    // Numbers below four digits are padded with zeros; longer numbers are not cut, so 12345 stays
    // five digits.
    EXPECT_EQ(kitchenNoText(7), QStringLiteral("0007"));
    EXPECT_EQ(kitchenNoText(12345), QStringLiteral("12345"));
    // A reprint mark is the strip number prefixed with 補, and listNumberOfMark reads a four-digit
    // mark back as an integer ("0012" gives 12).
    EXPECT_EQ(stripReprintText(QStringLiteral("0012")), QStringLiteral("補0012"));
    EXPECT_EQ(listNumberOfMark(QStringLiteral("0012")), 12);
}

// Database fixture for the numbering tests; it is run on each backend registered at the end of the
// file.
class KitchenNumbers : public KitchenDbTest {};

// Counters are kept per code and issuer. List and KitchenDisplay on K1 share a key, so the display
// takes 3 after two list numbers. The K1 strip has code S1 and starts again at 1. On KITCHEN5 the
// list and the strip share code HEN5 but differ in issuer (KP against KS), so each starts at 1. A
// successful take writes nothing to xxAPLOG.
TEST_P(KitchenNumbers, SeriesCountPerPortAndDay) {
    EXPECT_EQ(takeKitchenNumber(KS::List, QStringLiteral("K1")), 1);
    EXPECT_EQ(takeKitchenNumber(KS::List, QStringLiteral("K1")), 2);
    EXPECT_EQ(takeKitchenNumber(KS::KitchenDisplay, QStringLiteral("K1")), 3) << "one counter with the list";
    EXPECT_EQ(takeKitchenNumber(KS::Strip, QStringLiteral("K1")), 1);
    EXPECT_EQ(takeKitchenNumber(KS::List, QStringLiteral("KITCHEN5")), 1);
    EXPECT_EQ(takeKitchenNumber(KS::Strip, QStringLiteral("KITCHEN5")), 1) << "the series mark keeps them apart";
    EXPECT_EQ(takeKitchenNumber(KS::PassList, QString()), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxAPLOG")), 0);
}

// Numbering is broken by dropping the server function on PostgreSQL and the xxNO table on the
// other backend. A list then returns 0 and logs the port it was called with, not the code key. A
// strip returns 0 without a log line. PassList returns 9999 and writes exactly one xxAPLOG row.
TEST_P(KitchenNumbers, FailuresGiveTheirValuesAndTexts) {
    // No numbering at all: the table (and the server function) are gone.
    if (isPostgres()) requireConnection().execute(QStringLiteral("DROP FUNCTION getnonext(VARCHAR, VARCHAR)"));
    else requireConnection().execute(QStringLiteral("DROP TABLE xxNO"));
    // The log is snapshotted so that only the text appended by the next call is searched.
    const QString before = logText();
    EXPECT_EQ(takeKitchenNumber(KS::List, QStringLiteral("KITCHEN5")), 0);
    EXPECT_TRUE(logText().mid(before.size()).contains(QStringLiteral("編號程序錯誤-KPort:KITCHEN5/NoBy:20261214")))
        << "the port code of the call, not the code key";
    const QString afterList = logText();
    EXPECT_EQ(takeKitchenNumber(KS::Strip, QStringLiteral("K1")), 0);
    EXPECT_FALSE(logText().mid(afterList.size()).contains(QStringLiteral("編號程序錯誤"))) << "strips fail quietly";
    EXPECT_EQ(takeKitchenNumber(KS::PassList, QString()), 9999);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxAPLOG WHERE ActionID = 'GetNextXXNo' AND LogMsg = ?"),
                    {QStringLiteral("菜口單自動跳號錯誤:20261214")}),
              1);
}

TEST_P(KitchenNumbers, GuardedMarkKeepsTheFirstNumberAndTreatsNullAsEmpty) {
    addOrder({});
    // The three lines start with a KSMark that is NULL, empty and "0005", as the checks below
    // show.
    const QList<qint64> rno = addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime),
                                       {{"牛肉麵"}, {"滷蛋", 1, "", 100, -1, nullptr, nullptr, "K1", nullptr, ""}, {"貢丸湯", 1, "", 100, -1, nullptr, nullptr, "K1", nullptr, "0005"}});
    // markStripLine writes only where a line has no mark yet, and it treats NULL the same as
    // empty.
    for (qint64 r : rno) markStripLine(r, QStringLiteral("0009"));
    auto mark = [](qint64 r) {
        RecordSet rs = requireConnection().query(QStringLiteral("SELECT KSMark FROM ORDERI WHERE RNo = ?"), {r});
        return rs.text(QStringLiteral("KSMark"));
    };
    EXPECT_EQ(mark(rno[0]), QStringLiteral("0009")) << "a NULL mark is no mark";
    EXPECT_EQ(mark(rno[1]), QStringLiteral("0009"));
    EXPECT_EQ(mark(rno[2]), QStringLiteral("0005")) << "the first number stays";
    // Unlike the strip mark, the add-on mark replaces an existing number.
    markAddOnLine(rno[2], QStringLiteral("0010"));
    EXPECT_EQ(mark(rno[2]), QStringLiteral("0010")) << "add-on marks overwrite";

    // A reprint writes exactly one xxAPLOG row under ProgID ZERIzerAdo. Its message is
    // "table:item(RNo)".
    logStripReprint(QStringLiteral("A1-1"), QStringLiteral("牛肉麵"), rno[0]);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxAPLOG WHERE ProgID = 'ZERIzerAdo' AND ActionID = ? AND LogMsg = ?"),
                    {QStringLiteral("補印菜條"), QStringLiteral("A1-1:牛肉麵(%1)").arg(rno[0])}),
              1);
}

// Instantiates every KitchenNumbers test once per schema database backend.
QDX_SCHEMA_DB_BACKENDS(KitchenNumbers);

} // namespace
