// qdxcall registrations of the logging, file and port routines.
#include "core/calls.h"
#include "common/files.h"
#include "core/log.h"
#include "common/port_routines.h"
#include "core/ui.h"
#include "core/trap.h"

namespace qdx {

// Each registration gives the call name, its usage text and a number equal to the count of
// arguments in that usage text.
QDX_REGISTER_CALLS {
    registerCall("WriteLog", "text [path]", 2, [](CallArgs& a) -> CallResult { WriteLog(a.str(0), a.str(1)); return {}; });
    registerCall("LogError", "procedure [number description]", 3, [](CallArgs& a) -> CallResult {
        // With a number given, the error number and the description are passed together as a
        // RunError; otherwise only the procedure name is passed.
        if (a.has(1)) LogError(a.str(0), RunError{a.whole(1), a.str(2)});
        else LogError(a.str(0));
        return {};
    });
    registerCall("ShowError", "procedure [number description]", 3, [](CallArgs& a) -> CallResult {
        if (a.has(1)) ShowError(a.str(0), RunError{a.whole(1), a.str(2)});
        else ShowError(a.str(0));
        return {};
    });
    registerCall("ShowErrorBox", "procedure [number description]", 3, [](CallArgs& a) -> CallResult {
        // The box's answer is returned to the caller as a whole number.
        if (a.has(1)) return qint64(ShowErrorBox(a.str(0), RunError{a.whole(1), a.str(2)}));
        return qint64(ShowErrorBox(a.str(0)));
    });
    registerCall("TrimLogFile", "[sizeKB]", 1, [](CallArgs& a) -> CallResult { TrimLogFile(a.str(0, QStringLiteral("100"))); return {}; });
    registerCall("TrimErrFile", "[sizeKB]", 1, [](CallArgs& a) -> CallResult { TrimErrFile(a.str(0, QStringLiteral("100"))); return {}; });
    registerCall("WriteTEXT", "text path", 2, [](CallArgs& a) -> CallResult { WriteTEXT(a.str(0), a.str(1)); return {}; });
    registerCall("WriteStrCode", "text path", 2, [](CallArgs& a) -> CallResult { WriteStrCode(a.str(0), a.str(1)); return {}; });
    registerCall("MsgBox", "text [style] [caption]", 3, [](CallArgs& a) -> CallResult {
        return qint64(MsgBox(a.str(0), a.whole(1), a.str(2)));
    });

    registerCall("FileExists", "path", 1, [](CallArgs& a) -> CallResult { return FileExists(a.str(0)); });
    registerCall("DirExists", "path", 1, [](CallArgs& a) -> CallResult { return DirExists(a.str(0)); });
    registerCall("GetFileName", "path", 1, [](CallArgs& a) -> CallResult { return GetFileName(a.str(0)); });
    registerCall("GetPath", "path", 1, [](CallArgs& a) -> CallResult { return GetPath(a.str(0)); });
    registerCall("GetFileNameNoExt", "path", 1, [](CallArgs& a) -> CallResult { return GetFileNameNoExt(a.str(0)); });
    registerCall("GetFileExt", "text", 1, [](CallArgs& a) -> CallResult { return GetFileExt(a.str(0)); });
    registerCall("AddPathSep", "value separator", 2, [](CallArgs& a) -> CallResult { return AddPathSep(a.str(0), a.str(1)); });
    registerCall("MakeFolderPath", "path", 1, [](CallArgs& a) -> CallResult {
        // A failure in MakeFolderPath is caught and logged under the call's name, and the call
        // returns false instead of true.
        return trappedLogged(QStringLiteral("MakeFolderPath"), [&] { MakeFolderPath(a.str(0)); return true; }, false);
    });
    registerCall("MakeEmptyFile", "path", 1, [](CallArgs& a) -> CallResult { MakeEmptyFile(a.str(0)); return {}; });
    registerCall("ListFolderFiles", "folder", 1, [](CallArgs& a) -> CallResult {
        QStringList names;
        ListFolderFiles(names, a.str(0));
        // Sorting makes the order independent of the directory listing; the names come back as one
        // tab-separated string.
        names.sort();
        return names.join(QLatin1Char('\t'));
    });
    registerCall("TxtLoadFile", "path", 1, [](CallArgs& a) -> CallResult {
        QString text;
        TxtLoadFile(a.str(0), text);
        // The file text goes back through the reference argument named "text"; the call itself
        // returns nothing.
        a.setRef(QStringLiteral("text"), text);
        return {};
    });
    registerCall("TxtSaveFile", "path text", 2, [](CallArgs& a) -> CallResult { TxtSaveFile(a.str(0), a.str(1)); return {}; });

    registerCall("Delay", "seconds", 1, [](CallArgs& a) -> CallResult { Delay(a.number(0)); return {}; });
    registerCall("PortReady", "name", 1, [](CallArgs& a) -> CallResult { return PortReady(a.str(0)); });
    registerCall("ResetComPort", "port [speed]", 2, [](CallArgs& a) -> CallResult { return ResetComPort(a.str(0), a.str(1)); });
    registerCall("ResetComRTS", "port", 1, [](CallArgs& a) -> CallResult { return ResetComRTS(a.str(0)); });
}

} // namespace qdx
