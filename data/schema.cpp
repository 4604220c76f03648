/*
 * Defines the program's database tables as data and turns them into SQL for SQLite or PostgreSQL.
 * Each table's columns come from a compact text spec parsed by cols. The list is built once and
 * shared by schemaTables and schemaTable. schemaStatements adds an RNo key, FileDate and UpdDate
 * stamps, unique constraints and indexes to every table, and on PostgreSQL a numbering function.
 * createSchema runs these statements in one transaction: it first creates tables, then adds to
 * existing tables any columns they lack, then creates indexes, so an older database is brought up
 * to date without losing rows.
 */
#include "data/schema.h"

#include "core/log.h"
#include "core/trap.h"
#include "data/connection.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qdx {
namespace {

// Columns written compactly: "Name:T40", "Name:N", "Name:D" ...
std::vector<SchemaColumn> cols(const QString& spec) {
    // Parses each comma-separated part into a column: "TblName:T40" gives name "TblName", kind "T"
    // and width 40, while "OPDate:D" gives kind "D" and keeps the width SchemaColumn starts with.
    std::vector<SchemaColumn> out;
    // Empty parts are skipped, and each part is trimmed so the space after a comma does not become
    // part of the name.
    for (const QString& raw : spec.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString c = raw.trimmed();
        const qsizetype colon = c.indexOf(QLatin1Char(':'));
        SchemaColumn col;
        col.name = c.left(colon);
        QString kind = c.mid(colon + 1);
        // Only text kinds carry a width after the letter ("T255" gives 255). "DT" starts with D,
        // not T, so it is copied whole like "M", "I", "N" and "D".
        if (kind.startsWith(QLatin1Char('T'))) {
            col.kind = QStringLiteral("T");
            col.width = kind.mid(1).toInt();
        } else {
            col.kind = kind;
        }
        out.push_back(col);
    }
    return out;
}

// Text widths hold the longest marks the program writes (void marks of
// 80 characters in OCHECK.Remark, 40 in ORDERH.Remark, card movements 120).
const QString kStore = QStringLiteral("StoreID:T30");
// Appended to the tables whose rows carry an edit mark and time (ORDERH, OCHECK, MENUITEM, CUST,
// PO_H), as kStore is to the tables that record a store.
const QString kLock = QStringLiteral("EditInfo:T60, EditTime:DT");

// The order of this list is the order in which tables are created and checked. Each string in idx
// or uniq is one comma-separated column list that becomes one index or unique key.
std::vector<SchemaTable> buildTables() {
    std::vector<SchemaTable> t;
    // The index and unique-key lists are optional, so most tables are added with columns only.
    auto add = [&t](const QString& name, const QString& spec, QStringList idx = {}, QStringList uniq = {}) {
        t.push_back({name, cols(spec), std::move(idx), std::move(uniq)});
    };
    // Settings, codes, numbering, application log.
    add(QStringLiteral("xxPARAM"), QStringLiteral("ParamID:T60, ParamName:T100, ParamValue:T255, Remark:T255"), {}, {QStringLiteral("ParamID")});
    // A plain index on CodeType, while xxCODE below gets a unique key over the pair CodeType and
    // Code.
    add(QStringLiteral("xxCODETYPE"), QStringLiteral("CodeType:T30, CodeDscp:T100, SysFlag:T10, CodeLen:I"), {QStringLiteral("CodeType")});
    add(QStringLiteral("xxCODE"), QStringLiteral("CodeType:T30, Code:T30, Dscp:T255, Remark:T255, ProgCode:T30"), {},
        {QStringLiteral("CodeType,Code")});
    // Written out in full because the compact spec cannot carry NOT NULL or DEFAULT. The unique
    // key over NoType, NoCode and NoBy is the ON CONFLICT target that getnonext relies on to step
    // an existing row instead of inserting a second one.
    t.push_back({QStringLiteral("xxNO"),
                 {{QStringLiteral("NoType"), QStringLiteral("T"), 30, QStringLiteral("NOT NULL DEFAULT ''")},
                  {QStringLiteral("NoCode"), QStringLiteral("T"), 30, QStringLiteral("NOT NULL")},
                  {QStringLiteral("NoBy"), QStringLiteral("T"), 30, QStringLiteral("NOT NULL")},
                  {QStringLiteral("NoNext"), QStringLiteral("I"), 0, QStringLiteral("NOT NULL DEFAULT 1")}},
                 {},
                 {QStringLiteral("NoType,NoCode,NoBy")}});
    // The FileDate index names a column absent from the spec; schemaStatements adds FileDate and
    // UpdDate to every table, so the index finds it. PO_H's UpdDate index works the same way.
    add(QStringLiteral("xxAPLOG"), QStringLiteral("UserID:T30, LoginWS:T60, ProgID:T60, ActionID:T60, Action:T60, LogMsg:M, Remark:T255"),
        {QStringLiteral("FileDate")});
    // Menu database: programs, menus, groups, users and rights.
    add(QStringLiteral("ID_APSYS"), QStringLiteral("APID:T20, APName:T100, ServerPath:T255, ClientPath:T255, ClientEXEPath:T255, "
                                                   "ADOCntStr:T500, DBServer:T100, DBName:T100, DBPWD:T255, Remark:T255"));
    add(QStringLiteral("ID_MENU"), QStringLiteral("APID:T20, MenuNo:T20, Caption:T100, Remark:T255"));
    add(QStringLiteral("ID_MENUITEM"), QStringLiteral("APID:T20, MenuNo:T20, ItemNo:T20, ProgID:T60, Remark:T255"));
    add(QStringLiteral("ID_PROG"), QStringLiteral("APID:T20, ProgID:T60, ProgName:T100, ProgType:T20, Remark:T255"));
    add(QStringLiteral("ID_GRP"), QStringLiteral("GrpID:T20, GrpName:T60, Remark:T255"));
    // UserID is indexed but not declared unique, so the schema itself does not stop duplicate user
    // IDs.
    add(QStringLiteral("ID_User"), QStringLiteral("GrpID:T20, UserID:T30, UserName:T60, UserPwd:T255, LoginWS:T60, PwdUpdDate:DT, "
                                                  "FreezeDate:DT, Remark:T255"),
        {QStringLiteral("UserID")});
    // A composite index over group, application and program, the columns a rights lookup for one
    // program would filter on.
    add(QStringLiteral("ID_Right"), QStringLiteral("GrpID:T20, APID:T20, ProgID:T60, RFlag:T5, AFlag:T5, DFlag:T5, UFlag:T5, QFlag:T5, "
                                                   "PFlag:T5, CFlag:T5, Remark:T255"),
        {QStringLiteral("GrpID,APID,ProgID")});
    // Orders, order lines, checks, invoices.
    add(QStringLiteral("ORDERH"), QStringLiteral("OPDate:D, OrderPID:T40, OrderDate:DT, AreaNo:I, TblNo:I, TblName:T40, TblSeq:I, OrderAmt:N, "
                                                 "CheckNo:T30, BillTime:T30, CustTotal:N, CustCount01:N, CustCount02:N, CustCount03:N, "
                                                 "CustCount04:N, ServID:T30, UserID:T30, Remark:T255, POSID:T20, ") + kStore + QStringLiteral(", ") + kLock,
        {QStringLiteral("OrderPID"), QStringLiteral("CheckNo"), QStringLiteral("OPDate")});
    // One composite index plus two single-column ones; each string in the list becomes its own
    // index.
    add(QStringLiteral("ORDERI"), QStringLiteral("OPDate:D, OrderPID:T40, OrderDate:DT, OrderTime:T30, TblName:T40, TblSeq:I, TypeNo:I, ListNo:I, "
                                                 "ItemName:T100, ItemType:T20, Price:N, Qty:N, Amt:N, PriceType:T10, PriceCap:T30, KPort:T30, "
                                                 "POSID:T20, DelMark:T10, KPMark:T60, Remark:T255, ItemCode:T40, OrderUserID:T30, "
                                                 "RefCheckNo:T30, RefKPType:T30, ServType:T20, KSMark:T30, ") + kStore,
        {QStringLiteral("OrderPID,OrderTime"), QStringLiteral("RefCheckNo"), QStringLiteral("OPDate")});
    // OCHECK carries both kStore and the kLock edit columns, like ORDERH, so its spec ends with
    // both groups.
    add(QStringLiteral("OCHECK"), QStringLiteral("OPDate:D, CheckDate:DT, ShiftID:T10, ShiftName:T30, CheckNo:T30, BillTime:T30, OrderAmt:N, "
                                                 "Service:N, Discount:N, Tax:N, CheckAmt:N, CashAmt:N, PayType:T10, PayAmt1:N, PayAmt2:N, "
                                                 "PayAmt3:N, PayAmt4:N, CustNo:T30, VIPNo:T30, CustTotal:N, CustCount01:N, CustCount02:N, "
                                                 "CustCount03:N, CustCount04:N, ServID:T30, UserID:T30, POSID:T20, DeductAmt:N, MiscAmt:N, "
                                                 "PrePayAmt:N, DelMark:T10, Remark:T255, RoomAmt:N, RoomDiscount:N, RoomService:N, ") + kStore + QStringLiteral(", ") + kLock,
        {QStringLiteral("CheckNo"), QStringLiteral("OPDate")});
    // Specs that begin with kStore place StoreID as the first column after RNo; column order in
    // the table follows the spec text exactly.
    add(QStringLiteral("M_CHECK"), kStore + QStringLiteral(", OPDate:D, UserID:T30, CustTotal:N, OrderAmt:N, Service:N, Tax:N, Discount:N, "
                                                           "CheckAmt:N, CashAmt:N, CardAmt:N, SignAmt:N, PPayAmt:N, OtherAmt:N, POSID:T20, Remark:T255"),
        {QStringLiteral("OPDate")});
    // CheckNo and InvNo are indexed separately and neither is unique, so a check can have several
    // invoice rows.
    add(QStringLiteral("INVOICE"), kStore + QStringLiteral(", OPDate:D, CheckNo:T30, InvMonth:T10, InvDate:DT, InvType:T10, InvNo:T20, BNo:T20, "
                                                           "SCharge:N, InvAmt:N, DelMark:T10, UserID:T30, POSID:T20, Remark:T255, CardType:T30"),
        {QStringLiteral("CheckNo"), QStringLiteral("InvNo")});
    // OPDate here is T10, so it is stored as VARCHAR(10) on both databases rather than as a date.
    add(QStringLiteral("InvE"), QStringLiteral("OPDate:T10, InvNo:T20, ListNo:I, LineType:T10, LineText:T255, Remark:T255, POSID:T20, ") + kStore,
        {QStringLiteral("OPDate")});
    add(QStringLiteral("InvELog"), QStringLiteral("LogDate:T10, CheckNo:T30, InvNo:T20, BNO:T20, ListNo:I, LineText:T255, POSID:T20, UserID:T30, Remark:T255"),
        {QStringLiteral("LogDate")});
    add(QStringLiteral("ROOMTIME"), QStringLiteral("OPDate:D, CheckNo:T30, OrderPID:T40, TblName:T40, TimeB:T30, TimeE:T30, RoomAmt:N, "
                                                   "RoomDiscount:N, Remark:T255"),
        {QStringLiteral("CheckNo")});
    add(QStringLiteral("KPDelayLog"), QStringLiteral("OPDate:D, DoTime:T30, DoFlag:T10, OrderPID:T40, OrderTime:T30, KPort:T30, KPortType:T30, "
                                                     "KPortPrinter:T255, PrintList:T10, PrintItem:T10, Remark:T255"),
        {QStringLiteral("DoFlag,DoTime")});
    // Menu and master data.
    add(QStringLiteral("TBLAREA"), QStringLiteral("AreaNo:I, AreaName:T60, Remark:T255"));
    add(QStringLiteral("TBLINFO"), QStringLiteral("AreaNo:I, TblNo:I, TblName:T40, TblType:T10, TblSeat:I, SeqCount:I, DispTop:I, DispLeft:I, "
                                                  "DispWidth:I, DispHeight:I, Remark:T255"));
    add(QStringLiteral("MENUTYPE"), QStringLiteral("TypeNo:I, TypeName:T60, Price1Cap:T30, Price2Cap:T30, Price3Cap:T30, Discount:N, Remark:T255"));
    add(QStringLiteral("MENUITEM"), QStringLiteral("TypeNo:I, ItemNo:I, ItemName:T100, ItemCode:T40, ItemType:T20, Price1:N, Price2:N, Price3:N, "
                                                   "KPtype:T30, OpenCode:T30, ImgFile:T255, Remark:T255, CtrlFlag:T30, AvailTime:T60, ") + kLock,
        {QStringLiteral("TypeNo,ItemNo"), QStringLiteral("ItemName")});
    add(QStringLiteral("MENUNOTE"), QStringLiteral("TypeNo:I, ListNo:I, ItemNote:T100, Remark:T255"));
    add(QStringLiteral("KPORT"), QStringLiteral("KPort:T30, KPortType:T30, KPortName:T60, PrintList:T10, PrintItem:T10, Remark:T255"));
    add(QStringLiteral("SHIFT"), QStringLiteral("ShiftID:T10, ShiftName:T30, TimeB:T10, TimeE:T10, Remark:T255"));
    add(QStringLiteral("RPTTIMESET"), QStringLiteral("ListNo:I, RptTimeName:T30, TimeB:T10, TimeE:T10, Remark:T255"));
    add(QStringLiteral("MATLIST"), QStringLiteral("MatNo:T30, MatType:T20, MatName:T60, MatUnit:T20, MatPrice:N, Remark:T255"));
    add(QStringLiteral("MATUSAGE"), QStringLiteral("MatName:T60, ItemName:T100, UQty1:N, UQty2:N, UQty3:N, Remark:T255, StkNo:T30, UUnit:T20"));
    // Customers, cards, vouchers, advance orders.
    add(QStringLiteral("CUST"), QStringLiteral("CustNO:T30, CustName:T60, IsuDate:D, Mobile:T30, FmComID:T30, UserID:T30, Tel1:T30, "
                                               "BillAddr1:T255, BillAddr2:T255, Remark1:T255, TPoint:N, VIPNo:T30, TBonusAmt:N, GoodThru:D, "
                                               "Remark:T255, ") + kLock,
        {QStringLiteral("CustNO"), QStringLiteral("CustName")});
    add(QStringLiteral("VCardLog"), QStringLiteral("TxnDept:T30, TxnType:T30, CardNo:T30, TxnDate:DT, TxnAmt:N, TxnPoint:N, RefCheckNo:T30, "
                                                   "POSID:T20, UserID:T30, Remark:T120"),
        {QStringLiteral("RefCheckNo"), QStringLiteral("CardNo")});
    add(QStringLiteral("VIPPointI"), QStringLiteral("vipno:T30, vipname:T60, itemtype:T30, transdate:D, point:N, Remark:T255, OldVIPNo:T15"));
    // One spec shared by two tables, so UCardLog and UCardLog2 always have identical columns.
    const QString cardLog = kStore + QStringLiteral(", OPDate:D, TxnType:T30, CardID:T40, DeviceID:T40, TxnSeq:T40, TxnAmt:N, BalanceAmt:N, "
                                                    "TxnDateTime:T30, RefNo:T40, LogData:M, POSID:T20, UserID:T30, Remark:T255, AddAmtLog:T255");
    add(QStringLiteral("UCardLog"), cardLog);
    add(QStringLiteral("UCardLog2"), cardLog);
    // kStore sits in the middle of this spec, so StoreID falls between TKDateS and TKValidDate in
    // the table.
    add(QStringLiteral("TK_H"), QStringLiteral("CSNO:T30, TKBatch:T30, TKType:T20, TKDscp:T100, TKNoB:T30, TKNoE:T30, TKDateS:D, ") + kStore +
                                    QStringLiteral(", TKValidDate:D, TKCount:N, TKPrice:N, TKAmt:N, TKCust:T100, TEL1:T30, TEL2:T30, Mobile:T30, "
                                                   "Zip:T10, ADDR1:T255, ADDR2:T255, Remark:T255"));
    add(QStringLiteral("TK_I"), QStringLiteral("TKNo:T30, CSNO:T30, TKBatch:T30, TKType:T20, TKDateS:D, ") + kStore +
                                    QStringLiteral(", TKDateU:D, UStoreID:T30, TKPrice:N, CheckNo:T30, DelMark:T10, TKDateE:D, EStoreID:T30, "
                                                   "TKRemark:T255"),
        {QStringLiteral("TKNo"), QStringLiteral("CheckNo")});
    // Vouchers of the day kept apart by the business-day restore.
    add(QStringLiteral("TK_H_X"), QStringLiteral("CSNO:T30, TKBatch:T30, TKType:T20, ") + kStore + QStringLiteral(", TKDateS:D, TKValidDate:D"),
        {QStringLiteral("TKValidDate")});
    // PO_H also carries the kLock columns; its UpdDate index relies on the stamp column added to
    // every table.
    add(QStringLiteral("PO_H"), QStringLiteral("SourceID:T30, OrderType:T10, OrderNo:T30, OrderDate:DT, AreaCode:T10, CustName:T60, VIPNo:T30, "
                                               "Addr:T255, TEL1:T30, TEL2:T30, UBNo:T20, INVCustName:T100, INVType:T10, PayType:T10, ShipDate:D, "
                                               "ShipTime:T20, ShipCustName:T60, ShipAddr:T255, ShipTerm:T30, ShipTEL1:T30, ShipTEL2:T30, "
                                               "Discount:N, MiscAmt:N, PayedAmt:N, Amt:N, INVMark:T10, ClearMark:T10, Status:T10, Remark:T255, "
                                               "POSID:T20, UserID:T30, UpdUserID:T30, ") + kStore + QStringLiteral(", ") + kLock,
        {QStringLiteral("OrderNo"), QStringLiteral("UpdDate")});
    add(QStringLiteral("PO_I"), QStringLiteral("SourceID:T30, OrderType:T10, OrderNo:T30, OrderDate:DT, AreaCode:T10, ShipDate:D, ShipTime:T20, "
                                               "PayType:T10, ListNo:I, TypeNo:I, TypeName:T60, ItemName:T100, Price:N, PriceType:T10, "
                                               "PriceCap:T30, Qty:N, Amt:N, KPType:T30, ItemType:T20, ItemCode:T40, DelMark:T10, Remark:T255, "
                                               "POSID:T20, UserID:T30, UpdUserID:T30, ") + kStore,
        {QStringLiteral("OrderNo")});
    // Back-office day tables.
    add(QStringLiteral("MATRPT"), kStore + QStringLiteral(", SCDate:D, SCFlag:T10, MatName:T60, BBDate:D, BBQty:N, InQty:N, SInQty:N, SOutQty:N, "
                                                          "ScrapQty:N, SaleQty:N, SCQty:N, Remark:T255, AdjustQty:N, SOQty:N"));
    add(QStringLiteral("MATORDER"), kStore + QStringLiteral(", OrderDate:D, OrderNo:T30, MatName:T60, Qty:N, Remark:T255"));
    add(QStringLiteral("M_SLIP"), kStore + QStringLiteral(", SlipDate:D, SlipType:T10, SlipNo:T30, SlipItem:T60, SlipCode:T30, Amt:N, UserID:T30, "
                                                          "UPdUserID:T30, Remark:T255"));
    add(QStringLiteral("PRODRPT"), kStore + QStringLiteral(", ProdDate:D, ItemName:T100, BBQty:N, Qty:N, InQty:N, OutQty:N, TQty:N, ODQty:N, GQty:N, "
                                                           "SaleQty:N, PCQty:N, PCAmt:N, Remark:T255, AdjustQty:N, Price:N, SaleAmt:N"));
    add(QStringLiteral("MATIO"), kStore + QStringLiteral(", OPDate:D, MatIONo:T30, MatNo:T30, MatType:T20, MatUnit:T20, MatPrice:N, MatName:T60, "
                                                         "InQty:N, SInQty:N, SOutQty:N, ScrapQty:N, Remark:T255"));
    add(QStringLiteral("PRODH"), kStore + QStringLiteral(", OPDate:D, ProdID:T30, ProdTime:T30, Remark:T255, UserID:T30, POSID:T20"));
    add(QStringLiteral("PRODI"), kStore + QStringLiteral(", OPDate:D, ProdID:T30, ProdTime:T30, ListNo:I, ItemName:T100, TypeNo:I, ItemCode:T40, "
                                                         "ItemType:T20, Price:N, Qty:N, Amt:N, PriceType:T10, PriceCap:T30, Remark:T255, POSID:T20"));
    // OSHIFT starts with the shift's identity and time span. The loop below appends each listed
    // name as a numeric column.
    QString shift = kStore + QStringLiteral(", OPDate:D, ShiftID:T10, ShiftName:T30, UserID:T30, TimeB:T30, TimeE:T30, InvNoB:T20, InvNoE:T20");
    for (const char* n : {"U_CashAmt", "U_CardAmt", "U_CardTxnCount", "U_T100", "U_T200", "U_T210", "U_S01", "U_S02", "U_S03", "U_F100",
                          "U_F50", "U_AddCashAmt", "U_AddCardAmt", "U_AddCount", "U_TxnAmt", "U_TxnCount", "InvAmt", "InvCount",
                          "InvDelCount", "UCardAmt", "CheckAmt", "CashAmt", "PayAmt1", "PayAmt2", "PayAmt3", "PayAmt4", "T100", "T200",
                          "T210", "S01", "S02", "S03", "F100", "F50", "ShiftCash", "ExpCash", "SendCash", "Reward", "InvItemQty",
                          "InvDelItemQty", "CustTotal", "CustPrice", "PayType2Count", "ServiceCount", "ServiceAmt", "Discount",
                          "DiscountAmt", "SaveAnt", "PayType1Count", "TAX", "InvDelAmt"})
        shift += QStringLiteral(", ") + QLatin1String(n) + QStringLiteral(":N");
    // The shift spec is closed with POSID and Remark before being added, and it is indexed by
    // OPDate.
    add(QStringLiteral("OSHIFT"), shift + QStringLiteral(", POSID:T20, Remark:T255"), {QStringLiteral("OPDate")});
    return t;
}

// Maps a column kind to its SQL type, so "T40" becomes VARCHAR(40). SQLite gets TEXT for dates and
// timestamps.
QString columnType(const SchemaColumn& c, bool pg) {
    if (c.kind == QLatin1String("T")) return QStringLiteral("VARCHAR(%1)").arg(c.width);
    if (c.kind == QLatin1String("M")) return QStringLiteral("TEXT");
    if (c.kind == QLatin1String("I")) return QStringLiteral("INTEGER");
    if (c.kind == QLatin1String("N")) return QStringLiteral("NUMERIC");
    if (c.kind == QLatin1String("D")) return pg ? QStringLiteral("DATE") : QStringLiteral("TEXT");
    // Any kind not matched above, including "DT", becomes a timestamp. TIMESTAMP(0) drops
    // fractional seconds, matching the localtimestamp(0) default used for FileDate.
    return pg ? QStringLiteral("TIMESTAMP(0)") : QStringLiteral("TEXT");   // DT
}

// A column's definition; one added to a table that may hold rows drops a
// NOT NULL that has no default (the rows would have no value for it).
QString columnDefinition(const SchemaColumn& c, bool pg, bool added) {
    // Example for a column added later: NoCode's "NOT NULL" has no DEFAULT, so it is removed and
    // the result is "NoCode VARCHAR(30)". NoNext keeps "NOT NULL DEFAULT 1" because existing rows
    // can take the default.
    QString d = c.name + QLatin1Char(' ') + columnType(c, pg);
    QString extra = c.extra;
    if (added && extra.contains(QLatin1String("NOT NULL")) && !extra.contains(QLatin1String("DEFAULT")))
        extra.remove(QLatin1String("NOT NULL"));
    extra = extra.trimmed();
    if (!extra.isEmpty()) d += QLatin1Char(' ') + extra;
    return d;
}

// Joins prefix, table and columns, then turns commas into underscores and lowercases the result:
// ("ORDERI", "OrderPID,OrderTime", "ix_") gives "ix_orderi_orderpid_ordertime".
QString indexName(const QString& table, const QString& colsList, const char* prefix) {
    QString n = QLatin1String(prefix) + table + QLatin1Char('_') + colsList;
    n.replace(QLatin1Char(','), QLatin1Char('_'));
    return n.toLower();
}

// The next number of a series with its text ("by-001" up to 999, then
// "by1000"), drawn atomically: one statement inserts or steps the row.
const char* kGetNoNextPg = R"SQL(CREATE OR REPLACE FUNCTION getnonext(pnocode VARCHAR, pnoby VARCHAR)
RETURNS TABLE (pnonext INTEGER, pnonextstr VARCHAR)
LANGUAGE plpgsql AS $fn$
DECLARE
    n INTEGER;
BEGIN
    INSERT INTO xxno AS x (notype, nocode, noby, nonext, filedate, upddate)
    VALUES ('', pnocode, pnoby, 2, localtimestamp(0), localtimestamp(0))
    ON CONFLICT (notype, nocode, noby)
    DO UPDATE SET nonext = x.nonext + 1, upddate = localtimestamp(0)
    RETURNING x.nonext - 1 INTO n;
    pnonext := n;
    pnonextstr := CASE WHEN n <= 999 THEN pnoby || '-' || lpad(n::text, 3, '0')
                       ELSE pnoby || lpad(n::text, 4, '0') END;
    RETURN NEXT;
END
$fn$)SQL";

} // namespace

// Built on first call by a function-local static, which C++ initialises once even with concurrent
// callers. The returned reference, and pointers into it from schemaTable, stay valid for the
// program's life.
const std::vector<SchemaTable>& schemaTables() {
    static const std::vector<SchemaTable> tables = buildTables();
    return tables;
}

// A linear, case-insensitive search by table name; it returns the first match, or nullptr when the
// name is not in the schema.
const SchemaTable* schemaTable(const QString& name) {
    for (const SchemaTable& t : schemaTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

// Any dbType other than "PG_SQL" gets the SQLite dialect. The output lists, per table, its CREATE
// TABLE followed by its indexes, with the PostgreSQL function last.
QStringList schemaStatements(const QString& dbType) {
    const bool pg = dbType == QLatin1String("PG_SQL");
    // The SQLite default is wrapped in parentheses because SQLite takes an expression as a column
    // default only in that form. It yields local time as "YYYY-MM-DD HH:MM:SS".
    const QString now = pg ? QStringLiteral("localtimestamp(0)") : QStringLiteral("(strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))");
    QStringList out;
    for (const SchemaTable& t : schemaTables()) {
        QStringList defs;
        // RNo is every table's surrogate key: an identity column on PostgreSQL, AUTOINCREMENT on
        // SQLite.
        defs << (pg ? QStringLiteral("RNo BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                    : QStringLiteral("RNo INTEGER PRIMARY KEY AUTOINCREMENT"));
        for (const SchemaColumn& c : t.columns) defs << columnDefinition(c, pg, false);
        // FileDate is stamped with the insert time by default. UpdDate below has no default and
        // stays null until a writer sets it.
        defs << QStringLiteral("FileDate ") + columnType({QString(), QStringLiteral("DT"), 0, {}}, pg) + QStringLiteral(" DEFAULT ") + now;
        defs << QStringLiteral("UpdDate ") + columnType({QString(), QStringLiteral("DT"), 0, {}}, pg);
        // Unique keys become named constraints inside CREATE TABLE, using the same uq_ names that
        // createSchema uses for unique indexes on older tables.
        for (const QString& u : t.uniqueKeys)
            defs << QStringLiteral("CONSTRAINT ") + indexName(t.name, u, "uq_") + QStringLiteral(" UNIQUE (") + u + QLatin1Char(')');
        // Each table is created with CREATE TABLE IF NOT EXISTS, so running it again leaves an
        // existing table, and its rows, unchanged.
        out << QStringLiteral("CREATE TABLE IF NOT EXISTS ") + t.name + QStringLiteral(" (\n    ") + defs.join(QStringLiteral(",\n    ")) +
                   QStringLiteral("\n)");
        for (const QString& i : t.indexes)
            out << QStringLiteral("CREATE INDEX IF NOT EXISTS ") + indexName(t.name, i, "ix_") + QStringLiteral(" ON ") + t.name +
                       QStringLiteral(" (") + i + QLatin1Char(')');
    }
    // Only PostgreSQL gets getnonext; on SQLite no numbering function is created by this schema.
    if (pg) out << QString::fromLatin1(kGetNoNextPg);
    return out;
}

// Any other database type is refused with ErrInvalidArgument before anything is run.
void createSchema(DbConnection& conn) {
    if (conn.dbType() != QLatin1String("SQLITE") && conn.dbType() != QLatin1String("PG_SQL"))
        throw QdxError(ErrInvalidArgument, QStringLiteral("the schema is made for SQLite and PostgreSQL only, not for ") + conn.dbType());
    // The statements are generated once and then split in two passes by kind, so every table
    // exists before any column is added or index is built.
    const QStringList statements = schemaStatements(conn.dbType());
    const bool pg = conn.dbType() == QLatin1String("PG_SQL");
    // Statements are told apart by their leading text; everything not starting with CREATE TABLE,
    // meaning indexes and the function, runs in the last pass.
    const auto isCreateTable = [](const QString& s) { return s.startsWith(QLatin1String("CREATE TABLE")); };
    // All three passes share one transaction, so a failure in any statement, such as a unique
    // index that existing rows break, leaves the database as it was.
    conn.inTransaction([&] {
        for (const QString& s : statements)
            if (isCreateTable(s)) conn.execute(s);
        // A table made by an earlier version keeps its rows and gains the
        // columns added since (CREATE TABLE IF NOT EXISTS leaves it as it
        // was), before the indexes that may name them.
        const SchemaColumn stamp{QString(), QStringLiteral("DT"), 0, {}};
        // Expected columns are the spec's columns plus the two stamps that schemaStatements adds;
        // RNo is not checked.
        for (const SchemaTable& t : schemaTables()) {
            std::vector<SchemaColumn> wanted = t.columns;
            for (const char* name : {"FileDate", "UpdDate"}) {
                wanted.push_back(stamp);
                wanted.back().name = QLatin1String(name);
            }
            QSqlQuery probe(conn.database());
            // WHERE 1 = 0 returns no rows but still reports the table's columns in the record. A
            // table that cannot be read this way is left as it is.
            if (!probe.exec(QStringLiteral("SELECT * FROM ") + t.name + QStringLiteral(" WHERE 1 = 0"))) continue;
            const QSqlRecord have = probe.record();
            // Releases the probe's result before ALTER statements run on the same connection.
            probe.finish();
            bool older = false;
            for (const SchemaColumn& c : wanted) {
                bool found = false;
                // Compared case-insensitively because PostgreSQL folds unquoted names to lower
                // case, so "opdate" in the database matches "OPDate" in the spec.
                for (int i = 0; i < have.count() && !found; ++i) found = have.fieldName(i).compare(c.name, Qt::CaseInsensitive) == 0;
                if (found) continue;
                older = true;
                // added is true, so a NOT NULL without a default is dropped and existing rows get
                // null in the new column.
                conn.execute(QStringLiteral("ALTER TABLE ") + t.name + QStringLiteral(" ADD COLUMN ") + columnDefinition(c, pg, true));
            }
            // Its unique keys too (the numbering relies on them); rows that
            // break one stop the whole change with the database's error.
            if (older)
                for (const QString& u : t.uniqueKeys)
                    conn.execute(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ") + indexName(t.name, u, "uq_") + QStringLiteral(" ON ") +
                                 t.name + QStringLiteral(" (") + u + QLatin1Char(')'));
        }
        // Indexes, and on PostgreSQL the getnonext function, come last, once every column they may
        // name exists.
        for (const QString& s : statements)
            if (!isCreateTable(s)) conn.execute(s);
    });
}

// Runs createSchema on the connection returned by requireConnection inside trapped, and returns
// true on success; false is the value trapped is given for a failed run.
bool InitSchema() {
    return trapped(QStringLiteral("InitSchema"), [&] {
        createSchema(requireConnection());
        return true;
    }, false);
}

} // namespace qdx
