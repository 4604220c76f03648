/*
 * Fills an empty database with a sample shop for trying the program. loadSampleShop first refuses
 * a database that already holds areas or orders, then inserts master data and one open business
 * day's orders inside a single conn.inTransaction. Both parts take the clock's date, so times and
 * ids are fixed and predictable. Every row goes through insertRow, which binds each value in the
 * order of its column list. loadSampleMasterData does the same without the orders, and LoadSample
 * runs the full sample on the shared connection under trapped.
 */
#include "data/sample_shop.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/trap.h"
#include "data/connection.h"

#include <QStringList>
#include <QVariantList>

#include <array>
#include <tuple>

namespace qdx {
namespace {

// Builds one '?' per column name, so the values must match the column list in count and order. For
// example, "A,B,C" gives "INSERT INTO T (A,B,C) VALUES (?,?,?)". Table and column names are pasted
// in as given.
void insertRow(DbConnection& conn, const QString& table, const QString& columns, const QVariantList& values) {
    const QStringList cols = columns.split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList marks;
    for (qsizetype i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
    conn.execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns + QStringLiteral(") VALUES (") +
                     marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                 values);
}

// Zero when no row comes back.
qint64 countRows(DbConnection& conn, const QString& table) {
    RecordSet rs = conn.query(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table);
    return rs.eof() ? 0 : static_cast<qint64>(rs.number(QStringLiteral("n")));
}

struct Line {
    int typeNo, listNo;
    const char* name;
    const char* code;
    double price, qty;
    const char* kport;
    const char* servType;
};

// The caption of price 1 of the line's menu type (MENUTYPE below).
QString priceCap(int typeNo) {
    switch (typeNo) {
    case 2: return QStringLiteral("份");
    case 3: return QStringLiteral("大杯");
    default: return QStringLiteral("大");
    }
}

void addOrder(DbConnection& conn, const QVariant& opDate, const QDateTime& at, int area, int tblNo, const QString& tblName,
              const QString& checkNo, const QString& billTime, int guests, const std::vector<Line>& lines) {
    // Each table holds one order, whose id is the table name plus "-1" (for example "A02-1");
    // TblSeq is 1 to match.
    const QString pid = tblName + QStringLiteral("-1");
    const QString round = at.toString(QStringLiteral("HH:mm:ss"));
    double total = 0;
    // The ListNo column gets each line's running position in the order, starting at 1.
    int listNo = 0;
    for (const Line& l : lines) {
        // For A02: 140 x 2 + 30 x 2 = 340, the OrderAmt of its header and the order amount of
        // check 0001.
        total += l.price * l.qty;
        insertRow(conn, QStringLiteral("ORDERI"),
                  QStringLiteral("OPDate,OrderPID,OrderDate,OrderTime,TblName,TblSeq,TypeNo,ListNo,ItemName,ItemType,Price,Qty,Amt,"
                                 "PriceType,PriceCap,KPort,POSID,DelMark,KPMark,Remark,ItemCode,OrderUserID,RefCheckNo,RefKPType,"
                                 "ServType,KSMark,StoreID"),
                  {opDate, pid, at, round, tblName, 1, l.typeNo, ++listNo, QString::fromUtf8(l.name), QString(), l.price, l.qty,
                   l.price * l.qty, QStringLiteral("1"), priceCap(l.typeNo), QString::fromUtf8(l.kport), QStringLiteral("WS01"),
                   QString(), QString(), QString(), QString::fromUtf8(l.code), QStringLiteral("U01"), checkNo, QString(),
                   QString::fromUtf8(l.servType), QString(), QStringLiteral("S001")});
    }
    // The header is written after its lines, since its OrderAmt is their total. CustCount01
    // repeats the guest count, and the other guest categories are 0.
    insertRow(conn, QStringLiteral("ORDERH"),
              QStringLiteral("OPDate,OrderPID,OrderDate,AreaNo,TblNo,TblName,TblSeq,OrderAmt,CheckNo,BillTime,CustTotal,"
                             "CustCount01,CustCount02,CustCount03,CustCount04,ServID,UserID,Remark,POSID,StoreID"),
              {opDate, pid, at, area, tblNo, tblName, 1, total, checkNo, billTime, guests, guests, 0, 0, 0, QStringLiteral("U01"),
               QStringLiteral("U01"), QString(), QStringLiteral("WS01"), QStringLiteral("S001")});
}

// Runs before the transaction, so a refusal writes nothing.
void requireEmpty(DbConnection& conn) {
    if (countRows(conn, QStringLiteral("TBLAREA")) > 0 || countRows(conn, QStringLiteral("ORDERH")) > 0)
        throw QdxError(ErrInvalidArgument, QStringLiteral("the database already holds tables or orders; the sample fills only an empty database"));
}

// Parameters, codes, areas and tables, the menu, kitchen ports, shifts and a
// customer: everything but the orders.
void insertMasterData(DbConnection& conn, const QDate& today) {
    const QString p = QStringLiteral("ParamID,ParamName,ParamValue,Remark");
    // The business date is stored as "yyyy/MM/dd" text of the clock's date.
    insertRow(conn, QStringLiteral("xxPARAM"), p, {QStringLiteral("OPDATE"), QStringLiteral("營業日期"), today.toString(QStringLiteral("yyyy/MM/dd")), QStringLiteral("SAMPLE")});
    insertRow(conn, QStringLiteral("xxPARAM"), p, {QStringLiteral("StoreID"), QStringLiteral("門市代號"), QStringLiteral("S001"), QStringLiteral("SAMPLE")});
    insertRow(conn, QStringLiteral("xxPARAM"), p, {QStringLiteral("SlipRemark"), QStringLiteral("單據備註"), QStringLiteral("謝謝光臨"), QStringLiteral("SAMPLE")});
    insertRow(conn, QStringLiteral("xxPARAM"), p, {QStringLiteral("KPFontSize"), QStringLiteral("廚房字型"), QStringLiteral("14"), QStringLiteral("SAMPLE")});
    // Payment codes name the means besides cash (cash is a check's CashAmt).
    const QString c = QStringLiteral("CodeType,Code,Dscp,Remark");
    // KPTYPE codes carry the same remark as their KPORT rows below (KITCHEN1, BAR1).
    const std::vector<std::array<const char*, 4>> codes = {
        {"PayType", "1", "信用卡", ""}, {"PayType", "2", "悠遊卡", ""}, {"PayType", "3", "行動支付", ""}, {"PayType", "4", "禮券", ""},
        {"KPTYPE", "K1", "廚房", "KITCHEN1"}, {"KPTYPE", "K2", "吧台", "BAR1"},
        {"OrderRemark", "01", "少辣", ""}, {"OrderRemark", "02", "不要蔥", ""}};
    for (const auto& r : codes)
        insertRow(conn, QStringLiteral("xxCODE"), c, {QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2]), QString::fromUtf8(r[3])});

    const QString a = QStringLiteral("AreaNo,AreaName,Remark");
    insertRow(conn, QStringLiteral("TBLAREA"), a, {1, QStringLiteral("一樓"), QString()});
    insertRow(conn, QStringLiteral("TBLAREA"), a, {2, QStringLiteral("二樓"), QString()});
    insertRow(conn, QStringLiteral("TBLAREA"), a, {90, QStringLiteral("外帶"), QString()});
    const QString ti = QStringLiteral("AreaNo,TblNo,TblName,TblType,TblSeat,SeqCount,DispTop,DispLeft,DispWidth,DispHeight,Remark");
    const std::vector<std::tuple<int, int, const char*, int>> tables = {
        {1, 1, "A01", 4}, {1, 2, "A02", 4}, {1, 3, "A03", 2}, {2, 1, "B01", 6}, {2, 2, "B02", 8}, {90, 0, "外帶", 0}};
    int pos = 0;
    // Tables are laid out left to right: DispLeft is 100 + 1200 x position, so A01 gets 100, A02
    // 1300 and the take-away table 6100.
    for (const auto& [area, no, name, seats] : tables)
        insertRow(conn, QStringLiteral("TBLINFO"), ti,
                  {area, no, QString::fromUtf8(name), QStringLiteral("1"), seats, 0, 100, 100 + 1200 * pos++, 1000, 800, QString()});

    const QString mt = QStringLiteral("TypeNo,TypeName,Price1Cap,Price2Cap,Price3Cap,Discount,Remark");
    insertRow(conn, QStringLiteral("MENUTYPE"), mt, {1, QStringLiteral("主餐"), QStringLiteral("大"), QStringLiteral("小"), QString(), 0, QString()});
    insertRow(conn, QStringLiteral("MENUTYPE"), mt, {2, QStringLiteral("小菜"), QStringLiteral("份"), QString(), QString(), 0, QString()});
    insertRow(conn, QStringLiteral("MENUTYPE"), mt, {3, QStringLiteral("飲料"), QStringLiteral("大杯"), QStringLiteral("中杯"), QString(), 0, QString()});
    const QString mi = QStringLiteral("TypeNo,ItemNo,ItemName,ItemCode,ItemType,Price1,Price2,Price3,KPtype,OpenCode,ImgFile,Remark,CtrlFlag,AvailTime");
    const std::vector<std::tuple<int, int, const char*, const char*, double, double, const char*>> items = {
        {1, 1, "牛肉麵", "1001", 160, 130, "K1"}, {1, 2, "排骨飯", "1002", 140, 0, "K1"}, {2, 1, "燙青菜", "2001", 50, 0, "K1"},
        {2, 2, "滷蛋", "2002", 15, 0, "K1"},     {3, 1, "紅茶", "3001", 30, 25, "K2"},     {3, 2, "珍珠奶茶", "3002", 55, 45, "K2"}};
    // Price3 is 0 for every item, and ItemType is left empty.
    for (const auto& [type, no, name, code, p1, p2, kp] : items)
        insertRow(conn, QStringLiteral("MENUITEM"), mi,
                  {type, no, QString::fromUtf8(name), QString::fromUtf8(code), QString(), p1, p2, 0, QString::fromUtf8(kp), QString(),
                   QString(), QString(), QString(), QString()});
    const QString mn = QStringLiteral("TypeNo,ListNo,ItemNote,Remark");
    insertRow(conn, QStringLiteral("MENUNOTE"), mn, {1, 1, QStringLiteral("少辣"), QString()});
    insertRow(conn, QStringLiteral("MENUNOTE"), mn, {1, 2, QStringLiteral("加麵"), QString()});
    const QString kp = QStringLiteral("KPort,KPortType,KPortName,PrintList,PrintItem,Remark");
    insertRow(conn, QStringLiteral("KPORT"), kp, {QStringLiteral("K1"), QStringLiteral("EPSONTM"), QStringLiteral("廚房"), QStringLiteral("Y"), QStringLiteral("Y"), QStringLiteral("KITCHEN1")});
    insertRow(conn, QStringLiteral("KPORT"), kp, {QStringLiteral("K2"), QStringLiteral("EPSONTM"), QStringLiteral("吧台"), QStringLiteral("Y"), QStringLiteral("N"), QStringLiteral("BAR1")});
    const QString sh = QStringLiteral("ShiftID,ShiftName,TimeB,TimeE,Remark");
    insertRow(conn, QStringLiteral("SHIFT"), sh, {QStringLiteral("1"), QStringLiteral("早班"), QStringLiteral("08:00"), QStringLiteral("15:00"), QString()});
    insertRow(conn, QStringLiteral("SHIFT"), sh, {QStringLiteral("2"), QStringLiteral("晚班"), QStringLiteral("15:00"), QStringLiteral("23:00"), QString()});
    // A single customer, C0001, who is also the customer of check 0001 below.
    insertRow(conn, QStringLiteral("CUST"), QStringLiteral("CustNO,CustName,IsuDate,Mobile,FmComID,UserID,Tel1,BillAddr1,TPoint"),
              {QStringLiteral("C0001"), QStringLiteral("王小明"), today, QStringLiteral("0912345678"), QStringLiteral("S001"),
               QStringLiteral("U01"), QStringLiteral("02-12345678"), QStringLiteral("台北市中正區重慶南路一段1號"), 120});
}

// One open business day (OPDate NULL until the day is closed), at fixed
// clock times on the clock's date so that ids and times can be quoted:
// A02-1 ordered at 11:45 and settled in cash with check 0001 at 12:40 (with
// its invoice), and three orders still open.
void insertOrders(DbConnection& conn, const QDate& day) {
    // One value serves as OPDate for every order, line, check and invoice of the open day.
    // CalcTblSales takes checks with a NULL OPDate on the open business day.
    const QVariant open(QMetaType::fromType<QString>());
    const auto at = [&day](int h, int m) { return QDateTime(day, QTime(h, m, 0)); };
    // Only A02 has a check number and a bill time, so it is the one settled order that the sales
    // sums' BillTime <> '' test keeps.
    addOrder(conn, open, at(11, 45), 1, 2, QStringLiteral("A02"), QStringLiteral("0001"), QStringLiteral("12:40"), 2,
             {{1, 2, "排骨飯", "1002", 140, 2, "K1", ""}, {3, 1, "紅茶", "3001", 30, 2, "K2", ""}});
    addOrder(conn, open, at(12, 30), 1, 1, QStringLiteral("A01"), QString(), QString(), 2,
             {{1, 1, "牛肉麵", "1001", 160, 1, "K1", ""}, {2, 2, "滷蛋", "2002", 15, 2, "K1", ""}, {3, 2, "珍珠奶茶", "3002", 55, 2, "K2", ""}});
    addOrder(conn, open, at(12, 35), 2, 1, QStringLiteral("B01"), QString(), QString(), 4,
             {{1, 2, "排骨飯", "1002", 140, 3, "K1", ""}, {2, 1, "燙青菜", "2001", 50, 1, "K1", ""}});
    // The take-away order sits in area 90, table 0, with ServType "外帶" on each line.
    addOrder(conn, open, at(12, 50), 90, 0, QStringLiteral("外帶"), QString(), QString(), 1,
             {{1, 1, "牛肉麵", "1001", 160, 1, "K1", "外帶"}, {3, 1, "紅茶", "3001", 30, 1, "K2", "外帶"}});
    // Check 0001: 340 of lines and a 10 % service charge, paid in cash. Cash
    // is CashAmt alone: PayType stays empty, as the payment codes 1 to 4 and
    // PayAmt1..4 are the other means of payment.
    const QDateTime settled = at(12, 40);
    // 340 + 34 = 374, paid in full as CashAmt.
    const double orderAmt = 340, service = 34, checkAmt = orderAmt + service;
    insertRow(conn, QStringLiteral("OCHECK"),
              QStringLiteral("OPDate,CheckDate,ShiftID,ShiftName,CheckNo,BillTime,OrderAmt,Service,Discount,Tax,CheckAmt,CashAmt,"
                             "PayType,PayAmt1,PayAmt2,PayAmt3,PayAmt4,CustNo,VIPNo,CustTotal,CustCount01,CustCount02,CustCount03,"
                             "CustCount04,ServID,UserID,POSID,DeductAmt,MiscAmt,PrePayAmt,DelMark,Remark,StoreID"),
              {open, settled, QStringLiteral("1"), QStringLiteral("早班"), QStringLiteral("0001"), QStringLiteral("12:40"), orderAmt,
               service, 0, 0, checkAmt, checkAmt, QString(), 0, 0, 0, 0, QStringLiteral("C0001"), QString(), 2, 2, 0, 0, 0,
               QStringLiteral("U01"), QStringLiteral("U01"), QStringLiteral("WS01"), 0, 0, 0, QString(), QString(), QStringLiteral("S001")});
    // The invoice carries the service charge as SCharge and the check amount as InvAmt, with
    // InvMonth as the day's "yyyyMM".
    insertRow(conn, QStringLiteral("INVOICE"),
              QStringLiteral("StoreID,OPDate,CheckNo,InvMonth,InvDate,InvType,InvNo,BNo,SCharge,InvAmt,DelMark,UserID,POSID,Remark,CardType"),
              {QStringLiteral("S001"), open, QStringLiteral("0001"), day.toString(QStringLiteral("yyyyMM")), settled, QStringLiteral("07"),
               QStringLiteral("AB12345678"), QString(), service, checkAmt, QString(), QStringLiteral("U01"), QStringLiteral("WS01"),
               QString(), QString()});
}

} // namespace

void loadSampleShop(DbConnection& conn) {
    requireEmpty(conn);
    // The sample day is the date of the program's clock.
    const QDate day = Now().date();
    // Master data and orders go in together in one transaction.
    conn.inTransaction([&] {
        insertMasterData(conn, day);
        insertOrders(conn, day);
    });
}

void loadSampleMasterData(DbConnection& conn) {
    requireEmpty(conn);
    // Same empty-database check, without the orders.
    conn.inTransaction([&] { insertMasterData(conn, Now().date()); });
}

bool LoadSample() {
    return trapped(QStringLiteral("LoadSample"), [&] {
        // Any error thrown, including the refusal of a non-empty database, ends in trapped, which
        // returns false.
        loadSampleShop(requireConnection());
        return true;
    }, false);
}

} // namespace qdx
