// The guest-check layouts as data. Every layout reads a check through one
// reader (check_content.h) with one row of the layout policy table: the
// rules in which the layouts differ from one another. A new layout adds a
// row here, never a copy of the reader.
//
//   layout | set part | "ND"/type>=100 | deposit lines     | ".." lines | set heads | grouped remark | card mask
//   -------+----------+----------------+-------------------+------------+-----------+----------------+----------
//   S1     | "－"     | "*"            | name begins 訂金抵扣 | skipped    | edition   | whole          | 13 chars
//   58S1   | "－"     | "*"            | name begins 訂金抵扣 | always     | edition   | whole          | 13 chars
//   INV    | " -"     | "*"            | none              | kept       | never     | whole          | 13 chars
//   INV_S  | " -"     | "*"            | none              | kept       | never     | whole          | 13 chars
//   NF     | " -"     | "*"            | none              | kept       | never     | whole          | 13 chars
//   VSPDC  | " -"     | "*ND"          | none              | kept       | never     | whole          | 16 chars
//   VQ     | " -"     | "*"            | name is 訂金抵扣    | kept       | never     | 20 characters  | 13 chars
//   UZ     | " -"     | "*"            | name is 訂金抵扣    | kept       | never     | 20 characters  | 13 chars
//   VQ     | " -"     | "*"            | name is 訂金抵扣    | kept       | never     | 20 characters  | 13 chars
//   UZ     | " -"     | "*"            | name is 訂金抵扣    | kept       | never     | 20 characters  | 13 chars
//
// The drawn 58S1, INV, INV_S and NF rows also differ in what they read
// beside the lines (invoices, the item count, the free list, the member and
// card lines); the fields below the table name each rule.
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
// The VQ and UZ rows (drawn edition checks, drawn with check_draw_policy.h's
// VQ and UZ rows) read no void mark, list the stored-value balances newest
// first, draw no rule under "招待額:" and drop the MEXO, PRATEL, WUK,
// MORAV and NOKAF lines. VQ reads no invoices, lists only marked free lines
// and calls the points "累積點數: "; UZ prints the credit notes of its
// invoices under the head (and then neither card nor signature line), shows
// free items as "招待" and cuts free-list remarks at "*".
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

// Where the item count comes from: the lines as read, or one sum of the
// check's quantities in the database (every department but "DO" and "NI").
enum class ItemCountSource { Lines, Database };

// Which editions sum the value of free lines: the edition table's rule, its
// narrow-paper rule, none, or the rule of the drawn edition checks (ROZU,
// and on a check that treats free items the edition that does).
enum class FreeValueRule { ByEdition, Narrow, Never, EditionChecks };

// The card movement block: when it runs and how its lines read.
//   S1:      a member and BatchKey (or CustCheckType "O"); note lines; points
//            as before/change/after; "VIP: " number "/" order when none.
//   Plain:   BatchKey, and UseNatecCard not "Y"; no note; points after then
//            before; "VIP: " number alone.
//   Compact: BatchKey; value kinds as S1, points with the note, after then
//            before.
//   Batch:   BatchKey alone, lines as Plain.
enum class MovementRule { S1, Plain, Compact, Batch };

// The guest and points lines of the head.
//   S1:      "客數:" (with the member number) and the points lines.
//   None:    nothing (the member row only gives its balance).
//   Points:  as S1 with the points line "點數: " and no remaining points.
//   NoRemaining: as S1 without the remaining-points line.
enum class GuestLines { S1, None, Points, NoRemaining };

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
    // Rules of the further drawn checks.
    bool readInvoices = true;             // invoice numbers and card types go into the label
    bool readNoSkipParam = true;          // PrintCheckNoSkip (and the keeping editions) keep ".." lines
    bool mergeRows = true;                // a line of another order prints " .併單桌:" first
    bool deductPerRemarkRow = false;      // grouped: each order line of the remark query adds its own amount
    bool wideHidesGroupedNegative = false;  // edition 3R57 lists no grouped negative-price line
    bool editionMarketPriceWord = true;   // an edition that writes "(時價" price ")"
    ItemCountSource itemCount = ItemCountSource::Lines;
    bool freeListRemarks = true;          // the free list may carry remarks (switch or edition)
    FreeValueRule freeValue = FreeValueRule::ByEdition;
    QString freeValueZeroStore{};         // a store whose free rows show no value
    bool narrowSubtotal = false;          // the "  小計:" row follows the narrow-paper rule
    bool subtotalRow = true;              // the "  小計:" row may print at all
    bool consumptionRow = true;           // the "消費額:" row
    bool cashPositiveBreakdown = false;   // the payments line needs cash above 0 (not just other than 0)
    GuestLines guestLines = GuestLines::S1;
    MovementRule movement = MovementRule::S1;
    bool memberRecordLines = true;        // CustCheckType "R": the member-table lines
    bool editionVouchers = true;          // an edition that lists gift vouchers
    bool editionInvoiceLines = false;     // an edition that lists its invoices' credit notes in the head
    bool editionHidesCardNumber = false;  // ... and prints no card number
    // Rules of the drawn edition checks (VQ, UZ); the defaults are the S1 check's.
    bool readVoidMark = true;       // a void check ("X") prints its "[" remark "]" line
    bool creditNoteBlock = false;   // "[" credit note "] " BNo lines of the invoices; no card or signature line then
    bool treatFreeItems = false;    // an edition with free items as treats shows them "招待" and sums them
    bool freeListMarkedOnly = false;// the free list takes only lines with a DelMark
    bool freeRemarkCutAtStar = false;   // a free-list remark keeps the part before its first "*"
    bool ruleAfterFreeRow = true;   // a rule under "招待額:"
    bool valueBalanceOldFirst = true;   // stored-value movement: 上期餘額 before 本期餘額
    QString pointsCaption = QStringLiteral("已結點數: ");
};

// The row of a layout; the S1 row for an unknown name.
const CheckLayoutPolicy& checkLayout(const QString& name);
// The 80-mm guest check of the print form.
const CheckLayoutPolicy& s1Layout();
// The further drawn checks of the print form: 58 mm, invoice-style,
// compact and without preview argument.
const CheckLayoutPolicy& check58Layout();
const CheckLayoutPolicy& invoiceLayout();
const CheckLayoutPolicy& compactLayout();
const CheckLayoutPolicy& noPreviewLayout();
// The ESC/POS guest checks (39 and 32 columns, the barcode entry, the RAW job).
const CheckLayoutPolicy& vspdcLayout();
// The drawn checks of the editions VQ and UZ.
const CheckLayoutPolicy& vqLayout();
const CheckLayoutPolicy& uzLayout();
// The drawn checks of the editions VQ and UZ.
const CheckLayoutPolicy& vqLayout();
const CheckLayoutPolicy& uzLayout();

} // namespace qdx
