// The columns that the kitchen slips, item labels and guest checks read (and
// the two that the kitchen prints write) stand in the schema that InitSchema
// creates, on SQLite and PostgreSQL: a layout that selects a missing column
// fails at the customer's counter, not here.
#include "support/schema_db.h"

#include "data/connection.h"

using namespace qdx;
using qdxtest::SchemaDbTest;

namespace {

// Adds nothing of its own; the connection and the backends come from SchemaDbTest.
class PrintColumns : public SchemaDbTest {};

} // namespace

// Each column is selected on its own with a condition that is never true, so no rows are read and
// only whether the column name resolves is tested. A missing column makes the query throw, and the
// trace names the table and column.
TEST_P(PrintColumns, EveryColumnTheSlipsAndChecksReadIsThere) {
    const struct { const char* table; const char* columns; } cases[] = {
        // Kitchen slips and labels.
        {"ORDERH", "RNo, OrderPID, OPDate, AreaNo, CheckNo, CustTotal, CustCount01, CustCount02, TblName, TblNo, TblSeq, "
                   "OrderDate, UserID, ServID, FileDate, UpdDate, StoreID, Remark, OrderAmt, BillTime"},
        {"ORDERI", "RNo, OrderPID, OPDate, OrderTime, KPort, ListNo, ItemName, ItemType, ItemCode, TypeNo, Qty, Amt, Price, "
                   "PriceCap, PriceType, ServType, RefKPType, Remark, StoreID, OrderUserID, RefCheckNo, KPMark, KSMark, "
                   "DelMark, TblName, TblSeq, OrderDate, FileDate, UpdDate"},
        {"TBLAREA", "AreaNo, Remark"},
        {"MENUITEM", "TypeNo, ItemNo, ItemName, Remark, ItemCode"},
        {"KPORT", "KPort, KPortType, KPortName, PrintList, PrintItem"},
        {"xxCODE", "CodeType, Code, Dscp, Remark"},
        {"xxPARAM", "ParamID, ParamValue"},
        {"xxAPLOG", "UserID, LoginWS, ProgID, ActionID, LogMsg, Remark, FileDate"},
        {"KPDelayLog", "RNo, OPDate, DoTime, DoFlag, OrderPID, OrderTime, KPort, KPortType, KPortPrinter, PrintList, "
                       "PrintItem, Remark, FileDate"},
        // Guest checks.
        {"OCHECK", "CheckNo, CheckDate, CheckAmt, BillTime, CustNO, Service, OrderAmt, Tax, Discount, DeductAmt, CustTotal, "
                   "ServID, UserID, Remark, DelMark, VIPNo, CashAmt, PayAmt1, PayAmt2, PayAmt3, PayAmt4, PayType, MiscAmt, "
                   "FileDate, RoomAmt, RoomDiscount, RoomService"},
        {"INVOICE", "CheckNo, InvNo, BNo, CardType, Remark, DelMark"},
        {"CUST", "CustNo, CustName, TBonusAmt, Tel1, BillAddr1, BillAddr2, TPoint, GoodThru"},
        {"TK_I", "TKNo, TKDateS, TKRemark, STOREID"},
        {"VCardLog", "CardNo, RefCheckNo, TxnDate, TxnType, TxnAmt, TxnPoint, Remark, FileDate"},
    };
    for (const auto& c : cases) {
        // The column lists are split on ", " exactly, so each list must keep that separator.
        for (const QString& column : QString::fromLatin1(c.columns).split(QStringLiteral(", "))) {
            SCOPED_TRACE(std::string(c.table) + "." + column.toStdString());
            EXPECT_NO_THROW(DBConn->query(QStringLiteral("SELECT %1 FROM %2 WHERE 1 <> 1").arg(column, QString::fromLatin1(c.table))));
        }
    }
}

// RoomAmt keeps its fraction when read back as a number. The whole-number charges 100 and 110 read
// back as text without any decimal part.
TEST_P(PrintColumns, RoomChargesOfACheckReadBackAsNumbers) {
    DBConn->execute(QStringLiteral("INSERT INTO OCHECK (CheckNo, RoomAmt, RoomDiscount, RoomService) VALUES (?, ?, ?, ?)"),
                    {QStringLiteral("C9"), 1200.5, 100, 110});
    RecordSet rs = DBConn->query(QStringLiteral("SELECT * FROM OCHECK WHERE CheckNo = ?"), {QStringLiteral("C9")});
    ASSERT_FALSE(rs.eof());
    EXPECT_DOUBLE_EQ(rs.number(QStringLiteral("RoomAmt")), 1200.5);
    EXPECT_EQ(rs.text(QStringLiteral("RoomDiscount")), QStringLiteral("100"));
    EXPECT_EQ(rs.text(QStringLiteral("RoomService")), QStringLiteral("110"));
}

QDX_SCHEMA_DB_BACKENDS(PrintColumns);
