// The kitchen list slip ("出菜單"): the numbered list of one round's lines
// for one port. One engine draws every paper width; a policy row holds what
// differs (rule ends, widths, formats and title words), so a narrower list
// is one more row.
#pragma once

#include <QString>

namespace qdx {

class KitchenSlipForm;
struct KitchenPortJob;

// One table form of the list (KPortFORM): header font size, header format
// and row; body format, font size (0: KPFontSize) and whether the body is
// bold whatever KPFontBold says.
struct ListTableForm {
    const char* key;   // "ORDER", "KPAlertQty", nullptr for any other
    double headerSize;
    const char* headerFormat;
    const char* headerRow;
    const char* bodyFormat;
    double bodySize;
    bool alwaysBold;
};

struct ListPolicy {
    const char* name;
    int ruleRight;         // X of a rule's right end; 0: the form's LineWidth
    int titleRuleRight;    // X of the short rule under the title
    double titleSize;      // printer and title line
    double tableLineSize;  // the table line
    double noteSize;       // guest counts and the order remark
    double infoSize;       // user and time line
    int userWidth;         // bytes of "點單: " + user
    int footerCountWidth;  // bytes of "[共n項]"
    int footerGuestWidth;  // bytes of "人數: n"
    double footerSize;
    const char* remarkFormat;       // a remark on its own row
    const char* addOnLineFormat;    // one add-on a row (KPSlipA1Line)
    const char* addOnBlockFormat;   // the add-ons of a row together
    ListTableForm orderForm, alertForm, plainForm;
    // Title words.
    const char* newWord;       // "出菜單"
    const char* addOnWord;     // "加點單-"
    const char* reprintWord;   // "補印單-"
    bool twoLineOrderer = false;   // orderer and time as two paragraphs
    bool noRemarkRow = false;      // the remark stays in the row (KPRemarkLine not read; none for NUV)
    // Where the stand-alone 58-mm list (PrintList58) parts from the lists
    // of the kitchen-port print.
    const char* errorName = "PrintKPort";   // error records of the list
    const char* titleGap = "     ";          // between printer and title
    double redTitleSize = 0;                 // the red title line; 0: titleSize
    bool styledTableLine = true;   // HideTimeMark "A" and add-on round styles; else the QUNO check number
    bool editionRules = true;      // VESKA guests and row numbers, UZ free lines, NUV remarks, "餐後上" skips
    const char* timeCaption = "時間: ";
    const char* ordererGap = "";   // between orderer and date on one line
    const char* dateTimeGap = "  ";
    bool readsFontBold = true;     // KPFontBold makes the rows bold
    bool menuLookups = true;       // menu remarks, item codes by name and for add-ons
    bool addOnRows = true;         // KPSlipA1Line: one row per add-on
    bool itemRed2 = true;          // KPItemRed2: red rows above quantity 1
    double redRowCloseUp = 300;    // how far a red row's closing moves up
    bool listMinLength = true;     // KPListMinLen
    bool printerLog = true;        // LogMode: the per-printer log
    bool resetsColour = true;      // black again before the document ends
    bool fewSortModes = false;     // only "Y", "G", "S", "T" ("T" by TypeNo, ListNo), never port 'PKO'
};

// The 80-mm list.
const ListPolicy& list80Policy();
// The list of the 58-mm kitchen-port print.
const ListPolicy& list58Policy();
// The stand-alone 58-mm list (PrintList58).
const ListPolicy& standAlone58Policy();

// Takes or reuses the list number (KPortSlipNo) and sets the title
// (ListTitle) for a job whose lines are selected.
void numberAndTitleList(KitchenSlipForm& form, KitchenPortJob& job, const ListPolicy& policy);

// Prints the list slip of the job (or leaves it for preview). False when a
// query failed or the printer refused the job (error record "PrintKPort").
bool printKitchenList(KitchenSlipForm& form, KitchenPortJob& job, const ListPolicy& policy);

} // namespace qdx
