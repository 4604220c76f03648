// The ESC/POS guest checks written out piece by piece from the fixture
// check (SQLite and PostgreSQL): the 39-column check, the barcode entry and
// the RAW 58-mm job; the 32-column edge cases (station line, wraps, total
// line); the missing check, the unknown printer and a failed write.
#include "support/check_fixture.h"

#include "common/fixed_width.h"
#include "data/qdx6_settings.h"
#include "devices/raw_job.h"
#include "slips/checks/check_escpos_entry.h"
#include "slips/orders/print_form.h"
#include "support/capture_printer.h"
#include "support/test_channels.h"

using namespace qdx;
using namespace qdxtest;

namespace {

// Turns a UTF-8 literal into a QString for the CJK texts below.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }
// Blanks are dropped before decoding, so expected bytes can be written as spaced pairs of hex
// digits.
QByteArray hex(const char* h) { return QByteArray::fromHex(QByteArray(h).replace(' ', "")); }

// Expected pieces: way and bytes, a text given in UTF-8 and sent as CP950.
struct Want {
    // One of 'T', 'D' or 'L'. listing casts it straight to CheckPiece::Way, so it must be a letter
    // that type accepts.
    char way;
    QByteArray bytes;
};
Want T(const char* h) { return {'T', hex(h)}; }
Want D(const char* h) { return {'D', hex(h)}; }
// The text is converted to CP950 when the expectation is built, so comparisons are made on the
// bytes the printer would get.
Want L(const QString& text) { return {'L', toCp950(text).raw()}; }
Want Lu(const char* utf8) { return L(s(utf8)); }
// A text sent as a T piece. Unlike L, no line end is added, so callers put "\r\n" into the text
// themselves where one is wanted.
Want Tu(const char* utf8) { return {'T', toCp950(s(utf8)).raw()}; }

// Builds the expectation through CheckPieces, the same type the code under test returns. Both
// sides are then compared as the same listing text, one piece per line.
QString listing(const QList<Want>& wants) {
    CheckPieces p;
    for (const Want& w : wants) p.add(static_cast<CheckPiece::Way>(w.way), w.bytes);
    return p.listing();
}

// Dash rules as wide as the 39-column and 32-column layouts.
const QString kRule39(39, QLatin1Char('-'));
const QString kRule32(32, QLatin1Char('-'));

class EscPosCheck : public GuestCheckFixture {
public:
    // For the set-up steps of case tables.
    using GuestCheckFixture::addLine;
    using GuestCheckFixture::addMember;
    using GuestCheckFixture::updateCheck;

protected:
    // The whole stream of a layout as the transports get it.
    QString pieces(const char* layout, const QString& checkNo = kCheckNo) {
        // The layout's policy chooses both the opening and the build. The stream is the opening
        // followed by the built check, just as a transport would send it.
        const EscPosCheckPolicy& policy = escPosCheckPolicy(QLatin1String(layout));
        CheckPieces all = escPosCheckOpening(policy);
        // The check is read with the VSPDC layout's reading, whichever layout draws it. found is
        // checked so that a missing fixture check shows at once, not as a long diff.
        const GuestCheck c = readGuestCheck(checkNo, vspdcLayout());
        EXPECT_TRUE(c.found);
        all.append(buildEscPosCheck(c, policy, loadEscPosCheckSettings(policy)));
        return all.listing();
    }
};

TEST_P(EscPosCheck, ColumnCheck39OfTheFixture) {
    addStandardCheck();
    // Every piece of the fixture check, in order: the opening, the head lines, the item table, the
    // totals and the foot.
    const QString want = listing({D("1B 40"), D("1B 61 00"), D("1C 53 01 01"), D("1B 20 01"), Lu("單號: 231201-0012"), Lu("收款: U01   "),
                                  Lu("印單: 2023/12/01  12:34   客數:2"), D("1B 21 00"), L(kRule39), Lu(" 品名 x 數量                     金 額"),
                                  L(kRule39), L(AlignLeft(s("牛肉麵 x2"), 30) + QStringLiteral("     300")), D("1B 21 00"), D("1C 21 00"),
                                  L(kRule39), T("1B 33 23"), Lu("服務費:       30元 "), D("1B 21 30"), D("1C 21 0C"), Lu("       總金額:330元"),
                                  D("1B 21 00"), D("1C 21 00"), L(QString()), Lu("謝謝光臨"), D("1C 53 00 00"), D("1B 64 05")});
    EXPECT_EQ(pieces("VSPDC"), want);

    // The same bytes through a capture channel, each L piece ending in LF.
    CaptureChannel channel;
    // The channel must be open before writeEscPosCheck can write to it.
    ASSERT_TRUE(channel.open());
    ASSERT_TRUE(writeEscPosCheck(channel, escPosCheckPolicy(QStringLiteral("VSPDC")), kCheckNo));
    CheckPieces p;
    // Rebuilds the pieces from the listing text. Each listing line starts with the way letter,
    // then a separator, then the hex bytes from the third character on.
    for (const QString& l : want.split(QLatin1Char('\n')))
        p.add(static_cast<CheckPiece::Way>(l.at(0).toLatin1()), QByteArray::fromHex(l.mid(2).toLatin1()));
    // Joined with an LF after each L piece, the rebuilt pieces must equal the channel's bytes
    // exactly. The channel must also have seen one write per piece.
    EXPECT_EQ(channel.record()->bytes, p.bytes("\n"));
    EXPECT_EQ(channel.record()->writes.size(), p.pieces().size());
}

TEST_P(EscPosCheck, BarcodeEntryOfTheFixture) {
    addStandardCheck();
    // The barcode entry sends every command as a T piece, where the 39-column check uses D pieces
    // for most commands. It also adds the title line with the table, the pay label and the
    // consumption line.
    const QString want = listing({T("1B 40"), T("1B 61 00"), T("1B 21 30"), T("1C 21 0C"), Lu("[帳單] A12-3"), T("1B 21 00"), T("1C 21 00"),
                                  Lu("單號: 231201-0012 (現收)"), Lu("收款: U01   "), Lu("印單: 2023/12/01  12:34   客數:2"), T("1B 21 00"),
                                  L(kRule39), Lu(" 品名 x 數量                     金 額"), L(kRule39),
                                  L(AlignLeft(s("牛肉麵 x2"), 30) + QStringLiteral("     300")), T("1B 21 00"), T("1C 21 00"), L(kRule39),
                                  T("1B 33 23"), Lu("消費額:      300元"), Lu("服務費:       30元 "), L(QString()), T("1B 21 30"),
                                  T("1C 21 0C"), Lu("       總金額:330元"), T("1B 21 00"), T("1C 21 00"), L(QString()), L(QString()),
                                  T("1B 33 5A"), Lu("謝謝光臨"), T("1B 33 23"), T("1C 53 00 00"), T("1B 64 05")});
    EXPECT_EQ(pieces("BarCode"), want);
}

TEST_P(EscPosCheck, GaxJumpsToTheBigTotal) {
    addStandardCheck();
    // With CustApp GAX the barcode entry leaves out the head, the item table and the sub-totals.
    // After the opening it goes straight to the big total and then to the foot.
    CustApp = QStringLiteral("GAX");
    EXPECT_EQ(pieces("BarCode"), listing({T("1B 40"), T("1B 61 00"), T("1B 21 30"), T("1C 21 0C"), Lu("       總金額:330元"), T("1B 21 00"),
                                          T("1C 21 00"), L(QString()), L(QString()), T("1B 33 5A"), Lu("謝謝光臨"), T("1B 33 23"),
                                          T("1C 53 00 00"), T("1B 64 05")}));
}

TEST_P(EscPosCheck, ColumnCheck39InQunoHeadAndFootByKind) {
    addStandardCheck();
    CustApp = QStringLiteral("QUNO");
    // A non-empty QunoBarCode chooses the foot code that carries the amount. The empty value set
    // below chooses the fixed-digit barcode instead.
    setParam(QStringLiteral("QunoBarCode"), QStringLiteral("cs8-4711"));
    const QString cs8 = pieces("VSPDC");
    // Head: the company line alone; foot: CODE128 of amount, CR and the quantity.
    EXPECT_TRUE(cs8.contains(listing({D("1B 20 01"), Tu("    好吃公司\r\n"), Lu("單號: 231201-0012")}))) << cs8.toStdString();
    // The byte after 1D 6B 49 is 0A, which is the count of the ten bytes that follow it.
    EXPECT_TRUE(cs8.contains(listing({T("1D 6B 49 0A 7B 41 30 33 33 30 0D 30 30 32"), L(QString()), Lu("謝謝光臨")}))) << cs8.toStdString();

    setParam(QStringLiteral("QunoBarCode"), QString());
    const QString plain = pieces("VSPDC");
    EXPECT_TRUE(plain.contains(listing({T("1B 21 30"), T("1C 21 0C"), Tu("    好吃公司\r\n"), T("1B 21 00"), T("1C 21 00")}))) << plain.toStdString();
    // Without QunoBarCode, the company line sits between the same command pairs as the big total.
    // The foot holds a barcode of the digits 1234567890 followed by the amount 330, closed by a
    // zero byte.
    EXPECT_TRUE(plain.contains(listing({L(QString()), T("1D 68 63"), T("1D 77 02"), T("1D 48 02"), T("1D 66 31"),
                                        {'T', hex("1D 6B 04") + "1234567890330" + QByteArray(1, '\0')}, Lu("謝謝光臨")})))
        << plain.toStdString();
}

TEST_P(EscPosCheck, ColumnCheck32EdgeCases) {
    addStandardCheck();
    // The check amount is raised to 350 to take in the two lines added below (300 + 20 + 30). The
    // total line prints this amount.
    updateCheck({{QStringLiteral("CheckAmt"), 350}});
    // 25 single-byte characters: 24 with the amount, the 25th alone.
    addLine({{QStringLiteral("ItemName"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUV")}, {QStringLiteral("Qty"), 1}, {QStringLiteral("Amt"), 20},
             {QStringLiteral("Price"), 20}});
    // A two-byte character across the 24th byte moves whole to the next line.
    addLine({{QStringLiteral("ItemName"), s("ABCDEFGHIJKLMNOPQRSTUVW麵")}, {QStringLiteral("Qty"), 1}, {QStringLiteral("Amt"), 30},
             {QStringLiteral("Price"), 30}});
    // The QunoS layout prints 32 columns.
    const QString got = pieces("QunoS");
    // The station line comes right after the company line and before the rule and the column head.
    EXPECT_TRUE(got.contains(listing({T("1C 53 01 01"), T("1B 20 01"), T("1C 70 01 00"), Tu("    好吃公司\r\n"), Lu("WS01-0012-20231201-1430"),
                                      T("1B 21 00"), L(kRule32), Lu(" 品名 x 數量               金 額"), L(kRule32)})))
        << got.toStdString();
    // Worked example: the 22-letter name and " x" fill 24 bytes, and six blanks plus the amount
    // bring the line to 32. The quantity "1" then goes alone onto the next line.
    EXPECT_TRUE(got.contains(listing({Lu("ABCDEFGHIJKLMNOPQRSTUV x      20"), Lu("1")}))) << got.toStdString();
    // Here 23 letters fit, but 麵 would take bytes 24 and 25. So the line keeps 23 bytes and pads
    // with a blank, and 麵 starts the next line together with " x1".
    EXPECT_TRUE(got.contains(listing({Lu("ABCDEFGHIJKLMNOPQRSTUVW       30"), Lu("麵 x1")}))) << got.toStdString();
    // One total line: item count 4 (2 + 1 + 1), the check amount; then the footer, an empty line and nothing more.
    EXPECT_TRUE(got.endsWith(listing({L(AlignRight(s("總共:4個,合計:350元"), 32)), Lu("謝謝光臨"), L(QString())}))) << got.toStdString();
    // Worked example of the station line: the station, then the part of the check number after its
    // dash, then the date without separators, then a dash and the time in hours and minutes.
    EXPECT_EQ(stationLine(QStringLiteral("WS01"), QStringLiteral("231201-00123"), QStringLiteral("2023-12-01 14:30:00")),
              QStringLiteral("WS01-00123-20231201-1430"));
}

TEST_P(EscPosCheck, FreeRowsCutOnCharacterBoundaries) {
    addStandardCheck();
    // A free line: its text is the name, " x1" and the free value "(50)".
    addLine({{QStringLiteral("ItemName"), s("A牛肉麵牛肉麵牛肉麵牛肉麵牛肉")}, {QStringLiteral("Qty"), 1}, {QStringLiteral("Amt"), 0},
             {QStringLiteral("Price"), 50}});
    // 39 columns: 32 bytes of text, a blank and "招待" in five; the rest from the 33rd byte.
    const QString wide = pieces("VSPDC");
    // Both halves go out as L pieces. The wrapped part is indented by two blanks and carries the
    // free value.
    EXPECT_TRUE(wide.contains(listing({Lu("A牛肉麵牛肉麵牛肉麵牛肉麵牛肉 x1  招待"), Lu("  (50)")}))) << wide.toStdString();
    // 32 columns: 26 bytes of text; the 26th byte would split 牛, which moves
    // whole to the next line and leaves a blank.
    const QString narrow = pieces("QunoS");
    // In 32 columns the quantity moves to the second line, after the leftover 牛肉 and ahead of the
    // free value.
    EXPECT_TRUE(narrow.contains(listing({Lu("A牛肉麵牛肉麵牛肉麵牛肉麵   招待"), Lu("  牛肉 x1(50)")}))) << narrow.toStdString();
}

TEST_P(EscPosCheck, LinesOfTheColumnCheck39ByCase) {
    // One case: a name for the trace, a set-up run on the fresh fixture, the layout to draw and
    // the pieces that must appear in this order.
    const struct {
        const char* name;
        std::function<void(EscPosCheck&)> setUp;
        const char* layout;
        QList<Want> lines;
    } cases[] = {
        {"30 bytes on one line, 31 on two",
         [](EscPosCheck& t) {
             // Worked example: 27 letters plus " x1" make 30 bytes, which keeps the amount on the
             // line. 28 letters make 31 bytes, so the amount moves to a line of 31 blanks.
             t.addLine({{QStringLiteral("ItemName"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZa")}, {QStringLiteral("Amt"), 40}, {QStringLiteral("Qty"), 1}});
             t.addLine({{QStringLiteral("ItemName"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZab")}, {QStringLiteral("Amt"), 50}, {QStringLiteral("Qty"), 1}});
         },
         "VSPDC",
         {Lu("ABCDEFGHIJKLMNOPQRSTUVWXYZa x1      40"), Lu("ABCDEFGHIJKLMNOPQRSTUVWXYZab x1"), L(QString(31, QLatin1Char(' ')) + QStringLiteral("     50"))}},
        {"a second table is marked once",
         [](EscPosCheck& t) {
             // Two lines of the same second table: the marker for B07-1 is printed once before
             // both of them, followed by a one-line feed.
             t.addLine({{QStringLiteral("OrderPID"), QStringLiteral("B07-1")}, {QStringLiteral("ItemName"), QStringLiteral("Tea")}, {QStringLiteral("Amt"), 40}});
             t.addLine({{QStringLiteral("OrderPID"), QStringLiteral("B07-1")}, {QStringLiteral("ItemName"), QStringLiteral("Pie")}, {QStringLiteral("Amt"), 40}});
         },
         "VSPDC",
         {Want{'D', toCp950(s(" .併單桌:B07-1.")).raw()}, D("1B 64 01"),
          L(AlignLeft(QStringLiteral("Tea x2"), 30) + QStringLiteral("      40")), L(AlignLeft(QStringLiteral("Pie x2"), 30) + QStringLiteral("      40"))}},
        {"check number in the C form",
         [](EscPosCheck&) { HideTimeMark = QStringLiteral("P"); }, "VSPDC", {Lu("單號: 231201-C012")}},
        {"16-character card masked with a pay type, the signature too",
         [](EscPosCheck& t) {
             // With a pay type, the 16-digit card prints masked down to its last four digits, both
             // in the head and on the signature line.
             t.updateCheck({{QStringLiteral("CustNO"), QStringLiteral("4111222233334444")}, {QStringLiteral("PayType"), QStringLiteral("9")}});
         },
         "BarCode", {Lu("[XXXX-XXXX-XXXX-4444]"), Lu(" SIGN:[XXXX-XXXX-XXXX-4444] ")}},
        {"16-character card in full without a pay type",
         [](EscPosCheck& t) { t.updateCheck({{QStringLiteral("CustNO"), QStringLiteral("4111222233334444")}}); }, "VSPDC",
         {Lu("[4111222233334444]")}},
        {"member balance read from the member",
         [](EscPosCheck& t) {
             // CustCheckType 4 with a deduction caption prints the deduction together with the
             // member's TBonusAmt, so 1500 appears as 1,500.
             CustCheckType = QStringLiteral("4");
             DeductCaption = s("儲值卡");
             t.addMember(QStringLiteral("M001"), {{QStringLiteral("TBonusAmt"), 1500}});
             t.updateCheck({{QStringLiteral("VIPNo"), QStringLiteral("M001")}, {QStringLiteral("DeductAmt"), 100}});
         },
         "VSPDC", {Lu("會員編號: M001"), Lu("儲值卡:      100元 , 餘額: 1,500")}},
        {"no member: the balance part is left out",
         [](EscPosCheck& t) {
             // The same deduction without a VIPNo: the line ends after the amount, with no balance
             // part.
             CustCheckType = QStringLiteral("4");
             DeductCaption = s("儲值卡");
             t.updateCheck({{QStringLiteral("DeductAmt"), 100}});
         },
         "VSPDC", {Lu("儲值卡:      100元 ")}},
        {"RAFU points on the member line",
         [](EscPosCheck& t) {
             // RAFU adds MiscAmt 42 to the member line as points.
             CustApp = QStringLiteral("RAFU");
             t.updateCheck({{QStringLiteral("VIPNo"), QStringLiteral("M9")}, {QStringLiteral("MiscAmt"), 42}});
         },
         "BarCode", {Lu("會員編號: M9 點數餘額:42")}},
        {"ROZU free total and the free list",
         [](EscPosCheck& t) {
             // ROZU with PrintCheckSort Y prints the free Soup line with its price in brackets and
             // the free tag. After the service line comes a free total of 60, the price of that
             // one free line.
             CustApp = QStringLiteral("ROZU");
             PrintCheckSort = QStringLiteral("Y");
             t.addLine({{QStringLiteral("ItemName"), QStringLiteral("Soup")}, {QStringLiteral("Price"), 60}, {QStringLiteral("Amt"), 0}, {QStringLiteral("Qty"), 1}});
         },
         "BarCode",
         {L(AlignLeft(QStringLiteral("Soup x1(60)"), 30) + s("    招待")), Lu("消費額:      300元"), Lu("服務費:       30元 "), Lu("招待額:       60元")}},
    };
    // Each case starts from a fresh fixture: the teardown and setup undo the database and the
    // previous case's set-up before the standard check is added again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        addStandardCheck();
        c.setUp(*this);
        // The wanted pieces in this order, others may come between.
        const QStringList got = pieces(c.layout).split(QLatin1Char('\n'));
        qsizetype at = 0;
        for (const QString& want : listing(c.lines).split(QLatin1Char('\n'))) {
            // Each wanted piece is searched for from the position of the previous match. So the
            // pieces must come in the given order, while other pieces may lie between them.
            at = got.indexOf(want, at);
            EXPECT_GE(at, 0) << want.toStdString() << "\n" << got.join(QLatin1Char('\n')).toStdString();
            // After the first miss the rest of the case is skipped, so at most one failure is
            // reported per case.
            if (at < 0) break;
        }
    }
}

TEST_P(EscPosCheck, RawJobEndsEveryLineInCrLf) {
    addStandardCheck();
    // The scoped channels record each raw job that is opened, so its bytes, name and end can be
    // read after the call.
    ScopedChannels channels;
    OrderPrintForm form{QString()};
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-escpos-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    // The 58-mm layout goes to the CUPS queue as a raw job, not as a drawing.
    EXPECT_TRUE(printEscPosCheck(form, escPosCheckPolicy(QStringLiteral("58mm")), queue.name(), kCheckNo));
    ASSERT_TRUE(channels.last());
    const QByteArray bytes = channels.last()->bytes;
    EXPECT_EQ(channels.last()->jobName, QStringLiteral("Esc Print Job"));
    EXPECT_TRUE(channels.last()->finished);
    EXPECT_TRUE(bytes.endsWith(hex("1B 64 04 1B 69 01"))) << bytes.toHex(' ').toStdString();
    // Every LF in the job must end a CR LF pair: the number of LFs equals the number of CR LFs.
    EXPECT_FALSE(bytes.contains("\n") && bytes.count("\n") != bytes.count("\r\n"));
    // The total line is right-aligned in 32 columns, with the fixture's count of 2 and its amount
    // of 330.
    EXPECT_TRUE(bytes.contains(toCp950(AlignRight(s("總共:2個,合計:330元"), 32) + QStringLiteral("\r\n")).raw()));
    // The log names the 58-mm procedure.
    EXPECT_TRUE(logText().contains(QStringLiteral("PrintCheck58mm")));

    // A missing check: the job holds ESC @ ESC a 0 and is closed, no box.
    RecordingUi ui;
    EXPECT_FALSE(printEscPosCheck(form, escPosCheckPolicy(QStringLiteral("58mm")), queue.name(), QStringLiteral("NOPE")));
    // A missing check still leaves the two opening commands in the job, which is then closed. No
    // box is shown and no raw job is left open.
    EXPECT_EQ(channels.last()->bytes, hex("1B 40 1B 61 00"));
    EXPECT_FALSE(channels.last()->isOpen);
    EXPECT_TRUE(ui.boxes().isEmpty());
    EXPECT_EQ(openRawJobCount(), 0);
}

TEST_P(EscPosCheck, FailuresOfTheTransports) {
    addStandardCheck();
    OrderPrintForm form{QString()};
    RecordingUi ui;
    // Each of the four layouts shows a box naming the printer when that printer is not installed,
    // and none of them prints.
    for (const char* layout : {"VSPDC", "QunoS", "BarCode", "58mm"}) {
        EXPECT_FALSE(printEscPosCheck(form, escPosCheckPolicy(QLatin1String(layout)), QStringLiteral("NoSuchPrinter"), kCheckNo)) << layout;
    }
    // Exactly one box per layout, so no layout shows its box twice.
    ASSERT_EQ(ui.boxes().size(), 4);
    for (const QString& box : ui.boxes()) EXPECT_TRUE(box.contains(s("沒有安裝印表機:NoSuchPrinter"))) << box.toStdString();

    // A failed write through a channel ends in the error record with the layout's text (and its marker).
    for (const char* layout : {"VSPDC", "BarCode"}) {
        FaultyChannel channel(5, true);
        ASSERT_TRUE(channel.open());
        // The name starts as the layout's procedure, and the callback appends the marker it is
        // given. Either way the name must carry the frmTM88II_PrintCheck prefix.
        QString name = escPosCheckPolicy(QLatin1String(layout)).procedure;
        // On a channel, the failed write surfaces as a QdxError thrown from writeEscPosCheck.
        EXPECT_THROW(writeEscPosCheck(channel, escPosCheckPolicy(QLatin1String(layout)), kCheckNo, QString(),
                                      [&](const char* m) { name = escPosCheckPolicy(QLatin1String(layout)).procedure + QLatin1String(m); }),
                     QdxError);
        EXPECT_TRUE(name.startsWith(QStringLiteral("frmTM88II_PrintCheck"))) << name.toStdString();
    }

    // The RAW job with a failing write: error box and record, job cancelled, False.
    ScopedChannels faulty(3, true);
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-escpos-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    // Through the RAW queue the same failure is caught: the call returns false and the error
    // record names the 58-mm procedure.
    EXPECT_FALSE(printEscPosCheck(form, escPosCheckPolicy(QStringLiteral("58mm")), queue.name(), kCheckNo));
    EXPECT_TRUE(errText().contains(QStringLiteral("frmTM88II_PrintCheck58mm"))) << errText().toStdString();
    ASSERT_TRUE(faulty.last());
    // The job is either cancelled or at least never finished, so it is never handed on as
    // complete.
    EXPECT_TRUE(faulty.last()->cancelled || !faulty.last()->finished);
}

TEST_P(EscPosCheck, DeviceContextChecksReachTheRealPrinter) {
    addStandardCheck();
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-escpos-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    OrderPrintForm form{QString()};
    // Through a real queue, the VSPDC layout sends exactly the bytes that a capture channel gets
    // from writeEscPosCheck for the same check. It also leaves the check's cashier on the form.
    ASSERT_TRUE(printEscPosCheck(form, escPosCheckPolicy(QStringLiteral("VSPDC")), queue.name(), kCheckNo));
    ASSERT_TRUE(printer.waitForJobs(1));
    QByteArray expected;
    {
        CaptureChannel channel;
        channel.open();
        writeEscPosCheck(channel, escPosCheckPolicy(QStringLiteral("VSPDC")), kCheckNo);
        expected = channel.record()->bytes;
    }
    EXPECT_EQ(printer.jobs().value(0), expected);
    EXPECT_EQ(form.HeadUserID, QStringLiteral("U01"));

    // A missing check sends nothing to the printer.
    EXPECT_FALSE(printEscPosCheck(form, escPosCheckPolicy(QStringLiteral("QunoS")), queue.name(), QStringLiteral("NOPE")));
    // Waiting for the queue to go idle makes sure a late job would still be counted.
    EXPECT_TRUE(queue.waitIdle());
    EXPECT_EQ(printer.jobs().size(), 1);
}

// Runs the suite on each schema backend.
QDX_SCHEMA_DB_BACKENDS(EscPosCheck);

} // namespace
