// The layout test kit itself: golden files (format, diff, rewrite), the
// guard of process-wide state, the shop and its orders on both databases,
// and the captured outputs.
#include "support/golden.h"
#include "support/layout_kit.h"

#include "common/globals.h"
#include "core/clock.h"
#include "core/log.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "devices/channel_factory.h"
#include "platform/print_view.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace qdxtest;

namespace {

// Decodes as UTF-8 so golden files holding Chinese compare as QString.
QString readText(const QString& path) { return QString::fromUtf8(readAll(path)); }

} // namespace

// Each dump line has a six-digit hex offset, up to 16 hex pairs padded so the text column stays in
// place, and the bytes as text with non-printable ones shown as dots; 17 bytes need a second line
// at offset 000010.
TEST(GoldenFiles, HexDumpLines) {
    const struct {
        const char* name;
        QByteArray bytes;
        const char* dump;
    } rows[] = {
        {"nothing", QByteArray(), ""},
        {"short line keeps the ASCII column in place", QByteArray("\x1B@A \xA4\xA4", 6),
         "000000  1B 40 41 20 A4 A4                                |.@A ..|\n"},
        {"17 bytes: two lines, offsets in hex",
         QByteArray("0123456789abcdef\x7F", 17),
         "000000  30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66  |0123456789abcdef|\n"
         "000010  7F                                               |.|\n"},
    };
    for (const auto& row : rows) EXPECT_EQ(hexDump(row.bytes), QString::fromLatin1(row.dump)) << row.name;
}

// firstDifference returns the 1-based number of the first differing line, or 0 when equal, and
// writes a report with preceding lines as context, the golden line marked "-" and the output line
// "+"; a missing final line end is shown as "(no line end)".
TEST(GoldenFiles, FirstDifferenceNamesTheLineAndShowsBothSides) {
    const struct {
        const char* name;
        QString golden, output;
        int line;
        QStringList shows;
    } rows[] = {
        {"equal", "a\nb\n", "a\nb\n", 0, {}},
        {"changed line with the lines before it", "1\n2\n3\n4\n5\n", "1\n2\n3\nX\n5\n", 4,
         {"    1 | 1\n", "    3 | 3\n", "-     4 | 4\n", "+     4 | X\n"}},
        {"output is longer", "a\n", "a\nb\n", 2, {"- (end of golden)\n", "+     2 | b\n"}},
        {"output is shorter", "a\nb\n", "a\n", 2, {"-     2 | b\n", "+ (end of output)\n"}},
        {"only the final line end differs", "a\nb\n", "a\nb", 2, {"+     2 | b  (no line end)\n"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QString report;
        EXPECT_EQ(firstDifference(row.golden, row.output, &report), row.line);
        for (const QString& s : row.shows) EXPECT_TRUE(report.contains(s)) << report.toStdString() << "\nlacks: " << s.toStdString();
    }
}

// A golden file is written only when QDX_UPDATE_GOLDEN is exactly "1"; without it a missing or
// different file fails and the disk is left as it was.
TEST(GoldenFiles, MismatchFailsAndOnlyTheUpdateSwitchRewrites) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/layout/case.txt");
    // The guard puts the environment back at the end of the test, so the switch cannot leak into
    // other tests.
    ProcessStateGuard guard;
    guard.unsetEnv("QDX_UPDATE_GOLDEN");

    ::testing::AssertionResult missing = matchesGoldenFile(path, QStringLiteral("p1 text\n"));
    EXPECT_FALSE(missing);
    EXPECT_NE(std::string(missing.message()).find("is missing"), std::string::npos) << missing.message();
    EXPECT_NE(std::string(missing.message()).find("QDX_UPDATE_GOLDEN=1"), std::string::npos);
    EXPECT_FALSE(QFile::exists(path)) << "nothing is written without the switch";

    // "0", "yes" and an empty value all count as off.
    for (const char* value : {"0", "yes", ""}) {
        guard.setEnv("QDX_UPDATE_GOLDEN", value);
        EXPECT_FALSE(matchesGoldenFile(path, QStringLiteral("p1 text\n"))) << value;
        EXPECT_FALSE(QFile::exists(path)) << value;
    }

    guard.setEnv("QDX_UPDATE_GOLDEN", "1");
    // With the switch on, a missing file is written and the check passes.
    EXPECT_TRUE(matchesGoldenFile(path, QStringLiteral("p1 text \"牛肉麵\"\np1 line\n")));
    EXPECT_EQ(readText(path), QStringLiteral("p1 text \"牛肉麵\"\np1 line\n"));

    guard.unsetEnv("QDX_UPDATE_GOLDEN");
    // With the switch off again, the same text now matches the file that was written.
    EXPECT_TRUE(matchesGoldenFile(path, QStringLiteral("p1 text \"牛肉麵\"\np1 line\n")));
    ::testing::AssertionResult differs = matchesGoldenFile(path, QStringLiteral("p1 text \"牛肉麵\"\np1 box\n"));
    EXPECT_FALSE(differs);
    // The failure message carries the diff in firstDifference's format.
    EXPECT_NE(std::string(differs.message()).find("+     2 | p1 box"), std::string::npos) << differs.message();
    EXPECT_EQ(readText(path), QStringLiteral("p1 text \"牛肉麵\"\np1 line\n")) << "a mismatch leaves the golden file alone";

    // Names stay inside the golden tree.
    for (const char* bad : {"../x", "a/b", ".hidden", ""}) {
        // Names that climb out, contain a slash, start with a dot or are empty are refused, both
        // for the group argument of matchesGoldenText and the name argument of matchesGoldenBytes.
        EXPECT_FALSE(matchesGoldenText(QString::fromLatin1(bad), QStringLiteral("case"), QString())) << bad;
        EXPECT_FALSE(matchesGoldenBytes(QStringLiteral("layout"), QString::fromLatin1(bad), QByteArray())) << bad;
    }
}

// Besides the globals it knows, the guard restores values registered with keep, variables set
// through setEnv, QDX_ANSWER changed directly with qputenv, and the current folder.
TEST(ProcessState, GuardPutsBackValuesEnvironmentAndFolder) {
    const QString dateSep = qdx::DateSep, custApp = qdx::CustApp, log = qdx::LogFilePath;
    const double fontSize = qdx::KPFontSize;
    const QByteArray now = qgetenv("QDX_NOW");
    const bool hadNow = qEnvironmentVariableIsSet("QDX_NOW");
    const QString folder = QDir::currentPath();
    QTemporaryDir elsewhere;
    // A local value registered with keep so the guard puts back its 3680.
    int formValue = 3680;
    {
        ProcessStateGuard guard;
        guard.keep(formValue);
        qdx::DateSep = QStringLiteral("-");
        qdx::CustApp = QStringLiteral("3R57");
        qdx::KPFontSize = 20;
        qdx::LogFilePath = QStringLiteral("/nowhere.log");
        formValue = 3800;
        guard.setEnv("QDX_NOW", "2030-01-01 00:00:00");
        guard.setEnv("QDX_KIT_PROBE", "set");
        qputenv("QDX_ANSWER", "Yes");   // changed behind the guard's back
        QDir::setCurrent(elsewhere.path());
    }
    EXPECT_EQ(qdx::DateSep, dateSep);
    EXPECT_EQ(qdx::CustApp, custApp);
    EXPECT_EQ(qdx::KPFontSize, fontSize);
    EXPECT_EQ(qdx::LogFilePath, log);
    EXPECT_EQ(formValue, 3680);
    EXPECT_EQ(qEnvironmentVariableIsSet("QDX_NOW"), hadNow);
    EXPECT_EQ(qgetenv("QDX_NOW"), now);
    EXPECT_FALSE(qEnvironmentVariableIsSet("QDX_KIT_PROBE"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("QDX_ANSWER"));
    EXPECT_EQ(QDir::currentPath(), folder);
}

TEST(LayoutKitOutputs, PortBytesAndDumpsAreCaptured) {
    LayoutKit kit;
    // LayoutKit fixes the clock at 2026-03-04 12:34:56 when made; setClock moves it.
    EXPECT_EQ(qdx::Now(), QDateTime(QDate(2026, 3, 4), QTime(12, 34, 56)));
    kit.setClock(QStringLiteral("2026-12-31 23:59:00"));
    EXPECT_EQ(qdx::Now(), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 0)));

    for (const char* part : {"\x1B@", "AB\r\n"}) {
        // Port channels made by name are captured by the kit, and bytes from successive opens of
        // one port are joined in order.
        std::unique_ptr<qdx::Channel> port = qdx::makePortChannel(QStringLiteral("COM3"));
        ASSERT_TRUE(port->open());
        ASSERT_TRUE(port->write(QByteArray(part)));
        ASSERT_TRUE(port->finish());
    }
    EXPECT_EQ(kit.portBytes(QStringLiteral("COM3")), QByteArray("\x1B@AB\r\n"));
    // A port never written gives no bytes.
    EXPECT_TRUE(kit.portBytes(QStringLiteral("COM4")).isEmpty());

    // Each preview document leaves a dump in the kit, with the device path under the home written
    // as <home>.
    for (const char* text : {"first", "second"}) {
        qdx::PrintView view;
        view.setPreview(true);
        view.setDeviceName(kit.home().path(QStringLiteral("SLIP")));
        view.BeginDocument();
        view.WriteLine(QString::fromLatin1(text));
        view.EndDocument();
    }
    const QStringList dumps = kit.dumps();
    ASSERT_EQ(dumps.size(), 2);
    EXPECT_TRUE(dumps.at(0).contains(QStringLiteral("\"first\"")));
    EXPECT_TRUE(kit.lastDump().contains(QStringLiteral("\"second\"")));
    EXPECT_TRUE(kit.lastDump().contains(QStringLiteral("device=\"<home>/SLIP\""))) << kit.lastDump().toStdString();
    kit.clearDumps();
    EXPECT_TRUE(kit.dumps().isEmpty());
}

// Parameterised over the database backends through QDX_LAYOUT_BACKENDS at the end; kit() is the
// fixture's kit.
class LayoutKitShop : public LayoutTest {};

TEST_P(LayoutKitShop, OrdersFromTheLineTableThroughTheWriters) {
    const QStringList pids = kit().addOrders(sampleOrderLines());
    EXPECT_EQ(pids, (QStringList{QStringLiteral("A01-1"), QStringLiteral("B01-1"), QStringLiteral("外帶-1")}));

    qdx::RecordSet h = kit().db().query(QStringLiteral("SELECT * FROM ORDERH ORDER BY RNo"));
    // Each head's OrderAmt is the sum of its lines, for A01-1 320 + 0 + 110 = 430, the F-marked
    // line adding 0.
    const struct { const char* pid; int area, tblNo; double amt; } heads[] = {
        {"A01-1", 1, 1, 320 + 0 + 110}, {"B01-1", 2, 1, 420 + 50}, {"外帶-1", 90, 0, 30},
    };
    for (const auto& want : heads) {
        ASSERT_FALSE(h.eof()) << want.pid;
        EXPECT_EQ(h.text(QStringLiteral("OrderPID")), QString::fromUtf8(want.pid));
        EXPECT_EQ(h.number(QStringLiteral("AreaNo")), want.area) << want.pid;
        EXPECT_EQ(h.number(QStringLiteral("TblNo")), want.tblNo) << want.pid;
        EXPECT_EQ(h.number(QStringLiteral("OrderAmt")), want.amt) << want.pid;
        EXPECT_TRUE(h.isNull(QStringLiteral("OPDate"))) << "the business day is open";
        EXPECT_EQ(h.text(QStringLiteral("FileDate")), QStringLiteral("2026-03-04 12:34:56")) << "stamped with the fixed clock";
        h.moveNext();
    }
    EXPECT_TRUE(h.eof());

    // A bound parameter selects one order's lines.
    qdx::RecordSet i = kit().db().query(QStringLiteral("SELECT * FROM ORDERI WHERE OrderPID = ? ORDER BY ListNo"), {QStringLiteral("A01-1")});
    const struct { int listNo; const char* name; double amt; const char* delMark, *remark, *kport; } lines[] = {
        {1, "牛肉麵", 320, "", "少辣", "K1"}, {2, "滷蛋", 0, "F", "", "K1"}, {3, "珍珠奶茶", 110, "", "", "K2"},
    };
    for (const auto& want : lines) {
        ASSERT_FALSE(i.eof());
        EXPECT_EQ(i.number(QStringLiteral("ListNo")), want.listNo);
        EXPECT_EQ(i.text(QStringLiteral("ItemName")), QString::fromUtf8(want.name));
        EXPECT_EQ(i.number(QStringLiteral("Amt")), want.amt) << want.name;
        EXPECT_EQ(i.text(QStringLiteral("DelMark")), QString::fromUtf8(want.delMark));
        EXPECT_EQ(i.text(QStringLiteral("Remark")), QString::fromUtf8(want.remark));
        EXPECT_EQ(i.text(QStringLiteral("KPort")), QString::fromUtf8(want.kport));
        EXPECT_EQ(i.text(QStringLiteral("OrderTime")), QStringLiteral("12:34:56"));
        EXPECT_EQ(i.text(QStringLiteral("FileDate")), QStringLiteral("2026-03-04 12:34:56"));
        i.moveNext();
    }
    // B01-1's line keeps its own order time, 12:10:00, not the clock's.
    qdx::RecordSet b = kit().db().query(QStringLiteral("SELECT OrderTime FROM ORDERI WHERE OrderPID = 'B01-1' ORDER BY ListNo"));
    ASSERT_FALSE(b.eof());
    EXPECT_EQ(b.text(QStringLiteral("OrderTime")), QStringLiteral("12:10:00")) << "a line's own order time";
}

// Check 0007 covers only the two A02 lines: 140 × 2 + 30 × 2 = 340 is OrderAmt, and 340 + service
// 34 − discount 4 = 370 is CheckAmt, CashAmt and the invoice amount; the A03 line stays outside
// it, and BillTime is the clock's hours and minutes.
TEST_P(LayoutKitShop, CheckAmountsFollowFromItsLines) {
    kit().addOrders({{.table = "A02", .code = "1002", .name = "排骨飯", .price = 140, .qty = 2, .kport = "K1", .checkNo = "0007"},
                     {.table = "A02", .code = "3001", .name = "紅茶", .price = 30, .qty = 2, .typeNo = 3, .kport = "K2", .checkNo = "0007"},
                     {.table = "A03", .code = "3001", .name = "紅茶", .price = 30, .typeNo = 3, .kport = "K2"}});
    kit().addCheck({.checkNo = "0007", .service = 34, .discount = 4, .custNo = "C0001", .invNo = "AB12345678"});
    qdx::RecordSet c = kit().db().query(QStringLiteral("SELECT * FROM OCHECK WHERE CheckNo = '0007'"));
    ASSERT_FALSE(c.eof());
    EXPECT_EQ(c.number(QStringLiteral("OrderAmt")), 340);
    EXPECT_EQ(c.number(QStringLiteral("CheckAmt")), 370);
    EXPECT_EQ(c.number(QStringLiteral("CashAmt")), 370);
    EXPECT_EQ(c.text(QStringLiteral("BillTime")), QStringLiteral("12:34"));
    EXPECT_EQ(c.text(QStringLiteral("CustNo")), QStringLiteral("C0001"));
    qdx::RecordSet h = kit().db().query(QStringLiteral("SELECT CheckNo, BillTime FROM ORDERH WHERE OrderPID = 'A02-1'"));
    ASSERT_FALSE(h.eof());
    EXPECT_EQ(h.text(QStringLiteral("CheckNo")), QStringLiteral("0007"));
    EXPECT_EQ(h.text(QStringLiteral("BillTime")), QStringLiteral("12:34"));
    qdx::RecordSet inv = kit().db().query(QStringLiteral("SELECT InvNo, InvAmt FROM INVOICE WHERE CheckNo = '0007'"));
    ASSERT_FALSE(inv.eof());
    EXPECT_EQ(inv.text(QStringLiteral("InvNo")), QStringLiteral("AB12345678"));
    EXPECT_EQ(inv.number(QStringLiteral("InvAmt")), 370);
}

// Loading the settings and changing them in a test leaves nothing behind
// for the next test: every loader value and INI value is back.
TEST_P(LayoutKitShop, SettingsLoadedForALayoutAreGoneAfterTheKit) {
    // Snapshot of every setting value, compared one by one after teardown.
    const QList<qdx::Qdx6SettingValue> before = qdx::qdx6SettingList();
    const QString shop = qdx::ShopName, sep = qdx::DateSep, user = qdx::CurUserID;

    // Loading normalises values: "3r57" reads back as "3R57" and "p" as "P".
    kit().setParam(QStringLiteral("CustApp"), QStringLiteral("3r57"));
    kit().setParam(QStringLiteral("KPFontSize"), QStringLiteral("18"));
    kit().setParam(QStringLiteral("HideTimeMark"), QStringLiteral("p"));
    kit().setCode(QStringLiteral("KPTYPE"), QStringLiteral("K3"), QStringLiteral("甜點"), QStringLiteral("RED"));
    // Loads the shop's settings with DateSep overridden to "-".
    kit().loadSettings({{QStringLiteral("DateSep"), QStringLiteral("-")}});
    EXPECT_EQ(qdx::CustApp, QStringLiteral("3R57"));
    EXPECT_EQ(qdx::KPFontSize, 18);
    EXPECT_EQ(qdx::HideTimeMark, QStringLiteral("P"));
    EXPECT_EQ(qdx::CurOPDate, QStringLiteral("2026/03/04")) << "the shop's business day is the clock's";
    EXPECT_EQ(qdx::ShopName, QStringLiteral("好味小館"));
    EXPECT_EQ(qdx::SlipRemark, QStringLiteral("謝謝光臨"));
    EXPECT_EQ(qdx::DateSep, QStringLiteral("-"));
    EXPECT_EQ(qdx::CurUserID, QStringLiteral("U01"));
    EXPECT_EQ(qdx::ComputerName, QStringLiteral("POS-01"));
    EXPECT_TRUE(kit().errText().isEmpty()) << kit().errText().toStdString();

    // Calling TearDown here lets the checks below see the state once the kit is gone.
    TearDown();   // the kit goes here, as at the end of a test
    const QList<qdx::Qdx6SettingValue> after = qdx::qdx6SettingList();
    // Settings come back in the same order, so they are compared by index.
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype k = 0; k < before.size(); ++k)
        EXPECT_EQ(after.at(k).value, before.at(k).value) << before.at(k).name.toStdString() << " was not put back";
    EXPECT_EQ(qdx::ShopName, shop);
    EXPECT_EQ(qdx::DateSep, sep);
    EXPECT_EQ(qdx::CurUserID, user);
    // The kit's teardown closes the shop connection.
    EXPECT_FALSE(qdx::DBConn) << "the shop's connection is closed";
}

// Instantiates these tests once per database backend.
QDX_LAYOUT_BACKENDS(LayoutKitShop);
