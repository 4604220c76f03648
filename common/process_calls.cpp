// qdxcall registrations of the process and system routines.
#include "core/calls.h"
#include "common/processes.h"

namespace qdx {

// Each registration gives the call name, its argument hint, its argument count and a lambda that
// reads the arguments by position. The second value passed to whole or integer matches that
// routine's default in its header (0 for RunAndWait, 6 for the others, -1 for the time limit and
// the show command).
QDX_REGISTER_CALLS {
    registerCall("RunAndWait", "commandline [windowstyle]", 2, [](CallArgs& a) -> CallResult {
        return qint64(RunAndWait(a.str(0), a.whole(1, 0)));
    });
    registerCall("RunWaitTimeout", "commandline [windowstyle] [milliseconds]", 3, [](CallArgs& a) -> CallResult {
        // The time limit is read as an integer; -1 means no limit, so a call without it waits for
        // the end.
        return qint64(RunWaitTimeout(a.str(0), a.whole(1, 6), a.integer(2, -1)));
    });
    registerCall("RunCloseFinished", "commandline [windowstyle]", 2, [](CallArgs& a) -> CallResult {
        return qint64(RunCloseFinished(a.str(0), a.whole(1, 6)));
    });
    registerCall("ShellGetWindow", "commandline [windowstyle]", 2, [](CallArgs& a) -> CallResult {
        // ShellGetWindow already returns a 64-bit number, so no cast is needed; its value is
        // always 0.
        return ShellGetWindow(a.str(0), a.whole(1, 6));
    });
    registerCall("ShellOpenFile", "file [showcommand] [parameters]", 3, [](CallArgs& a) -> CallResult {
        return qint64(ShellOpenFile(a.str(0), a.whole(1, -1), a.str(2)));
    });
    registerCall("IsProcessRunning", "name", 1, [](CallArgs& a) -> CallResult { return IsProcessRunning(a.str(0)); });
    registerCall("ProcessExists", "name", 1, [](CallArgs& a) -> CallResult { return ProcessExists(a.str(0)); });
    registerCall("ReadComputerName", "", 0, [](CallArgs&) -> CallResult { return ReadComputerName(); });
    registerCall("ReadUserName", "", 0, [](CallArgs&) -> CallResult { return ReadUserName(); });
    registerCall("ChkIDE", "", 0, [](CallArgs&) -> CallResult { return ChkIDE(); });
    registerCall("SplitProgramCommand", "commandline", 1, [](CallArgs& a) -> CallResult {
        // The words come back as one tab-joined text: `say "a b"` gives say, a tab, then a b.
        return splitProgramCommand(a.str(0)).join(QLatin1Char('\t'));
    });
}

} // namespace qdx
