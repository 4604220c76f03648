// The guest-check layouts as data. Every layout reads a check through one
// reader (check_content.h) with one row of the layout policy table: the
// rules in which the layouts differ from one another. A new layout adds a
// row here, never a copy of the reader.
//
//   layout | set part | "ND"/type>=100 | deposit lines     | ".." lines | set heads | grouped remark | card mask
//   -------+----------+----------------+-------------------+------------+-----------+----------------+----------
//   S1     | "－"     | "*"            | name begins 訂金抵扣 | skipped    | edition   | whole          | 13 chars
//   VSPDC  | " -"     | "*ND"          | none              | kept       | never     | whole          | 16 chars
//   VQ     | " -"     | "*"            | name is 訂金抵扣    | kept       | never     | 20 characters  | 13 chars
//   UZ     | " -"     | "*"            | name is 訂金抵扣    | kept       | never     | 20 characters  | 13 chars
//
// The VSPDC row (the ESC/POS checks) also counts deductions only by item
// type, keeps free lines apart as free rows, takes the table from the
// lines' TblName and TblSeq and sums the quantity of the foot barcode.
//
// The VQ and UZ rows (drawn edition checks) also print the table line at
// 17 points with its "-C" form, name the server on an unsettled check and
// the cashier as "收款:" on a settled one, read no void mark, list the
// stored-value balances newest first, draw no rule under "招待額:" and drop
// the edition lines MEXO, PRATEL, WUK, MORAV, NOKAF, TREVOL and DUVK. VQ
// reads no invoices, lists only marked free lines and calls the points
// "累積點數: "; UZ prints the credit notes of its invoices under the head
// (and then neither card nor signature line), shows free items as "招待"
// and cuts free-list remarks at "*".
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
    // Rules of the drawn edition checks (VQ, UZ); the defaults are the S1 check's.
    bool readNoSkipParam = true;    // reads PrintCheckNoSkip for the ".." lines
    bool readVoidMark = true;       // a void check ("X") prints its "[" remark "]" line
    bool readInvoices = true;       // a settled check reads its invoices (card types of the pay label)
    bool creditNoteBlock = false;   // "[" credit note "] " BNo lines of the invoices; no card or signature line then
    bool treatFreeItems = false;    // an edition with free items as treats shows them "招待" and sums them
    bool freeListMarkedOnly = false;// the free list takes only lines with a DelMark
    bool freeRemarkCutAtStar = false;   // a free-list remark keeps the part before its first "*"
    bool freeListSumByEdition = true;   // free value summed by the edition's rule (else only where summed everywhere)
    bool ruleAfterFreeRow = true;   // a rule under "招待額:"
    bool valueBalanceOldFirst = true;   // stored-value movement: 上期餘額 before 本期餘額
    QString pointsCaption = QStringLiteral("已結點數: ");
    double tableLineSize = 0;       // font size of the table line (0: the form's unset size)
    bool tableLineCForm = false;    // HideTimeMark "Y": "桌次:" table "-C" and the order id's last two characters
    bool staffByCheckState = false; // server ("印單時間:", "人員:") unsettled, cashier ("印單:", "收款:") settled
    bool resetBorderAtEnd = true;   // table border 4 after the document ends
    bool editionRemainingPoints = true, editionMarketPriceWord = true, editionSubtotalRow = true,
         editionSignatureBlanks = true, editionClosingStamp = true;
};

// The row of a layout; the S1 row for an unknown name.
const CheckLayoutPolicy& checkLayout(const QString& name);
// The 80-mm guest check of the print form.
const CheckLayoutPolicy& s1Layout();
// The ESC/POS guest checks (39 and 32 columns, the barcode entry, the RAW job).
const CheckLayoutPolicy& vspdcLayout();
// The drawn checks of the editions VQ and UZ.
const CheckLayoutPolicy& vqLayout();
const CheckLayoutPolicy& uzLayout();

} // namespace qdx
