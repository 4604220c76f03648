/*
 * Holds the edition table as designated-initializer rows, each setting only the rules its edition
 * changes, and looks an edition up by its CustApp code. The lookup scans the rows in table order
 * and returns the first match. A match is exact unless the row is marked for prefix matching. An
 * empty or unknown code gets a static default row with every rule off. Every returned reference
 * points to a static object and stays valid for the program's life.
 */
#include "slips/checks/check_editions.h"

#include <vector>

namespace qdx {
namespace {

// Several codes are non-Latin text, so all codes are built from UTF-8 literals.
QString utf8(const char* code) { return QString::fromUtf8(code); }

const std::vector<CheckEdition>& editionTable() {
    // Designators must follow CheckEdition's member order, so the fields in each row appear in
    // declaration order.
    static const std::vector<CheckEdition> rows{
        {.code = utf8("ZEM"), .ownBillLines = true},
        {.code = utf8("QOR"), .orderRemarkLine = true},
        {.code = utf8("3R57"), .wide = true, .sumFreeValue = true, .sumFreeValueNarrow = true},
        {.code = utf8("PRATEL"), .countSetHeads = true},
        {.code = utf8("翠礫"), .depositAsItem = true},
        {.code = utf8("杉岬"), .noPrepaidSum = true},
        {.code = utf8("WUK"), .marketPriceWord = true, .escPosFreeRemarks = true},
        {.code = utf8("MORAV"), .keepDotDotLines = true, .subtotalRow = true, .sumFreeValue = true, .sumFreeValueNarrow = true, .subtotalRowNarrow = true},
        {.code = utf8("NOKAF"), .keepDotDotLines = true, .subtotalRow = true, .sumFreeValue = true},
        {.code = utf8("MEXO"), .remainingPoints = true},
        {.code = utf8("ROZU"), .sumFreeValue = true, .bigCheckAmount = true, .sumFreeValueNarrow = true, .sumFreeValueEverywhere = true,
         .freeListTotal = true},
        {.code = utf8("KEW"), .vouchers = true},
        {.code = utf8("TREVOL"), .signatureBlanks = true},
        {.code = utf8("DUVK"), .closingStamp = true},
        // The free-remark editions are known by their first two characters.
        {.code = utf8("霓磬"), .prefixMatch = true, .freeRemarks = true, .escPosFreeRemarks = true},
        {.code = utf8("QUNO"), .ownCheck = OwnCheck::Quno, .paymentBarcodes = true},
        {.code = utf8("UZ"), .ownCheck = OwnCheck::UZ, .sumFreeValueNarrow = true, .creditNoteLines = true, .freeItemsAsTreat = true,
         .freeListTotal = true},
        {.code = utf8("VQ"), .ownCheck = OwnCheck::VQ},
        {.code = utf8("RAFU"), .pointBalanceOnMember = true},
        {.code = utf8("GAX"), .totalOnly = true},
        {.code = utf8("W4"), .plainPortTitle = true},
        {.code = utf8("OMEK"), .pointDeduction = true},
    };
    return rows;
}

} // namespace

const CheckEdition& checkEdition(const QString& custApp) {
    static const CheckEdition standard;
    // An empty code returns the standard row directly, without scanning the table.
    if (custApp.isEmpty()) return standard;
    for (const CheckEdition& e : editionTable()) {
        // For a prefix row, only the first code.size() characters are compared. For example, "霓磬X"
        // matches the two-character code, but "霓" alone does not.
        if (e.prefixMatch ? custApp.left(e.code.size()) == e.code : custApp == e.code) return e;
    }
    return standard;
}

} // namespace qdx
