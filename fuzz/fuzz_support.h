// Shared pieces of the fuzz harnesses: a private home (settings, logs and
// scratch files never touch the real ones), a scratch file for the readers
// that take a path, and a check that aborts with a message so libFuzzer
// keeps the input.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

namespace qdxfuzz {

inline QTemporaryDir& home() {
    static QTemporaryDir dir;
    return dir;
}

// Call from LLVMFuzzerInitialize: points every folder the library writes to
// into a temporary folder.
inline void setUpHome() {
    const QByteArray root = home().path().toLocal8Bit();
    QDir(home().path()).mkpath(QStringLiteral("config"));
    setenv("QDX_HOME", root.constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("QDX_HEADLESS", "1", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

inline QString scratchPath(const char* name) { return home().filePath(QString::fromLatin1(name)); }

inline void writeScratch(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    f.write(bytes);
}

[[noreturn]] inline void fail(const char* what, const QString& detail = QString()) {
    std::fprintf(stderr, "FUZZ CHECK FAILED: %s %s\n", what, detail.toUtf8().constData());
    std::abort();
}

#define FUZZ_CHECK(cond, ...) \
    do { if (!(cond)) ::qdxfuzz::fail(#cond, ##__VA_ARGS__); } while (0)

// Text from arbitrary bytes: UTF-8 as far as it goes.
inline QString text(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline QByteArray bytes(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }

} // namespace qdxfuzz
