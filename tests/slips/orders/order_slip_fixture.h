// A small shop for the order-slip tests: the schema on SQLite or PostgreSQL,
// a CUPS raw queue in front of the capture printer as the order printer,
// the trace dumps of the printing control in a folder of the test, and the
// process-wide settings the slips read put back after each test.
#pragma once

#include "slips/orders/print_form.h"
#include "common/format_settings.h"
#include "common/globals.h"
#include "core/log.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "platform/settings_store.h"
#include "slips/orders/order_slip.h"
#include "support/capture_printer.h"
#include "support/schema_db.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace qdxtest {

class OrderSlipTest : public SchemaDbTest {
protected:
    static void SetUpTestSuite() {
        printer_ = new CapturePrinter();
        queue_ = new CupsQueue(QStringLiteral("qdx-order-"), printer_->uri());
    }
    static void TearDownTestSuite() {
        delete queue_;
        delete printer_;
        queue_ = nullptr;
        printer_ = nullptr;
    }

    void SetUp() override {
        saved_ = {qdx::CustApp, qdx::PrintOrderNoAmt, qdx::HideTimeMark, qdx::CalAmtMode, qdx::AmtFmt,
                  qdx::OPDateNoBy, qdx::CurOPDate, qdx::SlipRemark, qdx::CorpName};
        SchemaDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_TRUE(queue_->ok());
        qputenv("QDX_TRACE_DIR", trace_.path().toUtf8());
        qdx::CustApp.clear();
        qdx::PrintOrderNoAmt = QStringLiteral("N");
        qdx::HideTimeMark = QStringLiteral("N");
        qdx::CalAmtMode = QStringLiteral("1");
        qdx::AmtFmt = QStringLiteral("#,##0");
        qdx::OPDateNoBy = QStringLiteral("20261214");
        qdx::CurOPDate = QStringLiteral("2026/12/14");
        qdx::SlipRemark = QStringLiteral("謝謝光臨");
        kp("OPrinter", queue_->name());
        form_ = std::make_unique<qdx::OrderPrintForm>(QString());
    }
    void TearDown() override {
        form_.reset();
        qunsetenv("QDX_TRACE_DIR");
        SchemaDbTest::TearDown();
        qdx::CustApp = saved_[0];
        qdx::PrintOrderNoAmt = saved_[1];
        qdx::HideTimeMark = saved_[2];
        qdx::CalAmtMode = saved_[3];
        qdx::AmtFmt = saved_[4];
        qdx::OPDateNoBy = saved_[5];
        qdx::CurOPDate = saved_[6];
        qdx::SlipRemark = saved_[7];
        qdx::CorpName = saved_[8];
    }

    static void kp(const char* key, const QString& value) {
        qdx::SaveSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QString::fromLatin1(key), value);
    }
    void exec(const QString& sql, const QVariantList& values = {}) { qdx::DBConn->execute(sql, values); }

    // An open order header.
    void order(const QString& pid, const QString& tblName, double guests = 0, const QString& remark = QString(),
               int area = 1, int tbl = 1) {
        exec(QStringLiteral("INSERT INTO ORDERH (OrderPID, OrderDate, AreaNo, TblNo, TblName, TblSeq, CustTotal, Remark)"
                            " VALUES (?, '2026-12-14 10:00:00', ?, ?, ?, 1, ?, ?)"),
             {pid, area, tbl, tblName, guests, remark.isNull() ? QStringLiteral("") : remark});
    }

    struct Line {
        const char* name;
        const char* type = "";
        double qty = 1;
        double price = 100;
        double amt = 100;
        const char* cap = "";
        const char* remark = "";
        const char* del = "";
    };
    // Lines of one round of an open order (or of a closed day's order when
    // `orderDate` is given), numbered in the order given.
    void lines(const QString& pid, const QString& time, std::initializer_list<Line> rows, const QString& user = QStringLiteral("amy"),
               const QString& orderDate = QString()) {
        for (const Line& l : rows) {
            ++listNo_;
            exec(QStringLiteral("INSERT INTO ORDERI (OPDate, OrderPID, OrderDate, OrderTime, TblName, ListNo, ItemName, ItemType,"
                                " Qty, Price, Amt, PriceCap, Remark, DelMark, OrderUserID, FileDate)"
                                " VALUES (?, ?, ?, ?, 'T', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {orderDate.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(orderDate), pid,
                  orderDate.isEmpty() ? QStringLiteral("2026-12-14 10:00:00") : orderDate + QStringLiteral(" 10:00:00"), time,
                  listNo_, QString::fromUtf8(l.name), QString::fromUtf8(l.type), l.qty, l.price, l.amt, QString::fromUtf8(l.cap),
                  QString::fromUtf8(l.remark), QString::fromUtf8(l.del), user,
                  QStringLiteral("2026-12-14 10:%1:00").arg(listNo_, 2, 10, QLatin1Char('0'))});
        }
    }

    qdx::OrderSlipArgs round(const QString& pid, const QString& time) {
        qdx::OrderSlipArgs a;
        a.orderPID = pid;
        a.orderTime = time;
        return a;
    }

    QStringList dumps() const {
        QStringList out;
        for (const QString& f : QDir(trace_.path()).entryList({QStringLiteral("*")}, QDir::Files, QDir::Name))
            out.append(QString::fromUtf8(readAll(trace_.path() + QLatin1Char('/') + f)));
        return out;
    }
    // The items of the last dump without page and position: "text size=13
    // bold=1 \"...\"", "row size=.. cols=\"..\" cells=\"..\"", "line x=.. x2=..".
    QStringList lastItems() const {
        const QStringList all = dumps();
        if (all.isEmpty()) return {};
        QStringList out;
        static const QRegularExpression text(QStringLiteral("^p\\d+ text .* size=(\\d+) bold=(\\d) align=\\w (\".*\")$"));
        static const QRegularExpression row(QStringLiteral("^p\\d+ row .* size=(\\d+) bold=\\d border=\\d+ (cols=\".*\" cells=\".*\")"));
        static const QRegularExpression line(QStringLiteral("^p\\d+ line x=(\\d+) y=\\d+ x2=(\\d+)"));
        for (const QString& l : all.last().split(QLatin1Char('\n'))) {
            QRegularExpressionMatch m;
            if ((m = text.match(l)).hasMatch())
                out << QStringLiteral("text size=%1 bold=%2 %3").arg(m.captured(1), m.captured(2), m.captured(3));
            else if ((m = row.match(l)).hasMatch())
                out << QStringLiteral("row size=%1 %2").arg(m.captured(1), m.captured(2));
            else if ((m = line.match(l)).hasMatch())
                out << QStringLiteral("line x=%1 x2=%2").arg(m.captured(1), m.captured(2));
        }
        return out;
    }
    QString lastDump() const {
        const QStringList all = dumps();
        return all.isEmpty() ? QString() : all.last();
    }

    static CapturePrinter* printer_;
    static CupsQueue* queue_;
    QTemporaryDir trace_;
    std::unique_ptr<qdx::OrderPrintForm> form_;
    int listNo_ = 0;
    QStringList saved_;
};

inline CapturePrinter* OrderSlipTest::printer_ = nullptr;
inline CupsQueue* OrderSlipTest::queue_ = nullptr;

} // namespace qdxtest
