// qdxcall registrations of the pass-station lists (frmTMSlip.Print_KList
// and frmTMSlip.Print_KList2 unload the kitchen form when they return;
// Print_KList_2018, Print_KListENG and Print_KList_VQ leave it loaded) and
// of the kitchen form's small prints: PrintListItem, PrintKListRonVis,
// PrintChgNote, TestPrint, TestPrintWin7 and Test_L90P35.
#include "core/calls.h"
#include "core/val.h"
#include "slips/kitchen/item_list.h"
#include "slips/kitchen/kitchen_form.h"
#include "slips/kitchen/kitchen_notices.h"
#include "slips/kitchen/pass_list.h"

namespace qdx {
// Each lambda copies its call's argument positions into the struct its print takes and returns the
// print's bool as the call result.
QDX_REGISTER_CALLS {
    // The lists of one order and order time on one printer.
    const struct {
        const char* name;
        const char* usage;
        bool (*print)(const PassListArgs&);
    } lists[] = {
        {"frmTMSlip.Print_KList", "orderPID orderTime [printer]", Print_KList},
        {"frmTMSlip.Print_KList_2018", "orderPID orderTime printer", Print_KList_2018},
        {"frmTMSlip.Print_KListENG", "orderPID orderTime printer", Print_KListENG},
        {"frmTMSlip.Print_KList_VQ", "orderPID orderTime [printer]", Print_KList_VQ},
    };
    for (const auto& l : lists) {
        // All four lists take the same three positions, so one lambda per row captures only the
        // function pointer; preview and listKPType keep their defaults.
        registerCall(l.name, l.usage, 3, [print = l.print](CallArgs& a) -> CallResult {
            PassListArgs args;
            args.orderPID = a.str(0);
            args.orderTime = a.str(1);
            args.printer = a.str(2);
            return print(args);
        });
    }
    registerCall("frmTMSlip.Print_KList2", "orderPID orderTime printer listKPType", 4, [](CallArgs& a) -> CallResult {
        PassListArgs args;
        args.orderPID = a.str(0);
        args.orderTime = a.str(1);
        args.printer = a.str(2);
        args.listKPType = a.str(3);
        return Print_KList2(args);
    });
    registerCall("frmTMSlip.PrintListItem", "orderPID orderTime kport printer printList printItem [preview]", 7,
                 [](CallArgs& a) -> CallResult {
                     ItemListArgs args;
                     args.orderPID = a.str(0);
                     args.orderTime = a.str(1);
                     args.kport = a.str(2);
                     args.printer = a.str(3);
                     args.printList = a.str(4);
                     // Preview is read from position 6 as a flag.
                     args.preview = a.flag(6);
                     const bool ok = PrintListItem(args);
                     // After the print, the kitchen form's KPortSlipNo is handed back under the
                     // reference name "KPortSlipNo", whether or not the print succeeded.
                     a.setRef(QStringLiteral("KPortSlipNo"), QString::number(kitchenSlipForm().KPortSlipNo));
                     return ok;
                 });
    registerCall("frmTMSlip.PrintKListRonVis", "orderPID orderTime printer", 3,
                 [](CallArgs& a) -> CallResult { return PrintKListRonVis(a.str(0), a.str(1), a.str(2)); });
    registerCall("frmTMSlip.PrintChgNote", "printer tblName newTblName note", 4,
                 [](CallArgs& a) -> CallResult { return PrintChgNote(a.str(0), a.str(1), a.str(2), a.str(3)); });
    registerCall("frmTMSlip.TestPrint", "printer [qty]", 2, [](CallArgs& a) -> CallResult {
        // When position 1 is given it is converted with Val to a double; otherwise nullopt is
        // passed.
        return TestPrint(a.str(0), a.has(1) ? std::optional<double>(Val(a.str(1))) : std::nullopt);
    });
    registerCall("frmTMSlip.TestPrintWin7", "printer [qty]", 2, [](CallArgs& a) -> CallResult {
        return TestPrintWin7(a.str(0), a.has(1) ? std::optional<double>(Val(a.str(1))) : std::nullopt);
    });
    registerCall("frmTMSlip.Test_L90P35", "printer", 1, [](CallArgs& a) -> CallResult { return Test_L90P35(a.str(0)); });
}
} // namespace qdx
