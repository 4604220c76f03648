// Puts the process back as a test found it. The suite keeps its settings in
// process-wide values (the INI settings of InitGlobal, the parameter-table
// settings of InitQDX6, the dialect of the shared connection, the log paths
// and buffers); a test that loads or changes them would leak them into the
// next test of the same program. The guard copies them all when made and
// writes the copies back when it goes, with the environment variables the
// suite reads, those set through it, and the current folder.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace qdxtest {

class ProcessStateGuard {
public:
    ProcessStateGuard();
    ~ProcessStateGuard();
    ProcessStateGuard(const ProcessStateGuard&) = delete;
    ProcessStateGuard& operator=(const ProcessStateGuard&) = delete;

    // Keeps one more value (a form's state, a module's setting) until the
    // guard goes.
    template <typename T>
    void keep(T& value) {
        restores_.append([&value, saved = value] { value = saved; });
    }
    // Sets (or, with a null value, removes) an environment variable; its old
    // value comes back when the guard goes.
    void setEnv(const char* name, const QByteArray& value);
    void unsetEnv(const char* name) { setEnv(name, QByteArray()); }

private:
    void keepEnv(const char* name);
    QList<std::function<void()>> restores_;
    QList<QByteArray> envKept_;
};

} // namespace qdxtest
