// The label command streams byte for byte: the product labels, the 35-mm
// text label and the Argox job as built, then the same through a port
// mapped to a file, a socket (the capture printer) and a CUPS raw queue;
// the waits with the recorded Delay; the port box, failing writes and
// numbers that are not open; qdxcall end to end.
#include "slips/kitchen/label_streams.h"

#include "common/globals.h"
#include "devices/escpos_writer.h"
#include "devices/port_files.h"
#include "slips/kitchen/label_form.h"
#include "support/kitchen_fixture.h"
#include "support/test_channels.h"
#include "support/test_home.h"

#include <QDir>
#include <QFile>

using namespace qdx;
using namespace qdxtest;

namespace {

// Tokens of an expected stream.
QByteArray hex(const char* h) { return QByteArray::fromHex(QByteArray(h).replace(' ', "")); }
// Encodes through big5; going by the byte counts below, each Chinese character takes two bytes, so
// 牛奶 is 4 bytes.
QByteArray txt(const QString& s) { return big5(s); }
const QByteArray kCrLf("\r\n");
// The start, feed and cut sequences the expected streams are built from; kFeed ends each label and
// kCut ends a group of labels.
const QByteArray kInit = hex("1B40");
const QByteArray kFeed = hex("1C284C02004230");
const QByteArray kCut = hex("1B69");
// A text line: the encoded text followed by CR LF.
QByteArray ln(const QString& s) { return txt(s) + kCrLf; }
QByteArray blanks(int n) { return QByteArray(n, ' '); }
// Repeats part n times; n 0 gives an empty array, which is how the count 0 cases expect no labels.
QByteArray times(const QByteArray& part, int n) {
    QByteArray out;
    for (int i = 0; i < n; ++i) out += part;
    return out;
}

// Arguments for the product label kinds, with price 35 and code A123 unless given.
ProductLabelArgs product(int count, const QString& name, const QString& price = QStringLiteral("35"),
                         const QString& code = QStringLiteral("A123")) {
    ProductLabelArgs a;
    a.count = count;
    a.itemName = name;
    a.price = price;
    a.itemCode = code;
    return a;
}

// One BL_40x25 label.
QByteArray label40(const QByteArray& line1, const QByteArray& line2, const QByteArray& code) {
    // The two text lines, fixed bytes, the code ended by a zero byte, and kFeed; the caller
    // repeats this once per label.
    return line1 + kCrLf + line2 + kCrLf + hex("1D685A 1D7702 1D4800 1D6B04") + code + hex("00") + kFeed;
}

TEST(LabelStreamBytes, BL40x25) {
    struct Case {
        const char* what;
        int count;
        QString name;
        QByteArray line1, line2;
    };
    const QString name13 = QStringLiteral("特級炭燒咖啡豆半磅裝禮盒組");   // 13 characters, 26 bytes
    const QString name12 = QStringLiteral("特級炭燒咖啡豆半磅裝禮盒");     // exactly 24 bytes
    const Case cases[] = {
        {"short name", 2, QStringLiteral("牛奶"), txt(QStringLiteral("牛奶")), blanks(16) + " $35"},
        {"over 24 bytes", 1, name13, txt(name13.left(12)), txt(QStringLiteral("組 $35"))},
        {"exactly 24 bytes", 1, name12, txt(name12), blanks(16) + " $35"},
    };
    for (const Case& c : cases) {
        // All labels sit between the two fixed marker groups, and one cut follows them.
        const QByteArray expected = kInit + hex("1B4501") + times(label40(c.line1, c.line2, "A123"), c.count) + hex("1B4500") + kCut;
        EXPECT_EQ(productLabelBytes(ProductLabelKind::BL40x25, product(c.count, c.name)).toHex(' '), expected.toHex(' ')) << c.what;
    }
    EXPECT_EQ(productLabelBytes(ProductLabelKind::BL40x25, product(0, QStringLiteral("牛奶"))), kInit + hex("1B4501 1B4500"))
        << "no label, no cut";
}

// Same shape as label40, with one fixed byte group that differs and a code fixed to A123.
QByteArray label35(const QByteArray& line1, const QByteArray& line2) {
    return line1 + kCrLf + line2 + kCrLf + hex("1D685A 1D7702 1D4802 1D6B04") + "A123" + hex("00") + kFeed;
}

// A cut follows every tenth label and the last one: 20 labels give two groups of ten, 25 give 10,
// 10 and 5, each group ending in kCut, and 0 labels give the start bytes with no cut. The name
// sits in angle brackets, and the price line is 10 blanks and "$35".
TEST(LabelStreamBytes, BL35X25CutsEveryTenAndAtTheEnd) {
    // kInit, a fixed three-byte group, then kInit again.
    const QByteArray start = kInit + hex("1B3300") + kInit;
    const QByteArray shortLabel = label35(txt(QStringLiteral("<珍珠奶茶>")), blanks(10) + "$35");
    const QByteArray ten = times(shortLabel, 10) + kCut;
    EXPECT_EQ(productLabelBytes(ProductLabelKind::BL35X25, product(20, QStringLiteral("珍珠奶茶"))), start + ten + ten);
    EXPECT_EQ(productLabelBytes(ProductLabelKind::BL35X25, product(25, QStringLiteral("珍珠奶茶"))),
              start + ten + ten + times(shortLabel, 5) + kCut);
    EXPECT_EQ(productLabelBytes(ProductLabelKind::BL35X25, product(0, QStringLiteral("珍珠奶茶"))), start);

    struct Case {
        QString name;
        QByteArray line1, line2;
    };
    const Case names[] = {
        // Nine characters keep the closing bracket on line 1.
        {QStringLiteral("一二三四五六七八九"), txt(QStringLiteral("<一二三四五六七八九>")), blanks(10) + "$35"},
        // Cut to 14: part 2 of 5 characters fills its 10 bytes, no blanks.
        {QStringLiteral("一二三四五六七八九十甲乙丙丁戊己"), txt(QStringLiteral("<一二三四五六七八九")), txt(QStringLiteral("十甲乙丙丁> $35"))},
        {QStringLiteral("一二三四五六七八九十A"), txt(QStringLiteral("<一二三四五六七八九")), txt(QStringLiteral("十A")) + blanks(6) + "> $35"},
    };
    for (const Case& c : names)
        EXPECT_EQ(productLabelBytes(ProductLabelKind::BL35X25, product(1, c.name)), start + label35(c.line1, c.line2) + kCut)
            << c.name.toStdString();
}

// One label: the shop line, the name lines between fixed groups, the ingredients caption, line2
// indented six blanks, the dates joined by "~", then fixed bytes, the system byte, the code and a
// zero byte.
TEST(LabelStreamBytes, BL50X55) {
    ProductLabelArgs a = product(1, QStringLiteral("紅茶"), QStringLiteral("35"), QStringLiteral("12345678901"));
    a.shopName = QStringLiteral("好茶");
    a.line2 = QStringLiteral("無糖");
    a.prodDate = QStringLiteral("2026/12/14");
    a.endDate = QStringLiteral("2026/12/21");
    auto expected = [&](const QByteArray& nameLines, const QByteArray& ingredients, char system, const QByteArray& code) {
        return ln(QStringLiteral(" _< 好茶 >_")) + hex("1B2130 1C210C") + nameLines + hex("1B2100 1C2100 1B4501") + ingredients +
               kCrLf + blanks(6) + txt(QStringLiteral("無糖")) + kCrLf + kCrLf + "2026/12/14~2026/12/21" + kCrLf +
               hex("1D6863 1D7702 1D4802 1D6631 1D6B") + QByteArray(1, system) + code + hex("00") + kCrLf + hex("1B4500") + kFeed;
    };
    const QByteArray shortName = ln(QStringLiteral("紅茶")) + "$" + blanks(13) + "35" + kCrLf;
    // Code 39 up to 11 characters, Codabar above; an empty first line still
    // prints its caption.
    EXPECT_EQ(productLabelBytes(ProductLabelKind::BL50X55, a).toHex(' ').toStdString(),
              (kInit + expected(shortName, txt(QStringLiteral("成份: ")), 4, "12345678901") + kCut).toHex(' ').toStdString());
    a.itemCode = QStringLiteral("A12345678901");
    a.line1 = QStringLiteral("紅茶葉");
    EXPECT_EQ(productLabelBytes(ProductLabelKind::BL50X55, a),
              kInit + expected(shortName, txt(QStringLiteral("成份: 紅茶葉")), 6, "A12345678901") + kCut);

    // Over 11 characters: fitted to 22 bytes, 7 characters on line 1, the
    // rest (8 bytes) and the price right-aligned in 7 on line 2.
    a.itemName = QStringLiteral("阿里山高山烏龍冷泡茶大瓶");
    const QByteArray longName = ln(QStringLiteral("阿里山高山烏龍")) + txt(QStringLiteral("冷泡茶大")) + "$" + blanks(5) + "35" + kCrLf;
    a.count = 11;
    const QByteArray one = expected(longName, txt(QStringLiteral("成份: 紅茶葉")), 6, "A12345678901");
    // Eleven labels get a cut after the tenth and another after the last, as in BL35X25.
    EXPECT_EQ(productLabelBytes(ProductLabelKind::BL50X55, a), kInit + times(one, 10) + kCut + one + kCut);
    a.count = 0;
    // Count 0 gives kInit alone, with no cut.
    EXPECT_EQ(productLabelBytes(ProductLabelKind::BL50X55, a), kInit);
}

// Arguments shared by the text-label tests. Labels are numbered from printCount + 1 out of
// totalCount: with printCount 2, totalCount 5 and count 2, the heads read "數.3/5" and "數.4/5".
TextLabelArgs textLabel(int count = 1) {
    TextLabelArgs a;
    a.count = count;
    a.itemName = QStringLiteral("珍奶");
    a.priceCap = QStringLiteral("大");
    a.price = QStringLiteral("50");
    a.remark = QStringLiteral("少冰");
    a.checkNo = QStringLiteral("1001");
    a.totalCount = 5;
    a.printCount = 2;
    a.tblName = QStringLiteral("A1");
    a.now = QDateTime(QDate(2026, 12, 14), QTime(12, 34, 56));
    return a;
}

// One label of the L90P35 stream: the head, twenty dashes, two name lines and the remark each
// indented two blanks, the price line (empty when no price), the footer and kFeed.
QByteArray l90Label(const QByteArray& head, const QByteArray& name1, const QByteArray& name2, const QByteArray& price,
                    const QByteArray& footer) {
    return head + kCrLf + QByteArray(20, '-') + kCrLf + "  " + name1 + kCrLf + "  " + name2 + kCrLf + "  " +
           txt(QStringLiteral("少冰")) + kCrLf + price + footer + kCrLf + kFeed;
}

// Lines come to 20 bytes: the price line is "$", 17 blanks and "50", and the footer "[A1]" follows
// 16 blanks. The head is the table, "-" and the check number, then the count after two blanks.
// With no check number only "A1-" remains; with no table the head reads " 單號." and the check
// number, and the footer is "[]" after 18 blanks.
TEST(LabelStreamBytes, L90P35) {
    const QByteArray start = kInit + hex("1B3300");
    const QByteArray price = "$" + blanks(17) + "50" + kCrLf;
    const QByteArray tableFooter = blanks(16) + "[A1]";
    const QByteArray name = txt(QStringLiteral("珍奶-大"));
    TextLabelArgs a = textLabel(2);
    EXPECT_EQ(l90p35Bytes(a), start + l90Label(txt(QStringLiteral("A1-1001  數.3/5")), name, {}, price, tableFooter) +
                                  l90Label(txt(QStringLiteral("A1-1001  數.4/5")), name, {}, price, tableFooter));

    struct Case {
        const char* what;
        QString checkNo, tblName, itemName, priceCap, slipRemark;
        bool noPrice;
        QByteArray head, name1, name2, price, footer;
    };
    const QString nine = QStringLiteral("一二三四五六七八九");
    const QString nineteen = QStringLiteral("一二三四五六七八九十甲乙丙丁戊己庚辛壬");
    const QByteArray ten = txt(nine + QStringLiteral("十"));
    const QByteArray cut14 = txt(nineteen.left(14));
    const Case cases[] = {
        {"no check number", "", "A1", "珍奶", "", "", false, txt(QStringLiteral("A1-")), txt(QStringLiteral("珍奶")), {}, price, tableFooter},
        {"no check number nor table", "", "", "珍奶", "", "", false, txt(QStringLiteral(" 單號.")), txt(QStringLiteral("珍奶")), {}, price,
         blanks(18) + "[]"},
        {"no table", "7", "", "珍奶", "", "", false, txt(QStringLiteral(" 單號.7  數.3/5")), txt(QStringLiteral("珍奶")), {}, price,
         blanks(18) + "[]"},
        {"18 bytes on one line", "", "A1", nine, "", "", false, txt(QStringLiteral("A1-")), txt(nine), {}, price, tableFooter},
        {"split at 18 bytes", "", "A1", nine + QStringLiteral("十"), "", "", false, txt(QStringLiteral("A1-")), ten.left(18), ten.mid(18),
         price, tableFooter},
        // A name and caption over 36 bytes keep 14 characters, split by bytes.
        {"over 36 bytes", "", "A1", nineteen.left(17), QStringLiteral("大"), "", false, txt(QStringLiteral("A1-")), cut14.left(18),
         cut14.mid(18), price, tableFooter},
        {"a byte split inside a character", "", "A1", QStringLiteral("A一二三四五六七八九"), "", "", false, txt(QStringLiteral("A1-")),
         txt(QStringLiteral("A一二三四五六七八九")).left(18), txt(QStringLiteral("A一二三四五六七八九")).mid(18), price, tableFooter},
        {"no price", "", "A1", "珍奶", "", "", true, txt(QStringLiteral("A1-")), txt(QStringLiteral("珍奶")), {}, {}, tableFooter},
        {"footer from SlipRemark1", "", "A1", "珍奶", "", "謝謝光臨", false, txt(QStringLiteral("A1-")), txt(QStringLiteral("珍奶")), {},
         price, blanks(12) + txt(QStringLiteral("謝謝光臨"))},
    };
    // Each case changes some text fields from the textLabel defaults and draws one label.
    for (const Case& c : cases) {
        TextLabelArgs t = textLabel(1);
        t.checkNo = c.checkNo;
        t.tblName = c.tblName;
        t.itemName = c.itemName;
        t.priceCap = c.priceCap;
        t.slipRemark = c.slipRemark;
        t.noPrice = c.noPrice;
        EXPECT_EQ(l90p35Bytes(t).toHex(' '), (start + l90Label(c.head, c.name1, c.name2, c.price, c.footer)).toHex(' ')) << c.what;
    }
    a.count = 0;
    EXPECT_EQ(l90p35Bytes(a), start) << "count 0 writes its start bytes alone";
}

// A pause of ten one-second waits follows labels 30, 60 and 90 of the whole run. Traced:
// printCount 55 with count 40 prints labels 56 to 95, so the pauses come after the 5th (label 60)
// and the 35th (label 90); printCount 30 with count 3 crosses none.
TEST(LabelStreamBytes, L90P35PausesAfterLabelsThirtySixtyNinety) {
    struct Case {
        int printCount, count;
        QList<int> pausedAfter;   // labels of the call followed by the ten-second pause
    };
    const Case cases[] = {{28, 4, {2}}, {30, 3, {}}, {0, 30, {30}}, {55, 40, {5, 35}}};
    for (const Case& c : cases) {
        TextLabelArgs a = textLabel(c.count);
        a.printCount = c.printCount;
        QByteArray out;
        EscPosWriter w(out, PaperProfile::label());
        QList<QPair<qsizetype, double>> waits;
        // The wait callback records the output length at each wait, so each wait's place in the
        // stream is checked as well as its length.
        writeL90P35(w, a, [&](double s) { waits << qMakePair(out.size(), s); });
        ASSERT_EQ(out, l90p35Bytes(a));
        ASSERT_EQ(waits.size(), 1 + 10 * c.pausedAfter.size()) << c.printCount;
        // 5 is the length of the start bytes: kInit and the three-byte group after it.
        EXPECT_EQ(waits[0], qMakePair(qsizetype(5), 0.5)) << "half a second after initialising";
        for (int p = 0; p < c.pausedAfter.size(); ++p) {
            // The pause comes right after the label's feed.
            qsizetype at = 5;
            // Steps over as many kFeed groups as labels come before the pause; the pause must sit
            // right after the last of them.
            for (int i = 0; i < c.pausedAfter[p]; ++i) at = out.indexOf(kFeed, at) + kFeed.size();
            for (int s = 0; s < 10; ++s) EXPECT_EQ(waits[1 + 10 * p + s], qMakePair(at, 1.0)) << c.printCount << " pause " << p;
        }
    }
}

// One ARGP35 job: the counter such as "3/5", the time "[12:34]", the optional check record, a
// dashed rule, the item with its caption, the remark in two fitted parts and the slip remark, each
// record ended by a carriage return.
QByteArray argoxJob(const QByteArray& counter, const QByteArray& checkRecord, const QByteArray& remark1, const QByteArray& remark2) {
    return hex("02") + "KI<0\r" + hex("02") + "L\rD11\r" + "120000000850115" + counter + "\r" + "120000000850010[12:34]\r" + checkRecord +
           "120000000780010" + QByteArray(22, '-') + "\r" + "1;0005000680010" + txt(QStringLiteral("珍奶-大")) + "\r" +
           "1;0005000530010\r" + "1;0005000380010" + txt(QStringLiteral("口味:")) + remark1 + "\r" + "1;0005000250010" + remark2 + "\r" +
           "12220000040009550\r" + "1;0005000100010" + txt(QStringLiteral("謝謝")) + "\rPE\rH15\rE\r";
}

// Each label is a job of its own, counted 3/5 and 4/5 like the L90 heads. Whatever the remark, its
// two parts add up to 13 bytes: 6 + 7, 8 + 5 and 4 + 9 in the cases below.
TEST(LabelStreamBytes, ARGP35) {
    TextLabelArgs a = textLabel(2);
    a.slipRemark = QStringLiteral("謝謝");
    a.noPrice = true;   // the Argox label always prints its price
    const QByteArray check = "1;0005000850070" + QByteArray("1001\r");
    // "少冰" fitted to 13 bytes is 11 characters: 4 and 7.
    const QByteArray remark1 = txt(QStringLiteral("少冰")) + blanks(2);
    const QByteArray remark2 = blanks(7);
    EXPECT_EQ(argp35Bytes(a), argoxJob("3/5", check, remark1, remark2) + argoxJob("4/5", check, remark1, remark2));

    a.count = 1;
    a.checkNo.clear();
    a.remark = QStringLiteral("去冰少糖加珍珠椰果");   // 18 bytes, fitted to 13: 6 characters and a blank
    EXPECT_EQ(argp35Bytes(a), argoxJob("3/5", {}, txt(QStringLiteral("去冰少糖")), txt(QStringLiteral("加珍")) + " "));
    a.remark.clear();
    EXPECT_EQ(argp35Bytes(a), argoxJob("3/5", {}, blanks(4), blanks(9)));
    a.count = 0;
    // Count 0 writes no job and no start bytes, unlike L90P35.
    EXPECT_EQ(argp35Bytes(a), QByteArray());
}

// Through the label form on both databases: settings read at each call,
// ports of every kind, the waits and the failures.
class LabelStreams : public KitchenDbTest {
protected:
    // LPT3 is mapped to label.bin in the test home, so what the routines write through it can be
    // read back from file_.
    void SetUp() override {
        KitchenDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        file_ = home_.path(QStringLiteral("label.bin"));
        home_.mapPort(QStringLiteral("LPT3"), file_);
    }
    // Carries the same values as textLabel, so the bytes written for a call equal those built from
    // expectedArgs.
    TextLabelCall call(int fileNo, int count = 1) const {
        TextLabelCall c;
        c.count = count;
        c.itemName = QStringLiteral("珍奶");
        c.price = QStringLiteral("50");
        c.priceCap = QStringLiteral("大");
        c.remark = QStringLiteral("少冰");
        c.fileNo = fileNo;
        c.checkNo = QStringLiteral("1001");
        c.totalCount = 5;
        c.printCount = 2;
        c.tblName = QStringLiteral("A1");
        return c;
    }
    // What the routine should have written, with the settings as stored.
    TextLabelArgs expectedArgs(int count = 1, const QString& slipRemark = {}, bool noPrice = false) const {
        TextLabelArgs a = textLabel(count);
        a.slipRemark = slipRemark;
        a.noPrice = noPrice;
        return a;
    }
    // Path of the file that LPT3 writes to.
    QString file_;
};

TEST_P(LabelStreams, FileMappedPortGetsTheBuiltBytes) {
    int fno = 0;
    ASSERT_TRUE(openport(QStringLiteral("LPT3"), fno));
    EXPECT_GT(fno, 0);
    // CutLabel on an open number writes kCut alone.
    CutLabel(fno);
    EXPECT_TRUE(ClosePortFile(fno));
    EXPECT_EQ(readAll(file_), kCut);

    // SlipRemark1 is read again at each call; KPLabelNoPrice as the form
    // loaded it.
    setParam(QStringLiteral("KPLabelNoPrice"), QStringLiteral("y"));
    unloadLabelForm();
    ASSERT_TRUE(openport(QStringLiteral("LPT3"), fno));
    EXPECT_TRUE(L90P35(call(fno)));
    // The blanks around SlipRemark1 are trimmed: the expected footer is "謝謝光臨".
    setParam(QStringLiteral("SlipRemark1"), QStringLiteral("  謝謝光臨 "));
    EXPECT_TRUE(L90P35(call(fno)));
    EXPECT_TRUE(ARGP35(call(fno)));
    CutLabel(fno);
    EXPECT_TRUE(ClosePortFile(fno));
    TextLabelArgs withRemark = expectedArgs(1, QStringLiteral("謝謝光臨"), true);
    EXPECT_EQ(readAll(file_), l90p35Bytes(expectedArgs(1, {}, true)) + l90p35Bytes(withRemark) + argp35Bytes(withRemark) + kCut);
    // One 500 ms wait for each L90P35 call; ARGP35 and CutLabel record none.
    EXPECT_EQ(delays(), QList<qint64>({500, 500}));

    delays().clear();
    // The product routines open and close the named port themselves.
    EXPECT_TRUE(BL_40x25(2, QStringLiteral("牛奶"), QStringLiteral("35"), QStringLiteral("A123"), QStringLiteral("LPT3")));
    EXPECT_EQ(readAll(file_), productLabelBytes(ProductLabelKind::BL40x25, product(2, QStringLiteral("牛奶"))));
    EXPECT_TRUE(BL_35X25(1, QStringLiteral("牛奶"), QStringLiteral("35"), QStringLiteral("A123"), QStringLiteral("LPT3")));
    EXPECT_EQ(readAll(file_), productLabelBytes(ProductLabelKind::BL35X25, product(1, QStringLiteral("牛奶"))))
        << "a shorter job leaves only its own bytes";
    // BL_40x25 and BL_35X25 record 100 ms and 500 ms, in that order.
    EXPECT_EQ(delays(), QList<qint64>({100, 500}));
    EXPECT_TRUE(errText().isEmpty()) << errText().toStdString();
}

// A path that is not a mapped port name is opened as a file: it is created on the first open and
// emptied on each reopen, so only the cut remains after the second job.
TEST_P(LabelStreams, PlainFilePathIsCreatedAndEmptied) {
    const QString path = home_.path(QStringLiteral("out/labels.prn"));
    QDir().mkpath(home_.path(QStringLiteral("out")));
    int fno = 0;
    ASSERT_TRUE(openport(path, fno));
    EXPECT_TRUE(L90P35(call(fno, 2)));
    EXPECT_TRUE(ClosePortFile(fno));
    EXPECT_EQ(readAll(path), l90p35Bytes(expectedArgs(2)));
    ASSERT_TRUE(openport(path, fno));
    CutLabel(fno);
    EXPECT_TRUE(ClosePortFile(fno));
    EXPECT_EQ(readAll(path), kCut);
}

// The first call prints labels 29 to 32 and pauses after label 30, giving its half-second start
// wait and then ten one-second waits; the second call prints 33 and 34 with its start wait only.
TEST_P(LabelStreams, PausesOfARunCrossingLabelThirty) {
    int fno = 0;
    ASSERT_TRUE(openport(QStringLiteral("LPT3"), fno));
    TextLabelCall c = call(fno, 4);
    c.printCount = 28;
    c.totalCount = 40;
    EXPECT_TRUE(L90P35(c));
    c.printCount = 32;
    c.count = 2;
    EXPECT_TRUE(L90P35(c));
    EXPECT_TRUE(ClosePortFile(fno));
    QList<qint64> expected{500};
    for (int i = 0; i < 10; ++i) expected << 1000;
    expected << 500;
    EXPECT_EQ(delays(), expected);
}

// A mapped port whose target cannot be opened shows one box per attempt, here from openport and
// from BL_50X55, each ending with the port name; no file number is taken, nothing is created and
// no wait is recorded.
TEST_P(LabelStreams, PortThatCannotOpenShowsTheBoxAndWritesNothing) {
    home_.mapPort(QStringLiteral("COM7"), home_.path(QStringLiteral("missing/dir/com7")));
    RecordingUi ui;
    int fno = 0;
    EXPECT_FALSE(openport(QStringLiteral("COM7"), fno));
    EXPECT_EQ(fno, 0) << "no number taken";
    EXPECT_FALSE(BL_50X55(1, QStringLiteral("紅茶"), QStringLiteral("35"), QStringLiteral("A1"), {}, {}, {}, {}, {}, QStringLiteral("COM7")));
    ASSERT_EQ(ui.boxes().size(), 2);
    for (const QString& box : ui.boxes()) EXPECT_TRUE(box.endsWith(QStringLiteral("連接埠無法使用:COM7"))) << box.toStdString();
    EXPECT_FALSE(QFile::exists(home_.path(QStringLiteral("missing/dir/com7"))));
    EXPECT_TRUE(delays().isEmpty());

    // A plain path that cannot be created passes the port test and fails
    // to open, with the error record.
    EXPECT_FALSE(openport(home_.path(QStringLiteral("missing/dir/file")), fno));
    EXPECT_EQ(fno, 0);
    EXPECT_TRUE(errText().contains(QStringLiteral("frmL90_OpenPort"))) << errText().toStdString();
}

TEST_P(LabelStreams, FailedWritesGiveFalseAndClosePort) {
    home_.mapPort(QStringLiteral("LPT1"), home_.path(QStringLiteral("lpt1.bin")));   // passes the port test
    RecordingUi ui;
    {
        // The third write of the job fails: False, the record, the job
        // cancelled instead of finished.
        ScopedChannels channels(3, false);
        EXPECT_FALSE(BL_35X25(1, QStringLiteral("牛奶"), QStringLiteral("35"), QStringLiteral("A1"), QStringLiteral("LPT1")));
        ASSERT_TRUE(channels.last());
        EXPECT_TRUE(channels.last()->cancelled);
        EXPECT_FALSE(channels.last()->finished);
        EXPECT_TRUE(errText().contains(QStringLiteral("frmL90_BL_35X25"))) << errText().toStdString();
    }
    {
        // The same failing third write inside L90P35 closes the port, so the following ARGP35 and
        // ClosePortFile on that number fail, and the channel keeps only the start bytes.
        ScopedChannels channels(3, false);
        int fno = 0;
        ASSERT_TRUE(openport(QStringLiteral("LPT1"), fno));
        EXPECT_FALSE(L90P35(call(fno)));
        EXPECT_TRUE(errText().contains(QStringLiteral("frmL90_L90P35"))) << errText().toStdString();
        EXPECT_TRUE(channels.last()->cancelled) << "the port is closed after the lost label";
        EXPECT_FALSE(ARGP35(call(fno))) << "nothing more reaches a closed port";
        EXPECT_TRUE(errText().contains(QStringLiteral("frmL90_ARGP35"))) << errText().toStdString();
        EXPECT_FALSE(ClosePortFile(fno));
        EXPECT_EQ(channels.last()->bytes, kInit + hex("1B3300"));
    }
    // A number that is not open fails at its first write; a call that
    // writes nothing does not fail.
    EXPECT_FALSE(L90P35(call(77)));
    CutLabel(77);
    EXPECT_TRUE(errText().contains(QStringLiteral("frmL90_CutLabel"))) << errText().toStdString();
    // Count 0 needs no write, so even a number that is not open returns true.
    EXPECT_TRUE(ARGP35(call(77, 0)));
}

// The socket port LPT4 goes to the capture printer and LPT5 to the CUPS queue. Each port must
// deliver two jobs: the L90P35 labels with their cut, closed by ClosePortFile, then the BL_50X55
// labels as a job of their own.
TEST_P(LabelStreams, SocketAndCupsPortsCarryTheSameJobs) {
    if (printerName().isEmpty()) GTEST_SKIP() << "no CUPS queue";
    home_.mapPort(QStringLiteral("LPT4"), capture().uri());
    home_.mapPort(QStringLiteral("LPT5"), QStringLiteral("cups:") + printerName());
    const QByteArray l90 = l90p35Bytes(expectedArgs(2)) + kCut;
    ProductLabelArgs p = product(3, QStringLiteral("紅茶"), QStringLiteral("35"), QStringLiteral("A12345678901"));
    // BL_50X55 is called without a shop name, so the expected args take the global ShopName to
    // match.
    p.shopName = ShopName;
    p.line1 = QStringLiteral("紅茶葉");
    const QByteArray bl = productLabelBytes(ProductLabelKind::BL50X55, p);
    for (const char* port : {"LPT4", "LPT5"}) {
        const qsizetype before = capture().jobs().size();
        int fno = 0;
        ASSERT_TRUE(openport(QString::fromLatin1(port), fno)) << port;
        EXPECT_TRUE(L90P35(call(fno, 2)));
        CutLabel(fno);
        EXPECT_TRUE(ClosePortFile(fno)) << port;
        EXPECT_TRUE(BL_50X55(3, QStringLiteral("紅茶"), QStringLiteral("35"), QStringLiteral("A12345678901"), QStringLiteral("紅茶葉"), {},
                             {}, {}, {}, QString::fromLatin1(port)));
        // Jobs may arrive after the calls return; waiting for two more than were there before
        // keeps earlier jobs out of the comparison.
        ASSERT_TRUE(capture().waitForJobs(int(before) + 2)) << port;
        const QList<QByteArray> jobs = capture().jobs();
        EXPECT_EQ(jobs.at(before), l90) << port;
        EXPECT_EQ(jobs.at(before + 1), bl) << port;
    }
    EXPECT_TRUE(errText().isEmpty()) << errText().toStdString();
}

// A queue set to reject jobs makes openport fail with a single box naming the port, and no number
// is taken.
TEST_P(LabelStreams, CupsQueueThatRefusesJobsIsNotReady) {
    if (printerName().isEmpty()) GTEST_SKIP() << "no CUPS queue";
    CupsQueue refusing(QStringLiteral("qdx-label-refuse-"), capture().uri());
    ASSERT_TRUE(refusing.ok());
    refusing.reject();
    home_.mapPort(QStringLiteral("LPT6"), QStringLiteral("cups:") + refusing.name());
    RecordingUi ui;
    int fno = 0;
    EXPECT_FALSE(openport(QStringLiteral("LPT6"), fno));
    EXPECT_EQ(fno, 0);
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_TRUE(ui.boxes().first().endsWith(QStringLiteral("連接埠無法使用:LPT6")));
}

// qdxcall reads one tab-separated call per line from stdin and answers in lines: openport gives
// "True" and then "piFNo=1", and the following calls use that number. CutLabel and the OpenDrawer
// call on number 7 answer with empty lines, and the file holds only the L90P35, ARGP35 and cut
// bytes.
TEST_P(LabelStreams, QdxcallKeepsTheFileNumberAcrossLines) {
    QProcessEnvironment env = qdxcallEnvironment();
    const QString input = QStringLiteral("frmL90.openport\tLPT3\n"
                                         "frmL90.L90P35\t1\t珍奶\t50\t大\t少冰\t1\t1001\t5\t2\tA1\n"
                                         "frmL90.ARGP35\t1\t珍奶\t50\t大\t少冰\t1\t1001\t5\t2\tA1\n"
                                         "frmL90.CutLabel\t1\n"
                                         "frmL90.OpenDrawer\t7\n"
                                         "ClosePortFile\t1\n");
    const RunResult run = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, env, input.toUtf8());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList out = QString::fromUtf8(run.out).split(QLatin1Char('\n'));
    const QStringList expected = {QStringLiteral("True"), QStringLiteral("piFNo=1"), QStringLiteral("True"), QStringLiteral("True"),
                                  QString(), QString(), QStringLiteral("True")};
    EXPECT_EQ(out.mid(0, expected.size()), expected) << run.out.toStdString() << run.err.toStdString();
    const TextLabelArgs a = expectedArgs();
    EXPECT_EQ(readAll(file_), l90p35Bytes(a) + argp35Bytes(a) + kCut);
}

// Instantiates the LabelStreams tests once for each database backend; the LabelStreamBytes tests
// use no database.
QDX_SCHEMA_DB_BACKENDS(LabelStreams);

} // namespace
