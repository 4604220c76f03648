// Promotion tickets, vouchers and the coupon: templates from DAT, QR codes,
// stored logos, voucher numbers and the CODE39 product code.
#include "ticket_fixture.h"

#include "data/numbering.h"
#include "slips/orders/tickets.h"

using namespace qdx;
using namespace qdxtest;

namespace {

// The ticket fixture with the kit's queue as the receipt printer, plus a two-line PROMO template
// stored in Big5 with CR LF.
class Tickets : public TicketTest {
protected:
    void SetUp() override {
        TicketTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        queue_ = useQueueAsCPrinter();
        kit().home().write(QStringLiteral("DAT/PROMO.TXT"), big5(QStringLiteral("買一送一\r\n限本店")));
    }
    QString queue_;
};

} // namespace

TEST_P(Tickets, PromoTicketQrJobThenDrawnTemplate) {
    ASSERT_TRUE(Print_PromoTK(QStringLiteral("PROMO"))) << qPrintable(errText());
    // Builds the QR sequence for an empty code to use in the expected stream. Even empty, it is 41
    // bytes long.
    const QByteArray qr = GEN_QRCode_UTF8(50, 4, 49, QString());
    EXPECT_EQ(qr.size(), 41) << "an empty code still sends the whole sequence";
    // The expected stream is ESC @, centre alignment, the type name line, the QR sequence, a rule
    // of 42 dashes, and ESC @ once more.
    EXPECT_EQ(sent(queue_), QByteArrayLiteral("\x1B\x40\x1B\x61\x01PROMO\r\n") + qr + crlf() + QByteArray(42, '-') + crlf() +
                                QByteArrayLiteral("\x1B\x40"));
    EXPECT_TRUE(matchesGoldenText(QStringLiteral("tickets"), QStringLiteral("promo_tk"), kit().lastDump()));
    // Ten points is the default font size when no parameter is set.
    EXPECT_TRUE(kit().lastDump().contains(QStringLiteral("size=10"))) << "missing size: 10 points";

    // A font size of 6 comes out as 8, so sizes below 8 are raised.
    param("PrintPromoFontSize", QStringLiteral("6"));
    ASSERT_TRUE(Print_PromoTK(QStringLiteral("PROMO")));
    EXPECT_TRUE(kit().lastDump().contains(QStringLiteral("size=8"))) << "raised to 8 points";
}

TEST_P(Tickets, TemplateTypeMustBeAPlainFileName) {
    // x.TXT sits at the home root, so "../x" would reach a real file if the name were taken as a
    // path.
    kit().home().write(QStringLiteral("x.TXT"), "outside DAT");
    // Each name is rejected by both functions: parent steps, either slash, the empty name, and
    // NONE, which has no file in DAT.
    for (const char* type : {"../x", "a/b", "a\\b", "", "NONE"}) {
        kit().clearDumps();
        EXPECT_FALSE(Print_PromoTK(QString::fromUtf8(type))) << type;
        EXPECT_FALSE(Print_WAF_Promo(QString::fromUtf8(type))) << type;
        EXPECT_TRUE(kit().dumps().isEmpty()) << type;
    }
    // No channel record means nothing was sent to any port for any of the rejected names.
    EXPECT_TRUE(kit().channels().records().isEmpty());
    EXPECT_TRUE(logText().contains(QStringLiteral("frmTM88II_Print_PromoTK: 範本名稱不合法: ../x")));
}

TEST_P(Tickets, LogoPromotionsSendQrBytesOnlyWithACode) {
    // Without PromoQRCode the slip carries no GS ( k bytes at all. It still prints two stored
    // logos through GS ( L, whose last key bytes differ.
    ASSERT_TRUE(Print_WAF_Promo(QStringLiteral("PROMO"))) << qPrintable(errText());
    const QString noCode = kit().lastDump();
    EXPECT_FALSE(noCode.contains(QStringLiteral("1D 28 6B"))) << "no QR bytes at all";
    EXPECT_TRUE(noCode.contains(QStringLiteral("hex=\"1D 28 4C 06 00 30 45 20 20 01 01\"")));
    EXPECT_TRUE(noCode.contains(QStringLiteral("hex=\"1D 28 4C 06 00 30 45 20 21 01 01\"")));
    EXPECT_TRUE(matchesGoldenText(QStringLiteral("tickets"), QStringLiteral("waf_promo"), noCode));

    // The QR data is stored with pL 05: three header bytes plus two data bytes. The code "  AB  "
    // is therefore trimmed to "AB" before sending, and module size 7 is set first.
    param("PromoQRCode", QStringLiteral("  AB  "));
    ASSERT_TRUE(Print_TK_VUL(QStringLiteral("PROMO")));
    const QString withCode = kit().lastDump();
    EXPECT_TRUE(withCode.contains(QStringLiteral("hex=\"1D 28 6B 03 00 31 43 07\"")));
    EXPECT_TRUE(withCode.contains(QStringLiteral("hex=\"1D 28 6B 05 00 31 50 30\"")));
    EXPECT_TRUE(withCode.contains(QStringLiteral("hex=\"1D 28 6B 03 00 31 51 30\"")));
}

TEST_P(Tickets, TwoZSevenQRowsAndPrinterLogLines) {
    ASSERT_TRUE(Print_PromoTK_2Z7Q(QStringLiteral("PROMO"), QStringLiteral("C0001"))) << qPrintable(errText());
    const QString dump = kit().lastDump();
    EXPECT_TRUE(matchesGoldenText(QStringLiteral("tickets"), QStringLiteral("promo_2z7q"), dump));
    // Rows from the template sit beside rows built from the bill: the clock's date 2026-03-04, the
    // check number and the store ID.
    for (const char* cell : {"買一送一", "限本店", "[消費日期]2026-03-04", "[帳單號]C0001", "[店代號]S01"})
        EXPECT_TRUE(dump.contains(QString::fromUtf8(cell))) << cell;
    // Seven cells with the <3500 column spec: two template lines, three bracketed rows and two
    // dots. A remark would make eight.
    EXPECT_EQ(dump.count(QStringLiteral("cols=\"<3500\"")), 7) << "two lines, three rows and two dots, no remark";

    // The NONE template is missing, yet the slip still prints. The remark appears and the template
    // rows are absent.
    ASSERT_TRUE(Print_PromoTK_2Z7Q(QStringLiteral("NONE"), QStringLiteral("C0001"), QStringLiteral("備註")));
    EXPECT_TRUE(kit().lastDump().contains(QStringLiteral("備註")));
    EXPECT_FALSE(kit().lastDump().contains(QStringLiteral("限本店"))) << "a missing template leaves its rows out";

    // An empty CPrinter and a queue named "gone" both make the call fail. Each case writes its own
    // log line.
    setting("KP", "CPrinter", QString());
    EXPECT_FALSE(Print_PromoTK_2Z7Q(QStringLiteral("PROMO"), QStringLiteral("C0001")));
    setting("KP", "CPrinter", QStringLiteral("gone"));
    EXPECT_FALSE(Print_PromoTK_2Z7Q(QStringLiteral("PROMO"), QStringLiteral("C0001")));
    EXPECT_TRUE(logText().contains(QStringLiteral(" => 未設定帳單印表機\r\n")));
    EXPECT_TRUE(logText().contains(QStringLiteral(" => 未安裝帳單印表機:gone\r\n")));
}

TEST_P(Tickets, GoodsVoucherNumberTextsAndExpiry) {
    qint64 n = 0;
    QString text;
    // The first call creates the TK/D100KEF numbering row, so the UPDATE below has a row to set.
    ASSERT_TRUE(getXXNo(QStringLiteral("TK"), QStringLiteral("D100KEF"), n, text));
    // With NoNext at 25, the voucher number is the prefix A followed by 25 padded to seven digits:
    // A0000025.
    kit().exec(QStringLiteral("UPDATE xxNO SET NoNext = 25 WHERE NoCode = 'TK' AND NoBy = 'D100KEF'"));
    setting("QRSlip", "D100KEFWebLine", QStringLiteral("www.example.tw"));
    // Under this Calendar format the issue date prints as 2026/03/04. The expiry is two months
    // later, 2026/05/04.
    Calendar = QStringLiteral("YYYY/MM/DD");
    ASSERT_TRUE(Print_TK_D100KEF(queue_, QStringLiteral("A"), QStringLiteral("C0009"))) << qPrintable(errText());
    const QString dump = kit().lastDump();
    EXPECT_TRUE(matchesGoldenText(QStringLiteral("tickets"), QStringLiteral("d100kef"), dump));
    for (const char* t : {"券號: A0000025", "日期: 2026/03/04", "[本券使用期限自即日起至 2026/05/04]", "帳單號碼: C0009",
                          "9.本券適用青櫸亭港式飲茶各分店。", "www.example.tw", "[贈品]"})
        EXPECT_TRUE(dump.contains(QString::fromUtf8(t))) << t;

    // Without the numbering table the voucher prints nothing and TmpValue is left at "0".
    kit().exec(QStringLiteral("DROP TABLE xxNO"));
    kit().clearDumps();
    EXPECT_FALSE(Print_TK_D100KEF(queue_, QStringLiteral("A"), QStringLiteral("C0009")));
    EXPECT_TRUE(kit().dumps().isEmpty());
    EXPECT_EQ(TmpValue, QStringLiteral("0"));
}

TEST_P(Tickets, DrinkVoucherOnAFilePort) {
    // Real channels are used, with COM7 mapped to a file, so the exact bytes written reach
    // torvan.bin.
    kit().useRealChannels();
    const QString file = kit().home().path(QStringLiteral("torvan.bin"));
    kit().home().mapPort(QStringLiteral("COM7"), file);
    // The head is: init, centre, a stored logo, double size in both character modes, the two title
    // lines, normal size, left alignment, then a rule of 34 dashes.
    const QByteArray head = QByteArrayLiteral("\x1B\x40\x1B\x61\x01\x1D\x28\x4C\x06\x00\x30\x45\x30\x20\x01\x01\x1B\x21\x30\x1C\x21\x0C") +
                            big5(QStringLiteral("兌換券\r\nVoucher\r\n")) + QByteArrayLiteral("\x1B\x21\x00\x1C\x21\x00\x1B\x61\x00") +
                            QByteArray(34, '-') + crlf();

    ASSERT_TRUE(Print_TK_TORVAN(QStringLiteral("COM7"))) << qPrintable(errText());
    const QByteArray builtIn = readAll(file);
    EXPECT_TRUE(builtIn.startsWith(head));
    EXPECT_TRUE(builtIn.contains(big5(QStringLiteral("  四、本券如有遺失、毀損，恕不補發\r\n\r\nTerms & Conditon\r\n"))));
    // The built-in text ends with the date and serial 0001, then GS V 66 0 to feed and cut.
    EXPECT_TRUE(builtIn.endsWith(QByteArrayLiteral("   be reissue.\r\n\r\n\r\n  ") + big5(QStringLiteral("日期: 2026/12/14 序號: 0001\r\n")) +
                                 QByteArrayLiteral("\x1D\x56\x42\x00")));
    EXPECT_TRUE(matchesGoldenBytes(QStringLiteral("tickets"), QStringLiteral("torvan_built_in"), builtIn));

    // A DAT/TORVAN.txt file replaces the built-in text. Its CR LF becomes LF, its last line gains
    // an LF, and the serial moves on to 0002.
    kit().home().write(QStringLiteral("DAT/TORVAN.txt"), big5(QStringLiteral("第一行\r\nline 2\nline 3")));
    ASSERT_TRUE(Print_TK_TORVAN(QStringLiteral("COM7")));
    // The file is compared whole, so each print replaces the port file rather than appending to
    // it.
    EXPECT_EQ(readAll(file), head + big5(QStringLiteral("第一行\nline 2\nline 3\n\r\n  日期: 2026/12/14 序號: 0002\r\n")) +
                                 QByteArrayLiteral("\x1D\x56\x42\x00"));

    // Without a number the voucher is not cut, and the log says so.
    kit().exec(QStringLiteral("DROP TABLE xxNO"));
    // With xxNO dropped, the template text is still written, but the date and serial line and the
    // cut are not.
    EXPECT_FALSE(Print_TK_TORVAN(QStringLiteral("COM7")));
    EXPECT_EQ(readAll(file), head + big5(QStringLiteral("第一行\nline 2\nline 3\n")));
    EXPECT_TRUE(logText().contains(QStringLiteral("兌換券無序號, 未切紙: COM7")));

    // PRN is not mapped to a file here; the failure is recorded under frmTM88II_Print_TK_TORVAN01.
    EXPECT_FALSE(Print_TK_TORVAN(QStringLiteral("PRN")));
    EXPECT_TRUE(errText().contains(QStringLiteral("frmTM88II_Print_TK_TORVAN01")));
}

TEST_P(Tickets, CouponWithItsProductBarcode) {
    // The phone number and the product code come from the QRSlip section of the settings.
    setting("QRSlip", "ZXPhone", QStringLiteral("02-2345-6789"));
    setting("QRSlip", "ZXProductCode", QStringLiteral("4712345678901"));
    ASSERT_TRUE(Print_Promo_ZX(QStringLiteral("COM3")));
    const QByteArray b = sent(QStringLiteral("COM3"));
    EXPECT_TRUE(b.startsWith(QByteArrayLiteral("\x1B\x40\x1B\x61\x01\x1D\x28\x4C\x06\x00\x30\x45\x30\x30\x01\x01\r\n\x1B\x61\x00")));
    // After the phone line comes a barcode: centred, height 0x50, width 1, readable text below in
    // font B, CODE39 ended by NUL. A six-line feed and ESC i follow.
    EXPECT_TRUE(b.endsWith(big5(QStringLiteral("客服專線: 02-2345-6789\r\n \r\n")) +
                           QByteArrayLiteral("\x1B\x61\x01\x1D\x68\x50\x1D\x77\x01\x1D\x48\x02\x1D\x66\x01\x1D\x6B\x04"
                                             "4712345678901\x00\x1B\x64\x06\x1B\x69\x01")));
    EXPECT_TRUE(matchesGoldenBytes(QStringLiteral("tickets"), QStringLiteral("promo_zx"), b));
}

// Instantiates the parameterized Tickets tests.
QDX_LAYOUT_BACKENDS(Tickets);
