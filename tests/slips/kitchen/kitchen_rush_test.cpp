// Rush slips and kitchen-display strips on both databases: the routing of
// the hurried lines, the slip's texts, the rush mark, refused line lists;
// the kitchen-display strip's selection, rows, number and marks.
#include "slips/kitchen/kitchen_kds.h"
#include "slips/kitchen/kitchen_rush.h"

#include "data/connection.h"
#include "slips/kitchen/kitchen_form.h"
#include "slips/kitchen/kitchen_numbers.h"
#include "support/kitchen_fixture.h"
#include "support/test_home.h"

using namespace qdx;
using namespace qdxtest;

namespace {

// Rush fixture with helpers to add KPORT rows, to join RNos into a comma list and to read every
// line's Remark in RNo order.
class KitchenRush : public KitchenQueueTest {
protected:
    void addPort(const QString& port, const QString& type, const QString& name, const QString& list, const QString& item) {
        requireConnection().execute(
            QStringLiteral("INSERT INTO KPORT (KPort, KPortType, KPortName, PrintList, PrintItem) VALUES (?, ?, ?, ?, ?)"),
            {port, type, name, list, item});
    }
    QString rnoText(const QList<qint64>& rnos) const {
        QStringList s;
        for (qint64 r : rnos) s << QString::number(r);
        return s.join(QLatin1Char(','));
    }
    QStringList remarks() const {
        QStringList s;
        RecordSet rs = requireConnection().queryStatic(QStringLiteral("SELECT Remark FROM ORDERI ORDER BY RNo"));
        // NULL is shown as the text "NULL" so a missing remark can be told apart from an empty
        // one.
        for (; !rs.eof(); rs.moveNext()) s << (rs.isNull(QStringLiteral("Remark")) ? QStringLiteral("NULL") : rs.text(QStringLiteral("Remark")));
        return s;
    }
};

// Each case clears ORDERI and KPORT, blanks the four printer registry keys and then applies its
// own settings. It fires a rush on a fresh round and expects slips plus strips print jobs.
// Strip-only means PrintList empty with PrintItem "Y", which gives one strip per line; PrintList
// "N" still gives a slip. COM1 is sent to CPrinter, while lowercase com1 is looked up as a printer
// name and is not installed. A port row with an empty type logs an empty printer.
TEST_P(KitchenRush, RoutingCases) {
    const QString p = printerName();
    struct Case {
        const char* name;
        QList<KLine> lines;
        QStringList registry;   // key=value of QDX6/KP
        QList<QStringList> ports;   // KPORT rows
        int slips;
        int strips;
        const char* logged;     // a log line the case writes
        const char* itemLine;   // a text on the slip, nullptr: none checked
    };
    KLine k1{"牛肉麵"};
    KLine k1b{"炒飯", 2};
    KLine pk{"湯"};
    pk.kport = "PK";
    KLine fill{"滷肉"};
    // A 補單 line with refKPType "K" is routed to the PK registry printer, and the slip shows no **
    // item line for it.
    fill.kport = "補單";
    fill.refKPType = "K";
    KLine sep{"------"};
    KLine other{"青菜"};
    other.kport = "K9";
    const QStringList pkRegistry{QStringLiteral("KPrinterType=EPSON"), QStringLiteral("KPrinter=") + p, QStringLiteral("KPrintList=Y")};
    const Case cases[] = {
        {"port row", {k1, k1b}, {}, {{"K1", "EPSONTM", p, "Y", ""}}, 1, 0, nullptr, "  ** 炒飯 X 2  "},
        {"registry PK", {pk}, pkRegistry, {}, 1, 0, nullptr, "  ** 湯 X 1  "},
        {"補單 goes to PK, whose slip lists no 補單 line", {fill}, pkRegistry, {}, 1, 0, nullptr, nullptr},
        {"COM prints on CPrinter", {pk}, {"KPrinterType=EPSON", "KPrinter=COM1", "KPrintList=Y"}, {}, 0, 0, "KPortPrinter:CPrinter", nullptr},
        {"com is a printer name", {pk}, {"KPrinterType=EPSON", "KPrinter=com1", "KPrintList=Y"}, {}, 0, 0, "PrintFire:出單機未安裝", nullptr},
        {"PK without switches falls back to its port row", {pk}, {"KPrinterType=EPSON", "KPrinter=COM1"},
         {{"PK", "EPSONTM", p, "Y", "Y"}}, 1, 0, nullptr, "  ** 湯 X 1  "},
        {"strip-only port: red strips, no slip", {k1, k1b}, {}, {{"K1", "EPSONTM", p, "", "Y"}}, 0, 2, nullptr, nullptr},
        {"PrintList N is not strip-only", {k1, k1b}, {}, {{"K1", "EPSONTM", p, "N", "Y"}}, 1, 0, nullptr, nullptr},
        {"separator rows only", {sep, sep}, {}, {{"K1", "EPSONTM", p, "Y", ""}}, 0, 0, nullptr, nullptr},
        {"port without printer", {other}, {}, {{"K9", "", p, "Y", ""}}, 0, 0, "KPortPrinter:\r\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        requireConnection().execute(QStringLiteral("DELETE FROM ORDERI"));
        requireConnection().execute(QStringLiteral("DELETE FROM KPORT"));
        // The keys are blanked first so a previous case's registry settings cannot leak into this
        // one.
        for (const char* key : {"KPrinterType", "KPrinter", "KPrintList", "KPrintItem"}) setRegistry(QString::fromLatin1(key), QString());
        for (const QString& kv : c.registry) setRegistry(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
        for (const QStringList& r : c.ports) addPort(r[0], r[1], r[2], r[3], r[4]);
        const QList<qint64> rnos = addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), c.lines);
        const qsizetype dumpsBefore = dumps().size();
        const QString logBefore = logText();
        PrintKPFire(rnoText(rnos));
        const QStringList made = dumps().mid(dumpsBefore);
        ASSERT_EQ(made.size(), c.slips + c.strips) << logText().mid(logBefore.size()).toStdString();
        for (const QString& d : made) {
            const QStringList texts = dumpTexts(d);
            // Slips carry the table line; strips carry [FIRE] instead.
            if (c.slips) {
                EXPECT_TRUE(texts.contains(QStringLiteral(" 桌 號: A1-1")));
                if (c.itemLine) EXPECT_TRUE(texts.contains(QString::fromUtf8(c.itemLine))) << texts.join(QLatin1Char('\n')).toStdString();
                else if (QString::fromUtf8(c.name).startsWith(QStringLiteral("補單")))
                    EXPECT_FALSE(texts.join(QString()).contains(QStringLiteral("**")));
            } else {
                EXPECT_TRUE(texts.join(QString()).contains(QStringLiteral("[FIRE]"))) << texts.join(QLatin1Char('\n')).toStdString();
            }
        }
        if (c.logged) EXPECT_TRUE(logText().mid(logBefore.size()).contains(QString::fromUtf8(c.logged))) << logText().mid(logBefore.size()).toStdString();
        // Every line of the round is stamped "*>", even separators and lines that printed nothing,
        // and no case sets KSMark.
        for (const QString& r : remarks()) EXPECT_EQ(r, QStringLiteral("*>")) << "every hurried line gets the mark";
        EXPECT_EQ(count(QStringLiteral("SELECT * FROM ORDERI WHERE KSMark IS NOT NULL")), 0) << "rush strips mark nothing";
    }
}

// Two orders on one K1 port make a single red slip listing both lines. The rush prepends "*>" to
// an existing remark, giving "*>少辣". Firing line B2-1 again prepends a second mark: "*>*>".
TEST_P(KitchenRush, SlipTextsTwoOrdersOnOnePortAndTheMarkTwice) {
    addPort(QStringLiteral("K1"), QStringLiteral("EPSONTM"), printerName(), QStringLiteral("Y"), QString());
    QList<qint64> rnos = addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵", 1, "", 100, -1, "少辣"}});
    rnos += addRound(QStringLiteral("B2-1"), QString::fromLatin1(kTime), {{"炒飯", 2}});
    const qsizetype before = dumps().size();
    PrintKPFire(rnoText(rnos));
    ASSERT_EQ(dumps().size(), before + 1) << "one slip for the port";
    EXPECT_EQ(dumpTexts(lastDump()), (QStringList{QStringLiteral("<<  >>"), QStringLiteral(" 桌 號: A1-1"), QStringLiteral(" 人 員: QK"),
                                                  QStringLiteral(" 時 間: 12/14  12:34:56"), QStringLiteral("  ** 牛肉麵 X 1  少辣"),
                                                  QStringLiteral("  ** 炒飯 X 2  "), QStringLiteral("      ...<< A1-1 >>..."),
                                                  QStringLiteral("C")}));
    EXPECT_TRUE(lastDump().contains(QStringLiteral("8 cpi (RED)")));
    EXPECT_EQ(remarks(), (QStringList{QStringLiteral("*>少辣"), QStringLiteral("*>")}));
    PrintKPFire(QString::number(rnos[1]));
    EXPECT_EQ(remarks(), (QStringList{QStringLiteral("*>少辣"), QStringLiteral("*>*>")}));
}

// Lists with SQL text, an empty string, an empty item, a decimal or a negative number are refused.
// Nothing prints, the error names fmQDXPrintSlip_PrintKPFire, and the remarks stay NULL.
TEST_P(KitchenRush, ListsThatAreNotWholeNumbersAreRefused) {
    addPort(QStringLiteral("K1"), QStringLiteral("EPSONTM"), printerName(), QStringLiteral("Y"), QString());
    const QList<qint64> rnos = addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵"}, {"炒飯"}});
    const QString r = QString::number(rnos[0]);
    for (const QString& bad : {r + QStringLiteral(",2 OR 1=1"), QString(), r + QStringLiteral(",,") , QStringLiteral("1.5"),
                               QStringLiteral("-") + r, r + QStringLiteral(");DELETE FROM ORDERI;--")}) {
        SCOPED_TRACE(bad.toStdString());
        const qsizetype before = dumps().size();
        const QString errBefore = errText();
        PrintKPFire(bad);
        EXPECT_EQ(dumps().size(), before);
        EXPECT_TRUE(errText().mid(errBefore.size()).contains(QStringLiteral("fmQDXPrintSlip_PrintKPFire")));
        EXPECT_EQ(remarks(), (QStringList{QStringLiteral("NULL"), QStringLiteral("NULL")}));
    }
    // Blanks around each number are accepted, so both lines are marked.
    PrintKPFire(QStringLiteral(" ") + r + QStringLiteral(" , ") + QString::number(rnos[1]));
    EXPECT_EQ(remarks(), (QStringList{QStringLiteral("*>"), QStringLiteral("*>")})) << "blanks around numbers are fine";
}

// The kitchen-display tests reuse the rush fixture's helpers.
class KitchenKds : public KitchenRush {};

// a and b merge into one row of quantity 3 because their name and remark match. c prints alone,
// and the market-price line shows "-時價(350)". The deleted line prints 3 less its DelMark 2. The
// line already marked 0005, the zero-quantity line, the line with UpdDate set to FileDate and the
// K2 line are left off the strip and keep their marks.
TEST_P(KitchenKds, StripRowsNumberAndMarks) {
    KLine a{"牛肉麵", 1, "", 100, -1, "少辣"};
    KLine b{"牛肉麵", 2, "", 100, -1, "少辣"};
    KLine c{"牛肉麵", 1};
    KLine marked{"牛肉麵"};
    marked.ksMark = "0005";
    KLine zero{"牛肉麵", 0};
    KLine changed{"牛肉麵"};
    KLine market{"牛肉麵", 1, "", 350, -1, nullptr, "時價"};
    KLine deleted{"牛肉麵", 3, "", 100, -1, "去冰"};
    deleted.delMark = "2";
    KLine otherPort{"牛肉麵"};
    otherPort.kport = "K2";
    const QList<qint64> rnos = addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime),
                                        {a, b, c, marked, zero, changed, market, deleted, otherPort});
    requireConnection().execute(QStringLiteral("UPDATE ORDERI SET UpdDate = FileDate WHERE RNo = ?"), {rnos[5]});
    // The port's list series: the strip's number follows the list's.
    EXPECT_EQ(takeKitchenNumber(KitchenSeries::List, QStringLiteral("K1")), 1);

    QString ks = QStringLiteral("keep");
    const QString first = QString::number(rnos.first()), last = QString::number(rnos.last());
    // A reversed range (last before first) returns true but prints nothing and leaves ks
    // untouched.
    EXPECT_TRUE(PrintKDSitem(QStringLiteral("牛肉麵"), last, first, QStringLiteral("K1"), printerName(), {}, {}, ks));
    EXPECT_EQ(ks, QStringLiteral("keep")) << "range reversed";

    const qsizetype before = dumps().size();
    EXPECT_TRUE(PrintKDSitem(QStringLiteral("牛肉麵"), first, last, QStringLiteral("K1"), printerName(), {}, {}, ks));
    EXPECT_EQ(ks, QStringLiteral("0002"));
    ASSERT_EQ(dumps().size(), before + 1);
    const QStringList cells = dumpCells(lastDump());
    const QString all = cells.join(QLatin1Char('|'));
    EXPECT_TRUE(all.contains(QStringLiteral("牛肉麵|1"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("牛肉麵 [少辣]|3"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("牛肉麵-時價(350)|1"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("牛肉麵 [去冰]|1"))) << "less the DelMark count: " << all.toStdString();
    EXPECT_TRUE(dumpTexts(lastDump()).join(QString()).contains(QStringLiteral("K1  0002")));
    EXPECT_TRUE(dumpTexts(lastDump()).join(QString()).contains(QStringLiteral("  <2026/12/14> 共8項")));
    QStringList marks;
    RecordSet rs = requireConnection().queryStatic(QStringLiteral("SELECT KSMark FROM ORDERI ORDER BY RNo"));
    for (; !rs.eof(); rs.moveNext()) marks << rs.text(QStringLiteral("KSMark"));
    // The marks run in the order of the lines passed to addRound.
    EXPECT_EQ(marks, (QStringList{"0002", "0002", "0002", "0005", "", "", "0002", "0002", ""}));

    ks = QStringLiteral("keep");
    // Every line that qualified is now marked, so a repeat finds nothing and leaves ks as it was.
    EXPECT_TRUE(PrintKDSitem(QStringLiteral("牛肉麵"), first, last, QStringLiteral("K1"), printerName(), {}, {}, ks));
    EXPECT_EQ(ks, QStringLiteral("keep")) << "a second call prints nothing";
    EXPECT_EQ(dumps().size(), before + 1);
}

// An empty printer and an uninstalled printer each return false with their log lines. A range that
// is not a number returns false with an error. ks stays empty and no line is marked.
TEST_P(KitchenKds, PrinterChecksAndRefusedRanges) {
    const QList<qint64> rnos = addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵"}});
    const QString r = QString::number(rnos[0]);
    QString ks;
    EXPECT_FALSE(PrintKDSitem(QStringLiteral("牛肉麵"), r, r, QStringLiteral("K1"), QString(), {}, {}, ks));
    EXPECT_TRUE(logText().contains(QStringLiteral("廚房印表機設定錯誤(pvPrinter), 無法列印:")));
    EXPECT_FALSE(PrintKDSitem(QStringLiteral("牛肉麵"), r, r, QStringLiteral("K1"), QStringLiteral("qdx-none"), {}, {}, ks));
    EXPECT_TRUE(logText().contains(QStringLiteral("廚房印表機尚未安裝(pvPrinter), 無法列印:qdx-none")));
    EXPECT_FALSE(PrintKDSitem(QStringLiteral("牛肉麵"), QStringLiteral("0 OR 1=1"), r, QStringLiteral("K1"), printerName(), {}, {}, ks));
    EXPECT_TRUE(errText().contains(QStringLiteral("(PrintKDSitem)")));
    EXPECT_TRUE(ks.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM ORDERI WHERE KSMark IS NOT NULL")), 0);
}

TEST_P(KitchenKds, RefusedJobMarksNothing) {
    const QList<qint64> rnos = addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵"}});
    // A CUPS queue that rejects jobs. Its print fails, and ks and every KSMark stay as they were.
    CupsQueue refusing(QStringLiteral("qdx-kitchen-kds-refuse-"), capture().uri());
    ASSERT_TRUE(refusing.ok());
    refusing.reject();
    QString ks = QStringLiteral("keep");
    const QString r = QString::number(rnos[0]);
    EXPECT_FALSE(PrintKDSitem(QStringLiteral("牛肉麵"), r, r, QStringLiteral("K1"), refusing.name(), {}, {}, ks));
    EXPECT_EQ(ks, QStringLiteral("keep"));
    EXPECT_TRUE(errText().contains(QStringLiteral("(PrintKDSitem)"))) << errText().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM ORDERI WHERE KSMark IS NOT NULL")), 0);
}

// The three entries through qdxcall on the same database: the ESC/POS
// print, a rush and a kitchen-display strip with its number.
TEST_P(KitchenKds, QdxcallRunsTheEntries) {
    // qdxcall reads one tab-separated call per line from standard input ("-"). The ESC print takes
    // list number 1 for K1, so the display strip for 炒飯 gets "0002". Both lines are rushed, so
    // only 牛肉麵 ends with "*>" and no KSMark.
    QProcessEnvironment env = qdxcallEnvironment();
    addOrder({});
    const QList<qint64> rnos = addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵"}, {"炒飯"}});
    addPort(QStringLiteral("K1"), QStringLiteral("EPSONTM"), printerName(), QStringLiteral("Y"), QString());
    const QString r0 = QString::number(rnos[0]), r1 = QString::number(rnos[1]);
    const QString input = QStringLiteral("frmTMSlip.ESCKPort\tA1-1\t%1\tK1\t%2\tY\tN\n"
                                         "fmQDXPrintSlip.PrintKPFire\t%3\n"
                                         "frmTMSlip.PrintKDSitem\t炒飯\t%4\t%5\tK1\t%2\tY\tY\n")
                              .arg(QString::fromLatin1(kTime), printerName(), r0 + QLatin1Char(',') + r1, r0, r1);
    const qsizetype before = capture().jobs().size();
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, env, input.toUtf8());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList out = QString::fromUtf8(r.out).split(QLatin1Char('\n'));
    EXPECT_TRUE(out.contains(QStringLiteral("KPortSlipNo=1"))) << r.out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("pvKSMark=0002"))) << r.out.toStdString();
    // Three print jobs are expected: the ESC list, the rush slip and the display strip.
    EXPECT_TRUE(capture().waitForJobs(int(before) + 3));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM ORDERI WHERE Remark = '*>' AND KSMark IS NULL")), 1);
}

// Instantiates the rush and kitchen-display tests once per schema database backend.
QDX_SCHEMA_DB_BACKENDS(KitchenRush);
QDX_SCHEMA_DB_BACKENDS(KitchenKds);

} // namespace
