// The pass-station list ("菜口單"): one order's kitchen lines of one order
// time, with or without amounts, for the pass station. One engine draws the
// lists; a policy row holds what differs between them (number series, the
// department test, which header and foot lines are drawn, logging and the
// printer fallback), so another list is one more row.
#pragma once

#include <QString>

#include <functional>

namespace qdx {

struct PassListArgs {
    QString orderPID;
    QString orderTime;    // empty: every open line, number "0000"
    QString printer;      // empty: QDX6/KP OPrinter2 where the list falls back
    QString listKPType;   // department prefix of the second list
    bool preview = false; // keep the document in the control (tests, preview)
};

// Layouts that take over the whole base list before anything is drawn.
// Each gets the order, the order time and the printer and gives the result.
struct PassListRoutes {
    std::function<bool(const PassListArgs&)> layout2018;  // edition MORAV
    std::function<bool(const PassListArgs&)> english;     // PrintKListENG "Y"
};
PassListRoutes& passListRoutes();
void resetPassListRoutes();

// frmTMSlip.Print_KList: the pass-station list of the kitchen departments
// (codes beginning "K", and "AK"), series "KL". The kitchen form is unloaded
// when it returns, on every path.
bool Print_KList(const PassListArgs& args);

// frmTMSlip.Print_KList2: the second list, of the departments whose code
// begins with `listKPType` (taken literally), series "KL2". The kitchen form
// is unloaded when it returns, on every path.
bool Print_KList2(const PassListArgs& args);

} // namespace qdx
