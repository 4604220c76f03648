// qdxcall registrations of the logging, file and port routines.
#include "core/calls.h"
#include "common/files.h"
#include "core/log.h"
#include "common/port_routines.h"
#include "core/ui.h"
#include "core/trap.h"

namespace qdx {

QDX_REGISTER_CALLS {
    registerCall("WriteLog", "text [path]", [](CallArgs& a) -> CallResult { WriteLog(a.str(0), a.str(1)); return {}; });
    registerCall("LogError", "procedure [number description]", [](CallArgs& a) -> CallResult {
        if (a.has(1)) LogError(a.str(0), RunError{a.whole(1), a.str(2)});
        else LogError(a.str(0));
        return {};
    });
    registerCall("ShowError", "procedure [number description]", [](CallArgs& a) -> CallResult {
        if (a.has(1)) ShowError(a.str(0), RunError{a.whole(1), a.str(2)});
        else ShowError(a.str(0));
        return {};
    });
    registerCall("ShowErrorBox", "procedure [number description]", [](CallArgs& a) -> CallResult {
        if (a.has(1)) return qint64(ShowErrorBox(a.str(0), RunError{a.whole(1), a.str(2)}));
        return qint64(ShowErrorBox(a.str(0)));
    });
    registerCall("TrimLogFile", "[sizeKB]", [](CallArgs& a) -> CallResult { TrimLogFile(a.str(0, QStringLiteral("100"))); return {}; });
    registerCall("TrimErrFile", "[sizeKB]", [](CallArgs& a) -> CallResult { TrimErrFile(a.str(0, QStringLiteral("100"))); return {}; });
    registerCall("WriteTEXT", "text path", [](CallArgs& a) -> CallResult { WriteTEXT(a.str(0), a.str(1)); return {}; });
    registerCall("WriteStrCode", "text path", [](CallArgs& a) -> CallResult { WriteStrCode(a.str(0), a.str(1)); return {}; });
    registerCall("MsgBox", "text [style] [caption]", [](CallArgs& a) -> CallResult {
        return qint64(MsgBox(a.str(0), a.whole(1), a.str(2)));
    });

    registerCall("FileExists", "path", [](CallArgs& a) -> CallResult { return FileExists(a.str(0)); });
    registerCall("DirExists", "path", [](CallArgs& a) -> CallResult { return DirExists(a.str(0)); });
    registerCall("GetFileName", "path", [](CallArgs& a) -> CallResult { return GetFileName(a.str(0)); });
    registerCall("GetPath", "path", [](CallArgs& a) -> CallResult { return GetPath(a.str(0)); });
    registerCall("GetFileNameNoExt", "path", [](CallArgs& a) -> CallResult { return GetFileNameNoExt(a.str(0)); });
    registerCall("GetFileExt", "text", [](CallArgs& a) -> CallResult { return GetFileExt(a.str(0)); });
    registerCall("AddPathSep", "value separator", [](CallArgs& a) -> CallResult { return AddPathSep(a.str(0), a.str(1)); });
    registerCall("MakeFolderPath", "path", [](CallArgs& a) -> CallResult {
        return trappedLogged(QStringLiteral("MakeFolderPath"), [&] { MakeFolderPath(a.str(0)); return true; }, false);
    });
    registerCall("MakeEmptyFile", "path", [](CallArgs& a) -> CallResult { MakeEmptyFile(a.str(0)); return {}; });
    registerCall("ListFolderFiles", "folder", [](CallArgs& a) -> CallResult {
        QStringList names;
        ListFolderFiles(names, a.str(0));
        names.sort();
        return names.join(QLatin1Char('\t'));
    });
    registerCall("TxtLoadFile", "path", [](CallArgs& a) -> CallResult {
        QString text;
        TxtLoadFile(a.str(0), text);
        a.setRef(QStringLiteral("text"), text);
        return {};
    });
    registerCall("TxtSaveFile", "path text", [](CallArgs& a) -> CallResult { TxtSaveFile(a.str(0), a.str(1)); return {}; });

    registerCall("Delay", "seconds", [](CallArgs& a) -> CallResult { Delay(a.number(0)); return {}; });
    registerCall("PortReady", "name", [](CallArgs& a) -> CallResult { return PortReady(a.str(0)); });
    registerCall("ResetComPort", "port [speed]", [](CallArgs& a) -> CallResult { return ResetComPort(a.str(0), a.str(1)); });
    registerCall("ResetComRTS", "port", [](CallArgs& a) -> CallResult { return ResetComRTS(a.str(0)); });
}

} // namespace qdx
