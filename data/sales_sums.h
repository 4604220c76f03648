// Sales figures of a period from the settled guest checks (OCHECK) and their
// order lines (ORDERI), for the end-of-day and report windows. Each sum runs
// on the shared connection DBConn with the same SQL on SQLite and
// PostgreSQL, and is True when the figures were computed. A void check is one
// whose DelMark is "X"; a check without a mark is not void.
#pragma once

#include <QString>

#include <optional>

namespace qdx {

// The figures handed back. Each operation zeroes the figures it always
// computes before its queries and leaves the others as the caller set them
// until they are read.
struct SalesFigures {
    double checkAmt = 0;      // sum of CheckAmt
    double tax = 0;
    double deduction = 0;     // sum of DeductAmt
    double guests = 0;        // sum of CustTotal (daily: the check count when none were entered)
    double checkCount = 0;    // checks (time, daily) or their orders (tables)
    double service = 0;       // sum of Service (tables)
    double expenses = 0;      // "支出" lines, sign turned
    double minusLines = 0;    // negative lines without kitchen type, sign turned
    double niSales = 0;       // positive "NI" lines
    double netSales = 0;      // check amount - tax - NI + expenses + minus lines + deduction
    double salesPerGuest = 0; // daily only
};

// One business day, optionally one shift (empty: all shifts).
bool CalcDailySales(const QString& opDate, const QString& shift, SalesFigures& f);
// One business day and one station; void checks count.
bool CalcPOSSales(const QString& opDate, const QString& posID, SalesFigures& f);
// One calendar date between two times of day; a from-time above the to-time
// spans midnight.
bool CalcTimeSales(const QString& date, const QString& timeFrom, const QString& timeTo, SalesFigures& f);
// One business day and one table type, optionally one shift and one station.
// The open business day also takes the checks whose OPDate is still NULL.
bool CalcTblSales(const QString& opDate, const QString& shift, const QString& tblType, SalesFigures& f,
                  const std::optional<QString>& posID = std::nullopt);

// Sales per guest: net sales over guests, rounded half to even; 0 without guests.
double salesPerGuest(double netSales, double guests);

} // namespace qdx
