// Printer control bytes in data never reach the printer as commands. Every
// ESC/POS slip on a port or in a RAW job is printed twice on the suite's
// schema (SQLite and PostgreSQL): once from rows whose texts carry ESC i,
// ESC p, ESC @, ESC d n, GS V, NUL, a bare LF and DEL, once from the same
// rows with those bytes written as blanks. The two streams must be the
// same bytes: no command the layout did not write, no Big5 character lost.
#include "devices/escpos_writer.h"
#include "slips/checks/check_escpos.h"
#include "slips/checks/check_escpos_entry.h"
#include "slips/checks/check_port.h"
#include "slips/kitchen/label_streams.h"
#include "slips/kitchen/port_kitchen_slips.h"
#include "slips/orders/port_order_slips.h"
#include "slips/port_slip_fixture.h"
#include "support/check_fixture.h"

#include <functional>

using namespace qdx;
using namespace qdxtest;

namespace {

QString bytes(const char* hex) { return QString::fromLatin1(QByteArray::fromHex(hex)); }

// Every sequence a hostile row carries, in each of its texts. PostgreSQL
// text cannot hold NUL, so its rows carry the others only.
QString controls(bool withNul) {
    QString c = bytes("1B6901") + bytes("1B70301978") + bytes("1B40") + bytes("1B6409") + bytes("1D564103") +
                QStringLiteral("\n") + bytes("7F") + bytes("0D07");
    if (withNul) c += QChar(0) + bytes("1D5600");
    return c;
}

QString blanked(QString t) {
    for (QChar& c : t)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char(' ');
    return t;
}

// The texts of one run: hostile, or the same with blanks.
struct Texts {
    bool hostile = true;
    bool withNul = true;
    // "功" and "許" end in 5C, "|" in bytes.
    QString operator()(const char* base) const {
        const QString c = controls(withNul);
        return QString::fromUtf8(base) + (hostile ? c : blanked(c)) + QStringLiteral("功許");
    }
};

// A stream holds no ESC/POS command byte of the data: the clean twin's
// stream, and the Big5 of the texts is in it.
void expectSameStream(const QByteArray& hostile, const QByteArray& clean, const char* layout,
                      const QString& big5 = QStringLiteral("功許")) {
    SCOPED_TRACE(layout);
    ASSERT_FALSE(clean.isEmpty());
    EXPECT_EQ(hostile.toHex(' '), clean.toHex(' '));
    EXPECT_TRUE(clean.contains(toCp950(big5).raw()));
}

TEST(EscPosDataText, ControlBytesBecomeBlanksAndBig5StaysWhole) {
    const QString name = QStringLiteral("功") + bytes("1B6901") + QStringLiteral("許|") + bytes("7F") + QChar(0);
    const QByteArray expected = toCp950(QStringLiteral("功")).raw() + " i " + toCp950(QStringLiteral("許|")).raw() + "  ";
    EXPECT_EQ(escPosText(name).raw().toHex(' '), expected.toHex(' '));

    // Each text road of the writer: text, line (both line ends), column
    // fields; only the line end and the named commands are control bytes.
    QByteArray out;
    EscPosWriter w(out);
    w.text(name).line(name).line(toCp950(name), LineEnd::Lf).line(ColumnLine().left(name, 12).right(name, 12)).cut();
    QByteArray want = expected + expected + "\r\n" + expected + "\n";
    want += expected + "  " + "  " + expected + "\r\n";
    want += QByteArray::fromHex("1B6901");
    EXPECT_EQ(out.toHex(' '), want.toHex(' '));

    // The bytes of a slip file or a shop's template file stay as written.
    QByteArray verbatim;
    EscPosWriter(verbatim).rawLine(QByteArray::fromHex("1B45014142")).rawLine(QByteArray::fromHex("1B6405"), LineEnd::Lf);
    EXPECT_EQ(verbatim, QByteArray::fromHex("1B450141420D0A1B64050A"));
}

TEST(EscPosDataText, LabelStreamsFromHostileArguments) {
    for (bool withNul : {true, false}) {
        const auto product = [&](const Texts& t, ProductLabelKind kind) {
            ProductLabelArgs a;
            a.count = 2;
            a.itemName = t("鳳梨酥");
            a.price = QStringLiteral("120");
            a.itemCode = QStringLiteral("12345");
            a.line1 = t("成分");
            a.line2 = t("產地");
            a.line3 = t("保存");
            a.prodDate = t("2026/12/14");
            a.endDate = t("2027/01/14");
            a.shopName = t("好吃小館");
            return productLabelBytes(kind, a);
        };
        for (ProductLabelKind kind : {ProductLabelKind::BL40x25, ProductLabelKind::BL35X25, ProductLabelKind::BL50X55})
            // The narrow stocks cut the name: its first characters stay.
            expectSameStream(product({true, withNul}, kind), product({false, withNul}, kind), "product label", QStringLiteral("鳳梨"));

        const auto text = [&](const Texts& t, bool argox) {
            TextLabelArgs a;
            a.count = 2;
            a.itemName = t("珍珠奶茶");
            a.price = QStringLiteral("55");
            a.priceCap = t("大");
            a.remark = t("半糖");
            a.checkNo = t("0012");
            a.totalCount = 2;
            a.tblName = t("A1");
            a.slipRemark = t("謝謝光臨");
            a.now = QDateTime(QDate(2026, 12, 14), QTime(9, 8, 7));
            return argox ? argp35Bytes(a) : l90p35Bytes(a);
        };
        expectSameStream(text({true, withNul}, false), text({false, withNul}, false), "L90P35");
        // The Argox records end in CR and begin commands with STX: none from a text.
        const QByteArray argox = text({true, withNul}, true);
        expectSameStream(argox, text({false, withNul}, true), "ARGP35");
    }
}

// ---- the slips on a port --------------------------------------------------

class HostilePortSlips : public PortSlipTest {
protected:
    Texts texts(bool hostile) const { return {hostile, !isPostgres()}; }

    // One round of an open order, every text from `t`.
    void fill(const Texts& t) {
        for (const char* table : {"ORDERH", "ORDERI", "xxCODE", "xxNO"}) exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        listNo_ = 0;
        const QString pid = QStringLiteral("A1-1");
        exec(QStringLiteral("INSERT INTO ORDERH (OrderPID, OrderDate, AreaNo, TblNo, TblName, TblSeq, CustTotal, Remark, BillTime, ServID)"
                            " VALUES (?, '2026-12-14 10:00:00', 1, 1, ?, 1, 3, ?, '', ?)"),
             {pid, t("A1"), t("桌數:2 生日"), t("S07")});
        exec(QStringLiteral("INSERT INTO ORDERH (OrderPID, OrderDate, AreaNo, TblNo, TblName, TblSeq, CustTotal, Remark, BillTime, ServID)"
                            " VALUES ('A2-1', '2026-12-14 10:00:00', 1, 2, ?, 1, 1, ?, '', 'S07')"),
             {t("A2"), QStringLiteral("主:") + t("A1")});
        struct Row {
            const char* name;
            const char* type;
            double qty;
        };
        for (const Row& r : {Row{"牛肉麵", "", 2}, Row{"加蛋", "A1", 1}, Row{"白飯", "S2", 1}, Row{"退菜", "", -1}}) {
            ++listNo_;
            exec(QStringLiteral("INSERT INTO ORDERI (OrderPID, OrderDate, OrderTime, TblName, ListNo, TypeNo, ItemName, ItemType, Qty, Price,"
                                " Amt, PriceCap, Remark, ServType, KPort, KPMark, RefKPType, OrderUserID, FileDate)"
                                " VALUES (?, '2026-12-14 10:00:00', '12:30:00', ?, ?, 1, ?, ?, ?, 100, ?, ?, ?, '外帶', 'K1', '', 'KHOT', ?, ?)"),
                 {pid, t("A1"), listNo_, t(r.name), QString::fromUtf8(r.type), r.qty, r.qty * 100, t("大"), t("少辣"), t("amy"),
                  QStringLiteral("2026-12-14 10:%1:00").arg(listNo_, 2, 10, QLatin1Char('0'))});
        }
        exec(QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp) VALUES ('OrderRemark', '01', ?)"), {t("請稍候")});
        ASSERT_TRUE(SetParamValue(QStringLiteral("KListRemark"), t("慢用")));
        SlipRemark = t("謝謝光臨");
        CurOPDate = QStringLiteral("2026/12/14");
    }

    QByteArray run(bool hostile, const std::function<bool(const Texts&)>& slip) {
        const Texts t = texts(hostile);
        fill(t);
        if (HasFatalFailure()) return {};
        QFile::remove(portFile_);
        EXPECT_TRUE(slip(t)) << errText().toStdString();
        return written();
    }
    void twins(const char* layout, const std::function<bool(const Texts&)>& slip) {
        const QByteArray hostile = run(true, slip);
        expectSameStream(hostile, run(false, slip), layout);
    }
};

TEST_P(HostilePortSlips, OrderPackingAndTakeAwaySlips) {
    kp("chkPrintOrderTotal", QStringLiteral("Y"));
    const QString lpt = QStringLiteral("LPT1");
    twins("TM_LPTorder", [&](const Texts&) {
        return TM_LPTorder(*form_, {QStringLiteral("A1-1"), QStringLiteral("12:30:00"), lpt, std::nullopt, std::nullopt});
    });
    twins("TM_LPTpack", [&](const Texts&) {
        // The table is the caller's; the order it names is the clean one.
        return TM_LPTpack(QStringLiteral("A1"), QStringLiteral("1"), QStringLiteral("12:30:00"), lpt);
    });
    twins("TM_LPTtogo", [&](const Texts& t) { return TM_LPTtogo(t("A1"), t("7"), t("12:30:00"), lpt); });
}

TEST_P(HostilePortSlips, KitchenSlipStripsAndLists) {
    kp("chkPrintOrderTotal", QStringLiteral("Y"));
    const QString lpt = QStringLiteral("LPT1");
    twins("TM_LPTKPort", [&](const Texts&) {
        return TM_LPTKPort(*form_, {QStringLiteral("A1-1"), QStringLiteral("12:30:00"), QStringLiteral("K1"), lpt, QStringLiteral("Y"),
                                    QStringLiteral("Y")});
    });
    for (const auto& [name, list] : {std::pair{"TM_LptKLIST", &TM_LptKLIST}, std::pair{"TM_KLIST_WQ", &TM_KLIST_WQ},
                                     std::pair{"TM_KLIST_WQ58", &TM_KLIST_WQ58}})
        twins(name, [&](const Texts&) { return list(QStringLiteral("A1-1"), QStringLiteral("12:30:00"), lpt); });
}

// ---- the guest checks on a port, through the device context, in a RAW job --

class HostileChecks : public GuestCheckFixture {
protected:
    void SetUp() override {
        GuestCheckFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        target_ = home_.path(QStringLiteral("com3.out"));
        home_.mapPort(QStringLiteral("COM3"), target_);
        oldSleeper_ = setDelaySleeper([](qint64) {});
    }
    void TearDown() override {
        setDelaySleeper(oldSleeper_);
        GuestCheckFixture::TearDown();
    }

    void fill(const Texts& t) {
        for (const char* table : {"OCHECK", "ORDERH", "ORDERI", "CUST"})
            requireConnection().execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        addCheck({{QStringLiteral("UserID"), t("U01")}, {QStringLiteral("ServID"), t("S01")}, {QStringLiteral("VIPNo"), t("V9")},
                  {QStringLiteral("Remark"), t("老客人")}, {QStringLiteral("Discount"), 10}, {QStringLiteral("CheckAmt"), 320}});
        addOrder({{QStringLiteral("TblName"), t("A12")}, {QStringLiteral("Remark"), t("生日")}});
        addLine({{QStringLiteral("ItemName"), t("牛肉麵")}, {QStringLiteral("Remark"), t("少辣")}, {QStringLiteral("PriceCap"), t("大")}});
        addLine({{QStringLiteral("ItemName"), t("招待湯")}, {QStringLiteral("Amt"), 0}, {QStringLiteral("Price"), 0}});
        CorpName = t("好吃公司");
        SlipRemark = t("謝謝光臨");
    }

    QByteArray run(bool hostile, const std::function<bool()>& check) {
        fill({hostile, !isPostgres()});
        QFile::remove(target_);
        EXPECT_TRUE(check()) << errText().toStdString();
        return readAll(target_);
    }
    void twins(const char* layout, const std::function<bool()>& check) {
        const QByteArray hostile = run(true, check);
        expectSameStream(hostile, run(false, check), layout);
    }

    QString target_;
    DelaySleeper oldSleeper_ = nullptr;
};

TEST_P(HostileChecks, PortChecksAndTheEscPosChecksOfBothTransports) {
    twins("TM_LPTCheck", [&] { return TM_LPTCheck(QStringLiteral("COM3"), kCheckNo); });
    twins("TM_LPTCheckENG", [&] { return TM_LPTCheckENG(QStringLiteral("COM3"), kCheckNo); });
    twins("TM_LPTCheckINV", [&] { return TM_LPTCheckINV(QStringLiteral("COM3"), kCheckNo); });
    // The pieces PrintCheckVSPDC, PrintCheckQunoS, PrintCheckBarCode and
    // PrintCheck58mm hand to the device context or the RAW job.
    for (const char* layout : {"VSPDC", "QunoS", "BarCode", "58mm"}) {
        const auto pieces = [&](bool hostile) {
            fill({hostile, !isPostgres()});
            QByteArray out;
            EXPECT_TRUE(writeEscPosCheck(escPosCheckPolicy(QLatin1String(layout)), kCheckNo, QString(),
                                         [&](QByteArrayView b) { out += b.toByteArray(); }, {}));
            return out;
        };
        expectSameStream(pieces(true), pieces(false), layout);
    }
}

QDX_SCHEMA_DB_BACKENDS(HostilePortSlips);
QDX_SCHEMA_DB_BACKENDS(HostileChecks);

} // namespace
