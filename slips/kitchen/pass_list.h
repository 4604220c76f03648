// The pass-station list ("菜口單"): one order's kitchen lines of one order
// time, with or without amounts, in Chinese or English, for the pass
// station. One engine draws the five lists; a policy row holds what differs
// between them (number series, the department test, title, header, rows,
// foot, logging, the printer fallback and which layout takes over), so
// another list is one more row.
#pragma once

#include <QString>

namespace qdx {

struct PassListArgs {
    QString orderPID;
    QString orderTime;    // empty: every open line, number "0000"
    QString printer;      // empty: QDX6/KP OPrinter2 where the list falls back
    QString listKPType;   // department prefix of the second list
    bool preview = false; // keep the document in the control (tests, preview)
};

// frmTMSlip.Print_KList: the pass-station list of the kitchen departments
// (codes beginning "K", and "AK"), series "KL". Edition MORAV gets the 2018
// layout, PrintKListENG "Y" the English list, in its place. The kitchen form
// is unloaded when it returns, on every path.
bool Print_KList(const PassListArgs& args);

// frmTMSlip.Print_KList_2018: the list of edition MORAV (the table name
// large and red, remarks and add-ons on red rows, no amount total); hands
// over to the English list when PrintKListENG is "Y". No printer check.
bool Print_KList_2018(const PassListArgs& args);

// frmTMSlip.Print_KListENG: the list with English captions, never with a
// number or amounts. It sets the form's chkKListNoAmt to "Y", which stays
// for every list while the form is loaded; it never unloads the form.
bool Print_KListENG(const PassListArgs& args);

// frmTMSlip.Print_KList_VQ: the list of edition VQ (title at 17 points,
// "Arial" rows, no total, no log lines); hands over to the English list
// when PrintKListENG is "Y". It never unloads the form.
bool Print_KList_VQ(const PassListArgs& args);

// frmTMSlip.Print_KList2: the second list, of the departments whose code
// begins with `listKPType` (taken literally), series "KL2". The kitchen form
// is unloaded when it returns, on every path.
bool Print_KList2(const PassListArgs& args);

} // namespace qdx
