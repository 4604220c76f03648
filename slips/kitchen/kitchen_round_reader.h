// What the kitchen prints read from the database: a round's lines for a
// port, the tables joined by a table-count remark and the menu's remarks and
// item codes of a line. Every value is bound; the layouts hold no SQL.
#pragma once

#include "data/recordset.h"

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

} // namespace qdx
