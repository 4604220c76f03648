// Small business look-ups of orders, payments, cards and menus that the
// print layouts and the suite's screens call, and the writer of held-back
// kitchen prints. The look-ups run on the shared connection DBConn and never
// raise: a failed query writes the error record under the look-up's name and
// gives the not-found result (empty, False or 0).
#pragma once

#include "data/order_records.h"

#include <QString>

namespace qdx {

class DbConnection;

// The add-on round of an order time among the distinct order times of the
// order's open lines: "" for the first round (or a time not in the order),
// "1" for the second, "2" for the third and so on.
QString getOrderAddNo(const QString& orderPID, const QString& orderTime);

// Captions of the payment types 1 to 3 (and 4 when asked for) from the code
// table; True when the query ran.
bool getMainPayType(QString& caption1, QString& caption2, QString& caption3, QString* caption4 = nullptr);

// The latest stored-value or points movement of a card on a check of the open
// business day: its type, the balance before and after (from the remark's
// first part), the remark and the remark's second part. True when found.
bool GetTxnLog_VCard(const QString& cardNo, const QString& checkNo, QString& txnType, double& before,
                     double& after, QString& remark, QString* remarkValue = nullptr);

// Inserts a held-back kitchen print on the caller's connection; True with
// the new RNo in slot 1.
bool ADD_KPDelayLog(KPDelayLogRec& rec, DbConnection& conn);

QString getMenuTypeName(const QString& typeNo);
// Caption of price level "1", "2" or "3" of a menu type; "" otherwise.
QString getPriceCap(const QString& typeNo, const QString& level);
bool getShiftName(const QString& shiftID, QString& name);
// True when the invoice number is already used, with its date.
bool CheckNextNoDup(const QString& invNo, QString& invDate);
// Finds a member or adds a new one (the number doubles as the mobile
// number); tells the operator unless quiet. True when found or added.
bool CheckAddCust(const QString& custNo, const QString& custName, bool quiet = false);
// True when the station is this one; otherwise tells the operator.
bool InvE_CheckPOSID(const QString& posID);

} // namespace qdx
