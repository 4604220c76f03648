// What an edition (`CustApp`) changes in the kitchen prints: one row per
// edition code, each difference a named field. The engines read the row of
// the running edition and never test the code themselves; an edition
// without a row prints the standard kitchen slips.
#pragma once

#include <QString>

namespace qdx {

// The strip that the default strip hands a line to.
enum class DefaultStrip { Standard, Y2018, VQ };

struct KitchenEdition {
    // Menu remarks: a set part's remark is looked up among type numbers
    // 5000-5100 (else below 900), and a remark ends before its first "@".
    bool setPartRemarkFrom5000 = false;
    bool menuRemarkEndsAtAt = false;

    // Strips.
    DefaultStrip defaultStrip = DefaultStrip::Standard;
    bool tkLinesOnTKSlip = false;        // a line of RefKPType "TK" prints on the TK strip
    bool stripHeadTableNo = false;       // the default strip's head is "桌號:" and the order id
    bool stripLabelTableAndOrderNo = false;  // "桌號:" table " 單號:" order number
    bool stripServeTimes = false;        // order time and serve time (15 minutes on)
    bool stripTimeLinesLarge = false;    // order time and guests on two lines, size 16
    bool stripReturnOneColumn = false;   // a returned line fills one column without "[退]" on the right
    bool strip80mmOn58 = false;          // the default strip keeps its 80-mm form on 58 mm
    bool splitEveryLine = false;         // every line of more than one unit prints a strip per unit
    bool kitchenDeptCopies = false;      // departments "K…" print their strips in copies

    // Lists.
    bool listTableCheckNo = false;       // a table line without guests adds the check number
    bool guestCountsLine = false;        // "[大人: n位, 小孩: n位]" under the header
    bool numberedRows = false;           // rows numbered "01." on
    bool noFreeRemark = false;           // KPNoFreeRemark drops remarks of free lines
    bool remarkNotInRow = false;         // the remark of a row stays on its own line
    bool remarkLine = false;             // the list port prints remarks on lines of their own
    bool checkNoTitle = false;           // the list's title is "單號: " and the check number
    bool passTitleAtMargin = false;      // the pass list's title alone at the top margin
    bool passServeTimes = false;         // the pass list's order and serve times
    bool pass2018List = false;           // the pass list hands over to the 2018 layout
    bool alwaysA1PS = false;             // KP_A1PS is on whatever the setting says
};

// The row of an edition code (compared exactly); the standard row for any other.
const KitchenEdition& kitchenEditionOf(const QString& custApp);
// The row of the running edition (`CustApp`).
const KitchenEdition& kitchenEdition();

} // namespace qdx
