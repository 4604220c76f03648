// The order-slip tests on the layout kit's sample shop (SQLite and
// PostgreSQL): its CUPS raw queue as the order printer, the printing
// control's dumps read back, and the settings the slips read set here and
// put back by the kit's guard. Orders are written line by line so that a
// case can set what the kit's lines leave out (price caption, staff, a
// closed day).
#pragma once

#include "common/format_settings.h"
#include "common/globals.h"
#include "core/log.h"
#include "data/connection.h"
#include "data/generic_queries.h"
#include "data/qdx6_settings.h"
#include "platform/settings_store.h"
#include "slips/orders/order_slip.h"
#include "slips/orders/print_form.h"
#include "support/golden.h"
#include "support/layout_kit.h"

#include <QRegularExpression>

#include <memory>

namespace qdxtest {

class OrderSlipTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        queue_ = kit().printerQueue();
        qdx::CustApp.clear();
        qdx::PrintOrderNoAmt = QStringLiteral("N");
        qdx::HideTimeMark = QStringLiteral("N");
        qdx::CalAmtMode = QStringLiteral("1");
        qdx::AmtFmt = QStringLiteral("#,##0");
        qdx::OPDateNoBy = QStringLiteral("20261214");
        qdx::CurOPDate = QStringLiteral("2026/12/14");
        qdx::SlipRemark = QStringLiteral("謝謝光臨");
        kp("OPrinter", queue_);
        form_ = std::make_unique<qdx::OrderPrintForm>(QString());
    }
    void TearDown() override {
        form_.reset();
        LayoutTest::TearDown();
    }

    static void kp(const char* key, const QString& value) {
        qdx::SaveSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QString::fromLatin1(key), value);
    }
    void exec(const QString& sql, const QVariantList& values = {}) { kit().exec(sql, values); }
    qint64 count(const QString& sql, const QVariantList& values = {}) { return qdx::GetRecCount(sql, values); }
    QString logText() { return kit().logText(); }
    QString errText() { return kit().errText(); }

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
    // `orderDate` is given), numbered and stamped in the order given.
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

    QStringList dumps() { return kit().dumps(); }
    QString lastDump() { return kit().lastDump(); }
    // The items of the last dump without page and position: "text size=13
    // bold=1 \"...\"", "row size=.. cols=\"..\" cells=\"..\"", "line x=.. x2=..".
    QStringList lastItems() {
        const QStringList all = kit().dumps();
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

    QString queue_;
    std::unique_ptr<qdx::OrderPrintForm> form_;
    int listNo_ = 0;
};

} // namespace qdxtest
