// The kitchen-print test fixture, once on SQLite and once on PostgreSQL: the
// suite's schema, a shop day (OPDateNoBy 20261214) with the process-wide
// settings the kitchen prints read put back after each test, the kitchen
// form unloaded and its routes reset, a fixed clock, the program folder as
// the current folder (per-printer logs land there), documents dumped into a
// folder of the test's own, and one real CUPS raw queue in front of a
// capture printer shared by the test program.
//
// Rounds are built from short tables of lines, so a test states only what
// its case needs: types, returns, separators, "^" names, marks and remarks
// left NULL or set.
#pragma once

#include "support/capture_printer.h"
#include "support/process_state.h"
#include "support/schema_db.h"

#include "slips/kitchen/kitchen_port.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <functional>
#include <initializer_list>

namespace qdxtest {

// One order line. A null pointer leaves the column NULL.
struct KLine {
    const char* name;
    double qty = 1;
    const char* type = "";
    double price = 100;
    double amt = -1;             // -1: price times quantity
    const char* remark = nullptr;
    const char* priceCap = nullptr;
    const char* kport = "K1";
    const char* kpMark = nullptr;
    const char* ksMark = nullptr;
    int typeNo = 1;
    const char* refKPType = "HOT";
    const char* storeID = nullptr;
    int tblSeq = 1;
    const char* servType = nullptr;
    const char* delMark = nullptr;
};

// An open order header.
struct KOrder {
    QString orderPID = QStringLiteral("A1-1");
    QString tblName = QStringLiteral("A1");
    int areaNo = 1;
    int tblNo = 1;
    double custTotal = 3;
    QString remark;
    QString storeID;
    QString checkNo;
    bool updated = false;   // UpdDate set after FileDate (an add-on round)
};

// The process as the test found it when the guard ends (every setting of
// the loaders, the environment, the current folder: the layout kit's
// guard), and the kitchen form unloaded, its routes and Delay reset.
class KitchenSettingsGuard {
public:
    KitchenSettingsGuard() = default;
    ~KitchenSettingsGuard();
    ProcessStateGuard& process() { return process_; }

private:
    ProcessStateGuard process_;
};

class KitchenDbTest : public SchemaDbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Settings: a parameter row, a QDX6/KP registry value (QDX6/TM when
    // `section` says so).
    void setParam(const QString& id, const QString& value);
    void setRegistry(const QString& key, const QString& value, const QString& section = QStringLiteral("KP"));

    void addOrder(const KOrder& order);
    // The lines of a round (ListNo 1, 2, ... in table order, OrderUserID
    // "U01"), RNo of each in order.
    QList<qint64> addRound(const QString& orderPID, const QString& orderTime, std::initializer_list<KLine> lines);
    QList<qint64> addRound(const QString& orderPID, const QString& orderTime, const QList<KLine>& lines);
    void addCode(const QString& type, const QString& code, const QString& dscp, const QString& remark = QString());
    void addArea(int areaNo, const QString& remark);
    void addMenuItem(int typeNo, const QString& name, const QString& remark, const QString& itemCode = QString());

    // The shared CUPS queue (a raw queue in front of the capture printer);
    // empty when CUPS cannot give one, and the test should skip.
    static QString printerName();
    static CapturePrinter& capture();

    // The dumps written so far, oldest first, and the newest one.
    QStringList dumps() const;
    QString lastDump() const;
    // The text items of a dump (the quoted texts, in order), and its table
    // rows' cells.
    static QStringList dumpTexts(const QString& dump);
    static QStringList dumpCells(const QString& dump);

    // The waits Delay was asked for since the test began, in milliseconds
    // (recorded, not slept).
    static QList<qint64>& delays();

    // Text of the log file written as WriteLog(text, path) in the current folder.
    QString fileText(const QString& name) const;

    // For a qdxcall run over this database: DAT/IDPARAM.INI naming it (and
    // the shop's name when given), the business day set, and the program
    // folder's environment with the fixture's clock.
    QProcessEnvironment qdxcallEnvironment(const QString& custName = QString());

    static constexpr const char* kTime = "2026-12-14 12:30:00";
    static constexpr const char* kDay = "20261214";

private:
    std::unique_ptr<KitchenSettingsGuard> guard_;
    QTemporaryDir trace_;
};

// One case of a list slip's title and number: the HideTimeMark setting,
// whether the order has had an add-on round, the line's reprint mark and
// kitchen type; the title and list number the print gives.
struct ListTitleCase {
    const char* name;
    const char* hideTimeMark;
    bool updated;
    const char* kpMark;
    const char* refKPType;
    const char* title;
    qint64 number;
};

// A kitchen test that prints on the shared queue: its name in printer_; the
// test skips when CUPS cannot give one.
class KitchenQueueTest : public KitchenDbTest {
protected:
    void SetUp() override;

    // The kitchen-port print of round `orderPID` at kTime for port K1 on
    // the shared queue; `preview` keeps the document in the control (and in
    // the dump).
    qdx::KitchenPortArgs portArgs(const QString& printList, const QString& printItem, bool preview,
                                  const QString& orderPID = QStringLiteral("A1-1")) const;

    // Runs each case on an order of its own (T1-1, T2-1, ...; one line on
    // K1): `print` prints the list of the order and gives its dump. Checks
    // the form's title and number, the line of the printer's name, `gap` and
    // the title, and the job name.
    void checkListTitles(std::initializer_list<ListTitleCase> cases, const std::function<QString(const QString& pid)>& print,
                         const QString& gap);

    QString printer_;
};

} // namespace qdxtest
