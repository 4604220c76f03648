// What a layout test needs, in one place: a throw-away program folder, a
// fixed clock, the bytes written to ports and spooler jobs, a CUPS queue
// served by the capture printer, the printing control's dumps, a fresh
// database holding the sample shop and orders from a short table of lines,
// and a guard that puts every process-wide setting and environment variable
// back when the test ends. Compare what a layout printed with golden.h.
//
//   class KitchenList : public qdxtest::LayoutTest {};
//   TEST_P(KitchenList, TwoPorts) {
//       kit().addOrders({{.table = "A01", .code = "1001", .name = "牛肉麵", .price = 160, .qty = 2, .kport = "K1"},
//                        {.table = "A01", .code = "3001", .name = "紅茶", .price = 30, .kport = "K2"}});
//       kit().loadSettings();
//       ... print ...
//       EXPECT_TRUE(qdxtest::matchesGoldenText("kitchen_list", "two_ports", kit().lastDump()));
//   }
//   QDX_LAYOUT_BACKENDS(KitchenList);
#pragma once

#include "support/capture_printer.h"
#include "support/db_backends.h"
#include "support/process_state.h"
#include "support/test_channels.h"
#include "support/test_database.h"
#include "support/test_home.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace qdx {
class DbConnection;
}

namespace qdxtest {

// One order line. Lines of one table (and table sequence) make one order,
// in the order they are given; ListNo counts from 1 within the order.
struct KitLine {
    QString table;            // TblName; the area and table number come from the shop's tables
    QString code;             // ItemCode
    QString name;             // ItemName
    double price = 0;
    double qty = 1;
    int typeNo = 1;           // TypeNo (menu type)
    QString kport;            // KPort, the kitchen port
    QString remark;           // Remark
    QString itemType;         // ItemType ("PT", "NT", "ND", ...)
    QString servType;         // ServType ("外帶", ...)
    QString delMark;          // DelMark ("F" free, ...)
    QString refKPType;        // RefKPType (department)
    std::optional<double> amt;  // Amt; price × qty when not given (0 for a free line)
    QString time;             // OrderTime "HH:MM:SS"; the clock's time when empty
    QString checkNo;          // RefCheckNo, and CheckNo of the order; empty while open
    int seq = 1;              // TblSeq
};

// A settled check over the lines that carry its number. Amounts not given
// follow from the lines: OrderAmt their sum, CheckAmt OrderAmt + Service +
// Tax - Discount, paid in full with pay type 1 (cash).
struct KitCheck {
    QString checkNo;
    double service = 0;
    double discount = 0;
    double tax = 0;
    QString billTime;         // "HH:MM"; the clock's when empty
    QString custNo;
    QString invNo;            // an invoice row when not empty
    int guests = 2;
};

class LayoutKit {
public:
    // Default clock of the kit: QDX_NOW.
    static constexpr const char* kNow = "2026-03-04 12:34:56";

    LayoutKit();
    ~LayoutKit();
    LayoutKit(const LayoutKit&) = delete;
    LayoutKit& operator=(const LayoutKit&) = delete;

    // --- clock, environment, process state ---
    void setClock(const QString& now);   // "YYYY-MM-DD HH:MM:SS"
    void setEnv(const char* name, const QString& value) { guard_.setEnv(name, value.toUtf8()); }
    ProcessStateGuard& guard() { return guard_; }
    TestHome& home() { return home_; }

    // --- database ---
    // A fresh database on `backend` ("SQLite" or "PostgreSQL") with every
    // table and the sample shop without its orders; the shared connection
    // DBConn open on it. False with the reason when it cannot be.
    bool openShop(const QString& backend, QString* why = nullptr);
    bool isPostgres() const { return db_ && db_->isPostgres(); }
    qdx::DbConnection& db();
    // Writes the orders of `lines` with the order writers (ORDERH, ORDERI),
    // stamped with the clock; gives their OrderPIDs in order.
    QStringList addOrders(const QList<KitLine>& lines);
    // Writes a check (OCHECK, and INVOICE when it has an invoice number)
    // for the lines already written with its number, paid in cash (CashAmt
    // alone, no payment code).
    void addCheck(const KitCheck& check);
    void setParam(const QString& id, const QString& value);
    void setCode(const QString& type, const QString& code, const QString& dscp, const QString& remark = QString());
    qint64 exec(const QString& sql, const QVariantList& values = {});
    // Writes DAT/IDPARAM.INI (section PARAM: CustName "好味小館", CorpName
    // "好味股份有限公司", DefUserID "U01", and the given keys over them), runs
    // InitGlobal and, with a shop open, InitQDX6: the process-wide settings a
    // layout reads, as a running program has them. ComputerName is then
    // fixed to "POS-01" so that outputs are the same on every machine.
    void loadSettings(const QList<QPair<QString, QString>>& iniKeys = {});

    // --- bytes to ports and raw spooler jobs (capture channels) ---
    // Port words and raw jobs of the device routines (EscP_Open, the drawer
    // kick) get capture channels; documents of the printing control still go
    // to CUPS (see printerQueue).
    ScopedChannels& channels() { return *channels_; }
    // Every byte written to channels of that port or printer name, in order.
    QByteArray portBytes(const QString& name) const;
    // Gives the real ports and spooler jobs back (a port mapped to a file in
    // ports.ini, a raw job to the capture printer); portBytes is then empty.
    void useRealChannels() { channels_.reset(); }

    // --- a system printer ---
    // A raw CUPS queue served by the capture printer, made at first use; its
    // per-user setting [PRINTERS] NAME=PDF makes drawn documents arrive as
    // PDF (a raw queue would otherwise get them as ESC/POS raster).
    QString printerQueue();
    // The jobs the printer received, once `count` have arrived (fails the
    // test on time-out).
    QList<QByteArray> printedJobs(int count = 1);
    // True once CUPS holds no pending job on the queue (nothing more can
    // arrive).
    bool waitPrinterIdle();

    // --- the printing control's dumps (QDX_TRACE_DIR) ---
    QString traceDir() const { return trace_.path(); }
    // Every dump in the order written, the kit's queue name shown as
    // "<queue>" and its folder as "<home>".
    QStringList dumps() const;
    QString lastDump() const;     // empty (and a test failure) when none
    void clearDumps();

    // --- log and error files, wherever LogFilePath and ErrFilePath point ---
    QString logText() const;
    QString errText() const;

private:
    QString normalised(QString text) const;

    ProcessStateGuard guard_;   // first made, last gone
    TestHome home_;
    QTemporaryDir trace_;
    std::optional<ScopedChannels> channels_{std::in_place};
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<CapturePrinter> printer_;
    std::unique_ptr<CupsQueue> queue_;
};

// A layout test run once on SQLite and once on PostgreSQL (skipped when no
// server is configured): kit() has its shop open before the test body.
class LayoutTest : public BackendTest {
protected:
    void SetUp() override;
    void TearDown() override { kit_.reset(); }
    LayoutKit& kit() { return *kit_; }

private:
    std::unique_ptr<LayoutKit> kit_;
};

// A few orders of the sample shop's menu: a dine-in table with a remark and
// a free line, a table of two rounds, and a take-away order.
QList<KitLine> sampleOrderLines();

// Instantiate with QDX_LAYOUT_BACKENDS(SuiteName), the one instantiation of
// every database suite (db_backends.h).
#define QDX_LAYOUT_BACKENDS(suite) QDX_DB_BACKENDS(suite)

} // namespace qdxtest
