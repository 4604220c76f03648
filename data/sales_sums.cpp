/*
 * Computes period sales figures in two passes over a Condition, which keeps WHERE terms and their
 * bound values in the same order. The first pass sums check-level amounts on OCHECK; for tables it
 * instead adds them up check by check. The second pass, lineFigures, runs three sums over ORDERI
 * lines joined to OCHECK under the same condition. netSales then combines both passes, so it must
 * run after them. Each Calc wraps its queries in trapped with false as the fallback result.
 */
#include "data/sales_sums.h"

#include "core/flag.h"
#include "core/log.h"
#include "core/run_error.h"
#include "core/trap.h"
#include "data/connection.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "data/record_values.h"

#include <QStringList>
#include <QVariantList>

#include <cmath>

namespace qdx {

namespace {

// A WHERE clause with its bound values.
struct Condition {
    QStringList terms;
    QVariantList values;

    // Terms without '?' marks are added with no values. Because each term's values are appended
    // right after the values of earlier terms, the marks of the joined SQL line up with `values`.
    Condition& add(const QString& term, const QVariantList& v = {}) {
        terms << term;
        values << v;
        return *this;
    }
    QString sql() const { return terms.join(QStringLiteral(" AND ")); }
};

const QString kNoData = QStringLiteral("沒有當日交易資料");

// Terms shared by the checks of every sum. A void mark of NULL is no mark.
const QString kSettled = QStringLiteral("c.BillTime <> ''");
const QString kNotVoid = QStringLiteral("COALESCE(c.DelMark, '') <> 'X'");
const QString kExpense = QStringLiteral("substr(i.ItemName, 1, 2) = '支出'");
// The COALESCE keeps lines whose ItemName is NULL. Without it, the comparison with NULL would drop
// them from the non-expense sums.
const QString kNotExpense = QStringLiteral("COALESCE(substr(i.ItemName, 1, 2), '') <> '支出'");
const QString kNoKitchenType = QStringLiteral("(i.RefKPType IS NULL OR i.RefKPType = '')");

enum class NiTerm { KitchenType, KitchenOrItemType };

struct LineFigures {
    double expenses = 0, minusLines = 0, niSales = 0;
};

// A row-less result reads as 0.
double sumOf(DbConnection& conn, const QString& from, const Condition& cond, const QString& extra) {
    RecordSet rs = conn.query(QStringLiteral("SELECT sum(i.Amt) AS SumAmt FROM %1 WHERE %2 AND %3").arg(from, cond.sql(), extra),
                              cond.values);
    return rs.eof() ? 0 : rs.number(QStringLiteral("SumAmt"));
}

// The three line sums over the lines of the selected checks; each figure is
// handed back as soon as it is read.
void lineFigures(DbConnection& conn, const QString& from, const Condition& cond, NiTerm ni, bool expenseNegativeOnly,
                 SalesFigures& f) {
    // Expense lines are summed and their sign turned: one "支出" line of -200 gives expenses 200.
    // With expenseNegativeOnly, only expense lines priced below 0 count.
    f.expenses = -sumOf(conn, from, cond, expenseNegativeOnly ? kExpense + QStringLiteral(" AND i.Price < 0") : kExpense);
    // For example, a -30 discount line with no kitchen type and not an expense gives minusLines
    // 30.
    f.minusLines = -sumOf(conn, from, cond,
                          QStringLiteral("i.Price < 0 AND ") + kNoKitchenType + QStringLiteral(" AND ") + kNotExpense);
    // KitchenType counts only lines whose RefKPType is 'NI'. KitchenOrItemType also accepts
    // ItemType 'NI'.
    f.niSales = sumOf(conn, from, cond,
                      ni == NiTerm::KitchenType ? QStringLiteral("i.Price > 0 AND i.RefKPType = 'NI'")
                                                : QStringLiteral("i.Price > 0 AND (i.RefKPType = 'NI' OR i.ItemType = 'NI')"));
}

void netSales(SalesFigures& f) {
    f.netSales = f.checkAmt - f.tax - f.niSales + f.expenses + f.minusLines + f.deduction;
}

const QString kCheckSums = QStringLiteral(
    "SELECT sum(c.OrderAmt) AS OrderAmt, sum(c.Service) AS ServiceAmt, sum(c.Discount) AS DiscountAmt,"
    " sum(c.Tax) AS TaxAmt, sum(c.DeductAmt) AS DeductAmt, sum(c.CheckAmt) AS CheckAmt,"
    " sum(c.CustTotal) AS CustTotal");
// Every condition puts terms on c in the WHERE clause. Such a term is not true for a NULL c
// column, so lines without a matching check fall out despite the LEFT JOIN.
const QString kCheckLines = QStringLiteral("ORDERI i LEFT JOIN OCHECK c ON i.RefCheckNo = c.CheckNo");

// Runs the sums of the selected checks and hands back their figures (with
// the check count when asked for); False with the no-data text in MsgText
// when the query gives no row.
bool checkFigures(DbConnection& conn, const Condition& cond, bool withCount, const QString& having, SalesFigures& f) {
    // Aggregates without GROUP BY always return one row. The no-data case below can therefore only
    // arise when a HAVING clause, such as the daily one, filters that row out.
    RecordSet rs = conn.query(kCheckSums + (withCount ? QStringLiteral(", count(c.CheckNo) AS CountCheck") : QString()) +
                                  QStringLiteral(" FROM OCHECK c WHERE ") + cond.sql() + having,
                              cond.values);
    if (rs.eof()) {
        MsgText = kNoData;
        return false;
    }
    f.checkAmt = rs.number(QStringLiteral("CheckAmt"));
    f.tax = rs.number(QStringLiteral("TaxAmt"));
    f.deduction = rs.number(QStringLiteral("DeductAmt"));
    f.guests = rs.number(QStringLiteral("CustTotal"));
    if (withCount) f.checkCount = rs.number(QStringLiteral("CountCheck"));
    return true;
}

// The same day, read as dates when both are dates.
bool sameDay(const QString& a, const QString& b) {
    // If either side is not a date, the trimmed texts are compared instead.
    const QDate da = dateOf(a), db = dateOf(b);
    if (da.isValid() && db.isValid()) return da == db;
    return a.trimmed() == b.trimmed();
}

} // namespace

double salesPerGuest(double netSales, double guests) {
    // The negated test also sends a NaN guest count to 0. For example, 1100 over 3 gives 367, 1090
    // over 4 (272.5) gives 272, and 1100 over 8 (137.5) gives 138.
    if (!(guests > 0)) return 0;
    return std::nearbyint(netSales / guests);   // the default rounding mode sends halves to the even neighbour
}

bool CalcDailySales(const QString& opDate, const QString& shift, SalesFigures& f) {
    f.checkAmt = f.expenses = f.minusLines = f.niSales = f.deduction = f.netSales = 0;
    f.guests = f.salesPerGuest = 0;
    return trapped(QStringLiteral("CalcDailySales"), [&] {
        DbConnection& conn = requireConnection();
        QString noCheckCountText;
        // When the ReportNoCheckCount parameter is on, guests stay as entered even at 0.
        getParamValue(QStringLiteral("ReportNoCheckCount"), noCheckCountText);
        const bool noCheckCount = flagOnAnyCase(noCheckCountText);

        Condition checks;
        checks.add(onDayTerm(QStringLiteral("c.OPDate")), onDayValues(opDate)).add(kSettled).add(kNotVoid);
        if (!shift.isEmpty()) checks.add(QStringLiteral("c.ShiftID = ?"), {textValue(shift)});
        // One row for the whole day, none without checks: grouping by the
        // stored OPDate would split a day kept partly with a time of day.
        if (!checkFigures(conn, checks, true, QStringLiteral(" HAVING count(*) > 0"), f)) return false;
        // For example, 12 checks with no guests entered gives guests 12.
        if (!noCheckCount && f.guests <= 0) f.guests = f.checkCount;

        // The lines count every check of the day, void ones included.
        Condition lines;
        lines.add(onDayTerm(QStringLiteral("c.OPDate")), onDayValues(opDate)).add(kSettled);
        if (!shift.isEmpty()) lines.add(QStringLiteral("c.ShiftID = ?"), {textValue(shift)});
        // Only the daily sum restricts expenses to lines priced below 0.
        lineFigures(conn, kCheckLines, lines, NiTerm::KitchenOrItemType, true, f);
        netSales(f);
        f.salesPerGuest = salesPerGuest(f.netSales, f.guests);
        return true;
        return false;
    }, false);
}

bool CalcPOSSales(const QString& opDate, const QString& posID, SalesFigures& f) {
    f.checkAmt = f.niSales = f.expenses = f.minusLines = f.deduction = f.netSales = 0;
    return trapped(QStringLiteral("CalcPOSSales"), [&] {
        DbConnection& conn = requireConnection();
        Condition cond;
        // The station sum has no void term, and the same condition drives its line sums.
        cond.add(onDayTerm(QStringLiteral("c.OPDate")), onDayValues(opDate)).add(kSettled).add(QStringLiteral("c.POSID = ?"), {textValue(posID)});
        if (!checkFigures(conn, cond, false, QString(), f)) return false;
        lineFigures(conn, kCheckLines, cond, NiTerm::KitchenType, false, f);
        netSales(f);
        return true;
        return false;
    }, false);
}

bool CalcTimeSales(const QString& date, const QString& timeFrom, const QString& timeTo, SalesFigures& f) {
    f.niSales = f.expenses = f.minusLines = f.deduction = f.netSales = 0;
    return trapped(QStringLiteral("CalcTimeSales"), [&] {
        DbConnection& conn = requireConnection();
        Condition cond;
        // Only settled checks: an empty bill time would sort before every time
        // and fall into each period that ends after midnight.
        cond.add(onDayTerm(QStringLiteral("c.CheckDate")), onDayValues(date)).add(kSettled).add(kNotVoid);
        // A from-time above the to-time is a period over midnight.
        if (timeFrom <= timeTo)
            cond.add(QStringLiteral("(c.BillTime >= ? AND c.BillTime <= ?)"), {textValue(timeFrom), textValue(timeTo)});
        else
            cond.add(QStringLiteral("(c.BillTime >= ? OR c.BillTime <= ?)"), {textValue(timeFrom), textValue(timeTo)});
        if (!checkFigures(conn, cond, true, QString(), f)) return false;
        lineFigures(conn, kCheckLines, cond, NiTerm::KitchenOrItemType, false, f);
        netSales(f);
        return true;
        return false;
    }, false);
}

bool CalcTblSales(const QString& opDate, const QString& shift, const QString& tblType, SalesFigures& f,
                  const std::optional<QString>& posID) {
    f.checkAmt = f.tax = f.niSales = f.expenses = f.minusLines = f.deduction = f.netSales = 0;
    f.guests = 0;
    return trapped(QStringLiteral("CalcTblSales"), [&] {
        DbConnection& conn = requireConnection();
        Condition cond;
        // The parentheses keep the OR inside this one term, so the AND terms that follow still
        // apply to the NULL-OPDate checks.
        if (sameDay(opDate, CurOPDate))
            cond.add(QStringLiteral("(") + onDayTerm(QStringLiteral("c.OPDate")) + QStringLiteral(" OR c.OPDate IS NULL)"),
                     onDayValues(opDate));
        else
            cond.add(onDayTerm(QStringLiteral("c.OPDate")), onDayValues(opDate));
        cond.add(kSettled).add(kNotVoid);
        if (!shift.isEmpty()) cond.add(QStringLiteral("c.ShiftID = ?"), {textValue(shift)});
        // Orders whose table has no TblInfo row get a NULL TblType and drop out, despite the LEFT
        // JOIN.
        cond.add(QStringLiteral("ti.TblType = ?"), {textValue(tblType)});
        if (posID) cond.add(QStringLiteral("c.POSID = ?"), {textValue(*posID)});

        const QString orders = QStringLiteral(
            "ORDERH h INNER JOIN OCHECK c ON h.CheckNo = c.CheckNo LEFT JOIN TblInfo ti ON h.TblName = ti.TblName");
        // A check of several orders counts once.
        RecordSet rs = conn.query(QStringLiteral("SELECT DISTINCT c.CheckNo, c.CheckAmt, c.CustTotal, c.DeductAmt, c.Tax,"
                                                 " c.Service FROM ") + orders + QStringLiteral(" WHERE ") + cond.sql(),
                                  cond.values);
        if (rs.eof()) {
            MsgText = kNoData;
            return false;
        }
        double service = 0;
        for (; !rs.eof(); rs.moveNext()) {
            f.checkAmt += rs.number(QStringLiteral("CheckAmt"));
            f.guests += rs.number(QStringLiteral("CustTotal"));
            f.deduction += rs.number(QStringLiteral("DeductAmt"));
            f.tax += rs.number(QStringLiteral("Tax"));
            service += rs.number(QStringLiteral("Service"));
        }
        rs.close();
        // Lines are matched to table types through their own TblName, not their order's.
        lineFigures(conn,
                    QStringLiteral("ORDERI i INNER JOIN OCHECK c ON i.RefCheckNo = c.CheckNo"
                                   " LEFT JOIN TblInfo ti ON i.TblName = ti.TblName"),
                    cond, NiTerm::KitchenType, false, f);
        netSales(f);
        // Counts orders, not checks: a check closed over two orders adds 2 to checkCount.
        RecordSet count = conn.query(QStringLiteral("SELECT count(h.OrderPID) AS CountH FROM ") + orders +
                                         QStringLiteral(" WHERE ") + cond.sql(),
                                     cond.values);
        f.checkCount = count.eof() ? 0 : count.number(QStringLiteral("CountH"));
        // Service is a figure only this table sum sets.
        f.service = service;
        return true;
        return false;
    }, false);
}

} // namespace qdx
