// The payment barcode screen: code texts by kind, fields that do not fit,
// the barcode size rule, and headless showings rendered, dumped, scanned
// back with zbarimg and answered from QDX_ANSWER.
#include "support/check_fixture.h"

#include "core/run_error.h"
#include "core/ui.h"
#include "data/qdx6_settings.h"
#include "slips/checks/barcode_screen.h"
#include "slips/checks/check_edition_choice.h"
#include "support/test_home.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

using namespace qdx;

namespace {

// paymentCodeTexts works on the parsed request, the amount, the check number, the date 2024/01/05
// and the station WS01. For CS2-123 and 456, the first code is 000000123|01|000456|00|8, and the
// second is 240105|01|00000078: the date as yymmdd, the station digits, and the serial padded to
// eight digits.
TEST(PaymentCodes, TextsByKind) {
    struct Case {
        const char* name;
        const char* barcode;
        double amount;
        const char* checkNo;
        QStringList codes;
    };
    const Case cases[] = {
        {"CS2: data in 9, 01, amount in 6, 00, check digit; date, station, serial", "CS2-123", 456, "K01A01-0078",
         {QStringLiteral("00000012301000456008"), QStringLiteral("2401050100000078")}},
        {"CS4 as CS2", "CS4-123", 456, "K01A01-0078", {QStringLiteral("00000012301000456008"), QStringLiteral("2401050100000078")}},
        {"CS3: data in 4", "CS3-123", 456, "K01A01-0078", {QStringLiteral("012301000456008"), QStringLiteral("2401050100000078")}},
        {"check number with P: serial from the 9th character", "CS2-7", 0, "K01A01P-0012",
         {QStringLiteral("00000000701000000008"), QStringLiteral("2401050100000012")}},
        {"serial beginning with a letter loses it", "CS2-7", 0, "K01A01A123",
         {QStringLiteral("00000000701000000008"), QStringLiteral("2401050100000123")}},
        {"CS5: the amount in four digits", "CS5", 85, "K01A01-0078", {QStringLiteral("0085")}},
        {"CS6: A+ code and K+ check number", "CS6-12345", 456, "K01A01P-0078",
         {QStringLiteral("A+1234510000456") + QStringLiteral("0001"), QStringLiteral("K+000000K01A01000078")}},
        {"unknown kind: nothing", "XYZ-1", 456, "K01A01-0078", {}},
        {"no request: nothing", "", 456, "K01A01-0078", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(paymentCodeTexts(barcodeRequestOf(QLatin1String(k.barcode)), k.amount, QLatin1String(k.checkNo), QStringLiteral("2024/01/05"),
                                   QStringLiteral("WS01")),
                  k.codes);
    }
}

// In each case one field gets a value it cannot hold, and the call must throw rather than cut the
// value. The cases cover an amount over six digits, a negative amount, a CS3 datum over four
// digits, a CS6 datum over five digits, and serials too long for their field.
TEST(PaymentCodes, FieldsThatDoNotHoldTheirValueAreRefusedNotCut) {
    struct Case {
        const char* barcode;
        double amount;
        const char* checkNo;
    };
    const Case cases[] = {
        {"CS2-123", 1234567, "K01A01-0078"}, {"CS3-123", 1000000, "K01A01-0078"}, {"CS4-123", -1, "K01A01-0078"},
        {"CS6-123", 12345678, "K01A01-0078"}, {"CS5", -85, "K01A01-0078"}, {"CS3-12345", 1, "K01A01-0078"},
        {"CS6-123456", 1, "K01A01-0078"}, {"CS2-1", 1, "K01A01-123456789"}, {"CS6-1", 1, "K01A01-0078-0000000001"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.barcode) + " " + std::to_string(k.amount) + " " + k.checkNo);
        EXPECT_THROW(paymentCodeTexts(barcodeRequestOf(QLatin1String(k.barcode)), k.amount, QLatin1String(k.checkNo), QStringLiteral("2024/01/05"),
                                      QStringLiteral("WS01")),
                     QdxError);
    }
    // Six digits still fit.
    EXPECT_EQ(paymentCodeTexts({QStringLiteral("CS2"), QStringLiteral("1")}, 999999, QStringLiteral("K01A01-1"), QString(), QString()).size(), 2);
}

// 60, 5, "abc" and the empty text all fall back to 25, while 7 and 50 are kept, so both ends of
// the accepted range are inside it. "18pt" is read by its leading number.
TEST(PaymentCodes, BarcodeSizeRule) {
    const std::pair<const char*, double> cases[] = {{"60", 25}, {"5", 25}, {"abc", 25}, {"", 25}, {"30", 30}, {"7", 7}, {"50", 50}, {"18pt", 18}};
    for (const auto& [value, size] : cases) EXPECT_EQ(qunoBarCodeFontSize(QLatin1String(value)), size) << value;
}

// Headless showings on the fixture's settings (business day 2023/12/01,
// station WS01).
class BarcodeScreenShowing : public qdxtest::GuestCheckFixture {
protected:
    // The trace variable is set only when the fixture really runs. It sends each showing's print
    // dump and barcode PNG into the temporary directory.
    void SetUp() override {
        GuestCheckFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        qputenv("QDX_TRACE_DIR", trace_.path().toUtf8());
    }
    // Both variables and the scripted-answer queue are cleared, so queued answers never carry over
    // into the next test.
    void TearDown() override {
        qunsetenv("QDX_TRACE_DIR");
        qunsetenv("QDX_ANSWER");
        resetScriptedAnswers();
        GuestCheckFixture::TearDown();
    }
    // The comma-separated words become the answers to the coming showings, one per showing. The
    // reset makes the queue start again from the new list.
    void answers(const char* words) {
        qputenv("QDX_ANSWER", words);
        resetScriptedAnswers();
    }
    // The names are sorted, so lastDump takes the dump that comes last in name order.
    QStringList files(const char* pattern) const { return QDir(trace_.path()).entryList({QLatin1String(pattern)}, QDir::Files, QDir::Name); }
    QString lastDump() const {
        const QStringList d = files("printview-*.txt");
        return d.isEmpty() ? QString() : QString::fromUtf8(qdxtest::readAll(trace_.path() + QLatin1Char('/') + d.last()));
    }
    QTemporaryDir trace_;
};

// "OK" prints, so ShowBarcode returns true and sets PrintFlag. With the queue used up, the next
// showing is left unprinted and PrintFlag is false. With "No,Yes" the first showing is left and
// the second is printed, even though an unknown kind draws no bars.
TEST_P(BarcodeScreenShowing, PrintThenLeave) {
    BarcodeScreen screen;
    EXPECT_EQ(screen.Caption, QString::fromUtf8("報表預覽畫面"));
    answers("OK");
    EXPECT_TRUE(screen.ShowBarcode(25, QStringLiteral("CS5"), 85, kCheckNo));
    EXPECT_TRUE(screen.PrintFlag);
    // The second showing starts False and is left (no answer left).
    EXPECT_FALSE(screen.ShowBarcode(25, QStringLiteral("CS5"), 85, kCheckNo));
    EXPECT_FALSE(screen.PrintFlag);
    answers("No,Yes");
    EXPECT_FALSE(screen.ShowBarcode(25, QStringLiteral("XYZ-1"), 85, kCheckNo)) << "an empty screen left";
    EXPECT_FALSE(lastDump().contains(QStringLiteral(" picture "))) << "an unknown kind draws nothing";
    EXPECT_TRUE(screen.ShowBarcode(25, QStringLiteral("XYZ-1"), 85, kCheckNo)) << "an empty screen printed";
    EXPECT_TRUE(errText().isEmpty()) << errText().toStdString();
}

// The amount 1234567 overflows CS2's six digits. The error is reported under the routine's name
// before any document opens, so no dump or PNG is written.
TEST_P(BarcodeScreenShowing, CodeThatDoesNotFitShowsNoScreen) {
    BarcodeScreen screen;
    answers("Yes");
    EXPECT_FALSE(screen.ShowBarcode(25, QStringLiteral("CS2-123"), 1234567, kCheckNo));
    EXPECT_TRUE(errText().contains(QStringLiteral("frmBarcodeScreen_ShowBarcode"))) << errText().toStdString();
    EXPECT_TRUE(files("printview-*.txt").isEmpty());
    EXPECT_TRUE(files("barcode-screen-*").isEmpty());
    EXPECT_FALSE(screen.view().isDocumentOpen());
    // The answer was not used up by a screen that was never shown.
    EXPECT_TRUE(screen.ShowBarcode(25, QStringLiteral("CS5"), 85, kCheckNo));
}

// The bars drawn on the screen read back as the code texts.
TEST_P(BarcodeScreenShowing, BarsScanBackToTheCodeTexts) {
    struct Case {
        const char* barcode;
        QStringList codes;
    };
    // These showings use the fixture's business day, so the date part reads 231201 and the serial
    // of kCheckNo is 0012.
    const Case cases[] = {
        {"CS2-123", {QStringLiteral("00000012301000456008"), QStringLiteral("2312010100000012")}},
        {"CS6-12345", {QStringLiteral("A+12345100004560001"), QStringLiteral("K+000000023120100012")}},
    };
    BarcodeScreen screen;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.barcode);
        // The trace directory is emptied for each case, so the dump and the single PNG checked
        // below belong to this showing only.
        for (const QString& f : files("*")) QFile::remove(trace_.path() + QLatin1Char('/') + f);
        answers("Yes");
        ASSERT_TRUE(screen.ShowBarcode(25, QLatin1String(k.barcode), 456, kCheckNo));
        const QString dump = lastDump();
        for (const QString& code : k.codes) {
            // Each code must appear both as a code39 barcode label and as a printed text line in
            // 新細明體 at size 12.
            EXPECT_TRUE(dump.contains(QStringLiteral("label=\"code39:") + code + QLatin1Char('"'))) << dump.toStdString();
            EXPECT_TRUE(dump.contains(QStringLiteral("font=\"新細明體\" size=12 bold=0 align=L \"") + code + QLatin1Char('"'))) << dump.toStdString();
        }
        const QStringList png = files("barcode-screen-*-1.png");
        ASSERT_EQ(png.size(), 1);
        QProcess zbar;
        // zbarimg -q prints one "CODE-39:<text>" line for each symbol it finds. Both lists are
        // sorted because the scan order is not defined.
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), trace_.path() + QLatin1Char('/') + png.at(0)});
        // A timeout here means zbarimg is missing or has hung.
        ASSERT_TRUE(zbar.waitForFinished(30000)) << "zbarimg (zbar-tools) is needed";
        QStringList read = QString::fromLatin1(zbar.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        read.sort();
        QStringList want;
        for (const QString& code : k.codes) want.append(QStringLiteral("CODE-39:") + code);
        want.sort();
        EXPECT_EQ(read, want);
    }
}

// The showing tests run once for each schema database backend.
QDX_SCHEMA_DB_BACKENDS(BarcodeScreenShowing);

} // namespace
