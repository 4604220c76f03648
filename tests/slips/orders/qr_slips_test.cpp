// QR slips: the store page at the queue its share resolves to, the survey
// link, the marketing code and the two fixed passthrough slips.
#include "ticket_fixture.h"

#include "slips/orders/qr_slips.h"

using namespace qdx;
using namespace qdxtest;

namespace {

// Fixture for the QR slips. Its helpers read what each printer was sent, set parameters and
// capture channels.
class QRSlip : public TicketTest {};

// The store page ticket for an order id, as the printer receives it.
QByteArray tagFansBytes(const QString& encodedPid, int feedLines) {
    // The page address carries the URL-encoded order id and a fixed order date.
    const QString url = QStringLiteral("https://www.tagfans.com/index.html?noteId=&_stationId=&_storeId=&notagfans=1&kiosk=1&nickName=") +
                        encodedPid + QStringLiteral("&orderdate=2026-03-04_12:34:56");
    QByteArray b = QByteArrayLiteral("\x1B\x40\x1B\x61\x01");
    // One CR LF per feed line, before the code.
    for (int i = 0; i < feedLines; ++i) b += crlf();
    return b + QRCodeCmd(50, 4, 49, url) + crlf() + crlf() + QByteArrayLiteral("\x1B\x61\x00") + QByteArray(42, '-');
}

} // namespace

TEST_P(QRSlip, TagFansGoesToTheQueueItsShareResolvesTo) {
    // Only the hosts listed here may be reached as shares.
    setting("QRSlip", "ShareHosts", QStringLiteral("printsrv, other"));
    struct Case {
        const char* printer;
        QString destination;   // empty: refused
    };
    const Case cases[] = {
        {"", QStringLiteral("CPrinter")},
        {"KITCHEN", QStringLiteral("KITCHEN")},
        {"\\\\127.0.0.1\\BAR", QStringLiteral("BAR")},
        {"\\\\POS-01\\BAR2", QStringLiteral("BAR2")},   // this computer's name
        {"\\\\printsrv\\FRONT", QStringLiteral("ipp://printsrv:631/printers/FRONT")},
        {"\\\\evil\\FRONT", QString()},
        {"\\\\printsrv\\a/b", QString()},
    };
    for (const Case& c : cases) {
        ScopedChannels capture;
        // pid is passed by non-const reference, and the check below shows it comes back unchanged.
        QString pid = QStringLiteral("A&B #1");
        const bool printed = PrintTagFans(pid, QString::fromUtf8(c.printer));
        EXPECT_EQ(printed, !c.destination.isEmpty()) << c.printer;
        EXPECT_EQ(pid, QStringLiteral("A&B #1"));
        if (c.destination.isEmpty()) {
            EXPECT_TRUE(capture.records().isEmpty()) << c.printer;
            // A refusal prints nothing and shows a message naming the printer text as given.
            EXPECT_TRUE(sureMessage().contains(QStringLiteral("連線共享印表機異常 LPT2: ") + QString::fromUtf8(c.printer) +
                                                QStringLiteral("，請確認本機印表機CPrinter是否有設定共享")));
            continue;
        }
        ASSERT_EQ(capture.records().size(), 1) << c.printer;
        EXPECT_EQ(capture.last()->name, c.destination);
        EXPECT_EQ(capture.last()->jobName, QStringLiteral("Esc Print Job"));
        // The id "A&B #1" is encoded as A%26B%20%231 in the URL.
        EXPECT_EQ(capture.last()->bytes, tagFansBytes(QStringLiteral("A%26B%20%231"), 1)) << c.printer;
    }
    // The refusals are also written to the error log under the function name.
    EXPECT_TRUE(errText().contains(QStringLiteral("frmTM88II_PrintTagFans")));
}

TEST_P(QRSlip, TagFansFeedLinesAndARealQueue) {
    // The default gives one feed line, and TagFansAddLine 2 adds two more, so the job has 3.
    param("TagFansAddLine", QStringLiteral("2"));
    // Sends the job to a real queue, not a capture channel, and the job is then read back from it.
    kit().useRealChannels();
    const QString queue = kit().printerQueue();
    QString pid = QStringLiteral("B01-1");
    ASSERT_TRUE(PrintTagFans(pid, QStringLiteral("\\\\127.0.0.1\\") + queue)) << qPrintable(errText());
    const QList<QByteArray> jobs = kit().printedJobs(1);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs.at(0), tagFansBytes(QStringLiteral("B01-1"), 3));
    EXPECT_TRUE(matchesGoldenBytes(QStringLiteral("qr_slips"), QStringLiteral("tagfans"), jobs.at(0)));
}

TEST_P(QRSlip, SurveyTemplatePrinterFooterAndCut) {
    // Each 日期 is replaced by the date and 桌號 by the URL-encoded table, wherever they appear.
    param("DWMorvQRCode", QStringLiteral("https://survey.example/q?d=日期&t=桌號&again=日期"));
    const QString queue = kit().printerQueue();
    const QString pid = QStringLiteral("A&B");
    const QByteArray url = QByteArrayLiteral("https://survey.example/q?d=20261214&t=A%26B&again=20261214");

    // The last argument true ends the slip with the cut bytes.
    ASSERT_TRUE(DWMorv_PrintQRCode(QStringLiteral("P1"), pid, true));
    QByteArray want = QByteArrayLiteral("\x1B\x40\x1B\x61\x01") + big5(QStringLiteral("桌:A&B")) + "\n\n" +
                      GEN_QRCode_UTF8(50, 4, 49, QString::fromLatin1(url)) + "\n" + QByteArray(42, '-') +
                      big5(QStringLiteral("請用手機掃描, 進行問卷調查")) + "\n" + QByteArrayLiteral("\x1B\x64\x04\x1B\x69\x01\x1B\x40");
    EXPECT_EQ(sent(QStringLiteral("P1")), want);
    EXPECT_TRUE(logText().contains(QStringLiteral("QRCode:") + QString::fromLatin1(url)));

    // Footer lines of its own, no cut; the survey printer wins when installed.
    param("DWMorvRemark", QStringLiteral("第一行\\second"));
    // An installed survey printer overrides the P1 argument.
    param("DWMorvPrinter", queue);
    ASSERT_TRUE(DWMorv_PrintQRCode(QStringLiteral("P1"), pid, false));
    const QByteArray onQueue = sent(queue);
    EXPECT_TRUE(onQueue.endsWith(QByteArray(42, '-') + big5(QStringLiteral("第一行")) + "\nsecond\n\x1B\x64\x04\x1B\x40"));
    // With false, the cut bytes are left out.
    EXPECT_FALSE(onQueue.contains(QByteArrayLiteral("\x1B\x69\x01")));

    // Not installed: the argument; no argument: OPrinter, which must be installed.
    param("DWMorvPrinter", QStringLiteral("no-such-queue"));
    // A survey printer that is not installed falls back to the argument.
    ASSERT_TRUE(DWMorv_PrintQRCode(QStringLiteral("P2"), pid, false));
    EXPECT_FALSE(sent(QStringLiteral("P2")).isEmpty());
    setting("KP", "OPrinter", QStringLiteral("gone"));
    // With no argument, OPrinter is used, and because it is not installed the call fails and logs
    // the name.
    EXPECT_FALSE(DWMorv_PrintQRCode(QString(), pid, false));
    EXPECT_TRUE(logText().contains(QStringLiteral("DWMorv_PrintQRCode 沒有安裝印表機:gone")));
}

TEST_P(QRSlip, SurveyWithoutTemplatePrintsNothing) {
    // Without the template, nothing is sent and the reason is both logged and shown.
    EXPECT_FALSE(DWMorv_PrintQRCode(QStringLiteral("P1"), QStringLiteral("A1"), true));
    EXPECT_TRUE(kit().channels().records().isEmpty());
    EXPECT_TRUE(logText().contains(QStringLiteral("DWMorv_PrintQRCode: 沒有設定參數DWMorvQRCode.")));
    EXPECT_EQ(sureMessage(), QStringLiteral("DWMorv_PrintQRCode: 沒有設定參數DWMorvQRCode."));
}

TEST_P(QRSlip, MarketingCodeNeedsItsParameterRow) {
    // Without its parameter row, the marketing slip prints nothing.
    EXPECT_FALSE(PrintMKTQRCode());
    EXPECT_TRUE(kit().channels().records().isEmpty());

    // ParamName gives the title and ParamValue the URL.
    kit().exec(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamName, ParamValue) VALUES ('PrintMKTQRCode', '加入會員', 'https://m.example/j')"));
    // The remark is trimmed. The unset second remark leaves a blank line before "end".
    param("MKTQRCodeRemark1", QStringLiteral("  掃描加入  "));
    param("MKTQRCodeRemark3", QStringLiteral("end"));
    ASSERT_TRUE(PrintMKTQRCode()) << qPrintable(errText());
    const QByteArray want = QByteArrayLiteral("\x1B\x40\x1B\x61\x01") + big5(QStringLiteral("加入會員")) + "\n" +
                            QRCodeCmd(50, 7, 49, QStringLiteral("https://m.example/j")) + QByteArrayLiteral("\x1B\x40\x1B\x61\x00") +
                            QByteArray(42, '-') + big5(QStringLiteral("掃描加入")) + "\n\nend\n\n" +
                            QByteArrayLiteral("\x1B\x64\x04\x1B\x69\x01");
    EXPECT_EQ(sent(QStringLiteral("CPrinter")), want) << "the server is this computer by default";

    setting("QRSlip", "ServerName", QStringLiteral("backoffice"));
    // The ServerName setting sends the job to a share on that server, and the failure message
    // names it.
    EXPECT_FALSE(PrintMKTQRCode());
    EXPECT_TRUE(sureMessage().contains(QStringLiteral("，請確認電腦名稱：backoffice，印表機CPrinter是否有設定共享")));
}

// The two fixed slips go to the printer named CPrinter as passthrough
// blocks, one block per QR data byte.
TEST_P(QRSlip, FixedPassthroughSlips) {
    // The call fails with no CPrinter, but the document dump is still recorded and checked below.
    EXPECT_FALSE(Print_UMRoke_QRCode(QStringLiteral("會員"), QStringLiteral("M001"))) << "no printer named CPrinter here";
    EXPECT_TRUE(errText().contains(QStringLiteral("frmTM88II_Print_UMRoke_QRCode")));
    const QString um = kit().lastDump();
    EXPECT_TRUE(um.contains(QStringLiteral("hex=\"1D 28 6B 2F 01 31 50 30\""))) << "300 data bytes";
    // Each QR data byte goes in its own one-byte raw block: 300 blocks.
    EXPECT_EQ(um.count(QStringLiteral("raw n=1 ")), 300);
    EXPECT_TRUE(matchesGoldenText(QStringLiteral("qr_slips"), QStringLiteral("umroke"), um));

    // TestQR also fails without CPrinter, and its dump is checked against its own golden file.
    EXPECT_FALSE(TestQR());
    const QString test = kit().lastDump();
    EXPECT_TRUE(test.contains(QStringLiteral("hex=\"1D 28 6B 12 00 31 50 30\"")));
    EXPECT_TRUE(matchesGoldenText(QStringLiteral("qr_slips"), QStringLiteral("test_qr"), test));
}

// Instantiates the QR tests once for each backend the layout macro lists.
QDX_LAYOUT_BACKENDS(QRSlip);
