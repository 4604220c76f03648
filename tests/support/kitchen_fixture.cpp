/*
 * Sets up the kitchen-print fixtures. KitchenDbTest::SetUp first lets the schema fixture make the
 * database, then installs a KitchenSettingsGuard, loads the process-wide shop settings, a fixed
 * clock and a dump folder, and routes Delay into a recorded list. TearDown drops the guard before
 * the schema fixture tears down, which unloads the forms, resets the routes and removes the delay
 * hook. The add helpers insert rows straight into ORDERH, ORDERI, xxCODE, TBLAREA and MENUITEM
 * through the required connection. One capture printer with its CUPS queue is made on first use
 * and shared by every test in the program, and KitchenQueueTest skips when that queue is not
 * available.
 */
#include "support/kitchen_fixture.h"

#include "common/globals.h"
#include "common/port_routines.h"
#include "core/cp950.h"
#include "core/log.h"
#include "data/connection.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "platform/settings_store.h"
#include "slips/kitchen/kitchen_form.h"
#include "slips/kitchen/kitchen_port.h"
#include "slips/kitchen/label_form.h"
#include "support/test_home.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace qdxtest {
namespace {

// A null pointer becomes a null QVariant of string type, so the column gets NULL rather than empty
// text.
QVariant textOrNull(const char* s) {
    return s ? QVariant(QString::fromUtf8(s)) : QVariant(QMetaType(QMetaType::QString));
}

// One capture printer and its CUPS queue for the whole test program; the
// queue is removed when the program ends.
struct SharedPrinter {
    // The printer comes first in member order because the queue is built from its URI.
    CapturePrinter printer;
    CupsQueue queue{QStringLiteral("qdx-kitchen-"), printer.uri()};
};

// The function-local static is built on the first call and destroyed when the program exits, which
// removes the queue.
SharedPrinter& shared() {
    static SharedPrinter p;
    return p;
}

} // namespace

KitchenSettingsGuard::~KitchenSettingsGuard() {
    // Removes the recorder that SetUp installed, then unloads both forms and resets the routes, so
    // the next test starts from nothing loaded whatever this one loaded; the process_ member then
    // puts the environment and settings back.
    qdx::setDelaySleeper(nullptr);
    qdx::unloadKitchenSlipForm();
    qdx::unloadLabelForm();
    qdx::resetKitchenRoutes();
}

void KitchenDbTest::SetUp() {
    SchemaDbTest::SetUp();
    // A skipped or failed schema setup leaves no database, so nothing else is set; TearDown still
    // works with an empty guard_.
    if (IsSkipped() || HasFatalFailure()) return;
    // The guard is made before any setting below changes, so what it puts back at TearDown is the
    // process as the test found it.
    guard_ = std::make_unique<KitchenSettingsGuard>();
    // Unloads before the test as well, so a form or route left by earlier code in the same process
    // cannot leak into this test.
    qdx::unloadKitchenSlipForm();
    qdx::unloadLabelForm();
    qdx::resetKitchenRoutes();
    // The settings InitQDX6 would load for an open day of a standard shop.
    qdx::CustApp.clear();
    qdx::KPDelay.clear();
    qdx::HideTimeMark = QStringLiteral("N");
    qdx::OPDateNoBy = QString::fromLatin1(kDay);
    qdx::CurOPDate = QStringLiteral("2026/12/14");
    qdx::KPPrintItemCode = QStringLiteral("N");
    qdx::ShopName = QStringLiteral("測試店");
    qdx::KPFontSize = 14;
    // Set through the guard, so both variables are restored when it ends.
    guard_->process().setEnv("QDX_NOW", "2026-12-14 12:34:56");
    guard_->process().setEnv("QDX_TRACE_DIR", trace_.path().toUtf8());
    // Per-printer logs are written in the current folder; fileText reads them from the program
    // folder.
    QDir::setCurrent(home_.prog());
    // The capture queue is a raw queue; the tests read the drawn slips back
    // as PDF, so the queue is told to take PDF.
    if (shared().queue.ok()) shared().queue.drawnAsPdf();
    // The list is static, so it is emptied for each test; the sleeper appends each requested wait
    // instead of sleeping.
    delays().clear();
    qdx::setDelaySleeper([](qint64 ms) { delays() << ms; });
}

QList<qint64>& KitchenDbTest::delays() {
    static QList<qint64> waits;
    return waits;
}

void KitchenDbTest::TearDown() {
    guard_.reset();
    SchemaDbTest::TearDown();
}

void KitchenDbTest::setParam(const QString& id, const QString& value) {
    ASSERT_TRUE(qdx::SetParamValue(id, value)) << id.toStdString();
}

void KitchenDbTest::setRegistry(const QString& key, const QString& value, const QString& section) {
    qdx::SaveSetting(QStringLiteral("QDX6"), section, key, value);
}

void KitchenDbTest::addOrder(const KOrder& o) {
    // A NULL OPDate marks the order as open. UpdDate is later than FileDate only for updated
    // orders, and is otherwise a NULL string.
    qdx::requireConnection().execute(
        QStringLiteral("INSERT INTO ORDERH (OPDate, OrderPID, OrderDate, AreaNo, TblNo, TblName, TblSeq, CheckNo, CustTotal, "
                       "CustCount01, CustCount02, Remark, StoreID, UserID, FileDate, UpdDate) "
                       "VALUES (NULL, ?, ?, ?, ?, ?, 1, ?, ?, ?, 0, ?, ?, 'U01', ?, ?)"),
        {o.orderPID, QStringLiteral("2026-12-14 12:00:00"), o.areaNo, o.tblNo, o.tblName, o.checkNo, o.custTotal, o.custTotal,
         o.remark, o.storeID, QStringLiteral("2026-12-14 12:00:00"),
         o.updated ? QVariant(QStringLiteral("2026-12-14 12:20:00")) : QVariant(QMetaType(QMetaType::QString))});
}

QList<qint64> KitchenDbTest::addRound(const QString& orderPID, const QString& orderTime, std::initializer_list<KLine> lines) {
    return addRound(orderPID, orderTime, QList<KLine>(lines));
}

QList<qint64> KitchenDbTest::addRound(const QString& orderPID, const QString& orderTime, const QList<KLine>& lines) {
    QList<qint64> rnos;
    int listNo = 0;
    for (const KLine& l : lines) {
        // An amt of -1 means price times quantity: price 100 and qty 2 give 200.
        const double amt = l.amt == -1 ? l.price * l.qty : l.amt;
        // insertNewRNo gives back the new row's RNo. ListNo counts from 1 in table order, and
        // TblName is the order ID before its first '-', so "T3-1" gives "T3".
        rnos << qdx::requireConnection().insertNewRNo(
            QStringLiteral("INSERT INTO ORDERI (OPDate, OrderPID, OrderDate, OrderTime, TblName, TblSeq, TypeNo, ListNo, ItemName, "
                           "ItemType, Price, Qty, Amt, PriceCap, KPort, KPMark, Remark, OrderUserID, RefCheckNo, RefKPType, "
                           "KSMark, StoreID, FileDate, ServType, DelMark) VALUES (NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'U01', 'C0001', ?, ?, ?, ?, ?, ?)"),
            {orderPID, QStringLiteral("2026-12-14 12:00:00"), orderTime, orderPID.section(QLatin1Char('-'), 0, 0), l.tblSeq, l.typeNo,
             ++listNo, QString::fromUtf8(l.name), QString::fromUtf8(l.type), l.price, l.qty, amt, textOrNull(l.priceCap),
             QString::fromUtf8(l.kport), textOrNull(l.kpMark), textOrNull(l.remark), QString::fromUtf8(l.refKPType),
             textOrNull(l.ksMark), textOrNull(l.storeID), QStringLiteral("2026-12-14 12:00:00"), textOrNull(l.servType),
             textOrNull(l.delMark)});
    }
    return rnos;
}

void KitchenDbTest::addCode(const QString& type, const QString& code, const QString& dscp, const QString& remark) {
    qdx::requireConnection().execute(QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp, Remark) VALUES (?, ?, ?, ?)"),
                                     {type, code, dscp, remark});
}

void KitchenDbTest::addArea(int areaNo, const QString& remark) {
    qdx::requireConnection().execute(QStringLiteral("INSERT INTO TBLAREA (AreaNo, AreaName, Remark) VALUES (?, ?, ?)"),
                                     {areaNo, QStringLiteral("區%1").arg(areaNo), remark});
}

void KitchenDbTest::addMenuItem(int typeNo, const QString& name, const QString& remark, const QString& itemCode) {
    qdx::requireConnection().execute(
        QStringLiteral("INSERT INTO MENUITEM (TypeNo, ItemNo, ItemName, ItemCode, Remark) VALUES (?, ?, ?, ?, ?)"),
        {typeNo, 1, name, itemCode, remark});
}

void KitchenQueueTest::SetUp() {
    KitchenDbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    printer_ = printerName();
    // GTEST_SKIP inside SetUp skips the test body as well.
    if (printer_.isEmpty()) GTEST_SKIP() << "no CUPS queue";
}

qdx::KitchenPortArgs KitchenQueueTest::portArgs(const QString& printList, const QString& printItem, bool preview,
                                                const QString& orderPID) const {
    qdx::KitchenPortArgs a;
    a.orderPID = orderPID;
    a.orderTime = QString::fromLatin1(kTime);
    a.kport = QStringLiteral("K1");
    a.printer = printer_;
    a.printList = printList;
    a.printItem = printItem;
    a.preview = preview;
    return a;
}

void KitchenQueueTest::checkListTitles(std::initializer_list<ListTitleCase> cases,
                                       const std::function<QString(const QString& pid)>& print, const QString& gap) {
    int n = 0;
    for (const ListTitleCase& r : cases) {
        SCOPED_TRACE(r.name);
        // Each case gets its own order, T1-1, T2-1 and so on, so the rows of earlier cases never
        // join its list.
        const QString pid = QStringLiteral("T%1-1").arg(++n);
        addOrder({.orderPID = pid, .tblName = QStringLiteral("T%1").arg(n), .updated = r.updated});
        addRound(pid, QString::fromLatin1(kTime), {{"牛肉麵", 1, "", 100, -1, nullptr, nullptr, "K1", r.kpMark, nullptr, 1, r.refKPType}});
        // HideTimeMark is process-wide; the guard restores it after the test.
        qdx::HideTimeMark = QString::fromLatin1(r.hideTimeMark);
        const QString dump = print(pid);
        const QString title = QString::fromUtf8(r.title);
        EXPECT_EQ(qdx::kitchenSlipForm().ListTitle, title) << r.name;
        EXPECT_EQ(qdx::kitchenSlipForm().KPortSlipNo, r.number) << r.name;
        EXPECT_TRUE(dumpTexts(dump).contains(printer_ + gap + title)) << r.name;
        // The department part is "ZZ" when the title starts with ZZ, and otherwise the first two
        // characters of the form's ListTitle; the number is zero-padded to four digits, so 7 gives
        // 0007.
        EXPECT_TRUE(dump.startsWith(QStringLiteral("document job=\"[出單機_%1][部門_%2][桌次_%3] 總單號:%4\"")
                                        .arg(printer_, title.left(2) == QStringLiteral("ZZ") ? QStringLiteral("ZZ")
                                                                                            : qdx::kitchenSlipForm().ListTitle.left(2),
                                             pid, QStringLiteral("%1").arg(r.number, 4, 10, QLatin1Char('0')))))
            << r.name << "\n" << dump.left(200).toStdString();
    }
}

QString KitchenDbTest::printerName() {
    SharedPrinter& p = shared();
    // Empty when the queue could not be made, which is the skip signal for callers.
    return p.queue.ok() ? p.queue.name() : QString();
}

CapturePrinter& KitchenDbTest::capture() { return shared().printer; }

QStringList KitchenDbTest::dumps() const {
    QStringList out;
    // printview-<pid>-<serial>.txt: in serial order.
    QFileInfoList files = QDir(trace_.path()).entryInfoList({QStringLiteral("*.txt")}, QDir::Files);
    // The serial is whatever follows the last '-' in the base name, so "printview-A1-1-12" gives
    // 12. Sorting it as a number puts 12 after 9, where name order would put it before.
    auto serial = [](const QFileInfo& f) { return f.completeBaseName().section(QLatin1Char('-'), -1).toLongLong(); };
    std::sort(files.begin(), files.end(), [&](const QFileInfo& a, const QFileInfo& b) { return serial(a) < serial(b); });
    for (const QFileInfo& f : files) out << QString::fromUtf8(readAll(f.filePath()));
    return out;
}

QString KitchenDbTest::lastDump() const {
    const QStringList all = dumps();
    // Empty text when no dump has been written yet.
    return all.isEmpty() ? QString() : all.last();
}

QStringList KitchenDbTest::dumpTexts(const QString& dump) {
    QStringList out;
    // The greedy first .* makes the capture the last quoted field on a line of the form "p<n> text
    // ...".
    static const QRegularExpression re(QStringLiteral("^p\\d+ text .* \"(.*)\"$"));
    for (const QString& line : dump.split(QLatin1Char('\n'))) {
        const auto m = re.match(line);
        if (m.hasMatch()) out << m.captured(1);
    }
    return out;
}

QStringList KitchenDbTest::dumpCells(const QString& dump) {
    QStringList out;
    // The lazy match takes the first cells="..." on each line, up to the next quote.
    static const QRegularExpression re(QStringLiteral(" cells=\"(.*?)\""));
    for (const QString& line : dump.split(QLatin1Char('\n'))) {
        const auto m = re.match(line);
        if (m.hasMatch()) out << m.captured(1);
    }
    return out;
}

QProcessEnvironment KitchenDbTest::qdxcallEnvironment(const QString& custName) {
    // GCNT names the database by its full connection string, password included; lines end in CR
    // LF.
    QString ini = QStringLiteral("[PARAM]\r\nGCNT=") + db_->connString() + QStringLiteral("\r\n");
    if (!custName.isEmpty()) ini += QStringLiteral("CustName=") + custName + QStringLiteral("\r\n");
    home_.write(QStringLiteral("DAT/IDPARAM.INI"), ini.toUtf8());
    // Sets the business day in the parameter table, so the qdxcall run finds the same open day.
    setParam(QStringLiteral("OPDATE"), QStringLiteral("2026/12/14"));
    QProcessEnvironment env = home_.env();
    env.insert(QStringLiteral("QDX_NOW"), QStringLiteral("2026-12-14 12:34:56"));
    return env;
}

QString KitchenDbTest::fileText(const QString& name) const {
    // Log files are read as CP950 bytes and decoded to text.
    return qdx::fromCp950(readAll(home_.prog() + QLatin1Char('/') + name));
}

} // namespace qdxtest
