// Time from process start to the end of a 60-line slip printed to a COM port
// mapped to a file, with the fixed half-second wait after ESC @ taken out.
// The figure includes process start-up, reading the slip, every write, and
// the move into BAK.
#include "core/cp950.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

static void BM_SerialSlip60Lines(benchmark::State& state) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("prog"));
    const QString prog = dir.path() + QStringLiteral("/prog");
    QFile ini(prog + QStringLiteral("/ports.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write(("[PORTS]\r\nCOM1=" + dir.path() + "/com1.bin\r\n").toUtf8());
    ini.close();
    QByteArray slip = "<CENTER>\r\n<X2>\r\n";
    for (int i = 0; i < 58; ++i)
        slip += qdx::toCp950(QStringLiteral("牛肉麵 %1            2     360").arg(i)).raw() + "\r\n";
    qputenv("QDX_HOME", prog.toUtf8());
    const QByteArray slipPath = (dir.path() + QStringLiteral("/slip.txt")).toUtf8();
    const QByteArray exe = QByteArray(QDX_BIN_DIR) + "/qdxprintslip";
    for (auto _ : state) {
        QFile f(QString::fromUtf8(slipPath));
        f.open(QIODevice::WriteOnly);
        f.write(slip);
        f.close();
        char* argv[] = {const_cast<char*>(exe.constData()), const_cast<char*>(slipPath.constData()),
                        const_cast<char*>("COM1"), nullptr};
        const auto t0 = std::chrono::steady_clock::now();
        pid_t pid;
        if (posix_spawn(&pid, exe.constData(), nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("spawn failed");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        const auto t1 = std::chrono::steady_clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("print failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count() - 0.5);
    }
}
BENCHMARK(BM_SerialSlip60Lines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_MAIN();
