/*
 * Gives layout tests a shop to work in. The LayoutKit constructor fixes the clock, sends dumps to
 * a private folder, clears scripted answers and points the log and error files into the test home;
 * openShop then opens a database on the chosen backend with the schema and the sample master data.
 * addOrders and addCheck write orders, lines, checks and invoices, using the program's own writers
 * or direct inserts, with the sample shop's station, store and user. loadSettings writes
 * IDPARAM.INI and runs the program's initialisation. printerQueue makes a capture printer and CUPS
 * queue on first use, and dumps are read back with the queue name and the home path replaced by
 * fixed tokens. LayoutTest opens a kit for each test and backend.
 */
#include "support/layout_kit.h"

#include "common/globals.h"
#include "core/clock.h"
#include "core/cp950.h"
#include "core/log.h"
#include "core/ui.h"
#include "data/connection.h"
#include "data/order_writers.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "data/sample_shop.h"
#include "support/schema_db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace qdxtest {

using qdx::OrderHRec;
using qdx::OrderIRec;

namespace {

// The station, store and staff every kit row carries, as the sample shop's.
const QString kStation = QStringLiteral("WS01");
const QString kStore = QStringLiteral("S001");
const QString kUser = QStringLiteral("U01");

// An empty path gives empty text without reading any file; files are decoded as CP950.
QString fileText(const QString& path) { return path.isEmpty() ? QString() : qdx::fromCp950(QByteArrayView(readAll(path))); }

// An explicit amt wins, even 0. Otherwise a DelMark of F, in either case, counts 0, and anything
// else is price times quantity: 160 and 2 give 320.
double amountOf(const KitLine& l) {
    if (l.amt) return *l.amt;
    return l.delMark.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0 ? 0 : l.price * l.qty;
}

} // namespace

LayoutKit::LayoutKit() {
    // Set through guard_, so the earlier values return when the kit ends.
    guard_.setEnv("QDX_NOW", kNow);
    guard_.setEnv("QDX_TRACE_DIR", trace_.path().toUtf8());
    // With QDX_ANSWER removed, answers come only from what the test scripts.
    guard_.unsetEnv("QDX_ANSWER");
    qdx::resetScriptedAnswers();
    // The log and error files go into the test home, where logText and errText read them.
    qdx::LogFilePath = home_.path(QStringLiteral("prog/QDXPrintSlip.log"));
    qdx::ErrFilePath = home_.path(QStringLiteral("prog/QDXPrintSlip.Err"));
}

LayoutKit::~LayoutKit() {
    qdx::resetScriptedAnswers();
    // The connection goes before its database; the guard then puts back
    // whatever connection was there before.
    qdx::DBConn.reset();
    // The queue goes before the printer, the reverse of the order they were made in, because the
    // queue was built from the printer's URI.
    queue_.reset();
    printer_.reset();
}

void LayoutKit::setClock(const QString& now) { guard_.setEnv("QDX_NOW", now.toUtf8()); }

// Returns false with the reason in why (which may be null) when the backend cannot be reached, the
// schema fails or the sample data fails to load.
bool LayoutKit::openShop(const QString& backend, QString* why) {
    db_ = std::make_unique<TestDatabase>(backend);
    if (!db_->available()) {
        if (why) *why = db_->whyNot();
        return false;
    }
    if (!openWithSchema(*db_, why)) return false;
    try {
        qdx::loadSampleMasterData(*qdx::DBConn);
    } catch (const qdx::QdxError& e) {
        // The reason goes back to the test, which names it in its failure.
        if (why) *why = e.description();
        return false;
    }
    return true;
}

qdx::DbConnection& LayoutKit::db() {
    // Helpers called before openShop throw here instead of dereferencing a null connection.
    if (!qdx::DBConn) throw qdx::QdxError(qdx::ErrInvalidArgument, QStringLiteral("the layout kit has no open shop (openShop)"));
    return *qdx::DBConn;
}

qint64 LayoutKit::exec(const QString& sql, const QVariantList& values) { return db().execute(sql, values); }

void LayoutKit::setParam(const QString& id, const QString& value) {
    // EXPECT, not ASSERT, so the test goes on; the message carries the error file's text.
    EXPECT_TRUE(qdx::SetParamValue(id, value)) << "parameter " << id.toStdString() << ": " << errText().toStdString();
}

void LayoutKit::setCode(const QString& type, const QString& code, const QString& dscp, const QString& remark) {
    // A plain remark updates or inserts; the writer's key words are no remark.
    EXPECT_TRUE(qdx::SetXXCode(type, code, dscp, remark)) << "code " << type.toStdString() << "/" << code.toStdString();
}

QStringList LayoutKit::addOrders(const QList<KitLine>& lines) {
    struct Order {
        QString table;
        int seq;
        QList<const KitLine*> lines;
    };
    QList<Order> orders;
    // Groups lines by table and seq in first-seen order, so lines for A01/1 and B01/1 give two
    // orders, A01-1 and then B01-1.
    for (const KitLine& l : lines) {
        auto it = std::find_if(orders.begin(), orders.end(), [&](const Order& o) { return o.table == l.table && o.seq == l.seq; });
        if (it == orders.end()) orders.append({l.table, l.seq, {&l}});
        else it->lines.append(&l);
    }
    // One clock reading for every row, so headers, lines and FileDate all agree.
    const QDateTime now = qdx::Now();
    QStringList pids;
    for (const Order& o : orders) {
        const QString pid = o.table + QLatin1Char('-') + QString::number(o.seq);
        qdx::RecordSet place = db().query(QStringLiteral("SELECT AreaNo, TblNo FROM TBLINFO WHERE TblName = ?"), {o.table});
        double total = 0;
        QString checkNo;
        for (const KitLine* l : o.lines) {
            // Lines that count 0 still add nothing: for the sample A01 lines, 320 + 0 + 110 gives
            // 430.
            total += amountOf(*l);
            // The header takes the first non-empty checkNo among its lines.
            if (checkNo.isEmpty()) checkNo = l->checkNo;
        }
        OrderHRec h;
        h[OrderHRec::OPDate] = QString();   // the business day is open
        h[OrderHRec::OrderPID] = pid;
        h[OrderHRec::OrderDate] = now;
        // A table with no TBLINFO row gets area 1 and table 0.
        h[OrderHRec::AreaNo] = place.eof() ? 1 : place.number(QStringLiteral("AreaNo"));
        h[OrderHRec::TblNo] = place.eof() ? 0 : place.number(QStringLiteral("TblNo"));
        h[OrderHRec::TblName] = o.table;
        h[OrderHRec::TblSeq] = o.seq;
        h[OrderHRec::OrderAmt] = total;
        h[OrderHRec::CheckNo] = checkNo;
        h[OrderHRec::CustTotal] = 2;
        h[OrderHRec::CustCount01] = 2;
        h[OrderHRec::ServID] = kUser;
        h[OrderHRec::UserID] = kUser;
        h[OrderHRec::POSID] = kStation;
        h[OrderHRec::StoreID] = kStore;
        if (!qdx::ADD_ORDERH(h, db())) {
            ADD_FAILURE() << "order " << pid.toStdString() << " not written: " << errText().toStdString();
            // When the header is not written, its lines are skipped and its pid is left out of the
            // result.
            continue;
        }
        int listNo = 0;
        for (const KitLine* l : o.lines) {
            OrderIRec i;
            i[OrderIRec::OPDate] = QString();
            i[OrderIRec::OrderPID] = pid;
            i[OrderIRec::OrderDate] = now;
            // A line with no time takes the clock's time of day.
            i[OrderIRec::OrderTime] = l->time.isEmpty() ? now.toString(QStringLiteral("HH:mm:ss")) : l->time;
            i[OrderIRec::TblName] = o.table;
            i[OrderIRec::TblSeq] = o.seq;
            i[OrderIRec::TypeNo] = l->typeNo;
            i[OrderIRec::ListNo] = ++listNo;
            i[OrderIRec::ItemName] = l->name;
            i[OrderIRec::ItemType] = l->itemType;
            i[OrderIRec::Price] = l->price;
            i[OrderIRec::Qty] = l->qty;
            i[OrderIRec::Amt] = amountOf(*l);
            i[OrderIRec::PriceType] = QStringLiteral("1");
            i[OrderIRec::KPort] = l->kport;
            i[OrderIRec::POSID] = kStation;
            i[OrderIRec::DelMark] = l->delMark;
            i[OrderIRec::Remark] = l->remark;
            i[OrderIRec::ItemCode] = l->code;
            i[OrderIRec::OrderUserID] = kUser;
            i[OrderIRec::RefCheckNo] = l->checkNo;
            i[OrderIRec::RefKPType] = l->refKPType;
            i[OrderIRec::ServType] = l->servType;
            i[OrderIRec::StoreID] = kStore;
            if (!qdx::ADD_ORDERI(i, db())) ADD_FAILURE() << "line of " << pid.toStdString() << " not written: " << errText().toStdString();
        }
        // The writers stamp FileDate with the database's clock; layouts that
        // print it must see the fixed clock instead.
        for (const char* table : {"ORDERH", "ORDERI"})
            exec(QStringLiteral("UPDATE %1 SET FileDate = ? WHERE OrderPID = ?").arg(QLatin1String(table)), {now, pid});
        pids.append(pid);
    }
    return pids;
}

void LayoutKit::addCheck(const KitCheck& c) {
    const QDateTime now = qdx::Now();
    // The order amount is the sum of Amt over every line whose RefCheckNo is this check.
    qdx::RecordSet sum = db().query(QStringLiteral("SELECT SUM(Amt) AS s FROM ORDERI WHERE RefCheckNo = ?"), {c.checkNo});
    const double orderAmt = sum.eof() ? 0 : sum.number(QStringLiteral("s"));
    // For example, an order amount of 430 with service 43, tax 0 and discount 10 gives 463, which
    // is also written as CashAmt.
    const double checkAmt = orderAmt + c.service + c.tax - c.discount;
    // With no billTime given, the clock's time in HH:mm is used.
    const QString billTime = c.billTime.isEmpty() ? now.toString(QStringLiteral("HH:mm")) : c.billTime;
    db().insertRows(QStringLiteral("OCHECK"),
                    {QStringLiteral("OPDate"), QStringLiteral("CheckDate"), QStringLiteral("ShiftID"), QStringLiteral("ShiftName"),
                     QStringLiteral("CheckNo"), QStringLiteral("BillTime"), QStringLiteral("OrderAmt"), QStringLiteral("Service"),
                     QStringLiteral("Discount"), QStringLiteral("Tax"), QStringLiteral("CheckAmt"), QStringLiteral("CashAmt"),
                     QStringLiteral("PayType"), QStringLiteral("PayAmt1"), QStringLiteral("PayAmt2"), QStringLiteral("PayAmt3"),
                     QStringLiteral("PayAmt4"), QStringLiteral("CustNo"), QStringLiteral("CustTotal"), QStringLiteral("CustCount01"),
                     QStringLiteral("ServID"), QStringLiteral("UserID"), QStringLiteral("POSID"), QStringLiteral("DeductAmt"),
                     QStringLiteral("MiscAmt"), QStringLiteral("PrePayAmt"), QStringLiteral("StoreID"), QStringLiteral("FileDate")},
                    {{now.date(), now, QStringLiteral("1"), QStringLiteral("早班"), c.checkNo, billTime, orderAmt, c.service,
                      c.discount, c.tax, checkAmt, checkAmt, QString(), 0, 0, 0, 0, c.custNo, c.guests, c.guests,
                      kUser, kUser, kStation, 0, 0, 0, kStore, now}});
    // Copies the bill time onto every order header carrying this check number.
    exec(QStringLiteral("UPDATE ORDERH SET BillTime = ? WHERE CheckNo = ?"), {billTime, c.checkNo});
    // Without an invoice number, no INVOICE row is written.
    if (c.invNo.isEmpty()) return;
    db().insertRows(QStringLiteral("INVOICE"),
                    {QStringLiteral("StoreID"), QStringLiteral("OPDate"), QStringLiteral("CheckNo"), QStringLiteral("InvMonth"),
                     QStringLiteral("InvDate"), QStringLiteral("InvType"), QStringLiteral("InvNo"), QStringLiteral("SCharge"),
                     QStringLiteral("InvAmt"), QStringLiteral("UserID"), QStringLiteral("POSID"), QStringLiteral("FileDate")},
                    {{kStore, now.date(), c.checkNo, now.toString(QStringLiteral("yyyyMM")), now, QStringLiteral("07"), c.invNo,
                      c.service, checkAmt, kUser, kStation, now}});
}

void LayoutKit::loadSettings(const QList<QPair<QString, QString>>& iniKeys) {
    // These defaults are overridden by any iniKeys entry with the same key; other keys are
    // appended in the order given.
    QList<QPair<QString, QString>> keys = {{QStringLiteral("CustName"), QStringLiteral("好味小館")},
                                           {QStringLiteral("CorpName"), QStringLiteral("好味股份有限公司")},
                                           {QStringLiteral("DefUserID"), kUser}};
    for (const auto& k : iniKeys) {
        auto it = std::find_if(keys.begin(), keys.end(), [&](const auto& have) { return have.first == k.first; });
        if (it == keys.end()) keys.append(k);
        else it->second = k.second;
    }
    QString ini = QStringLiteral("[PARAM]\r\n");
    for (const auto& [key, value] : keys) ini += key + QLatin1Char('=') + value + QStringLiteral("\r\n");
    home_.write(QStringLiteral("DAT/IDPARAM.INI"), big5(ini));
    // If initialisation fails, the ASSERT returns from here, and ComputerName and InitQDX6 are
    // never reached.
    ASSERT_TRUE(qdx::InitGlobal()) << errText().toStdString();
    // The machine's name would make outputs differ from one machine to the next.
    qdx::ComputerName = QStringLiteral("POS-01");
    // InitQDX6 runs only once a shop's connection is open.
    if (qdx::DBConn) qdx::InitQDX6();
}

QByteArray LayoutKit::portBytes(const QString& name) const {
    QByteArray out;
    if (!channels_) return out;
    // Joins the bytes of every record sent to that channel, in record order; with no channels the
    // result is empty.
    for (const auto& r : channels_->records())
        if (r->name == name) out += r->bytes;
    return out;
}

QString LayoutKit::printerQueue() {
    if (!queue_) {
        printer_ = std::make_unique<CapturePrinter>();
        queue_ = std::make_unique<CupsQueue>(QStringLiteral("qdx-kit-"), printer_->uri());
        EXPECT_TRUE(queue_->ok()) << "no CUPS queue for the capture printer";
        // The capture queue is raw, so drawn documents would go as ESC/POS
        // raster; layout tests read them back as PDF.
        queue_->drawnAsPdf();
    }
    return queue_->name();
}

QList<QByteArray> LayoutKit::printedJobs(int count) {
    if (!printer_) {
        ADD_FAILURE() << "no printer queue was made (printerQueue)";
        return {};
    }
    // A shortfall is only recorded as a failure; the jobs that did arrive are still returned.
    EXPECT_TRUE(printer_->waitForJobs(count)) << "fewer than " << count << " jobs reached the printer";
    return printer_->jobs();
}

// With no queue made, nothing can be pending, so this is true.
bool LayoutKit::waitPrinterIdle() { return !queue_ || queue_->waitIdle(); }

QStringList LayoutKit::dumps() const {
    QFileInfoList files = QDir(trace_.path()).entryInfoList({QStringLiteral("*.txt")}, QDir::Files);
    // Written order: a child program's dumps carry its own process id, so
    // the name alone does not order them.
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const QDateTime ta = a.lastModified(), tb = b.lastModified();
        // Files with the same modification time are ordered by file name.
        return ta != tb ? ta < tb : a.fileName() < b.fileName();
    });
    QStringList out;
    for (const QFileInfo& f : files) out.append(normalised(QString::fromUtf8(readAll(f.filePath()))));
    return out;
}

QString LayoutKit::lastDump() const {
    const QStringList all = dumps();
    if (all.isEmpty()) {
        // An empty result is recorded as a failure and empty text is returned.
        ADD_FAILURE() << "the printing control wrote no document";
        return {};
    }
    return all.last();
}

void LayoutKit::clearDumps() {
    // Only .txt files are removed, the same ones dumps() reads.
    for (const QString& f : QDir(trace_.path()).entryList({QStringLiteral("*.txt")}, QDir::Files)) QFile::remove(trace_.path() + QLatin1Char('/') + f);
}

QString LayoutKit::normalised(QString text) const {
    // The queue name is replaced only once a queue exists; the home root is always replaced.
    if (queue_) text.replace(queue_->name(), QStringLiteral("<queue>"));
    return text.replace(home_.root(), QStringLiteral("<home>"));
}

QString LayoutKit::logText() const { return fileText(qdx::LogFilePath); }
QString LayoutKit::errText() const { return fileText(qdx::ErrFilePath); }

void LayoutTest::SetUp() {
    // PostgreSQL runs are skipped unless the server is configured through the environment.
    if (GetParam() == QLatin1String("PostgreSQL") && !postgresConfigured()) GTEST_SKIP() << "QDX_TEST_PG_HOST/QDX_TEST_PG_DB not set";
    kit_ = std::make_unique<LayoutKit>();
    QString why;
    ASSERT_TRUE(kit_->openShop(GetParam(), &why)) << "the shop did not open: " << why.toStdString() << '\n' << kit_->errText().toStdString();
}

// Three orders: A01-1 with three lines (one marked F, so it counts 0), B01-1 with two lines at set
// times, and a third table's single line with a serving type.
QList<KitLine> sampleOrderLines() {
    return {
        {.table = "A01", .code = "1001", .name = "牛肉麵", .price = 160, .qty = 2, .typeNo = 1, .kport = "K1", .remark = "少辣"},
        {.table = "A01", .code = "2002", .name = "滷蛋", .price = 15, .qty = 1, .typeNo = 2, .kport = "K1", .delMark = "F"},
        {.table = "A01", .code = "3002", .name = "珍珠奶茶", .price = 55, .qty = 2, .typeNo = 3, .kport = "K2"},
        {.table = "B01", .code = "1002", .name = "排骨飯", .price = 140, .qty = 3, .typeNo = 1, .kport = "K1", .time = "12:10:00"},
        {.table = "B01", .code = "2001", .name = "燙青菜", .price = 50, .qty = 1, .typeNo = 2, .kport = "K1", .time = "12:25:00"},
        {.table = "外帶", .code = "3001", .name = "紅茶", .price = 30, .qty = 1, .typeNo = 3, .kport = "K2", .servType = "外帶"},
    };
}

} // namespace qdxtest
