// The drawn packing slips on SQLite and PostgreSQL: the packing slip of an
// open order and the Q7 delivery slips from a grid, printed on a CUPS raw
// queue to the capture printer and read back from the trace dump.
#include "order_slip_fixture.h"

#include "data/params.h"
#include "platform/program_paths.h"
#include "slips/orders/packing_slip.h"

using namespace qdx;
using namespace qdxtest;

namespace {

// The fixture rows keep UTF-8 literals as const char*, and this turns them into QString without
// losing the Chinese text.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Adds order and line builders to OrderSlipTest, plus a wrapper around PrintPack that every test
// below goes through.
class PackSlip : public OrderSlipTest {
protected:
    void SetUp() override {
        OrderSlipTest::SetUp();
        // Stops when the base set-up failed or skipped, so no settings are written afterwards.
        if (HasFatalFailure() || IsSkipped()) return;
        // The packing slip prints on the test queue. chkNoBell "Y" keeps the bell mark out of
        // slips unless a test changes it.
        kp("PackPrinter", queue_);
        kp("chkNoBell", QStringLiteral("Y"));
    }
    void TearDown() override {
        // Clears the executable path that PreviewOnlyInTheOrderingProgram sets, so later tests do
        // not run as the ordering program.
        setExecutablePath(QString());
        OrderSlipTest::TearDown();
    }

    // Every header gets the same order date and round 1. A null remark or bill time is stored as
    // an empty string, the same value the tests later write with UPDATE ... = ''.
    void header(const QString& pid, const QString& tblName, int area, int tbl, double guests = 0, const QString& remark = QString(),
                const QString& billTime = QString(), const QString& user = QStringLiteral("cash1")) {
        exec(QStringLiteral("INSERT INTO ORDERH (OrderPID, OrderDate, AreaNo, TblNo, TblName, TblSeq, CustTotal, Remark, BillTime, UserID)"
                            " VALUES (?, '2026-12-14 10:00:00', ?, ?, ?, 1, ?, ?, ?, ?)"),
             {pid, area, tbl, tblName, guests, remark.isNull() ? QStringLiteral("") : remark,
              billTime.isNull() ? QStringLiteral("") : billTime, user});
    }
    // Brace initialisers fill the fields in this order: name, type, qty, amt, serv, remark, cap,
    // time, user. For example, {"紅茶", "", 1, 30, "", "外帶少冰", "大"} sets the remark and the caption.
    struct PLine {
        const char* name;
        const char* type = "";
        double qty = 1;
        double amt = 100;
        const char* serv = "";
        const char* remark = "";
        const char* cap = "";
        const char* time = "10:05:33";
        const char* user = "amy";
    };
    // listNo_ keeps counting across every order in a test, so list numbers never repeat. The unit
    // price is amt / qty, e.g. 240 / 2 = 120, and becomes 0 when qty is 0 to avoid dividing by
    // zero.
    void packLines(const QString& pid, std::initializer_list<PLine> rows) {
        for (const PLine& l : rows) {
            ++listNo_;
            exec(QStringLiteral("INSERT INTO ORDERI (OrderPID, OrderDate, OrderTime, TblName, ListNo, ItemName, ItemType, Qty, Price, Amt,"
                                " PriceCap, Remark, ServType, OrderUserID) VALUES (?, '2026-12-14 10:00:00', ?, 'T', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {pid, s(l.time), listNo_, s(l.name), s(l.type), l.qty, l.qty == 0 ? 0 : l.amt / l.qty, l.amt, s(l.cap), s(l.remark),
                  s(l.serv), s(l.user)});
        }
    }
    // Returns what PrintPack returns, which is false when there is nothing to pack or printing
    // fails.
    bool pack(const QString& tbl, const QString& seq, const QString& time = QStringLiteral("10:05:33"), bool preview = false) {
        PackSlipArgs a;
        a.tblName = tbl;
        a.tblSeq = seq;
        a.orderTime = time;
        a.preview = preview;
        return PrintPack(*form_, a);
    }
    // has() needs a whole dumped item line to match exactly; items() only joins them for failure
    // messages.
    bool has(const QString& item) { return lastItems().contains(item); }
    QString items() { return lastItems().join(QLatin1Char('\n')); }
    // A take-away order in area 90, table 1, with 2 guests. Its lines cover a set (S1), a set part
    // (S2), an add-on (A1), a name starting with ^, a caption with a remark, and a remark alone.
    void takeAwayOrder() {
        header(s("外帶1-1"), s("外帶1"), 90, 1, 2);
        packLines(s("外帶1-1"), {{"雞腿便當", "S1", 2, 240},
                                 {"滷蛋", "S2", 2, 0},
                                 {"加飯", "A1", 1, 10},
                                 {"^內部", "", 1, 0},
                                 {"紅茶", "", 1, 30, "", "外帶少冰", "大"},
                                 {"綠茶", "", 1, 25, "", "外帶"}});
    }
};

} // namespace

TEST_P(PackSlip, TakeAwayOrderPacksEveryLine) {
    takeAwayOrder();
    ASSERT_TRUE(pack(s("外帶1"), QStringLiteral("1"))) << qPrintable(errText() + logText());
    // The whole dump must also match the stored golden text "take_away".
    EXPECT_TRUE(matchesGoldenText(QStringLiteral("packing_slip"), QStringLiteral("take_away"), lastDump()));
    const QString it = items();
    EXPECT_TRUE(has(s("text size=14 bold=0 \"  <打包單>   \""))) << qPrintable(it);
    EXPECT_TRUE(has(s("text size=18 bold=1 \"外帶1 - 1\"")));
    EXPECT_TRUE(has(s("text size=12 bold=0 \"點單:10:05  人員:amy   \"")));
    EXPECT_TRUE(has(s("text size=12 bold=0 \"  客數:2\"")));
    // Item rows at 12 points, like their column head.
    EXPECT_TRUE(has(s("row size=12 cols=\"<2700|>900\" cells=\"      品名|數量\"")));
    EXPECT_TRUE(has(s("row size=12 cols=\"<2700|>900\" cells=\"雞腿便當|2\"")));
    EXPECT_TRUE(has(s("row size=12 cols=\"<2700|>900\" cells=\" -滷蛋|2\"")));
    EXPECT_TRUE(has(s("row size=12 cols=\"<2700|>900\" cells=\" (加飯)|1\"")));
    // The caption joins the name with "-". From the remark "外帶少冰", "外帶" is dropped and the rest
    // goes in brackets.
    EXPECT_TRUE(has(s("row size=12 cols=\"<2700|>900\" cells=\"紅茶-大 [少冰]|1\"")));
    EXPECT_TRUE(has(s("row size=12 cols=\"<2700|>900\" cells=\"綠茶|1\"")));
    EXPECT_FALSE(it.contains(s("內部"))) << "names beginning ^ are left out";
    // Five lines; the add-on is not in the quantity.
    EXPECT_TRUE(has(s("text size=14 bold=0 \"03/04 12:34 <共5項, 6份> \"")));
    // Exactly one job reached the capture printer.
    EXPECT_EQ(kit().printedJobs(1).size(), 1);
}

// At a dine-in table only lines whose service type is 外賣 or 外帶 are packed, so the plain 牛肉麵 line
// is left out.
TEST_P(PackSlip, DineInPacksOnlyTakeAwayLines) {
    header(QStringLiteral("12-3"), QStringLiteral("12"), 1, 12);
    packLines(QStringLiteral("12-3"), {{"牛肉麵"}, {"排骨飯", "", 1, 90, "外賣"}, {"紅茶", "", 1, 30, "外帶"}});
    header(QStringLiteral("14-1"), QStringLiteral("14"), 1, 14);
    packLines(QStringLiteral("14-1"), {{"牛肉麵"}});
    // Table number 0 is a take-away order whatever its area.
    header(QStringLiteral("0-1"), QStringLiteral("0"), 1, 0);
    packLines(QStringLiteral("0-1"), {{"牛肉麵"}});

    ASSERT_TRUE(pack(QStringLiteral("12"), QStringLiteral("3")));
    const QString it = items();
    EXPECT_FALSE(it.contains(s("牛肉麵"))) << qPrintable(it);
    EXPECT_TRUE(it.contains(s("cells=\"排骨飯|1\"")));
    EXPECT_TRUE(it.contains(s("cells=\"紅茶|1\"")));

    kit().clearDumps();
    // Table 14 has only a dine-in line: the result is false, with no dump and no log line.
    EXPECT_FALSE(pack(QStringLiteral("14"), QStringLiteral("1"))) << "nothing to pack";
    EXPECT_TRUE(kit().dumps().isEmpty());
    EXPECT_TRUE(logText().isEmpty()) << qPrintable(logText());
    // No line of the order was taken at 09:00:00, so that round has nothing to pack.
    EXPECT_FALSE(pack(QStringLiteral("14"), QStringLiteral("1"), QStringLiteral("09:00:00"))) << "no such round";
    // At table 0 the plain line is packed even though the area is 1.
    ASSERT_TRUE(pack(QStringLiteral("0"), QStringLiteral("1")));
    EXPECT_TRUE(lastDump().contains(s("牛肉麵")));

    // Table 99 has no order; the call answers false without writing an error record.
    EXPECT_FALSE(pack(QStringLiteral("99"), QStringLiteral("1"))) << "no open order";
    EXPECT_TRUE(errText().isEmpty()) << qPrintable(errText());
}

// PrintPackOption "1" packs only delivery tables. Table 12 is refused with a log line and no dump,
// while 外送5 prints.
TEST_P(PackSlip, DeliveryOnlyOptionSkipsOtherTables) {
    kit().setParam(QStringLiteral("PrintPackOption"), QStringLiteral("1"));
    header(QStringLiteral("12-1"), QStringLiteral("12"), 1, 12);
    packLines(QStringLiteral("12-1"), {{"紅茶", "", 1, 30, "外帶"}});
    header(s("外送5-1"), s("外送5"), 1, 5);
    packLines(s("外送5-1"), {{"紅茶", "", 1, 30, "外送"}});

    EXPECT_FALSE(pack(QStringLiteral("12"), QStringLiteral("1")));
    EXPECT_TRUE(logText().contains(s("只印外送桌:12"))) << qPrintable(logText());
    EXPECT_TRUE(kit().dumps().isEmpty());
    EXPECT_TRUE(pack(s("外送5"), QStringLiteral("1")));
}

TEST_P(PackSlip, TitleTableLineStaffAndBracket) {
    header(s("外帶2-4"), s("外帶2"), 90, 2, 0, QStringLiteral("C77"), QString(), QStringLiteral("boss"));
    packLines(s("外帶2-4"), {{"紅茶", "", 1, 30, "", "", "", "10:05:33", "amy"}});
    // Each case sets the header parameter, the hide mark and the bill time, then expects four text
    // lines: title, table, staff and bracket.
    const struct {
        const char* headerParam;
        const char* hide;
        const char* time;
        const char* billTime;
        const char* title;
        const char* table;
        const char* staff;
        const char* bracket;
    } cases[] = {
        {"", "N", "10:05:33", "", "  <打包單>   ", "外帶2 - 4", "點單:10:05  人員:amy   ", "  [C77]"},
        {"好味外帶", "P", "10:05:33", "", "  好味外帶", "外帶2", "點單:10:05  人員:amy   ", "  [C77]"},
        // A repeat print names the order's user and the time of printing.
        {"", "N", "", "12:01", "  <打包單>   ", "外帶2 - 4", "補印:12:34  人員:boss  ", "  [12:01]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        kit().setParam(QStringLiteral("PrintPackHeader"), s(c.headerParam));
        // HideTimeMark is a global from data/params.h. The second case changes both it and the
        // header, so the custom title and the table name without its round are checked together.
        HideTimeMark = QString::fromLatin1(c.hide);
        // The UPDATE has no WHERE because this test holds only the one order.
        exec(QStringLiteral("UPDATE ORDERH SET BillTime = ?"), {s(c.billTime)});
        ASSERT_TRUE(pack(s("外帶2"), QStringLiteral("4"), s(c.time)));
        EXPECT_TRUE(has(QStringLiteral("text size=14 bold=0 \"%1\"").arg(s(c.title)))) << qPrintable(items());
        EXPECT_TRUE(has(QStringLiteral("text size=18 bold=1 \"%1\"").arg(s(c.table))));
        EXPECT_TRUE(has(QStringLiteral("text size=12 bold=0 \"%1\"").arg(s(c.staff))));
        EXPECT_TRUE(has(QStringLiteral("text size=14 bold=0 \"%1\"").arg(s(c.bracket))));
    }
    exec(QStringLiteral("UPDATE ORDERH SET BillTime = '', Remark = ''"));
    ASSERT_TRUE(pack(s("外帶2"), QStringLiteral("4")));
    // With both the bill time and the remark empty, no bracket line is drawn at all.
    EXPECT_FALSE(lastDump().contains(QStringLiteral("  ["))) << "no bracket without bill time or remark";
}

TEST_P(PackSlip, AmountRowRoundingAndEdition) {
    header(s("外帶3-1"), s("外帶3"), 90, 3);
    packLines(s("外帶3-1"), {{"紅茶", "", 1, 49.5}, {"綠茶", "", 1, 50}});
    const struct {
        const char* total;
        const char* app;
        const char* mode;
        const char* fmt;
        const char* row;   // empty: no amount row
    } cases[] = {
        {"", "", "1", "#,##0", ""},
        {"Y", "", "2", "#,##0", "點單金額:|100元"},
        {"Y", "", "1", "#,##0", "點單金額:|99元"},
        {"Y", "", "1", "#,##0.0", "點單金額:|99.5元"},
        {"Y", "DASK", "2", "#,##0", ""},
    };
    // The two lines add up to 49.5 + 50 = 99.5. Mode 2 prints 100; mode 1 prints 99 with "#,##0"
    // and 99.5 with "#,##0.0". An empty total flag or the DASK edition leaves the row out.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.total) + c.app + c.mode + c.fmt);
        kp("chkPrintOrderTotal", s(c.total));
        CustApp = s(c.app);
        CalAmtMode = s(c.mode);
        AmtFmt = s(c.fmt);
        ASSERT_TRUE(pack(s("外帶3"), QStringLiteral("1")));
        QStringList rows;
        // The amount row is the only item laid out with the column spec ">1800|<1600".
        for (const QString& i : lastItems())
            if (i.contains(QStringLiteral(">1800|<1600"))) rows << i;
        if (*c.row)
            EXPECT_EQ(rows, QStringList{QStringLiteral("row size=12 cols=\">1800|<1600\" cells=\"%1\"").arg(s(c.row))});
        else
            EXPECT_TRUE(rows.isEmpty()) << qPrintable(rows.join(QLatin1Char('\n')));
    }
}

TEST_P(PackSlip, DeliveryCustomerByNameOrByNumber) {
    kit().setParam(QStringLiteral("PrintPackAddr"), QStringLiteral("y"));
    // C01 has only a mobile number and two address parts. C02 has only Tel1 and the first address
    // part.
    exec(QStringLiteral("INSERT INTO CUST (CustNO, CustName, Tel1, Mobile, BillAddr1, BillAddr2, Remark1) VALUES"
                        " ('C01', ?, '', '0912000111', ?, ?, ?), ('C02', ?, '02-2222', '', ?, '', '')"),
         {s("王先生"), s("台北市"), s("中山路1號"), s("按電鈴"), s("李小姐"), s("新北市")});
    // In area 91 the table name is the customer name, so 王先生 is found by name. The phone line
    // falls back to the mobile number because Tel1 is empty.
    header(s("王先生-1"), s("王先生"), 91, 1);
    packLines(s("王先生-1"), {{"便當"}});
    // A delivery table in area 1 finds its customer through the number in the order remark. As the
    // cases show, the phone line then prints the number, C02.
    header(s("外送3-1"), s("外送3"), 1, 3, 0, QStringLiteral("C02"));
    packLines(s("外送3-1"), {{"便當", "", 1, 100, "外送"}});
    // Area 91 without a customer of that name falls back to the number.
    header(s("陳先生-1"), s("陳先生"), 91, 2, 0, QStringLiteral("C02"));
    packLines(s("陳先生-1"), {{"便當"}});
    // C99 matches no customer, so the block keeps its labels with empty values.
    header(s("外送4-1"), s("外送4"), 1, 4, 0, QStringLiteral("C99"));
    packLines(s("外送4-1"), {{"便當", "", 1, 100, "外送"}});

    const struct {
        const char* table;
        QStringList block;
    } cases[] = {
        {"王先生", {s("客戶：王先生"), s("電話：0912000111"), s("地址：台北市 中山路1號"), s("備註：按電鈴")}},
        {"外送3", {s("客戶：李小姐"), s("電話：C02"), s("地址：新北市 "), s("備註：")}},
        {"陳先生", {s("客戶：李小姐"), s("電話：C02"), s("地址：新北市 "), s("備註：")}},
        {"外送4", {s("客戶："), s("電話："), s("地址： "), s("備註：")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        ASSERT_TRUE(pack(s(c.table), QStringLiteral("1"))) << qPrintable(errText());
        const QStringList it = lastItems();
        // Finds the block by its customer line; the next three items must be the phone, address
        // and remark lines in that order. The address joins both parts with a space, which leaves
        // "新北市 " when the second part is empty.
        const qsizetype at = it.indexOf(QStringLiteral("text size=14 bold=0 \"%1\"").arg(c.block.at(0)));
        ASSERT_GE(at, 0) << qPrintable(it.join(QLatin1Char('\n')));
        for (int i = 1; i < 4; ++i) EXPECT_EQ(it.value(at + i), QStringLiteral("text size=14 bold=0 \"%1\"").arg(c.block.at(i)));
    }
    kit().setParam(QStringLiteral("PrintPackAddr"), QStringLiteral("N"));
    ASSERT_TRUE(pack(s("王先生"), QStringLiteral("1")));
    // "N" switches the block off, while the lower-case "y" at the start was enough to switch it
    // on.
    EXPECT_FALSE(lastDump().contains(s("客戶："))) << "the block is switched off";
}

TEST_P(PackSlip, BellQrCodeAndTheRawJob) {
    takeAwayOrder();
    const struct {
        const char* noBell;
        bool rings;
    } bells[] = {{"Y", false}, {"y", true}, {"", true}};
    for (const auto& b : bells) {
        SCOPED_TRACE(b.noBell);
        kp("chkNoBell", s(b.noBell));
        ASSERT_TRUE(pack(s("外帶1"), QStringLiteral("1")));
        // The bell appears in the dump as a "C" drawn in the control font.
        EXPECT_EQ(lastDump().contains(QStringLiteral("font=\"control\" size=10 bold=0 align=L \"C\"")), b.rings) << qPrintable(lastDump());
    }
    ASSERT_TRUE(kit().waitPrinterIdle());
    // Records how many jobs the capture printer holds after the three drawn prints, so the ESC/POS
    // job can be picked out as the next one.
    const int before = int(kit().printedJobs(3).size());
    // Drawn only: a PDF job, the bell drawing nothing.
    EXPECT_TRUE(kit().printedJobs(3).last().startsWith("%PDF"));

    // The QR code goes first as raw blocks; the job is then ESC/POS: the
    // blocks, the drawing as raster, and the bell last.
    kit().setParam(QStringLiteral("PrintPackQRCode"), QStringLiteral(" https://qdx.tw/p "));
    kit().setParam(QStringLiteral("PrintPackQRCodeText"), s("掃描加入"));
    kp("BellCommand", QStringLiteral("1B 42 02 02"));
    // Setting the QR code switches the job from a drawn PDF to raw bytes, with the QR blocks
    // placed ahead of the drawing.
    ASSERT_TRUE(pack(s("外帶1"), QStringLiteral("1")));
    const QStringList lines = lastDump().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    qsizetype firstDrawn = -1, lastRaw = -1;
    // Starts at index 1 so the first dump line is skipped. It tracks the index of the last raw
    // block and of the first drawn line.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines.at(i).startsWith(QLatin1String("p1 raw "))) lastRaw = i;
        else if (firstDrawn < 0) firstDrawn = i;
    }
    EXPECT_EQ(lines.value(1), QStringLiteral("p1 raw n=3 hex=\"1B 61 01\""));
    // A first drawn line after index 3 means at least three raw blocks lead the slip.
    EXPECT_GT(firstDrawn, 3);
    EXPECT_LT(lastRaw, firstDrawn);
    const QList<QByteArray> jobs = kit().printedJobs(before + 1);
    ASSERT_EQ(jobs.size(), before + 1);
    // The job opens with the same three bytes as the first raw block in the dump, followed by the
    // bytes of the next block.
    EXPECT_TRUE(jobs.last().startsWith(QByteArray("\x1B\x61\x01\x1D\x28\x6B\x03\x00\x31\x43\x07", 11)));
    EXPECT_TRUE(jobs.last().contains(QByteArray("\x1D\x76\x30\x00", 4))) << "the drawing as raster";
    EXPECT_TRUE(jobs.last().endsWith(QByteArray("\x1B\x42\x02\x02", 4))) << "the bell command ends the job";
}

// Preview is honoured only when the executable is the ordering program; anywhere else the slip
// prints at once.
TEST_P(PackSlip, PreviewOnlyInTheOrderingProgram) {
    takeAwayOrder();
    ASSERT_TRUE(pack(s("外帶1"), QStringLiteral("1"), QStringLiteral("10:05:33"), true));
    EXPECT_FALSE(form_->view().Preview()) << "another program prints at once";
    EXPECT_EQ(kit().printedJobs(1).size(), 1);

    // Under this executable path the slip is taken to run inside the ordering program.
    setExecutablePath(QStringLiteral("/opt/qdx/VI0001"));
    ASSERT_TRUE(pack(s("外帶1"), QStringLiteral("1"), QStringLiteral("10:05:33"), true));
    EXPECT_TRUE(form_->view().Preview());
    ASSERT_TRUE(kit().waitPrinterIdle());
    EXPECT_EQ(kit().printedJobs(1).size(), 1) << "the preview sends no job";
    // The preview is written as a PDF into the trace directory instead of being sent to a printer.
    EXPECT_TRUE(QDir(kit().traceDir()).entryList({QStringLiteral("preview-*.pdf")}).size() == 1);
    ASSERT_TRUE(pack(s("外帶1"), QStringLiteral("1"), QStringLiteral("10:05:33"), false));
    EXPECT_FALSE(form_->view().Preview());
}

// An unknown PackPrinter makes PrintPack answer false and leaves an error record naming
// frmTM88II_PrintPack.
TEST_P(PackSlip, PrinterThatFailsGivesFalseAndAnErrorRecord) {
    takeAwayOrder();
    kp("PackPrinter", QStringLiteral("no-such-printer"));
    EXPECT_FALSE(pack(s("外帶1"), QStringLiteral("1")));
    EXPECT_TRUE(errText().contains(QStringLiteral("frmTM88II_PrintPack"))) << qPrintable(errText());
    // A given printer that is installed wins over the setting.
    PackSlipArgs a;
    a.tblName = s("外帶1");
    a.tblSeq = QStringLiteral("1");
    a.orderTime = QStringLiteral("10:05:33");
    // An installed printer given in the arguments is used instead of the PackPrinter setting, and
    // becomes the view's device name.
    a.printer = queue_;
    EXPECT_TRUE(PrintPack(*form_, a));
    EXPECT_EQ(form_->view().DeviceName(), queue_);
}

// --- the Q7 delivery slips from a grid ---

namespace {

// Adds three orders and one customer to the PackSlip set-up for the grid-based delivery slips.
class GridPackSlip : public PackSlip {
protected:
    void SetUp() override {
        PackSlip::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        header(s("外帶7-1"), s("外帶7"), 1, 7);
        header(QStringLiteral("A1-1"), QStringLiteral("A1"), 1, 1);
        // Area 95, table 0. Unlike PrintPack, the grid slips print nothing for table number 0.
        header(s("外送0-1"), s("外送0"), 95, 0);
        exec(QStringLiteral("INSERT INTO CUST (CustNO, CustName, BillAddr1, BillAddr2, Remark1) VALUES ('C01', ?, ?, ?, ?)"),
             {s("王先生"), s("台北市"), s("中山路1號"), s("按電鈴")});
        // Eleven columns, as in the grid file. Row 0 is left empty, so row() starts filling at row
        // 1.
        grid_.SetColumnCount(11);
        grid_.SetRowCount(1);
    }
    // name, caption, quantity text, amount, unit price, type, remark
    void row(const char* name, const char* cap, const char* qty, const char* amt, const char* price, const char* type,
             const char* remark = "") {
        const int r = grid_.RowCount();
        grid_.SetRowCount(r + 1);
        // Pairs each cell with its column; the mapping follows the column comment above.
        const std::pair<int, const char*> cells[] = {{1, name}, {2, cap}, {3, qty}, {4, amt}, {5, price}, {7, type}, {10, remark}};
        for (const auto& [c, v] : cells) grid_.SetCellText(r, c, s(v));
    }
    // A caption with a remark, a set part (S2), an add-on (A1), a separator row, a DS line and a
    // set (S1).
    void drinks() {
        row("珍奶", "大", "2", "90", "45", "", "大@");
        row("折扣", "", "1", "-10", "-10", "S2");
        row("加珍珠", "", "1", "10", "10", "A1");
        row("------", "", "", "", "", "");
        row("綠茶", "", "1", "30", "30", "DS");
        row("套餐", "", "1", "100", "100", "S1");
    }
    Grid grid_;
};

} // namespace

TEST_P(GridPackSlip, CountsStrawsAndRowsOn80mm) {
    drinks();
    // The Q7 edition adds the straw counts under the item list.
    CustApp = QStringLiteral("Q7");
    PrintPackMimo(*form_, QStringLiteral("W0012"), s("外帶7"), queue_, QString(), grid_);
    // The dump must also match the stored golden text "grid_80mm".
    EXPECT_TRUE(matchesGoldenText(QStringLiteral("packing_slip"), QStringLiteral("grid_80mm"), lastDump()));
    const QString it = items();
    EXPECT_TRUE(has(s("text size=14 bold=0 \" << 外送單 >>\""))) << qPrintable(it);
    EXPECT_TRUE(has(s("text size=12 bold=0 \" 日期單號: W0012\"")));
    EXPECT_TRUE(has(s("text size=12 bold=0 \" 印單時間: 2026/03/04  12:34:56\"")));
    EXPECT_TRUE(has(s("row size=12 cols=\"<2250|^700|>700\" cells=\"      品名|數量|金額\"")));
    // Item rows print at 13 points under a 12-point heading; a remark gets its own full-width row.
    EXPECT_TRUE(has(s("row size=13 cols=\"<2250|^700|>700\" cells=\"珍奶-大|2|90\"")));
    EXPECT_TRUE(has(s("row size=13 cols=\"<3680\" cells=\" -> 大@\"")));
    EXPECT_TRUE(has(s("row size=13 cols=\"<2250|^700|>700\" cells=\" -折扣|1|-10\"")));
    EXPECT_TRUE(has(s("row size=13 cols=\"<2250|^700|>700\" cells=\" (加珍珠)|1|10\"")));
    EXPECT_TRUE(has(QStringLiteral("line x=140 x2=3200"))) << "the separator row";
    EXPECT_TRUE(has(QStringLiteral("line x=140 x2=3690"))) << "rules end 3600 past the margin";
    // 4 priced lines; 2 + 1 + 1 cups, 3 of them with big straws; 220 in all.
    EXPECT_TRUE(has(s("text size=12 bold=0 \" <大吸管:3 , 小吸管:1>\"")));
    // 90 − 10 + 10 + 30 + 100 = 220.
    EXPECT_TRUE(has(s("text size=12 bold=0 \" <共4項,合計220元> 數量：4\"")));
    // The customer block, empty without a customer number.
    EXPECT_TRUE(has(s("text size=12 bold=0 \"客戶：\"")));
    EXPECT_TRUE(has(s("text size=12 bold=0 \"地址：\"")));
    // The job carries the slip's own name.
    EXPECT_EQ(form_->view().JobName(), s("外送單"));
    EXPECT_EQ(kit().printedJobs(1).size(), 1);
}

// On 58 mm paper the rows shrink to 10 points and the quantity heading to "數". Outside Q7 there is
// no straw line. Customer C01 fills the block, with its address parts joined without a space.
TEST_P(GridPackSlip, NarrowPaperCustomerAndNoStrawsOutsideQ7) {
    drinks();
    CustApp = QStringLiteral("Q6");
    PrintPackMimo_58mm(*form_, QStringLiteral("W0013"), s("外帶7"), queue_, QStringLiteral("C01"), grid_);
    const QString it = items();
    EXPECT_TRUE(has(s("text size=13 bold=0 \" << 外送單 >>\""))) << qPrintable(it);
    EXPECT_TRUE(has(s("row size=10 cols=\"<1610|^490|>660\" cells=\"      品名|數|金額\"")));
    EXPECT_TRUE(has(s("row size=10 cols=\"<1610|^490|>660\" cells=\"珍奶-大|2|90\"")));
    EXPECT_TRUE(has(QStringLiteral("line x=140 x2=2800"))) << "rules end at 2800";
    EXPECT_TRUE(has(QStringLiteral("line x=140 x2=3200")));
    EXPECT_FALSE(it.contains(s("吸管")));
    EXPECT_TRUE(has(s("text size=10 bold=0 \"客戶：王先生\"")));
    EXPECT_TRUE(has(s("text size=10 bold=0 \"電話：C01\"")));
    EXPECT_TRUE(has(s("text size=10 bold=0 \"地址：台北市中山路1號\"")));
    EXPECT_TRUE(has(s("text size=10 bold=0 \"備註：按電鈴\"")));
}

TEST_P(GridPackSlip, HeadingsOnlyAreaCheckAndMissingPrinter) {
    // An empty grid still prints the slip with zero counts and an empty customer block.
    PrintPackMimo(*form_, QStringLiteral("W1"), s("外帶7"), queue_, QString(), grid_);
    EXPECT_TRUE(has(s("text size=12 bold=0 \" <共0項,合計0元> 數量：0\""))) << qPrintable(items());
    EXPECT_TRUE(has(s("text size=12 bold=0 \"備註：\"")));

    // A dine-in table, an unknown table and a table number 0 print nothing.
    kit().clearDumps();
    // The dine-in table A1, the unknown table Z9 and table number 0 print nothing on either width
    // and log nothing.
    for (const QString& table : {QStringLiteral("A1"), QStringLiteral("Z9"), s("外送0")}) {
        PrintPackMimo(*form_, QStringLiteral("W1"), table, queue_, QString(), grid_);
        PrintPackMimo_58mm(*form_, QStringLiteral("W1"), table, queue_, QString(), grid_);
    }
    EXPECT_TRUE(kit().dumps().isEmpty());
    EXPECT_TRUE(logText().isEmpty()) << qPrintable(logText());

    // A printer that is not installed is logged; the slip goes to the
    // control's device.
    PrintPackMimo(*form_, QStringLiteral("W1"), s("外帶7"), queue_, QString(), grid_);
    // The uninstalled printer is logged with the routine name, and the slip still prints. Both
    // calls therefore give two dumps and two jobs.
    PrintPackMimo_58mm(*form_, QStringLiteral("W1"), s("外帶7"), QStringLiteral("nope"), QString(), grid_);
    EXPECT_TRUE(logText().contains(s("PrintPackMimo_58mm=>出單機未安裝:nope"))) << qPrintable(logText());
    EXPECT_EQ(kit().dumps().size(), 2);
    EXPECT_EQ(kit().printedJobs(2).size(), 2);
}

// Instantiates each parameterized fixture for the layout backends the macro lists.
QDX_LAYOUT_BACKENDS(PackSlip);
QDX_LAYOUT_BACKENDS(GridPackSlip);
