/*
 * Tests the byte sequences sent to customer pole displays for each supported model, built by
 * poleDisplaySteps for both routines (DispCD and CDshowstring) as a list of steps that each write
 * bytes, wait some milliseconds, or let events run. Field widths count CP950 bytes, so a Big5
 * character takes two and is never cut in half. Other tests send the same sequences to ports
 * mapped to files: CDshowstring opens and closes the port itself, while DispCD writes to a handle
 * from OpenPortFile that the caller keeps and must close. Further tests cover failed opens and
 * writes, and how the workstation's display type and port settings are loaded and normalised.
 */
#include "devices/pole_display.h"

#include "common/customer_display.h"
#include "core/cp950.h"
#include "devices/port_files.h"
#include "platform/settings_store.h"
#include "support/test_channels.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

using namespace qdx;
using namespace qdxtest;

namespace {

// Steps as text: hex pairs of each write, "<wait N>" and "<events>".
QString describe(const QList<DisplayStep>& steps) {
    // A step may have bytes, a wait and an event run all at once; each part that is present is
    // written in that order, and empty parts are left out.
    QStringList parts;
    for (const DisplayStep& s : steps) {
        if (!s.bytes.isEmpty()) parts << hexPairs(s.bytes);
        if (s.waitMs) parts << QStringLiteral("<wait %1>").arg(s.waitMs);
        if (s.letEventsRun) parts << QStringLiteral("<events>");
    }
    return parts.join(QStringLiteral(" "));
}

QString hexOf(const QByteArray& b) { return hexPairs(b); }
// n space bytes as hex pairs, used to build the padding each model expects after a line.
QString blanks(int n) { return hexOf(QByteArray(n, ' ')); }
QString text(const char* s) { return hexOf(QByteArray(s)); }

} // namespace

TEST(PoleDisplay, EveryModelWithBothRoutines) {
    const QString l1 = QStringLiteral("12"), l2 = QStringLiteral("AB"), l3 = QStringLiteral("X");
    const struct {
        const char* model;
        QString disp, show;
    } cases[] = {
        {"LED8N", "1B 51 41 31 32 0D 1B 73 30", "1B 51 41 31 32 0D 1B 73 30"},
        {"D110", "1B 40 <wait 50> " + text("12") + " " + blanks(18) + " " + text("AB") + " " + blanks(18),
         "1B 40 " + text("12") + " " + blanks(18) + " " + text("AB") + " " + blanks(18)},
        {"CD7110", "1B 40 <wait 50> " + blanks(8) + " " + text("12"), "1B 40 " + text("12") + " " + blanks(8)},
        {"D300",
         "0C <events> " + text("12") + " " + blanks(18) + " 0D " + text("AB") + " " + blanks(18) + " 0D " + text("X") + " " + blanks(29) + " 0D",
         "0C <wait 50> " + text("12") + " " + blanks(18) + " 0D " + text("AB") + " " + blanks(18) + " 0D " + text("X") + " " + blanks(29) + " 0D"},
        {"WD304",
         "0C 1B 71 41 " + text("12") + " " + blanks(28) + " 0D 1B 71 42 " + text("AB") + " " + blanks(28) + " 0D 1B 71 43 " + text("X") + " " + blanks(29) + " 0D",
         "0C <wait 100> 1B 71 41 " + text("12") + " " + blanks(28) + " 0D 1B 71 42 " + text("AB") + " " + blanks(28) + " 0D 1B 71 43 " + text("X") + " " + blanks(29) + " 0D"},
        {"Noritake", "0E 1B 48 00 " + text("12") + " " + blanks(18) + " " + text("AB") + " " + blanks(18),
         "0E <wait 100> 1B 48 00 " + text("12") + " " + blanks(18) + " " + text("AB") + " " + blanks(18)},
        {"CD8240",
         "0C 1B 51 41 " + text("12") + " " + blanks(13) + " 0D 1B 51 42 " + text("AB") + " " + blanks(13) + " 0D 1B 75 4B " + text("X") + " " + blanks(39) + " 0D",
         "0C <wait 100> " + text("12") + " 0A 0D " + text("AB") + " 0A 0D " + text("X") + " 0A 0D"},
        {"PD7120", "15 12 0E <wait 10> " + text("12") + " " + blanks(16) + " " + text("AB") + " " + blanks(16),
         "15 12 0E <wait 100> " + text("12") + " " + blanks(18) + " " + text("AB") + " " + blanks(18)},
        {"PD7220", "15 <wait 10> " + text("12") + " 01 02 01 " + text("AB"),
         "15 <wait 100> " + text("12") + " 01 02 01 <wait 100> " + text("AB")},
        {"unknown", "", ""},
        {"led8n", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        const QString model = QString::fromLatin1(c.model);
        EXPECT_EQ(describe(poleDisplaySteps(model, DisplayRoutine::DispCD, l1, l2, l3)), c.disp);
        EXPECT_EQ(describe(poleDisplaySteps(model, DisplayRoutine::CDshowstring, l1, l2, l3)), c.show);
    }
    // Nine models in all, the ones in the table above apart from the two rows that give no steps.
    EXPECT_EQ(poleDisplayModels().size(), 9);
}

TEST(PoleDisplay, FieldsCountCp950Bytes) {
    const QString price = QStringLiteral("120");
    // LED8N lamps by caption.
    const struct { QString caption; char lamp; } lamps[] = {
        {QStringLiteral("單價"), '1'}, {QStringLiteral("總計"), '2'}, {QStringLiteral("收款"), '3'},
        {QStringLiteral("找零"), '4'}, {QStringLiteral("小計"), '0'}, {QString(), '0'}};
    for (const auto& l : lamps) {
        // LED8N sends everything as one step, so value(0) holds the whole sequence; the lamp byte
        // at its end depends on the caption.
        const QByteArray all = poleDisplaySteps(QStringLiteral("LED8N"), DisplayRoutine::DispCD, price, l.caption, {}).value(0).bytes;
        EXPECT_EQ(all, QByteArray("\x1B" "QA120\r\x1Bs") + l.lamp);
    }
    // D110 cuts a 25-byte line to 20 bytes; a Big5 character counts two.
    auto d110 = [](const QString& line) {
        // mid(2, 20) skips the two-byte command before the first line and takes just its 20-byte
        // field.
        return poleDisplaySteps(QStringLiteral("D110"), DisplayRoutine::CDshowstring, line, {}, {}).value(0).bytes.mid(2, 20);
    };
    EXPECT_EQ(d110(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY")), QByteArray("ABCDEFGHIJKLMNOPQRST"));
    // Two Big5 characters (4 bytes) plus 14 x's make 18 bytes, so two blanks pad the field to 20.
    EXPECT_EQ(d110(QStringLiteral("總計") + QString(14, u'x')), big5(QStringLiteral("總計")) + QByteArray(14, 'x') + "  ");
    // A Big5 character that would be halved at the edge becomes a blank.
    EXPECT_EQ(d110(QString(19, u'a') + QStringLiteral("中")), QByteArray(19, 'a') + ' ');
    // First N characters, not bytes, and no padding.
    const QByteArray pd = poleDisplaySteps(QStringLiteral("PD7220"), DisplayRoutine::DispCD, QString(30, u'z'),
                                           QStringLiteral("中文字"), {}).value(1).bytes;
    EXPECT_EQ(pd, QByteArray(18, 'z') + "\x01\x02\x01" + big5(QStringLiteral("中文字")));
    const QByteArray cd = poleDisplaySteps(QStringLiteral("CD8240"), DisplayRoutine::CDshowstring,
                                           QString(20, QChar(0x4E2D)), {}, {}).value(1).bytes;
    // Only the first 28 bytes are checked: 14 two-byte characters.
    EXPECT_EQ(cd.left(28), big5(QString(14, QChar(0x4E2D))));
    // CD7110: DispCD right-justifies, CDshowstring left-justifies.
    EXPECT_EQ(poleDisplaySteps(QStringLiteral("CD7110"), DisplayRoutine::DispCD, QStringLiteral("85"), {}, {}).value(1).bytes,
              QByteArray("        85"));
    EXPECT_EQ(poleDisplaySteps(QStringLiteral("CD7110"), DisplayRoutine::CDshowstring, QStringLiteral("85"), {}, {}).value(0).bytes,
              QByteArray("\x1B@85        "));
}

TEST(PoleDisplay, RoutinesOnPorts) {
    TestHome home;
    ScopedLogFiles logs(home.root());
    RecordingUi boxes;
    // The port file starts with 100 bytes, so each later check shows whether a call replaced the
    // file or added to it.
    const QString file = home.write(QStringLiteral("out/pole.bin"), QByteArray(100, 'o'));
    home.mapPort(QStringLiteral("COM4"), file);

    EXPECT_TRUE(CDshowstring(QStringLiteral("LED8N"), QStringLiteral("COM4"), QStringLiteral("120"), QStringLiteral("總計")));
    // After the call the file holds only the new sequence, so CDshowstring replaces the port
    // file's old contents; the caption picks lamp 2.
    EXPECT_EQ(hexPairs(readAll(file)), QStringLiteral("1B 51 41 31 32 30 0D 1B 73 32"));
    EXPECT_TRUE(CDshowstring(QStringLiteral("PD7220"), QStringLiteral("COM4"), QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_EQ(readAll(file), QByteArray("\x15" "a\x01\x02\x01" "b"));

    // An unknown model still opens and closes the port, writing nothing.
    EXPECT_FALSE(CDshowstring(QString(), QStringLiteral("COM4"), QStringLiteral("x")));
    // An empty model returns false and leaves the file as it was: still the 6 bytes from the
    // PD7220 call.
    EXPECT_EQ(readAll(file).size(), 6);
    // An unknown but non-empty model returns true, and the opened port file ends up empty.
    EXPECT_TRUE(CDshowstring(QStringLiteral("XYZ"), QStringLiteral("COM4"), QStringLiteral("x")));
    EXPECT_TRUE(readAll(file).isEmpty());

    // DispCD on a kept port.
    const int n = OpenPortFile(QStringLiteral("COM4"));
    ASSERT_GE(n, 1);
    EXPECT_TRUE(DispCD(QStringLiteral("CD7110"), n, QStringLiteral("85")));
    EXPECT_TRUE(DispCD(QStringLiteral("LED8N"), n, QStringLiteral("5"), QStringLiteral("找零")));
    // Handle 0 and an empty model both fail without writing, so the file below holds only the two
    // successful sequences.
    EXPECT_FALSE(DispCD(QStringLiteral("LED8N"), 0, QStringLiteral("5")));
    EXPECT_FALSE(DispCD(QString(), n, QStringLiteral("5")));
    EXPECT_TRUE(ClosePortFile(n));
    // Both writes on the kept handle are added in order to the file opened by OpenPortFile: the
    // CD7110 field, then LED8N with lamp 4.
    EXPECT_EQ(readAll(file), QByteArray("\x1B@        85\x1BQA5\r\x1Bs4"));
    EXPECT_TRUE(logs.errText().isEmpty()) << logs.errText().toStdString();
    EXPECT_TRUE(boxes.boxes().isEmpty());

    // A port that cannot be opened: the log line, nothing else.
    home.mapPort(QStringLiteral("COM5"), home.path(QStringLiteral("no/such/dir/file")));
    EXPECT_FALSE(CDshowstring(QStringLiteral("D110"), QStringLiteral("COM5"), QStringLiteral("1")));
    // An open failure goes only to the ordinary log: no error-log entry and no box.
    EXPECT_TRUE(logs.logText().contains(QStringLiteral("CD連接埠:COM5無法開啟")));
    EXPECT_TRUE(logs.errText().isEmpty());
}

TEST(PoleDisplay, ErrorRoads) {
    TestHome home;
    ScopedLogFiles logs(home.root());
    RecordingUi boxes;
    home.mapPort(QStringLiteral("COM4"), home.path(QStringLiteral("pole.bin")));
    for (int failAt : {0, 1, 2}) {
        SCOPED_TRACE(failAt);
        // failAt picks which channel call fails, 0, 1 or 2; only when it is 2 does one write get
        // through first.
        ScopedChannels channels(failAt, true);
        EXPECT_FALSE(CDshowstring(QStringLiteral("D300"), QStringLiteral("COM4"), QStringLiteral("1"), QStringLiteral("2")));
        ASSERT_EQ(channels.records().size(), 1);
        // However the failure happens, CDshowstring leaves the port closed and not finished.
        EXPECT_FALSE(channels.last()->isOpen);
        EXPECT_FALSE(channels.last()->finished);
        EXPECT_EQ(channels.last()->writes.size(), failAt == 2 ? 1 : 0);
    }
    // Each of the three failures writes one error-log line and raises one box.
    EXPECT_EQ(logs.errText().count(QStringLiteral("(fdQDX6_CDshowstring)")), 3);
    EXPECT_EQ(boxes.boxes().size(), 3);

    // DispCD leaves its caller's port open after a failed write.
    ScopedChannels channels(1, false);
    const int n = OpenPortFile(QStringLiteral("COM4"));
    ASSERT_GE(n, 1);
    EXPECT_FALSE(DispCD(QStringLiteral("WD304"), n, QStringLiteral("1")));
    EXPECT_TRUE(logs.errText().contains(QStringLiteral("(fdQDX6_DispCD)")));
    // The failed DispCD write does not close the handle: closing it stays the caller's job.
    EXPECT_TRUE(channels.last()->isOpen);
    // n + 1 is a handle OpenPortFile did not return, so the call fails.
    EXPECT_FALSE(DispCD(QStringLiteral("WD304"), n + 1, QStringLiteral("1")));
    ClosePortFile(n);
    EXPECT_FALSE(channels.last()->isOpen);
}

TEST(PoleDisplay, DisplaySettingOfTheWorkstation) {
    TestHome home;
    ScopedLogFiles logs(home.root());
    home.mapPort(QStringLiteral("COM3"), home.path(QStringLiteral("pole.bin")));
    const struct {
        const char* name;
        QString type, port, wantType, wantPort;
    } cases[] = {
        {"screen type", QStringLiteral("SCREEN2"), QString(), QStringLiteral("SCREEN2"), QStringLiteral("SCREEN")},
        {"no type empties the port", QString(), QStringLiteral("COM1"), QString(), QString()},
        {"no port empties the type", QStringLiteral("D110"), QString(), QString(), QString()},
        {"trimmed", QStringLiteral(" LED8N "), QStringLiteral(" COM3 "), QStringLiteral("LED8N"), QStringLiteral("COM3")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveSetting(QStringLiteral("QDX6"), QStringLiteral("CD"), QStringLiteral("CDtype"), c.type);
        SaveSetting(QStringLiteral("QDX6"), QStringLiteral("CD"), QStringLiteral("CDport"), c.port);
        const CustomerDisplaySetting s = loadCustomerDisplaySetting();
        EXPECT_EQ(s.type, c.wantType);
        EXPECT_EQ(s.port, c.wantPort);
    }
    home.mapPort(QStringLiteral("COM7"), home.path(QStringLiteral("no/such/dir/file")));
    SaveSetting(QStringLiteral("QDX6"), QStringLiteral("CD"), QStringLiteral("CDtype"), QStringLiteral("D110"));
    SaveSetting(QStringLiteral("QDX6"), QStringLiteral("CD"), QStringLiteral("CDport"), QStringLiteral("COM7"));
    // Loading the setting also opens the stored port: an open failure goes to the ordinary log.
    loadCustomerDisplaySetting();
    EXPECT_TRUE(logs.logText().contains(QStringLiteral("CD連接埠:COM7無法開啟")));
}
