/*
 * Builds the section tables for the daily back-ups and the menu transfers, and runs them through
 * runBackup. Each builder returns the sections in write order: business-day data filtered by
 * {on:...} day terms, the menu tables, or the ID menu tables. DailTXNbackup and the two menu
 * wrappers write one TABLECSV file. DailyIDMenuBackup writes one file per section into a folder,
 * over its own connection. Each public routine reports true only for BackupOutcome::Done, so a
 * section that failed and was skipped, a stop, or a missing required row all give false.
 */
#include "data/backups.h"

#include "core/log.h"
#include "core/run_error.h"
#include "core/trap.h"
#include "data/ap_log.h"
#include "data/connection.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "data/record_values.h"
#include "data/users_rights.h"

#include <QDir>

namespace qdx {
namespace {

using P = SectionPolicy;

// Fills only the fields every section needs; requiresRows, shortColumns, hidePasswordColumn and
// joinsPrevious keep their defaults until the caller sets them on the returned copy. The policy
// defaults to Stop, so a section built without one ends the routine on any failure.
BackupSection sec(const char* key, const char* table, const QString& columns, const QString& condition, const QString& order,
                  P policy = P::Stop) {
    BackupSection s;
    s.key = QString::fromUtf8(key);
    s.table = QString::fromUtf8(table);
    s.columns = columns;
    s.condition = condition;
    s.order = order;
    s.policy = policy;
    return s;
}

// The usual ORDER BY, so each table's rows come out in RNo order.
const QString kRNo = QStringLiteral("RNo");

// Order lines of the day (section 4).
const QString kOrderLineColumns = QStringLiteral(
    "{store} AS StoreID, {day} AS OPDate, OrderDate, OrderPID, OrderTime, TblName, TblSeq, TypeNo, ListNo, ItemName, ItemType, "
    "Price, Qty, Amt, PriceType, PriceCap, KPort, POSID, DelMark, KPMark, Remark, RefCheckNo, OrderUserID, ItemCode, KSMark, "
    "ServType, RefKPType, FileDate, UpdDate");
// Shared by UCardLog2 and UCardLog, whose sections read the same columns from two tables.
const QString kCardLogColumns = QStringLiteral(
    "StoreID, OPDate, TxnType, CardID, DeviceID, TxnSeq, TxnAmt, BalanceAmt, TxnDateTime, RefNo, LogData, POSID, UserID, Remark, "
    "FileDate, AddAmtLog");
// The shift section's long select list, kept apart so the push_back below stays short.
const QString kShiftColumns = QStringLiteral(
    "StoreID, OPDate, ShiftID, ShiftName, UserID, TimeB, TimeE, InvNoB, InvNoE, U_CashAmt, U_CardAmt, U_CardTxnCount, U_T100, "
    "U_T200, U_T210, U_S01, U_S02, U_S03, U_F100, U_F50, U_AddCashAmt, U_AddCardAmt, U_AddCount, U_TxnAmt, U_TxnCount, InvAmt, "
    "InvCount, InvDelCount, UCardAmt, CheckAmt, CashAmt, PayAmt1, PayAmt2, PayAmt3, PayAmt4, T100, T200, T210, S01, S02, S03, "
    "F100, F50, ShiftCash, ExpCash, SendCash, Reward, InvItemQty, InvDelItemQty, CustTotal, CustPrice, PayType2Count, "
    "ServiceCount, ServiceAmt, Discount, DiscountAmt, SaveAnt, PayType1Count, TAX, InvDelAmt, POSID, Remark, FileDate, UpdDate");

} // namespace

// Sections of one business day, in the order they appear in the file. Everything up to VCardLog
// uses the Stop policy, so a failure in any of them stops the routine and returns false. The
// ticket, card-log, VIP and shift sections after it are Optional or IfTableExists: their failures
// are logged and the rest still run. custApp only changes how ORDERI is split, and invE2dd only
// decides whether InvE is added.
std::vector<BackupSection> businessDaySections(const QString& custApp, const QString& invE2dd) {
    std::vector<BackupSection> s;
    s.push_back(sec("M_CHECK", "M_CHECK",
                    QStringLiteral("{store} AS StoreID, {day} AS OPDate, UserID, CustTotal, OrderAmt, Service, Tax, Discount, CheckAmt, "
                                   "CashAmt, CardAmt, SignAmt, PPayAmt, OtherAmt, POSID, Remark, FileDate, UpdDate"),
                    QStringLiteral("{on:OPDate}"), kRNo));
    s.push_back(sec("OCHECK", "OCHECK",
                    QStringLiteral("{store} AS StoreID, {day} AS OPDate, CheckDate, ShiftID, ShiftName, CheckNo, BillTime, OrderAmt, "
                                   "Service, Discount, Tax, CheckAmt, CashAmt, PayType, PayAmt1, PayAmt2, PayAmt3, PayAmt4, CustNo, "
                                   "VIPNo, CustTotal, CustCount01, CustCount02, CustCount03, CustCount04, ServID, UserID, POSID, "
                                   "DeductAmt, MiscAmt, DelMark, Remark, FileDate, UpdDate"),
                    QStringLiteral("{on:OPDate}"), QStringLiteral("CheckNo, RNo")));
    s.push_back(sec("ORDERH", "ORDERH",
                    QStringLiteral("{store} AS StoreID, {day} AS OPDate, OrderPID, OrderDate, AreaNo, TblNo, TblName, TblSeq, OrderAmt, "
                                   "CheckNo, BillTime, CustTotal, CustCount01, CustCount02, CustCount03, CustCount04, ServID, UserID, "
                                   "Remark, POSID, FileDate, UpdDate"),
                    QStringLiteral("{on:OPDate}"), kRNo));
    // Any other custApp value reads all of the day's ORDERI lines as one section, in the else
    // branch.
    if (custApp == QLatin1String("VQ")) {
        // Edition VQ: the plastic-bag lines first, then the other lines
        // without those of TypeNo 999, as one section.
        s.push_back(sec("ORDERI", "ORDERI", kOrderLineColumns, QStringLiteral("{on:OPDate} AND ItemName LIKE {bags}"), kRNo));
        // The IS NULL tests keep rows whose ItemName or TypeNo is NULL. NOT LIKE and <> give NULL
        // on such rows, which would drop them from both halves.
        BackupSection rest = sec("ORDERI", "ORDERI", kOrderLineColumns,
                                 QStringLiteral("{on:OPDate} AND (ItemName IS NULL OR ItemName NOT LIKE {bags}) "
                                                "AND (TypeNo IS NULL OR TypeNo <> 999)"),
                                 kRNo);
        // The second half writes no key line and no header when the first half wrote its key. If
        // the bag query found no rows, keyWritten_ stays false and this half writes its own
        // TABLECSV_ORDERI line and header.
        rest.joinsPrevious = true;
        s.push_back(rest);
    } else {
        s.push_back(sec("ORDERI", "ORDERI", kOrderLineColumns, QStringLiteral("{on:OPDate}"), kRNo));
    }
    s.push_back(sec("INVOICE", "INVOICE",
                    QStringLiteral("{store} AS StoreID, {day} AS OPDate, CheckNo, InvMonth, InvDate, InvType, InvNo, BNo, SCharge, "
                                   "InvAmt, DelMark, UserID, POSID, Remark, CardType, FileDate, UpdDate"),
                    QStringLiteral("{on:OPDate}"), kRNo));
    s.push_back(sec("MATRPT", "MATRPT",
                    QStringLiteral("{store} AS StoreID, SCDate, SCFlag, MatName, BBDate, BBQty, InQty, SInQty, SOutQty, ScrapQty, SaleQty, "
                                   "SCQty, Remark, AdjustQty, SOQty, FileDate, UpdDate"),
                    QStringLiteral("{on:SCDate}"), kRNo));
    s.push_back(sec("MATORDER", "MATORDER",
                    QStringLiteral("{store} AS StoreID, OrderDate, OrderNo, MatName, Qty, Remark, FileDate, UpdDate"),
                    QStringLiteral("{on:OrderDate}"), kRNo));
    s.push_back(sec("M_SLIP", "M_SLIP",
                    QStringLiteral("{store} AS StoreID, SlipDate, SlipType, SlipNo, SlipItem, SlipCode, Amt, UserID, UPdUserID, Remark, "
                                   "FileDate, UpdDate"),
                    QStringLiteral("{on:SlipDate}"), kRNo));
    s.push_back(sec("PRODRPT", "PRODRPT",
                    QStringLiteral("{store} AS StoreID, ProdDate, ItemName, BBQty, Qty, InQty, OutQty, TQty, ODQty, GQty, SaleQty, PCQty, "
                                   "PCAmt, Remark, AdjustQty, Price, SaleAmt, FileDate, UpdDate"),
                    QStringLiteral("{on:ProdDate}"), kRNo));
    s.push_back(sec("MATIO", "MATIO",
                    QStringLiteral("{store} AS StoreID, OPDate, MatIONo, MatNo, MatType, MatUnit, MatPrice, MatName, InQty, SInQty, "
                                   "SOutQty, ScrapQty, Remark, FileDate, UpdDate"),
                    QStringLiteral("{on:OPDate}"), kRNo));
    s.push_back(sec("PRODH", "PRODH",
                    QStringLiteral("{store} AS StoreID, OPDate, ProdID, ProdTime, Remark, UserID, POSID, FileDate, UpdDate"),
                    QStringLiteral("{on:OPDate}"), kRNo));
    s.push_back(sec("PRODI", "PRODI",
                    QStringLiteral("{store} AS StoreID, OPDate, ProdID, ProdTime, ListNo, ItemName, TypeNo, ItemCode, ItemType, Price, "
                                   "Qty, Amt, PriceType, PriceCap, Remark, POSID, FileDate, UpdDate"),
                    QStringLiteral("{on:OPDate}"), kRNo));
    // RNo first: the section writer leaves it out.
    s.push_back(sec("VCardLog", "VCardLog",
                    QStringLiteral("RNo, TxnDept, TxnType, CardNo, TxnDate, TxnAmt, TxnPoint, RefCheckNo, POSID, UserID, Remark, FileDate"),
                    QStringLiteral("{on:TxnDate}"), kRNo));
    // Key and table differ: this section reads TK_H again, limited to the store's rows whose
    // Remark is 'X' on the valid-until day. It is written under its own key line, TABLECSV_TK_H_X.
    s.push_back(sec("TK_H_X", "TK_H", QStringLiteral("CSNO, TKBatch, TKType, StoreID, TKDateS, TKValidDate, FileDate, UpdDate"),
                    QStringLiteral("{on:TKValidDate} AND StoreID = {store} AND Remark = 'X'"), kRNo, P::Optional));
    s.push_back(sec("TK_H", "TK_H",
                    QStringLiteral("CSNO, TKBatch, TKType, TKDscp, TKNoB, TKNoE, TKDateS, StoreID, TKValidDate, TKCount, TKPrice, TKAmt, "
                                   "TKCust, TEL1, TEL2, Mobile, Zip, ADDR1, ADDR2, Remark, FileDate, UpdDate"),
                    QStringLiteral("{on:TKDateS} AND StoreID = {store}"), kRNo, P::Optional));
    // A ticket line is read when this store issued it on the day or used it on the day. A line
    // where both hold is read once, since the two terms share one WHERE clause.
    s.push_back(sec("TK_I", "TK_I",
                    QStringLiteral("TKNo, CSNO, TKBatch, TKType, TKDateS, StoreID, TKDateU, UStoreID, TKPrice, CheckNo, DelMark, "
                                   "TKDateE, EStoreID, TKRemark"),
                    QStringLiteral("({on:TKDateS} AND StoreID = {store}) OR ({on:TKDateU} AND UStoreID = {store})"), kRNo, P::Optional));
    // IfTableExists: an absent table is skipped quietly and its probe is undone. Any other failure
    // is logged under TABLECSV_UCardLog2 and makes the result false.
    s.push_back(sec("UCardLog2", "UCardLog2", kCardLogColumns, QStringLiteral("{on:OPDate}"), kRNo, P::IfTableExists));
    s.push_back(sec("UCardLog", "UCardLog", kCardLogColumns, QStringLiteral("{on:OPDate}"), kRNo, P::IfTableExists));
    // The store code stands in the place of Remark.
    s.push_back(sec("VIPPointI", "VIPPointI",
                    QStringLiteral("vipno, vipname, itemtype, transdate, point, {store} AS Remark, FileDate, UpdDate"),
                    QStringLiteral("{on:TransDate}"), kRNo, P::IfTableExists));
    // The shift report comes last among the day's sections, and is skipped when OSHIFT does not
    // exist.
    s.push_back(sec("OSHIFT", "OSHIFT", kShiftColumns, QStringLiteral("{on:OPDate}"), kRNo, P::IfTableExists));
    // The e-invoice lines keep the day as text: compared as text.
    if (invE2dd == QLatin1String("S") || invE2dd == QLatin1String("Y")) {
        // {day} binds the day as trimmed text with CAST(? AS TEXT), so OPDate must hold exactly
        // that text. No {on:} day term is used here.
        QString cond = QStringLiteral("OPDate = {day}");
        // With "S", only rows whose ListNo is below 1 (for example 0) are read. With "Y", every
        // row of the day is read; any other value leaves InvE out.
        if (invE2dd == QLatin1String("S")) cond += QStringLiteral(" AND ListNo < 1");
        s.push_back(sec("InvE", "InvE", QStringLiteral("OPDate, InvNo, ListNo, LineType, LineText, Remark, POSID, StoreID, FileDate"), cond,
                        kRNo, P::Optional));
    }
    return s;
}

// full (the daily menu back-up) adds the FileDate and UpdDate stamps to MENUTYPE and MENUITEM and
// ProgCode to xxCODE, and makes TBLAREA a Stop section. The short form (GenDDMenu) makes every
// section KeepGoing: a failed query still stops the routine, but a failed write only makes the
// result false.
std::vector<BackupSection> menuSections(bool full) {
    // Appended to the end of a select list, so it begins with a comma. It is empty in the short
    // form.
    const QString stamps = full ? QStringLiteral(", FileDate, UpdDate") : QString();
    const P keepGoing = P::KeepGoing;
    std::vector<BackupSection> s;
    BackupSection area = sec("TBLAREA", "TBLAREA", QStringLiteral("AreaNo, AreaName, Remark"), {}, QStringLiteral("AreaNo"),
                             full ? P::Stop : keepGoing);
    // TBLAREA is the first section, and an empty table ends the routine with NoRows. Because the
    // job appends, no file was opened beforehand, so nothing is written and the caller gets false.
    area.requiresRows = true;
    s.push_back(area);
    s.push_back(sec("TBLINFO", "TBLINFO",
                    QStringLiteral("AreaNo, TblNo, TblName, TblType, TblSeat, 0 as SeqCount, DispTop, DispLeft, DispWidth, DispHeight, Remark"),
                    {}, QStringLiteral("AreaNo, TblNo"), keepGoing));
    s.push_back(sec("MENUTYPE", "MENUTYPE", QStringLiteral("TypeNo, TypeName, Price1Cap, Price2Cap, Price3Cap, Discount, Remark") + stamps, {},
                    QStringLiteral("TypeNo"), keepGoing));
    const QString itemShort = QStringLiteral("TypeNo, ItemNo, ItemName, ItemCode, ItemType, Price1, Price2, Price3, KPtype, OpenCode, ImgFile, Remark");
    // The full list tries the newer columns first. If that query fails, query() undoes the step
    // and runs itemShort instead, so an older MENUITEM still gets exported.
    BackupSection item = sec("MENUITEM", "MENUITEM", itemShort + QStringLiteral(", CtrlFlag, AvailTime") + stamps, {},
                             QStringLiteral("TypeNo, ItemNo"), keepGoing);
    item.shortColumns = itemShort;   // a table of an older version lacks CtrlFlag and AvailTime
    s.push_back(item);
    s.push_back(sec("MENUNOTE", "MENUNOTE", QStringLiteral("TypeNo, ListNo, ItemNote, Remark"), {}, QStringLiteral("TypeNo, ListNo"), keepGoing));
    s.push_back(sec("MATLIST", "MATLIST", QStringLiteral("MatNo, MatType, MatName, MatUnit, MatPrice, Remark"), {}, QStringLiteral("MatNo, MatName"),
                    keepGoing));
    s.push_back(sec("MATUSAGE", "MATUSAGE", QStringLiteral("MatName, ItemName, UQty1, UQty2, UQty3, Remark, StkNo, UUnit"), {},
                    QStringLiteral("MatName, ItemName"), keepGoing));
    s.push_back(sec("KPORT", "KPORT", QStringLiteral("KPort, KPortType, KPortName, PrintList, PrintItem, Remark"), {}, QStringLiteral("KPort"),
                    keepGoing));
    s.push_back(sec("SHIFT", "SHIFT", QStringLiteral("ShiftID, ShiftName, TimeB, TimeE, Remark"), {}, QStringLiteral("ShiftID"), keepGoing));
    s.push_back(sec("RPTTIMESET", "RPTTIMESET", QStringLiteral("ListNo, RptTimeName, TimeB, TimeE, Remark"), {}, QStringLiteral("ListNo"),
                    keepGoing));
    s.push_back(sec("xxCODETYPE", "xxCODETYPE", QStringLiteral("CodeType, CodeDscp, SysFlag, CodeLen"), {}, QStringLiteral("CodeType"), keepGoing));
    // The closing parenthesis of the select list comes after the optional ProgCode, which is added
    // only in the full form.
    s.push_back(sec("xxCODE", "xxCODE", QStringLiteral("CodeType, Code, Dscp, Remark") + (full ? QStringLiteral(", ProgCode") : QString()), {},
                    QStringLiteral("CodeType, Code"), keepGoing));
    // The section must read ParamID: the section runner needs that column to leave out the secret
    // parameters, and throws if it is absent.
    s.push_back(sec("xxPARAM", "xxPARAM", QStringLiteral("ParamID, ParamName, ParamValue, Remark"), {}, kRNo, keepGoing));
    return s;
}

// Every section is KeepGoing. Since the job writes into a folder, each section becomes its own key
// + ".TXT" file. A table with no rows removes its older file rather than writing an empty one.
std::vector<BackupSection> idMenuSections() {
    const P k = P::KeepGoing;
    std::vector<BackupSection> s;
    // No password leaves the menu database: DBPWD and UserPwd are not read,
    // and the connection string loses its password items.
    BackupSection ap = sec("ID_APSYS", "ID_APSYS",
                           QStringLiteral("APID, APName, ServerPath, ClientPath, ClientEXEPath, ADOCntStr, DBServer, DBName, Remark"), {},
                           QStringLiteral("APID"), k);
    ap.hidePasswordColumn = QStringLiteral("ADOCntStr");
    s.push_back(ap);
    s.push_back(sec("ID_MENU", "ID_MENU", QStringLiteral("APID, MenuNo, Caption, Remark"), {}, QStringLiteral("APID, MenuNo"), k));
    s.push_back(sec("ID_MENUITEM", "ID_MENUITEM", QStringLiteral("APID, MenuNo, ItemNo, ProgID, Remark"), {},
                    QStringLiteral("APID, MenuNo, ItemNo"), k));
    s.push_back(sec("ID_PROG", "ID_PROG", QStringLiteral("APID, ProgID, ProgName, ProgType, Remark"), {}, QStringLiteral("APID, ProgID"), k));
    s.push_back(sec("xxCODETYPE", "xxCODETYPE", QStringLiteral("CodeType, CodeDscp, SysFlag, CodeLen"), {}, QStringLiteral("CodeType"), k));
    s.push_back(sec("xxCODE", "xxCODE", QStringLiteral("CodeType, Code, Dscp, Remark"), {}, QStringLiteral("CodeType, Code"), k));
    // Unlike the menu back-up, the rows are ordered by ParamID here. The secret parameters are
    // left out in the same way.
    s.push_back(sec("xxPARAM", "xxPARAM", QStringLiteral("ParamID, ParamName, ParamValue, Remark"), {}, QStringLiteral("ParamID"), k));
    s.push_back(sec("ID_GRP", "ID_GRP", QStringLiteral("GrpID, GrpName, Remark"), {}, QStringLiteral("GrpID"), k));
    s.push_back(sec("ID_USER", "ID_USER", QStringLiteral("GrpID, UserID, UserName, LoginWS, PwdUpdDate, FreezeDate, Remark"), {},
                    QStringLiteral("GrpID, UserID"), k));
    s.push_back(sec("ID_RIGHT", "ID_RIGHT",
                    QStringLiteral("GrpID, APID, ProgID, RFlag, AFlag, DFlag, UFlag, QFlag, PFlag, CFlag, Remark"), {},
                    QStringLiteral("GrpID, APID, ProgID"), k));
    return s;
}

// The day must parse as a date, otherwise error 13 is thrown and trapped gives false. The job has
// no append flag, so the target file is created anew before the first section. A day without rows
// still leaves an empty file.
bool DailTXNbackup(const QVariant& day, const QString& path) {
    const QString proc = QStringLiteral("fdQDX6_DailTXNbackup");
    return trapped(proc, [&] {
        if (!dateOf(day).isValid())
            throw QdxError(13, QStringLiteral("Type mismatch: the business day \"%1\" is not a date").arg(day.toString()));
        DbConnection& conn = requireConnection();
        QString invE2dd;
        // InvE2DD only selects the InvE variant; an unknown or empty value leaves that section
        // out.
        getParamValue(QStringLiteral("InvE2DD"), invE2dd);
        BackupJob job;
        job.procedure = proc;
        job.conn = &conn;
        job.day = day;
        job.store = CurStoreID;
        job.file = path;
        // Incomplete counts as a failure here, even though the file may already hold most of the
        // day.
        return runBackup(businessDaySections(CustApp, invE2dd), job) == BackupOutcome::Done;
    }, false);
}

namespace {

// Shared by both menu routines, which differ only in their name, their connection and the full
// flag. A null conn means the shared connection.
bool menuBackup(const QString& proc, const QString& path, DbConnection* conn, bool full) {
    BackupJob job;
    job.procedure = proc;
    job.conn = conn;
    job.file = path;
    // Appending also delays opening the file until a section has rows. A TBLAREA with no rows
    // therefore creates nothing.
    job.append = true;   // the caller gives a new path or removes the old file
    return runBackup(menuSections(full), job) == BackupOutcome::Done;
}

} // namespace

// The full form over the shared connection. The day argument is accepted but not used.
bool DailyMenuBackup(const QVariant&, const QString& path) {
    return menuBackup(QStringLiteral("fdQDX6_DailyMenuBackup"), path, nullptr, true);
}

// The short form over the caller's connection, without the stamps and ProgCode, and with every
// section KeepGoing.
bool GenDDMenu(const QVariant&, const QString& path, DbConnection* conn) {
    return menuBackup(QStringLiteral("fdQDX6_GenDDMenu"), path, conn, false);
}

bool DailyIDMenuBackup(const QString& folder, const QString& connStr) {
    // The result of mkpath is ignored; the exists() test below makes the decision. An empty folder
    // name is rejected there too.
    QDir().mkpath(folder);   // a failure shows as the missing folder below
    if (folder.isEmpty() || !QDir(folder).exists()) return false;
    DbConnPtr menuDb;
    // An empty connStr falls back to MenuDBConnStr. A failed connection is recorded only in the AP
    // log, and no error box is shown.
    if (!ConnectADO(connStr.isEmpty() ? MenuDBConnStr : connStr, menuDb)) {
        WriteAPLog(programId(), QStringLiteral("DailyIDMenuBackup"), QStringLiteral("Connect_IDMENU_Fail"));
        return false;
    }
    BackupJob job;
    job.procedure = QStringLiteral("fdQDX6_DailyIDMenuBackup");
    // The menu database's own connection is used for every section. menuDb owns it and releases it
    // when this function returns.
    job.conn = menuDb.get();
    job.folder = folder;
    // errorList is left null, so a file that was not written is only shown as an error and then
    // makes the result false.
    return runBackup(idMenuSections(), job) == BackupOutcome::Done;
}

} // namespace qdx
