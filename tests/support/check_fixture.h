// The guest-check fixture, once on SQLite and once on PostgreSQL: check
// 231201-0012 of business day 2023/12/01, settled at 14:05, of order A12-3
// (table A12, sequence 3) with one line 牛肉麵 (price 150, quantity 2,
// amount 300, no item type, kitchen type K1); order amount 300, service 30,
// check amount 330, every other amount 0, no payment type, two guests,
// server S01, cashier U01, written 2023-12-01 14:30. Footer 謝謝光臨,
// company 好吃公司, station WS01, money format #,##0, every switch off, the
// clock at 2023-12-01 12:34:00. The loaded settings are put back afterwards.
//
// A test changes the check with the add and set helpers: a row's columns
// default to the fixture's values, so a case names only what it changes.
#pragma once

#include "support/schema_db.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace qdxtest {

class ProcessStateGuard;

class GuestCheckFixture : public SchemaDbTest {
protected:
    static const QString kCheckNo;   // "231201-0012"
    static const QString kOrderPID;  // "A12-3"

    GuestCheckFixture();
    ~GuestCheckFixture() override;

    void SetUp() override;
    void TearDown() override;

    // One row of a table, every value bound.
    void insert(const QString& table, const QVariantMap& values);
    // Rows with the fixture's defaults for the columns not given.
    void addCheck(const QVariantMap& values = {});   // OCHECK
    void addOrder(const QVariantMap& values = {});   // ORDERH
    void addLine(const QVariantMap& values = {});    // ORDERI; list numbers and order times count up
    void addInvoice(const QString& invNo, const QString& cardType, const QVariantMap& values = {});
    void addMember(const QString& custNo, const QVariantMap& values = {});   // CUST
    void addCode(const QString& codeType, const QString& code, const QString& dscp);
    void setParam(const QString& id, const QString& value);
    // Changes columns of the fixture's check row.
    void updateCheck(const QVariantMap& values);
    // A per-user switch of application QDX6 ("Y" on).
    void setSwitch(const QString& section, const QString& key, const QString& value = QStringLiteral("Y"));

    // The fixture's check: its row, its order and its line.
    void addStandardCheck();
    // The program folder's DAT/IDPARAM.INI (Big5) naming the fixture's
    // database, shop 好吃小館 and company 好吃公司: what a qdxcall run opens.
    void writeCallIdParam();

private:
    std::unique_ptr<ProcessStateGuard> guard_;
    int nextListNo_ = 1;
};

// A printing control's dump without the document line and without places
// and extents: what is drawn, in order, with its font, format and text.
QStringList dumpContentLines(const QString& dump);

} // namespace qdxtest
