#include "support/test_home.h"

#include "core/cp950.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace qdxtest {

TestHome::TestHome() : oldHome_(qgetenv("QDX_HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME")) {
    QDir(dir_.path()).mkpath(QStringLiteral("prog"));
    QDir(dir_.path()).mkpath(QStringLiteral("DAT"));
    QDir(dir_.path()).mkpath(QStringLiteral("config"));
    qputenv("QDX_HOME", prog().toUtf8());
    qputenv("XDG_CONFIG_HOME", config().toUtf8());
}

TestHome::~TestHome() {
    if (oldHome_.isNull()) qunsetenv("QDX_HOME"); else qputenv("QDX_HOME", oldHome_);
    if (oldConfig_.isNull()) qunsetenv("XDG_CONFIG_HOME"); else qputenv("XDG_CONFIG_HOME", oldConfig_);
}

QString TestHome::write(const QString& rel, const QByteArray& bytes) const {
    const QString p = path(rel);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    return p;
}

void TestHome::mapPort(const QString& name, const QString& value) const {
    auto& ports = const_cast<QStringList&>(ports_);
    ports.append(name + QLatin1Char('=') + value);
    write(QStringLiteral("prog/ports.ini"), ("[PORTS]\r\n" + ports.join(QStringLiteral("\r\n")) + "\r\n").toUtf8());
}

QProcessEnvironment TestHome::env() const {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QDX_HOME"), prog());
    e.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
    // The drawn road's face cache too: a child never reads or writes the
    // user's own.
    e.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
    e.insert(QStringLiteral("QDX_HEADLESS"), QStringLiteral("1"));
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return e;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

RunResult runProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                     const QByteArray& input, int timeoutMs) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QDX_BIN_DIR "/") + program, args);
    RunResult r;
    if (!p.waitForStarted(10000)) return r;
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QByteArray big5(const QString& text) { return qdx::toCp950(text).raw(); }

} // namespace qdxtest
