// What the kitchen prints read from the database: the open order's header
// and its area, a round's lines for a port (as selected, in a sort mode,
// grouped), the tables joined by a table-count remark, the menu's remarks
// and item codes of a line, and what the rush slip, the kitchen-display
// strip, the pass-station lists and the ESC/POS port slips select. Every
// value is bound; the layouts hold no SQL. Each read raises QdxError when
// its query fails.
#pragma once

#include "data/recordset.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace qdx {

// SQL of the connected dialect for "the first n characters" and "length".
QString sqlLeft(const QString& expr, int n);
QString sqlLen(const QString& expr);

// The port term of a round's lines: the port alone, or with KPUseKO the
// lines of port "PKO" too. `alias` prefixes the column ("i." or "").
// Appends its bound value(s) to `values`.
QString kitchenPortTerm(const QString& alias, const QString& port, bool withKO, QVariantList& values);

// The round's open lines of a port (names beginning "^" left off) in ListNO
// order, as a static set. Raises QdxError when the query fails.
RecordSet roundLines(const QString& orderPID, const QString& orderTime, const QString& port, bool withKO);

// The tables joined to a table with a table-count remark ("桌數:"): every
// open order whose remark is "主:" + the table name, in area and table
// order, each as "/" + its table name. Empty when the remark does not begin
// "桌數:". Raises QdxError when the query fails.
QString joinedTablesSuffix(const QString& orderRemark, const QString& tblName);

// The menu item of a type number and name; a type that is not a number
// matches nothing (no query).
RecordSet menuItemByType(const QString& typeNo, const QString& name);

// The menu remark of a line (the name trimmed). A set part ("S2", "SX",
// "S3") takes the remark of the first menu item of its name in TypeNo
// order; any other line that of its type and name. `standard` bounds a set
// part's type numbers by the edition (5000-5100, else below 900) and leaves
// out a numeric remark of a line by type. Empty when there is none.
QString menuRemarkOfLine(const QString& itemType, const QString& typeNo, const QString& name, bool standard);

// The item code of a line: that of its type and name, else with
// `byNameToo` the first menu item of its name that has a code, in TypeNo
// order. Empty when there is none.
QString menuItemCodeOf(const QString& typeNo, const QString& name, bool byNameToo);

// ---- the order ------------------------------------------------------------

// The open order header of an order id, as the kitchen prints read it.
struct KitchenOrderHeader {
    double areaNo = 0;
    QString checkNo;
    double custTotal = 0;
    QString opDate, orderDate, orderPID, tblName, tblNo, tblSeq, userID, servID, fileDate, updDate;
    double custCount01 = 0, custCount02 = 0;
    QString storeID;
    QString remark;
    QString billTime;
};

// The open order header of an order id (bound as given); false when there is
// none. Raises QdxError on a database failure.
bool readKitchenOrderHeader(const QString& orderPID, KitchenOrderHeader& out);

// The remark of an area (its colour, "RED"); empty when there is none.
QString areaRemarkOf(double areaNo);

// ---- a round's lines in the list's sort modes -------------------------------

// Whether a sort mode reads the round's lines anew ("Y", "VQ", "S", "II",
// "NAME", "G", "T"; with `fewModes`, the stand-alone list's "Y", "G", "S" and
// "T" only). Under any other mode the lines stay as selected (ListNO order).
bool sortModeReadsLines(const QString& mode, bool fewModes = false);
// The round's lines of a port in a sort mode that reads them anew: grouped
// by menu item ("Y", "VQ"), in menu order ("S"), by item code ("II"), by name
// ("NAME"), by store ("G") or by type ("T"). With `withKO` the lines of port
// "PKO" come too in the menu modes but "S".
RecordSet sortedRoundLines(const QString& mode, const QString& orderPID, const QString& orderTime, const QString& port,
                           bool withKO, bool fewModes = false);

// The round's lines of a port grouped by like lines (store, orderer, time,
// menu item, name, type, price, serving, department and remark) with their
// summed quantity and amount: one strip per group.
RecordSet groupedRoundLines(const QString& orderPID, const QString& orderTime, const QString& port);

// The round's lines of a port, by type and name (`byType`) or in ListNO
// order, hidden ("^") lines too.
RecordSet portRoundLinesAll(const QString& orderPID, const QString& orderTime, const QString& port, bool byType);

// The units of kitchen dishes (departments "K…") of a round, add-on
// rows ("補單") and hidden lines left out.
double kitchenUnitsOfRound(const QString& orderPID, const QString& orderTime);

// ---- the rush slip ----------------------------------------------------------

// "(?, ?, ?)" for the line numbers, which go into `values`.
QString rnoInList(const QList<qint64>& rnos, QVariantList& values);

struct RushLine {
    qint64 rno = 0;
    QString orderPID, itemName, kport, refKPType;
};
// The open lines of the numbers, in the order the database gives them.
QList<RushLine> rushLines(const QList<qint64>& rnos);

struct RushItem {
    QString itemName, qty, remark;
};
// The open lines of the numbers that are on a port.
QList<RushItem> rushItemsOnPort(const QList<qint64>& rnos, const QString& port);

// An open line by its number (one row or none).
RecordSet openLineByRNo(qint64 rno);

// A kitchen port's row; every field empty when the port has none.
struct KitchenPortRow {
    QString kportType, kportName, printList, printItem;
};
KitchenPortRow kitchenPortRow(const QString& port);

// ---- the kitchen-display strip ----------------------------------------------

// The strip's lines: open, in the RNo range, the item on the port, not
// hidden, not yet stripped, never changed, with a quantity. The FROM and
// WHERE terms; `values` gets the bound values.
QString kdsStripSelection(qint64 begin, qint64 end, const QString& item, const QString& port, QVariantList& values);
// The strip's lines grouped by name, type, department, price, price caption,
// serving and remark, with their summed quantity.
RecordSet kdsStripGroups(qint64 begin, qint64 end, const QString& item, const QString& port);
// What was taken off the strip's lines of a remark (DelMark holds a count).
double kdsDeletedUnits(qint64 begin, qint64 end, const QString& item, const QString& port, const QString& remark);

// ---- the pass-station lists -------------------------------------------------

// Which sort modes have statements of their own. Full: every mode, "II" by
// item code, "T" by type, store and list number, names ending ".." left
// out. ByItemName: every mode, "II" by item name, "T" by type and list
// number, no ".." filter. ThreeModes: "Y", "S" and "T" (by type and list
// number) only, the others take the default statement; no ".." filter.
enum class PassListSortModes { Full, ByItemName, ThreeModes };

struct PassListSelection {
    QString orderPID;
    QString orderTime;            // empty: every round of the order, in filing order
    QString sortMode;             // KPSortByType
    PassListSortModes modes = PassListSortModes::Full;
    bool prefixDepartments = false;  // RefKPType LIKE the prefix in place of K…/AK
    QString departmentPrefix;
};
// The lines of a pass-station list.
RecordSet passListLines(const PassListSelection& s);

// The menu remark that a pass-station list prints for a line: a set part
// ("S2", "SX", "S3") takes that of the first menu item of its name in TypeNo
// order (type numbers 5000-5100 or below 900 by the edition), any other line
// that of its type and name. Empty when there is none.
QString passMenuRemarkOf(const QString& itemType, double typeNo, const QString& name);

// ---- the ESC/POS port slips -------------------------------------------------
// The kitchen lines (departments "K…" and "AK") of a round, add-on rows
// ("補單") left out, in ListNo order; with no round, every open line of the
// order in filing order.
RecordSet streamPassLines(const QString& orderPID, const QString& orderTime);

} // namespace qdx
