// The guest-check layouts as data. Every layout reads a check through one
// reader (check_content.h) with one row of the layout policy table: the
// rules in which the layouts differ from one another. A new layout adds a
// row here, never a copy of the reader.
//
//   layout | set part | "ND"/type>=100 | deposit lines     | ".." lines | set heads | grouped remark | card mask
//   -------+----------+----------------+-------------------+------------+-----------+----------------+----------
//   S1     | "－"     | "*"            | name begins 訂金抵扣 | skipped    | edition   | whole          | 13 chars
//   VSPDC  | " -"     | "*ND"          | none              | kept       | never     | whole          | 16 chars
//
// The VSPDC row (the ESC/POS checks) also counts deductions only by item
// type, keeps free lines apart as free rows, takes the table from the
// lines' TblName and TblSeq and sums the quantity of the foot barcode.
//
// What the customer editions change is in check_editions.h; a layout says
// here which of those edition rules it applies.
#pragma once

#include <QString>

namespace qdx {

// Which negative-price lines are deposits (kept out of the item rows and
// summed apart).
enum class DepositRule { NameBegins, NameEquals, None };

// Whether set heads ("S1", "SN") add their quantity to the item count.
enum class SetHeadCount { ByEdition, Never };

struct CheckLayoutPolicy {
    QString name;
    QString setPartPrefix;          // put in front of "S2", "S3", "SX" lines
    QString ndMark;                 // appended for "ND" lines and types 100 and up
    QString addOnOpen, addOnClose;  // around the name of "A1", "T1", "AN", "TN" lines
    DepositRule depositRule = DepositRule::NameBegins;
    bool skipDotDotLines = true;    // names ending ".." with amount 0 are left out unless PrintCheckNoSkip
    SetHeadCount setHeads = SetHeadCount::ByEdition;
    bool taxFreeSum = true;         // "NT" lines also add to the tax-free sum
    bool freeList = true;           // the grouped mode lists free lines after the items
    int groupedRemarkCut = 0;       // remarks of a grouped negative line cut to this many characters (0: whole)
    int cardMaskMinLength = 13;     // a card number this long or longer is masked when a payment type is set
    // Edition rules this layout applies (check_editions.h decides which
    // edition has them).
    bool editionPrepaidExemption = true;  // an edition whose voucher sales are not summed
    bool editionDepositAsItem = true;     // an edition that prints deposit lines as items
    // Rules of the ESC/POS checks.
    bool deductByTypeOnly = false;  // lines without a kitchen type are not deductions by that alone
    bool freeRowsApart = false;     // ungrouped free lines become free rows (text, quantity, value)
    bool tableFromColumns = false;  // table name and sequence from TblName and TblSeq of the first line
    bool footQuantity = false;      // reads the quantity of the lines with Price >= 0
};

// The row of a layout; the S1 row for an unknown name.
const CheckLayoutPolicy& checkLayout(const QString& name);
// The 80-mm guest check of the print form.
const CheckLayoutPolicy& s1Layout();
// The ESC/POS guest checks (39 and 32 columns, the barcode entry, the RAW job).
const CheckLayoutPolicy& vspdcLayout();

} // namespace qdx
