// The 80-mm guest check drawn on the print form's printing control: head,
// item table, free list, totals, payments, signature, footer and member
// lines, step by step. Each step tells its marker ("." and two digits, with
// a letter for a sub-step) before it runs, for the caller's error text.
#pragma once

#include "slips/checks/check_content.h"
#include "slips/checks/check_draw_policy.h"

#include <QString>

#include <functional>

namespace qdx {

class OrderPrintForm;
class PrintView;

// Table formats of the template (twips).
struct Check80mmFormats {
    QString heading = QStringLiteral("<2150|^650|>880");
    QString items = QStringLiteral("2120|^650|>910");
    QString totals = QStringLiteral(">1800|>1700;");
};
Check80mmFormats check80mmFormats(const CheckEdition& edition);
// The formats of a row of the drawn family.
Check80mmFormats checkFormats(const CheckEdition& edition, const CheckDrawPolicy& policy);

// Draws the read check into the form's begun document and ends it (printing
// unless the control previews). False when the control failed to print.
// Raises QdxError when a step fails; the document is then left open.
// `policy` picks the member of the family (58 mm, invoice-style, compact).
bool drawCheck80mm(OrderPrintForm& form, const GuestCheck& check, const QString& checkNo, const QString& rePrintFlag,
                   const std::function<void(const char*)>& marker, const CheckDrawPolicy& policy = s1DrawPolicy());

// The store's remark lines SlipRemark1-4 (each when set) as paragraphs;
// the first one 100 twips lower and at 11 points, the others in the size
// then in force.
void drawSlipRemarkLines(PrintView& pv);

// The bill number as the head prints it: with HideTimeMark "P" a number
// whose 7th character is "-" gets "C" in place of its 8th, any other its
// first 8 characters, "-C" and its last 2.
QString billNumberText(const QString& checkNo, const QString& hideTimeMark);

// The head of the 80-mm check from the form's check-head values alone (a
// routine of the form no layout calls; kept for callers that draw a head
// of their own). Errors are shown as "frmTM88II_Check_HeadS1".
void Check_HeadS1(OrderPrintForm& form);

} // namespace qdx
