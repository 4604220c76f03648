// qdxcall registrations of the self-update routines and of the publisher's
// tools that sign an update folder.
#include "core/calls.h"
#include "common/self_update.h"

#include <cstdio>

namespace qdx {
namespace {

void tellWhy(const QString& why) { std::fprintf(stderr, "%s\n", why.toUtf8().constData()); }

} // namespace

QDX_REGISTER_CALLS {
    registerCall("UpdateDirFiles", "source target", 2, [](CallArgs& a) -> CallResult { return UpdateDirFiles(a.str(0), a.str(1)); });
    registerCall("UpdateAP", "source [target]", 2, [](CallArgs& a) -> CallResult { UpdateAP(a.str(0), a.str(1)); return {}; });
    registerCall("UpdateEXE", "source [target]", 2, [](CallArgs& a) -> CallResult { UpdateEXE(a.str(0), a.str(1)); return {}; });
    registerCall("UpdatePublicKey", "", 0, [](CallArgs&) -> CallResult { return updatePublicKeyHex(); });
    // Publisher's side: prints the new public key; the secret key file is
    // made with mode 0600 and never overwritten.
    registerCall("MakeUpdateKeys", "secretkeyfile", 1, [](CallArgs& a) -> CallResult {
        QString pub;
        // A failure is an error record, shown on standard error by qdxcall.
        if (MakeUpdateKeys(a.str(0), &pub)) return pub;
        return false;
    });
    registerCall("SignUpdateFolder", "folder secretkeyfile", 2, [](CallArgs& a) -> CallResult {
        QString why;
        if (SignUpdateFolder(a.str(0), a.str(1), &why)) return true;
        tellWhy(why);
        return false;
    });
}

} // namespace qdx
