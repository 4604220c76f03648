// The printing control's speed: a 60-line slip drawn, drawn and rendered to
// PDF, and the whole program from its start until the job is with CUPS.
#include "platform/print_render.h"
#include "platform/print_view.h"
#include "platform/qt_app.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace qdx;

namespace {

// The slip has 60 lines: one heading, 56 item lines, a two-row totals table and one closing line.
void drawSlip60(PrintView& pv) {
    pv.setPreview(true);
    pv.setMarginLeft(90);
    pv.setMarginTop(0);
    pv.BeginDocument();
    pv.setFontName(QStringLiteral("細明體"));
    pv.setFontSize(13);
    pv.setTextAlign(7);
    pv.WriteLine(QStringLiteral("點單號 - 0007"));
    pv.setTextAlign(0);
    for (int i = 0; i < 56; ++i)
        pv.WriteText(QStringLiteral("牛肉麵加大 x%1        %2\r\n").arg(i % 9 + 1).arg(120 + i));
    pv.PrintTable(QStringLiteral(">1800|<1600;"), QString(), QStringLiteral("小計:|6,840元;總金額:|6,840元;"));
    pv.WriteLine(QStringLiteral("謝謝光臨"));
    pv.EndDocument();
}

// A new PrintView is built in each iteration, so construction is timed along with the drawing; the
// item count passed to DoNotOptimize keeps the drawn document in use.
void BM_DrawSlip60(benchmark::State& state) {
    ensureApplication();
    for (auto _ : state) {
        PrintView pv;
        drawSlip60(pv);
        benchmark::DoNotOptimize(pv.document().itemCount());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawSlip60)->Unit(benchmark::kMillisecond);

// Same slip as BM_DrawSlip60, plus the PDF render; the gap between the two results is the render
// alone.
void BM_DrawAndRenderPdf60(benchmark::State& state) {
    ensureApplication();
    for (auto _ : state) {
        PrintView pv;
        drawSlip60(pv);
        benchmark::DoNotOptimize(renderPdf(pv.document()).size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawAndRenderPdf60)->Unit(benchmark::kMillisecond);

// A printer that takes every connection and throws the bytes away.
class SinkPrinter {
public:
    SinkPrinter() {
        // The value-initialised address leaves sin_port at 0, so bind takes a free loopback port,
        // and getsockname reads that port back into port_.
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 16);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            for (;;) {
                const int c = ::accept(fd_, nullptr, nullptr);
                // accept fails once the destructor shuts the socket down, which ends the loop; a
                // connection accepted after stop_ is set is closed without being read.
                if (c < 0 || stop_) { if (c >= 0) ::close(c); return; }
                char buf[65536];
                // Reads until the client closes its end, dropping every byte.
                while (::read(c, buf, sizeof buf) > 0) {}
                ::close(c);
            }
        });
    }
    ~SinkPrinter() {
        // stop_ is set before shutdown so the thread sees it as soon as accept returns; join comes
        // last because the thread still uses fd_ until then.
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    int port() const { return port_; }

private:
    int fd_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

int run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // Waits at most 60 s; the exit code is returned even if the wait timed out.
    p.waitForFinished(60000);
    return p.exitCode();
}

void BM_ProcessStartToJobHandedToCups(benchmark::State& state) {
    ensureApplication();
    SinkPrinter sink;
    // The process id in the queue name keeps concurrent runs from sharing a queue; the raw model
    // sends the job unchanged to the sink's socket.
    const QString queue = QStringLiteral("qdx-bench-%1").arg(::getpid());
    if (run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                                         QStringLiteral("socket://127.0.0.1:%1").arg(sink.port()), QStringLiteral("-m"), QStringLiteral("raw")}) != 0) {
        state.SkipWithError("lpadmin failed");
        return;
    }
    QTemporaryDir home;
    QByteArray slip;
    for (int i = 0; i < 60; ++i) slip += "\xA4\xFB\xA6\xD7\xC4\xD1 x1        120\r\n";   // 牛肉麵
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QDX_HOME"), home.path());
    env.insert(QStringLiteral("QDX_HEADLESS"), QStringLiteral("1"));
    // The child gets a temporary home and config directory and runs headless, so every iteration
    // starts from the same empty state.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    p.setProcessEnvironment(env);
    int failures = 0;
    for (auto _ : state) {
        // The slip file is rewritten in each pass with the clock paused, so each run finds it and
        // only the child's start-to-exit is timed.
        state.PauseTiming();
        const QString path = home.path() + QStringLiteral("/slip.txt");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(slip);
        f.close();
        state.ResumeTiming();
        p.start(QStringLiteral(QDX_BIN_DIR "/qdxprintslip"), {path, queue});
        p.waitForFinished(60000);
        // Failures are counted rather than stopping the loop, so the queue below is still removed
        // before the error is reported.
        failures += p.exitCode() != 0;
    }
    run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue});
    if (failures) state.SkipWithError("qdxprintslip failed");
    state.SetItemsProcessed(state.iterations());
}
// Twenty fixed iterations and wall time, because the work happens in a child process that CPU time
// of this process would miss.
BENCHMARK(BM_ProcessStartToJobHandedToCups)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
