// The slips written to a port, on the suite's schema (SQLite and
// PostgreSQL): LPT1 mapped in ports.ini to a file of the test's own, a
// fixed clock, waits recorded instead of slept, message boxes kept, and
// the settings the slips read set here and put back afterwards. Expected
// streams are built from tokens, one token per write: hex commands and
// CP950 text lines with their CR LF.
#pragma once

#include "common/format_settings.h"
#include "common/port_routines.h"
#include "core/cp950.h"
#include "data/connection.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "platform/settings_store.h"
#include "slips/orders/print_form.h"
#include "support/process_state.h"
#include "support/schema_db.h"
#include "support/test_channels.h"

#include <QList>

#include <functional>

#include <memory>

namespace qdxtest {

// An expected byte stream, one entry per write.
class Stream {
public:
    // Spaces are stripped before the hex is decoded, so "1B 40" adds one two-byte write.
    Stream& hex(const char* h) { writes_.append(QByteArray::fromHex(QByteArray(h).replace(' ', ""))); return *this; }
    // Adds a text line as its CP950 bytes with CR LF joined into a single write, which is how the
    // slips emit a line.
    Stream& line(const QString& t) { writes_.append(qdx::toCp950(t).raw() + "\r\n"); return *this; }
    Stream& raw(const QByteArray& bytes) { writes_.append(bytes + "\r\n"); return *this; }
    Stream& empty() { writes_.append("\r\n"); return *this; }
    // Adds two writes: ESC @ to initialise, then ESC a 0 for left alignment.
    Stream& reset() { return hex("1B 40").hex("1B 61 00"); }
    // Sets both the ESC ! and the FS ! modes, so single-byte and double-byte characters change
    // size together. normal() clears both.
    Stream& dbl() { return hex("1B 21 30").hex("1C 21 0C"); }
    Stream& wide() { return hex("1B 21 20").hex("1C 21 04"); }
    Stream& normal() { return hex("1B 21 00").hex("1C 21 00"); }
    // The dot count is sent as a single byte, so it must lie between 0 and 255.
    Stream& spacing(int dots) { writes_.append(QByteArray("\x1B\x33", 2) + char(dots)); return *this; }
    Stream& rule(int n) { writes_.append(QByteArray(n, '-') + "\r\n"); return *this; }
    // Adds two writes: feed the given number of lines, then ESC i 01 to cut.
    Stream& end(int feed) { writes_.append(QByteArray("\x1B\x64", 2) + char(feed)); return hex("1B 69 01"); }

    const QList<QByteArray>& writes() const { return writes_; }
    // Concatenates every write with no separator, for comparison with the whole port file.
    // writes() keeps the boundaries for per-write checks.
    QByteArray bytes() const { return writes_.join(); }

private:
    QList<QByteArray> writes_;
};

// The waits Delay was asked for, in milliseconds (recorded, not slept).
inline QList<qint64>& recordedWaits() {
    // A function-local static shared by every test in the process. SetUp clears it so that each
    // test sees only its own waits.
    static QList<qint64> waits;
    return waits;
}
// Has the DelaySleeper shape, so installing it makes Delay record the milliseconds instead of
// sleeping.
inline void recordWait(qint64 ms) { recordedWaits().append(ms); }

class PortSlipTest : public SchemaDbTest {
protected:
    void SetUp() override {
        SchemaDbTest::SetUp();
        // On skip or failure guard_ stays empty. TearDown then skips restoring the sleeper, since
        // none was ever replaced.
        if (IsSkipped() || HasFatalFailure()) return;
        guard_ = std::make_unique<ProcessStateGuard>();
        guard_->setEnv("QDX_NOW", "2026-12-15 09:08:07");
        recordedWaits().clear();
        // setDelaySleeper returns the previous sleeper, which is kept so TearDown can put it back.
        oldSleeper_ = qdx::setDelaySleeper(&recordWait);
        qdx::HideTimeMark = QStringLiteral("N");
        qdx::HideCheckNo = QString();
        qdx::PrintOrderNoAmt = QStringLiteral("N");
        qdx::CalAmtMode = QStringLiteral("1");
        qdx::AmtFmt = QStringLiteral("#,##0");
        qdx::SlipRemark = QStringLiteral("謝謝光臨");
        qdx::OPDateNoBy = QStringLiteral("20261214");
        qdx::CurOPDate = QStringLiteral("2026/12/14");
        portFile_ = home_.path(QStringLiteral("lpt1.prn"));
        home_.mapPort(QStringLiteral("LPT1"), portFile_);
        ui_ = std::make_unique<RecordingUi>();
        form_ = std::make_unique<qdx::OrderPrintForm>(QString());
    }
    void TearDown() override {
        // Teardown runs in reverse of setup: the form and the UI go before the sleeper and the
        // process state are restored.
        form_.reset();
        ui_.reset();
        if (guard_) qdx::setDelaySleeper(oldSleeper_);
        guard_.reset();
        SchemaDbTest::TearDown();
    }

    static void kp(const char* key, const QString& value) {
        qdx::SaveSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QString::fromLatin1(key), value);
    }
    void exec(const QString& sql, const QVariantList& values = {}) { qdx::requireConnection().execute(sql, values); }

    struct Head {
        QString pid = QStringLiteral("A1-1");
        QString tblName = QStringLiteral("A1");
        int area = 1;
        int tbl = 1;
        int seq = 1;
        double guests = 3;
        QString remark;
        QString billTime;
        QString servID = QStringLiteral("S07");
    };
    void order(const Head& h) {
        // A null remark or bill time is stored as an empty string, never as NULL.
        exec(QStringLiteral("INSERT INTO ORDERH (OrderPID, OrderDate, AreaNo, TblNo, TblName, TblSeq, CustTotal, Remark, BillTime, ServID)"
                            " VALUES (?, '2026-12-14 10:00:00', ?, ?, ?, ?, ?, ?, ?, ?)"),
             {h.pid, h.area, h.tbl, h.tblName, h.seq, h.guests, h.remark.isNull() ? QStringLiteral("") : h.remark,
              h.billTime.isNull() ? QStringLiteral("") : h.billTime, h.servID});
    }

    struct Line {
        const char* name;
        const char* type = "";
        // amt fills both Price and Amt. With the default quantity of 1, a line therefore costs
        // exactly its amount.
        double qty = 1;
        double amt = 100;
        const char* cap = "";
        const char* remark = "";
        const char* serv = "";
        const char* kport = "K1";
        const char* kpMark = "";
        const char* refKPType = "KHOT";
        int typeNo = 1;
    };
    void lines(const QString& pid, const QString& time, std::initializer_list<Line> rows, const QString& user = QStringLiteral("amy")) {
        for (const Line& l : rows) {
            // listNo_ runs on across calls within one test, so ListNo stays unique across orders.
            // FileDate takes it as the minute: the third line gets 10:03.
            ++listNo_;
            exec(QStringLiteral("INSERT INTO ORDERI (OrderPID, OrderDate, OrderTime, TblName, ListNo, TypeNo, ItemName, ItemType, Qty, Price,"
                                " Amt, PriceCap, Remark, ServType, KPort, KPMark, RefKPType, OrderUserID, FileDate)"
                                " VALUES (?, '2026-12-14 10:00:00', ?, 'T', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {pid, time, listNo_, l.typeNo, QString::fromUtf8(l.name), QString::fromUtf8(l.type), l.qty, l.amt, l.amt,
                  QString::fromUtf8(l.cap), QString::fromUtf8(l.remark), QString::fromUtf8(l.serv), QString::fromUtf8(l.kport),
                  QString::fromUtf8(l.kpMark), QString::fromUtf8(l.refKPType), user,
                  QStringLiteral("2026-12-14 10:%1:00").arg(listNo_, 2, 10, QLatin1Char('0'))});
        }
    }

    // The only open order becomes this one.
    void replaceOrder(const Head& h) {
        // Only ORDERH is emptied. ORDERI lines of earlier orders remain.
        exec(QStringLiteral("DELETE FROM ORDERH"));
        order(h);
    }

    // Reads the whole mapped LPT1 file, as a single byte array to compare with Stream::bytes().
    QByteArray written() const { return readAll(portFile_); }

    // A channel that cannot be opened, and one whose third write fails: the
    // slip answers False, its error record names it, and the channel is
    // closed without being finished.
    void expectFailureRoads(const char* errorName, const std::function<bool()>& run) {
        // failAt 0 makes the channel fail to open, so no writes are recorded. failAt 3 fails the
        // third write, leaving two.
        for (int failAt : {0, 3}) {
            SCOPED_TRACE(std::string(errorName) + " fails at " + std::to_string(failAt));
            // The error text before the run is kept, so that only the text added by this run is
            // searched for the name.
            const QString before = errText();
            ScopedChannels faulty(failAt, true);
            EXPECT_FALSE(run());
            ASSERT_TRUE(faulty.last());
            EXPECT_FALSE(faulty.last()->isOpen);
            EXPECT_FALSE(faulty.last()->finished);
            EXPECT_EQ(faulty.last()->writes.size(), failAt == 0 ? 0 : 2);
            EXPECT_TRUE(errText().mid(before.size()).contains(QString::fromLatin1(errorName)));
        }
    }

    std::unique_ptr<ProcessStateGuard> guard_;
    qdx::DelaySleeper oldSleeper_ = nullptr;
    std::unique_ptr<RecordingUi> ui_;
    std::unique_ptr<qdx::OrderPrintForm> form_;
    QString portFile_;
    int listNo_ = 0;
};

} // namespace qdxtest
