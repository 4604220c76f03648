// How the drawn members of the 80-mm check family differ on the printing
// control: one row per layout, read by the one drawer (check_80mm.h). What
// they read differs by the rows of check_layouts.h.
//
//   row   | head    | sizes: table/head/items/totals | rules end   | formats (heading, items, totals)
//   ------+---------+--------------------------------+-------------+-------------------------------------------
//   S1    | S1      | 0 / -1 / 0 / 14                | line width  | <2150|^650|>880, 2120|^650|>910, >1800|>1700;
//   58S1  | S1      | 13 / 10 / 10 / 12              | X 2800      | <1610|^490|>660, <1610|^490|>660, >1350|>1300;
//   INV   | invoice | 17 / 12 / 13 / 14              | line width  | as S1
//   INV_S | compact | - / 10 / 9 / 10                | line width  | as S1; 3R57 items keep the narrow format
//
// Edition 3R57 widens items to 2150|^650|>1050 and totals to >1800|>2000;
// on every row but where a row says otherwise.
#pragma once

#include <QString>

namespace qdx {

enum class CheckHeadForm { S1, Invoice, Compact };

// What follows the signature line before the footer.
//   S1:      10 points, bold off, border 0, 100 twips, 10 points.
//   Remarks: the font stays; the SlipRemark1-4 lines, then 100 twips.
//   Compact: 100 twips (the signature comes 100 twips, not 250, below the
//            payments, in the size they left).
enum class CheckSignatureStep { S1, Remarks, Compact };

struct CheckDrawPolicy {
    QString name;
    CheckHeadForm head = CheckHeadForm::S1;
    double tableLineSize = 0, headSize = -1, itemSize = 0, totalsSize = 14;
    int ruleEndX = 0;                 // 0: LeftOffset + LineWidth
    QString heading = QStringLiteral("<2150|^650|>880");
    QString items = QStringLiteral("2120|^650|>910");
    QString totals = QStringLiteral(">1800|>1700;");
    bool wideItems = true;            // edition 3R57 widens the item rows
    bool setsWideLineWidth = true;    // edition 3R57 sets LineWidth 3800 for the form's life
    bool editionExtras = true;        // ROZU big amount, TREVOL blanks, DUVK closing line
    QString countWord = QStringLiteral("份");
    CheckSignatureStep signature = CheckSignatureStep::S1;
    // The drawn edition checks (VQ, UZ).
    bool editionBigAmount = false;    // ROZU's big amount even without the other edition extras
    bool tableLineCForm = false;      // HideTimeMark "Y": "桌次:" table "-C" and the order id's last two characters
    bool staffByCheckState = false;   // server ("印單時間:", "人員:") unsettled, cashier ("印單:", "收款:") settled
    bool resetBorderAtEnd = true;     // table border 4 after the document ends
};

const CheckDrawPolicy& s1DrawPolicy();
const CheckDrawPolicy& check58DrawPolicy();
const CheckDrawPolicy& invoiceDrawPolicy();
const CheckDrawPolicy& compactDrawPolicy();
// The checks of the editions VQ and UZ: the S1 check with a 17-point
// table line in its "-C" form, server or cashier by the check's state, and
// of the edition extras only ROZU's big amount (VQ leaves the table border
// as its last step set it).
const CheckDrawPolicy& vqDrawPolicy();
const CheckDrawPolicy& uzDrawPolicy();

// The bill number of the invoice-style and no-preview checks: the check
// number from its 7th character, without a leading "-" or without a leading
// "P" and the character after it; with HideCheckNo "Y" the settle time as
// "hhmm" and the last character of the check number.
QString shortBillNumber(const QString& checkNo, const QString& billTime, const QString& hideCheckNo);

} // namespace qdx
