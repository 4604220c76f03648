// The order routines through qdxcall on the embedded SQLite database: state
// carries between the lines of one `qdxcall -` run; the order writers with
// every slot, on SQLite and PostgreSQL.
#include "support/schema_db.h"
#include "support/test_home.h"

#include "core/cp950.h"
#include "data/connection.h"

#include <gtest/gtest.h>

using namespace qdxtest;

TEST(OrdersCalls, WritersAndLookupsByName) {
    TestHome home;
    const QByteArray input =
        "InitSchema\n"
        "ADD_ORDERH\t\t\tA12-1\t2026/12/14\t1\t12\tA12\t1\n"
        "ADD_ORDERH\t\t\tA12-2\t2026/12/14\t1\tA12\n"          // a table name in TblNo: refused
        "ADD_ORDERI\t\t\tA12-1\t\t10:00\n"
        "ADD_ORDERI\t\t\tA12-1\t\t10:05\n"
        "getOrderAddNo\tA12-1\t10:05\n"
        "getPriceCap\t3\t4\n"
        "CalcDailySales\t2026/12/14\t\n";
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(), input);
    const QString out = QString::fromUtf8(r.out);
    EXPECT_EQ(out,
              QStringLiteral("True\n"
                             "True\nRNo=1\n"
                             "False\nRNo=\n"
                             "True\nRNo=1\n"
                             "True\nRNo=2\n"
                             "1\n"
                             "\n"
                             "False\nCheckAmt=0\nTax=0\nNISales=0\nExpenses=0\nMinusLines=0\nDeduction=0\nNetSales=0\n"
                             "Guests=0\nCount=0\nSalesPerGuest=0\n"))
        << r.err.toStdString();
}

namespace {

// One slot of a record as qdxcall is given it, and how its column reads back.
enum class Kind { Text, Number, Day, Date, Stamp, Kept };
struct Slot {
    const char* column;   // nullptr for RNo (slot 1)
    Kind kind;
    const char* add;      // given to ADD_...
    const char* upd;      // given to UPD_...
};

// Every slot of ORDERH, in slot order.
const Slot kHeaderSlots[] = {
    {nullptr, Kind::Text, "", ""},
    {"OPDate", Kind::Day, "2026/12/14", "2026/12/15"},
    {"OrderPID", Kind::Text, "A12-1", "A12-1"},
    {"OrderDate", Kind::Date, "2026/12/14 18:05:09", "2026/12/14 18:06:10"},
    {"AreaNo", Kind::Number, "2", "3"},
    {"TblNo", Kind::Number, "12", "13"},
    {"TblName", Kind::Text, "A12", "B13"},
    {"TblSeq", Kind::Number, "1", "2"},
    {"OrderAmt", Kind::Number, "1250.5", "1300"},
    {"CheckNo", Kind::Text, "C0001", "C0002"},
    {"BillTime", Kind::Text, "19:40", "19:45"},
    {"CustTotal", Kind::Number, "10", "11"},
    {"CustCount01", Kind::Number, "1", "5"},
    {"CustCount02", Kind::Number, "2", "6"},
    {"CustCount03", Kind::Number, "3", "7"},
    {"CustCount04", Kind::Number, "4", "8"},
    {"ServID", Kind::Text, "S1", "S2"},
    {"UserID", Kind::Text, "amy", "bob"},
    {"Remark", Kind::Text, "靠窗", "包廂"},
    {"POSID", Kind::Text, "WS01", "WS02"},
    {"StoreID", Kind::Text, "S001", "S002"},
};

// Every slot of ORDERI, in slot order. FileDate and UpdDate are stamped by
// the writers, whatever their slots hold; the update keeps ServType.
const Slot kLineSlots[] = {
    {nullptr, Kind::Text, "", ""},
    {"OPDate", Kind::Day, "2026/12/14", "2026/12/15"},
    {"OrderPID", Kind::Text, "A12-1", "A12-1"},
    {"OrderDate", Kind::Date, "2026/12/14 18:05:09", "2026/12/14 18:06:10"},
    {"OrderTime", Kind::Text, "18:05", "18:06"},
    {"TblName", Kind::Text, "A12", "B13"},
    {"TblSeq", Kind::Number, "1", "2"},
    {"TypeNo", Kind::Number, "3", "4"},
    {"ListNo", Kind::Number, "7", "8"},
    {"ItemName", Kind::Text, "牛肉麵", "滷肉飯"},
    {"ItemType", Kind::Text, "M", "S"},
    {"Price", Kind::Number, "180", "90"},
    {"Qty", Kind::Number, "2", "3"},
    {"Amt", Kind::Number, "360", "270"},
    {"PriceType", Kind::Text, "P1", "P2"},
    {"PriceCap", Kind::Text, "大", "小"},
    {"KPort", Kind::Text, "K1", "K2"},
    {"POSID", Kind::Text, "WS01", "WS02"},
    {"DelMark", Kind::Text, "N", "Y"},
    {"KPMark", Kind::Text, "KP", "KQ"},
    {"Remark", Kind::Text, "少辣", "不辣"},
    {"FileDate", Kind::Stamp, "not a date", "not a date"},
    {"UpdDate", Kind::Stamp, "not a date", "not a date"},
    {"ItemCode", Kind::Text, "N001", "N002"},
    {"OrderUserID", Kind::Text, "amy", "bob"},
    {"RefCheckNo", Kind::Text, "C0001", "C0002"},
    {"RefKPType", Kind::Text, "HOT", "COLD"},
    {"ServType", Kind::Kept, "DINE", "TOGO"},
    {"KSMark", Kind::Text, "K", "L"},
    {"StoreID", Kind::Text, "S001", "S002"},
};

class OrderWritersByName : public SchemaDbTest {
protected:
    void SetUp() override {
        SchemaDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        home_.write(QStringLiteral("DAT/IDPARAM.INI"),
                    qdx::toCp950(QStringLiteral("[PARAM]\r\nGCNT=") + db_->connString() + QStringLiteral("\r\n")).raw());
    }

    // One call, on the command line or as a line of `qdxcall -`.
    RunResult call(const QStringList& words, bool lineMode) {
        return lineMode ? runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home_.env(),
                                     words.join(QLatin1Char('\t')).toUtf8() + "\n")
                        : runProgram(QStringLiteral("qdxcall"), words, home_.env());
    }

    // The words of a call giving every slot; slot 1 is `rno`.
    template <size_t N>
    static QStringList words(const char* name, const Slot (&fields)[N], bool update, const QString& rno, const QString& pid) {
        QStringList w{QString::fromLatin1(name), rno};
        for (size_t i = 1; i < N; ++i) {
            const QString given = QString::fromUtf8(update ? fields[i].upd : fields[i].add);
            w << (QLatin1String(fields[i].column) == QLatin1String("OrderPID") ? pid : given);
        }
        return w;
    }

    // The row RNo of `table` holds every slot as given.
    template <size_t N>
    void expectRow(const char* table, const Slot (&fields)[N], bool update, const QString& rno, const QString& pid) {
        qdx::RecordSet rs = qdx::DBConn->query(QStringLiteral("SELECT * FROM ") + QLatin1String(table) + QStringLiteral(" WHERE RNo = ?"),
                                               {rno.toLongLong()});
        ASSERT_FALSE(rs.eof()) << table << " RNo " << rno.toStdString();
        for (size_t i = 1; i < N; ++i) {
            const Slot& s = fields[i];
            const QString column = QString::fromLatin1(s.column);
            SCOPED_TRACE(std::string(table) + "." + s.column + (update ? " after UPD" : " after ADD"));
            const QString given = QString::fromUtf8(update ? s.upd : s.add);
            switch (s.kind) {
            case Kind::Text:
                EXPECT_EQ(rs.text(column), column == QLatin1String("OrderPID") ? pid : given);
                break;
            case Kind::Number: EXPECT_EQ(rs.number(column), given.toDouble()); break;
            case Kind::Day: EXPECT_EQ(rs.text(column).left(10), QString(given).replace(u'/', u'-')); break;
            case Kind::Date: EXPECT_EQ(rs.text(column), QString(given).replace(u'/', u'-')); break;
            case Kind::Kept: EXPECT_EQ(rs.text(column), QString::fromUtf8(s.add)); break;
            case Kind::Stamp:
                // Stamped by the writer (UpdDate by the update only), never the slot's text.
                EXPECT_NE(rs.text(column), given);
                if (column == QLatin1String("FileDate") || update) EXPECT_FALSE(rs.isNull(column));
                break;
            }
        }
    }

    // ADD_ with every slot, the row read back; UPD_ of that row with every
    // slot changed, read back again.
    template <size_t N>
    void roundTrip(const char* add, const char* upd, const char* table, const Slot (&fields)[N], const QString& pid, bool lineMode) {
        SCOPED_TRACE(add);
        RunResult r = call(words(add, fields, false, QString(), pid), lineMode);
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        ASSERT_TRUE(r.out.startsWith("True\nRNo=")) << r.out.constData() << r.err.constData();
        const QString rno = QString::fromUtf8(r.out.mid(9)).trimmed();
        expectRow(table, fields, false, rno, pid);
        r = call(words(upd, fields, true, rno, pid), lineMode);
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        EXPECT_EQ(r.out, QByteArray("True\n")) << r.err.constData();
        expectRow(table, fields, true, rno, pid);
    }
};

} // namespace

// ADD_ORDERH and UPD_ORDERH take all 21 slots of ORDERH, ADD_ORDERI and
// UPD_ORDERI all 30 of ORDERI, on the command line and in `qdxcall -`; the
// rows read back hold every slot. A call with one more is still refused,
// and runs nothing.
TEST_P(OrderWritersByName, EverySlotOnTheCommandLineAndInLines) {
    for (const bool lineMode : {false, true}) {
        SCOPED_TRACE(lineMode ? "qdxcall -" : "command line");
        const QString pid = lineMode ? QStringLiteral("L-1") : QStringLiteral("C-1");

        roundTrip("ADD_ORDERH", "UPD_ORDERH", "ORDERH", kHeaderSlots, pid, lineMode);
        roundTrip("ADD_ORDERI", "UPD_ORDERI", "ORDERI", kLineSlots, pid, lineMode);

        // One argument more than the slots: refused, nothing written.
        const qint64 headers = count(QStringLiteral("SELECT * FROM ORDERH"));
        QStringList more = words("ADD_ORDERH", kHeaderSlots, false, QString(), pid);
        more << QStringLiteral("extra");
        const RunResult r = call(more, lineMode);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, QByteArray("\n"));
        EXPECT_TRUE(r.err.contains("qdxcall: ADD_ORDERH: 22 arguments given, it takes at most 21 (")) << r.err.constData();
        EXPECT_TRUE(r.err.contains("nothing was run")) << r.err.constData();
        EXPECT_EQ(count(QStringLiteral("SELECT * FROM ORDERH")), headers);
    }
}

QDX_SCHEMA_DB_BACKENDS(OrderWritersByName);
