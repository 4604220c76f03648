// The customer editions of the guest check as data: one row per edition
// code (the CustApp setting) with what it changes. The reader and the 80-mm
// template ask for a rule, never for an edition's name.
//
//   code    | what changes
//   --------+---------------------------------------------------------------
//   ZEM     | own bill-number lines (print date and time, pay label, staff); no void line
//   QOR     | order remark beginning "PO" under the head
//   3R57    | line width 3800 (kept by the form), wider item and totals columns; free value summed
//   PRATEL  | set heads counted
//   翠礫    | deposit lines printed as items, not summed
//   杉岬    | no prepaid sum, no "預代收:" row
//   WUK     | market price written "(時價" price ")"
//   MORAV   | lines ending ".." with amount 0 kept; free value summed; "  小計:" row
//   NOKAF   | as MORAV
//   MEXO    | "剩餘點數: " line of a member
//   ROZU    | free value summed; check amount at 22 points in one column
//   KEW     | gift-voucher lines
//   TREVOL  | name and phone blanks under a "簽帳" payment label
//   DUVK    | closing line with business date and time
//   霓磬…   | (any code beginning so) free rows show their remarks
//   QUNO, UZ, VQ | handed to layouts of their own by the entry (not drawn by the 80-mm template)
//   QUNO    | ESC/POS checks: payment barcodes, company name in big letters; drawn "Qunorath" title
//   RAFU    | ESC/POS checks: the member's point balance after the member number
//   GAX     | ESC/POS checks: only the big total after the head
//   W4      | port check: title not reversed
//   OMEK    | port check: "扣點額: " and "付現額: "
//   UZ      | on its own check: free items shown "招待" and summed, free list summed
//   ROZU    | its free list is summed on the edition checks too
//   ROZU, UZ | ESC/POS checks: free list totalled; 霓磬…, WUK: free rows show remarks
//
// On 58-mm paper free values are summed for ROZU, UZ, 3R57 and MORAV only,
// the "  小計:" row is MORAV's alone, and UZ lists its invoices' credit notes
// in the head instead of a card number.
#pragma once

#include <QString>

namespace qdx {

// The editions with a check of their own in front of the 80-mm template.
enum class OwnCheck { None, Quno, UZ, VQ };

struct CheckEdition {
    QString code;            // matched exactly, or as a prefix when `prefixMatch`
    bool prefixMatch = false;
    bool ownBillLines = false;      // ZEM
    bool orderRemarkLine = false;   // QOR
    bool wide = false;              // 3R57
    bool countSetHeads = false;     // PRATEL
    bool depositAsItem = false;     // 翠礫
    bool noPrepaidSum = false;      // 杉岬
    bool marketPriceWord = false;   // WUK
    bool keepDotDotLines = false;   // MORAV, NOKAF
    bool subtotalRow = false;       // MORAV, NOKAF
    bool sumFreeValue = false;      // ROZU, 3R57, MORAV, NOKAF
    bool remainingPoints = false;   // MEXO
    bool bigCheckAmount = false;    // ROZU
    bool vouchers = false;          // KEW
    bool signatureBlanks = false;   // TREVOL
    bool closingStamp = false;      // DUVK
    bool freeRemarks = false;       // 霓磬
    OwnCheck ownCheck = OwnCheck::None;   // QUNO, UZ, VQ: not drawn by the 80-mm template
    // Rules of the narrow-paper (58-mm) check.
    bool sumFreeValueNarrow = false;  // ROZU, UZ, 3R57, MORAV
    bool subtotalRowNarrow = false;   // MORAV
    bool creditNoteLines = false;     // UZ: the invoices' credit notes in the head, no card number
    // Rules of the drawn edition checks.
    bool sumFreeValueEverywhere = false;  // ROZU: also on the checks that sum no other edition's free list
    bool freeItemsAsTreat = false;  // UZ: free items read "招待" and add their value (layouts that ask)
    // Rules of the ESC/POS checks (the rows that follow editions).
    bool paymentBarcodes = false;     // QUNO: payment barcode head, company name in big letters, foot barcodes, "Qunorath" title
    bool pointBalanceOnMember = false;  // RAFU: " 點數餘額:" and the misc amount after the member number
    bool freeListTotal = false;       // ROZU, UZ: the free list's values add up to a total
    bool escPosFreeRemarks = false;   // 霓磬, WUK: free rows show their remarks
    bool totalOnly = false;           // GAX: straight from the head to the big total
    // Rules of the port checks (the STD row).
    bool plainPortTitle = false;      // W4: the title is not reversed
    bool pointDeduction = false;      // OMEK: "扣點額: " and "付現額: " in place of "抵扣額: " and "總金額: "

    bool ownLayout() const { return ownCheck != OwnCheck::None; }
};

// The row of an edition code; the standard edition (every rule off) for an
// empty or unknown code.
const CheckEdition& checkEdition(const QString& custApp);

} // namespace qdx
