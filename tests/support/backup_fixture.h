// The back-up tests' database: the suite's schema on SQLite and PostgreSQL,
// store S01, and a small business day (5 January 2026) with its neighbours.
// Every test ends with a scan of the files it wrote: no password may be in
// any of them.
#pragma once

#include "core/cp950.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "support/schema_db.h"

#include <QDirIterator>
#include <QVariantMap>

namespace qdxtest {

// Passwords planted in the fixture; none may reach a written file.
inline const QStringList& plantedSecrets() {
    // Seven planted passwords. Every file under the test home is checked for each of them.
    static const QStringList s{QStringLiteral("UserPw-7781"), QStringLiteral("DbPw-5523"), QStringLiteral("AdoPw-9012"),
                               QStringLiteral("IniPw-3344"), QStringLiteral("AdoPwd-6060"), QStringLiteral("SmsPw-4455"),
                               QStringLiteral("SmsPw-6677")};
    return s;
}

class BackupDbTest : public SchemaDbTest {
protected:
    void SetUp() override {
        SchemaDbTest::SetUp();
        // When skipped, no store or app state is set, and TearDown skips the scan unless the
        // database is available.
        if (IsSkipped() || HasFatalFailure()) return;
        qdx::CurStoreID = QStringLiteral("S01");
        qdx::CustApp.clear();
    }
    void TearDown() override {
        if (db_ && db_->available()) scanForSecrets();
        qdx::CurStoreID.clear();
        qdx::CustApp.clear();
        SchemaDbTest::TearDown();
    }

    // One row; FileDate and UpdDate fixed unless given, so files are stable.
    void put(const QString& table, QVariantMap row) const {
        // Fixed dates keep the written files stable from run to run. InvE, compared
        // case-insensitively, never gets an UpdDate column added.
        if (!row.contains(QStringLiteral("FileDate"))) row.insert(QStringLiteral("FileDate"), QStringLiteral("2026-01-05 21:00:00"));
        if (!row.contains(QStringLiteral("UpdDate")) && table.compare(QLatin1String("InvE"), Qt::CaseInsensitive) != 0)
            row.insert(QStringLiteral("UpdDate"), QStringLiteral("2026-01-05 21:30:00"));
        QStringList marks;
        // One placeholder per column. QVariantMap's keys() and values() come out in the same
        // sorted key order, so columns and values line up.
        for (qsizetype i = 0; i < row.size(); ++i) marks << QStringLiteral("?");
        // Table and column names go into the SQL text; only the values are bound.
        qdx::DBConn->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, row.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                             row.values());
    }

    // An invalid QVariant, used where a column should be NULL rather than an empty string.
    QVariant null() const { return QVariant(); }

    // The business day 2026-01-05 with rows of the day before and after.
    void loadDay() const {
        // Rows on the day before and the day after let day filters be checked by what they leave
        // out.
        const QString d = QStringLiteral("2026-01-05"), before = QStringLiteral("2026-01-04"), after = QStringLiteral("2026-01-06");
        put("M_CHECK", {{"StoreID", "S01"}, {"OPDate", d}, {"UserID", "U1"}, {"CustTotal", 12}, {"OrderAmt", 2450.5}, {"Service", 0},
                        {"Tax", null()}, {"Discount", 10}, {"CheckAmt", 2440.5}, {"CashAmt", 2000}, {"CardAmt", 440.5}, {"SignAmt", 0},
                        {"PPayAmt", 0}, {"OtherAmt", 0}, {"POSID", "WS01"}, {"Remark", "日結"}});
        // The remark holds a comma, single quotes and Chinese text. The StoreID is XX, not S01.
        put("OCHECK", {{"OPDate", d}, {"CheckDate", "2026-01-05 12:10:00"}, {"ShiftID", "1"}, {"ShiftName", "早班"}, {"CheckNo", "C002"},
                       {"BillTime", "12:10"}, {"OrderAmt", 1200}, {"Service", 120}, {"Discount", null()}, {"Tax", 0}, {"CheckAmt", 1320},
                       {"CashAmt", 1320}, {"PayType", "1"}, {"PayAmt1", 1320}, {"CustTotal", 3}, {"UserID", "U1"}, {"POSID", "WS01"},
                       {"DelMark", ""}, {"Remark", "VIP, 'Wang' 訂位"}, {"StoreID", "XX"}});
        // An OPDate with a time part still falls on the day. C001 is inserted after C002, and
        // 99.95 carries two decimals.
        put("OCHECK", {{"OPDate", d + " 08:30:00"}, {"CheckDate", null()}, {"CheckNo", "C001"}, {"OrderAmt", 99.95}, {"CheckAmt", 99.95},
                       {"Remark", null()}, {"ShiftName", null()}, {"POSID", "WS02"}});
        put("OCHECK", {{"OPDate", before}, {"CheckNo", "B999"}, {"CheckAmt", 1}});
        put("OCHECK", {{"OPDate", after}, {"CheckNo", "A001"}, {"CheckAmt", 1}});
        put("ORDERH", {{"OPDate", d}, {"OrderPID", "P001"}, {"OrderDate", "2026-01-05 11:58:03"}, {"AreaNo", 1}, {"TblNo", 5},
                       {"TblName", "A5"}, {"TblSeq", 1}, {"OrderAmt", 1200}, {"CheckNo", "C002"}, {"CustTotal", 3}, {"UserID", "U1"},
                       {"Remark", null()}, {"POSID", "WS01"}});
        put("ORDERH", {{"OPDate", after}, {"OrderPID", "P900"}, {"OrderAmt", 5}});
        put("ORDERI", {{"OPDate", d}, {"OrderPID", "P001"}, {"OrderDate", "2026-01-05 11:58:03"}, {"OrderTime", "11:58"}, {"TblName", "A5"},
                       {"TypeNo", 1}, {"ListNo", 1}, {"ItemName", "牛肉麵"}, {"Price", 180}, {"Qty", 1.5}, {"Amt", 270}, {"KPort", "K1"},
                       {"Remark", "少辣,不要蔥"}, {"ItemCode", "A01"}});
        // Lines with TypeNo 999 and 9, and one whose name, price and amount are NULL with a
        // quantity of 0.25.
        put("ORDERI", {{"OPDate", d}, {"OrderPID", "P001"}, {"OrderTime", "11:58"}, {"TypeNo", 999}, {"ListNo", 2}, {"ItemName", "服務費"},
                       {"Price", 120}, {"Qty", 1}, {"Amt", 120}});
        put("ORDERI", {{"OPDate", d}, {"OrderPID", "P001"}, {"OrderTime", "12:01"}, {"TypeNo", 9}, {"ListNo", 3}, {"ItemName", "塑膠袋(大)"},
                       {"Price", 2}, {"Qty", 1}, {"Amt", 2}});
        put("ORDERI", {{"OPDate", d}, {"OrderPID", "P001"}, {"OrderTime", "12:02"}, {"TypeNo", 2}, {"ListNo", 4}, {"ItemName", null()},
                       {"Price", null()}, {"Qty", 0.25}, {"Amt", null()}});
        put("ORDERI", {{"OPDate", before}, {"OrderPID", "P000"}, {"ItemName", "昨天"}, {"TypeNo", 1}});
        put("INVOICE", {{"StoreID", "S01"}, {"OPDate", d}, {"CheckNo", "C002"}, {"InvMonth", "11501"}, {"InvDate", "2026-01-05 12:10:00"},
                        {"InvNo", "AB12345678"}, {"InvAmt", 1320}, {"UserID", "U1"}, {"POSID", "WS01"}});
        put("MATIO", {{"StoreID", "S01"}, {"OPDate", d}, {"MatIONo", "M1"}, {"MatName", "麵粉"}, {"InQty", 2.5}});
        // TxnDate is given with a time, as a bare date, and as midnight of the following day. The
        // three rows span the edges of the day.
        put("VCardLog", {{"TxnDept", "S01"}, {"TxnType", "ADD"}, {"CardNo", "V001"}, {"TxnDate", "2026-01-05 18:45:10"}, {"TxnAmt", 500},
                         {"TxnPoint", 5}, {"RefCheckNo", "C002"}, {"POSID", "WS01"}, {"UserID", "U1"}});
        put("VCardLog", {{"TxnDept", "S01"}, {"TxnType", "USE"}, {"CardNo", "V002"}, {"TxnDate", d}, {"TxnAmt", -80}});
        put("VCardLog", {{"TxnDept", "S01"}, {"TxnType", "USE"}, {"CardNo", "V003"}, {"TxnDate", "2026-01-06 00:00:00"}, {"TxnAmt", -1}});
        put("TK_H", {{"CSNO", "T1"}, {"TKBatch", "B1"}, {"TKType", "G"}, {"TKDateS", d}, {"StoreID", "S01"}, {"TKValidDate", "2026-12-31"},
                     {"TKCount", 10}, {"TKPrice", 100}, {"TKAmt", 1000}, {"Remark", ""}});
        // T2 belongs to store S99. T3 touches the day only through TKValidDate. The TK_I ticket
        // was issued at S02 before the day and used at S01 on it.
        put("TK_H", {{"CSNO", "T2"}, {"TKBatch", "B2"}, {"TKDateS", d}, {"StoreID", "S99"}});
        put("TK_H", {{"CSNO", "T3"}, {"TKBatch", "B3"}, {"TKValidDate", d}, {"StoreID", "S01"}, {"Remark", "X"}});
        put("TK_I", {{"TKNo", "K0001"}, {"CSNO", "T1"}, {"TKDateS", "2025-12-01"}, {"StoreID", "S02"}, {"TKDateU", d}, {"UStoreID", "S01"},
                     {"TKPrice", 100}, {"CheckNo", "C002"}});
        // The date-time uses slashes, and the log data holds a comma.
        put("UCardLog2", {{"StoreID", "S01"}, {"OPDate", d}, {"TxnType", "PAY"}, {"CardID", "E1"}, {"TxnAmt", 35}, {"BalanceAmt", 65.5},
                          {"TxnDateTime", "2026/01/05 12:00:00"}, {"LogData", "a,b"}});
        put("VIPPointI", {{"vipno", "V001"}, {"vipname", "王小明"}, {"itemtype", "P"}, {"transdate", d}, {"point", 12}, {"Remark", "ignored"}});
        put("OSHIFT", {{"StoreID", "S01"}, {"OPDate", d}, {"ShiftID", "1"}, {"ShiftName", "早班"}, {"CashAmt", 2000}, {"TAX", 0}});
        // InvE dates use slashes. The row for 2026/01/06 has no StoreID.
        put("InvE", {{"OPDate", "2026/01/05"}, {"InvNo", "AB12345678"}, {"ListNo", 0}, {"LineType", "H"}, {"LineText", "發票,抬頭"},
                     {"StoreID", "S01"}});
        put("InvE", {{"OPDate", "2026/01/05"}, {"InvNo", "AB12345678"}, {"ListNo", 1}, {"LineType", "D"}, {"LineText", "牛肉麵 270"},
                     {"StoreID", "S01"}});
        put("InvE", {{"OPDate", "2026/01/06"}, {"InvNo", "AB12345679"}, {"ListNo", 0}, {"LineType", "H"}, {"LineText", "明天"}});
    }

    // Menu and master tables of the store.
    void loadMenu() const {
        put("TBLAREA", {{"AreaNo", 1}, {"AreaName", "一樓"}, {"Remark", null()}});
        put("TBLAREA", {{"AreaNo", 90}, {"AreaName", "外帶"}, {"Remark", "take-out"}});
        put("TBLINFO", {{"AreaNo", 1}, {"TblNo", 5}, {"TblName", "A5"}, {"TblSeat", 4}, {"SeqCount", 7}});
        put("MENUTYPE", {{"TypeNo", 1}, {"TypeName", "麵類"}, {"Discount", 0.9}});
        // ItemNo 2 is inserted before ItemNo 1. The second item's name holds a comma and single
        // quotes.
        put("MENUITEM", {{"TypeNo", 1}, {"ItemNo", 2}, {"ItemName", "牛肉麵"}, {"Price1", 180}, {"Price2", 199.5}, {"CtrlFlag", "Y"},
                         {"AvailTime", "11:00-14:00"}});
        put("MENUITEM", {{"TypeNo", 1}, {"ItemNo", 1}, {"ItemName", "陽春麵, 'S'"}, {"Price1", 60}});
        put("MATUSAGE", {{"MatName", "麵粉"}, {"ItemName", "牛肉麵"}, {"UQty1", 0.2}, {"StkNo", "K1"}, {"UUnit", "kg"}});
        put("xxCODE", {{"CodeType", "PayType"}, {"Code", "1"}, {"Dscp", "現金"}, {"ProgCode", "POS"}});
        // Secret parameters (ids ending in Pwd or Password, any case) first
        // and between the others: no back-up may carry them.
        put("xxPARAM", {{"ParamID", "HiB2BPwd"}, {"ParamValue", "SmsPw-4455"}});
        put("xxPARAM", {{"ParamID", "StoreID"}, {"ParamValue", "S01"}});
        put("xxPARAM", {{"ParamID", "smsPASSWORD"}, {"ParamValue", "SmsPw-6677"}});
        put("xxPARAM", {{"ParamID", "HQConn"}, {"ParamValue", "Server=hq;Database=main"}});
    }

    QByteArray fileBytes(const QString& path) const { return readAll(path); }

private:
    void scanForSecrets() const {
        QStringList secrets = plantedSecrets();
        // The database's own password is added only when it is non-empty, since an empty string
        // would match every file.
        if (!db_->password().isEmpty()) secrets << db_->password();
        // The cleaned seed path is compared with the cleaned paths the iterator returns.
        // IDPARAM.INI is the one file allowed to hold a password.
        const QString seed = QDir::cleanPath(home_.dat() + QStringLiteral("/IDPARAM.INI"));
        // Walks every file under the home root, hidden files and subdirectories included.
        QDirIterator it(home_.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = QDir::cleanPath(it.next());
            if (f == seed) continue;   // the seed itself holds the password
            // Each file is decoded both as CP950 and as UTF-8, so a password is found whichever
            // encoding wrote it.
            const QString text = qdx::fromCp950(readAll(f)) + QString::fromUtf8(readAll(f));
            for (const QString& s : secrets) EXPECT_FALSE(text.contains(s)) << "password " << qPrintable(s) << " in " << qPrintable(f);
        }
    }
};

} // namespace qdxtest
