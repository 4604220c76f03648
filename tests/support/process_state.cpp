#include "support/process_state.h"

#include "common/buffers.h"
#include "common/file_dialogs.h"
#include "common/globals.h"
#include "core/log.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "data/users_rights.h"

#include <QDir>

namespace qdxtest {
namespace {

// The environment the suite reads: program folder, settings folder, clock,
// trace folder, scripted answers, headless switch.
constexpr const char* kSuiteEnvironment[] = {"QDX_HOME", "XDG_CONFIG_HOME", "QDX_NOW", "QDX_TRACE_DIR", "QDX_ANSWER", "QDX_HEADLESS"};

} // namespace

ProcessStateGuard::ProcessStateGuard() {
    using namespace qdx;
    // Every setting of InitGlobal's and InitQDX6's lists, so a setting added
    // to a list is kept too.
#define QDX_KEEP_SETTING(type, name, ...) keep(name);
#define QDX_KEEP_NONE(...)
    QDX_INIT_GLOBAL_SETTINGS(QDX_KEEP_SETTING, QDX_KEEP_SETTING, QDX_KEEP_NONE)
    QDX_QDX6_SETTINGS(QDX_KEEP_SETTING, QDX_KEEP_NONE, QDX_KEEP_NONE)
#undef QDX_KEEP_SETTING
#undef QDX_KEEP_NONE
    // The shared connection, its dialect and who is logged in.
    keep(DBConn);
    for (QString* v : {&DBType, &SQLNow, &SQLNewRNo, &ConnStr, &DBPassword, &CurAPID, &CurGrpID, &MenuDBConnStr, &CurUserPwd,
                       &CurAFlag, &CurDFlag, &CurUFlag, &CurPFlag})
        keep(*v);
    // Log paths, shared buffers and dialog texts.
    for (QString* v : {&LogFilePath, &ErrFilePath, &MsgText, &SQLText, &TmpValue, &DlgFilter, &DlgOpenTitle, &DlgSaveTitle, &DlgBrowseTitle})
        keep(*v);
    keep(RecsAffected);
    keep(DlgBrowseFlags);
    for (const char* name : kSuiteEnvironment) keepEnv(name);
    // InitGlobal makes the program folder the current folder.
    restores_.append([dir = QDir::currentPath()] { QDir::setCurrent(dir); });
}

ProcessStateGuard::~ProcessStateGuard() {
    // Last kept first, so the first copy of a value kept twice wins.
    for (auto it = restores_.crbegin(); it != restores_.crend(); ++it) (*it)();
}

void ProcessStateGuard::keepEnv(const char* name) {
    if (envKept_.contains(QByteArray(name))) return;
    envKept_.append(QByteArray(name));
    restores_.append([name = QByteArray(name), old = qgetenv(name), was = qEnvironmentVariableIsSet(name)] {
        if (was) qputenv(name.constData(), old);
        else qunsetenv(name.constData());
    });
}

void ProcessStateGuard::setEnv(const char* name, const QByteArray& value) {
    keepEnv(name);
    if (value.isNull()) qunsetenv(name);
    else qputenv(name, value);
}

} // namespace qdxtest
