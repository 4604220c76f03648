// What each road loads: the serial slip road and a text routine of qdxcall
// run on the core library alone; windows, the drawn road and the routines
// that need Qt Gui, Sql, CUPS or crypto load their library when first needed.
#include "support/capture_printer.h"
#include "support/test_home.h"

#include "core/calls.h"
#include "core/own_library.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <map>
#include <set>

#include <csignal>

using namespace qdxtest;

namespace {

// Libraries the serial road never needs.
const char* const kForeign[] = {"libQt6Gui", "libQt6Widgets", "libQt6DBus", "libQt6PrintSupport", "libQt6Sql",
                                "libX11", "libxcb", "libEGL", "libcups", "libgnutls", "libcrypto", "libsodium",
                                "libfontconfig", "libqdxdraw", "libqdxprinting", "libqdxdata", "libqdxslips",
                                "libqdxoffice", "libqdxwindows"};

// Runs a built program with the loader reporting every file it maps; the
// names of the files mapped.
QStringList mappedBy(const TestHome& home, const QString& program, const QStringList& args, RunResult* result) {
    QProcessEnvironment env = home.env();
    env.insert(QStringLiteral("QDX_NOW"), QStringLiteral("2026-03-04 05:06:07"));
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    env.insert(QStringLiteral("LD_DEBUG_OUTPUT"), home.path(QStringLiteral("ld")));
    *result = runProgram(program, args, env);
    QStringList files;
    for (const QString& name : QDir(home.root()).entryList({QStringLiteral("ld.*")}, QDir::Files)) {
        for (const QByteArray& line : readAll(home.path(name)).split('\n')) {
            const qsizetype at = line.indexOf("file=");
            if (at < 0) continue;
            files.append(QString::fromUtf8(line.mid(at + 5).split(' ').first()).section(QLatin1Char('/'), -1));
        }
    }
    return files;
}

// True when one of FILES is the library STEM ("libqdxcore"), whatever its
// version suffix.
bool holdsLibrary(const QStringList& files, const QString& stem) {
    for (const QString& f : files)
        if (f == stem + QStringLiteral(".so") || f.startsWith(stem + QStringLiteral(".so."))) return true;
    return false;
}

QStringList foreignIn(const QStringList& files) {
    QStringList out;
    for (const QString& f : files)
        for (const char* name : kForeign)
            if (f.startsWith(QLatin1String(name)) && !out.contains(f)) out.append(f);
    return out;
}

// Starts qdxprintslip as on an operator's screen, the offscreen platform
// standing in for the display.
void startOnADisplay(QProcess& p, const TestHome& home, const QStringList& args) {
    QProcessEnvironment env = home.env();
    env.remove(QStringLiteral("QDX_HEADLESS"));
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QDX_BIN_DIR "/qdxprintslip"), args);
}

// CPU time the process has used, in clock ticks; -1 once it is gone.
long long cpuTicks(qint64 pid) {
    const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) return -1;
    const QList<QByteArray> f = stat.mid(close + 2).split(' ');
    // utime and stime, the 14th and 15th fields of the whole line.
    return f.size() > 12 ? f.at(11).toLongLong() + f.at(12).toLongLong() : -1;
}

} // namespace

// The files the loader mapped for each program of a run (the plain program,
// the Qt program it reported through), by the program's file name.
std::map<QString, QStringList> mappedByProgram(const TestHome& home) {
    std::map<QString, QStringList> out;
    for (const QString& name : QDir(home.root()).entryList({QStringLiteral("ld.*")}, QDir::Files)) {
        QString program;
        QStringList files;
        for (const QByteArray& line : readAll(home.path(name)).split('\n')) {
            const qsizetype at = line.indexOf("file=");
            if (at < 0) continue;
            const qsizetype by = line.indexOf("needed by ");
            if (program.isEmpty() && by >= 0 && line.contains("[0]"))
                program = QString::fromUtf8(line.mid(by + 10).split(' ').first()).section(QLatin1Char('/'), -1);
            files.append(QString::fromUtf8(line.mid(at + 5).split(' ').first()).section(QLatin1Char('/'), -1));
        }
        out[program] += files;
    }
    return out;
}

TEST(LeanStart, SerialRoadMapsOnlyLibc) {
    struct Row {
        const char* name;
        QString portFile;   // what COM1 is mapped to
        int exitCode;
    };
    const Row rows[] = {
        {"slip printed", QStringLiteral("port.bin"), 0},
        // The failure is reported by the Qt program; the plain one still
        // maps libc alone.
        {"port that cannot be opened, headless box", QStringLiteral("no/such/dir/port.bin"), 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestHome home;
        home.mapPort(QStringLiteral("COM1"), home.path(row.portFile));
        const QString slip = home.write(QStringLiteral("in/slip.txt"), "<CENTER>\r\nA\r\n");
        RunResult r;
        mappedBy(home, QStringLiteral("qdxprintslip"), {slip, QStringLiteral("COM1")}, &r);
        EXPECT_EQ(r.exitCode, row.exitCode) << r.err.constData();
        const auto byProgram = mappedByProgram(home);
        ASSERT_TRUE(byProgram.count(QStringLiteral("qdxprintslip")));
        const QStringList files = byProgram.at(QStringLiteral("qdxprintslip"));
        const QString all = files.join(QLatin1Char(' '));
        EXPECT_TRUE(holdsLibrary(files, QStringLiteral("libc"))) << all.toStdString();
        for (const QString& f : files)
            EXPECT_TRUE(f.startsWith(QLatin1String("libc.so")) || f.startsWith(QLatin1String("ld-linux")) ||
                        f == QLatin1String("CP950.so") || f == QLatin1String("gconv-modules.cache"))
                << f.toStdString() << " mapped by the serial road: " << all.toStdString();
        EXPECT_FALSE(all.contains(QLatin1String("libstdc++"))) << all.toStdString();
        EXPECT_FALSE(all.contains(QLatin1String("libQt6"))) << all.toStdString();
        // Only a failure brings the Qt program in, to report it.
        EXPECT_EQ(byProgram.count(QStringLiteral("qdxprintslip-qt")), row.exitCode == 0 ? 0u : 1u);
        if (row.exitCode == 0) {
            EXPECT_TRUE(readAll(home.path(row.portFile)).contains("\x1B\x61\x01" "A\r\n"));
        } else {
            EXPECT_TRUE(QFile::exists(slip));
            EXPECT_EQ(foreignIn(byProgram.at(QStringLiteral("qdxprintslip-qt"))), QStringList());
            EXPECT_TRUE(r.err.contains("fmQDXPrinteSlip_PrintByESC")) << r.err.constData();
        }
    }
}

TEST(LeanStart, RunsTheSerialRoadCannotTakeGoToTheQtProgram) {
    // A socket mapping: the Qt program takes the run in the same process
    // (the plain program is replaced, not waited for) and prints the slip.
    CapturePrinter printer;
    TestHome home;
    home.mapPort(QStringLiteral("COM5"), printer.uri());
    const QString slip = home.write(QStringLiteral("in/slip.txt"), "A\r\n");
    RunResult r;
    const QStringList qt = mappedBy(home, QStringLiteral("qdxprintslip"), {slip, QStringLiteral("COM5")}, &r);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_FALSE(QFile::exists(slip));
    EXPECT_TRUE(holdsLibrary(qt, QStringLiteral("libqdxcore"))) << qt.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(foreignIn(qt), QStringList());
}

TEST(LeanStart, QdxcallLoadsOnlyTheLibraryOfTheProcedure) {
    TestHome home;
    RunResult r;
    QStringList files = mappedBy(home, QStringLiteral("qdxcall"), {QStringLiteral("GetFileName"), QStringLiteral("/a/b/c.txt")}, &r);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(r.out, "c.txt\n");
    EXPECT_EQ(foreignIn(files), QStringList());

    // A byte routine needs no crypto: it runs on the core.
    TestHome bytes;
    files = mappedBy(bytes, QStringLiteral("qdxcall"), {QStringLiteral("BytesToHex"), QStringLiteral("1B40")}, &r);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_FALSE(r.out.isEmpty());
    EXPECT_EQ(foreignIn(files), QStringList());

    // A routine of the database library's crypto: loaded by name, the
    // windows and the printing are not.
    TestHome other;
    files = mappedBy(other, QStringLiteral("qdxcall"), {QStringLiteral("QRSelfTest")}, &r);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_FALSE(r.out.isEmpty());
    EXPECT_TRUE(holdsLibrary(files, QStringLiteral("libqdxdata"))) << files.join(QLatin1Char(' ')).toStdString();
    for (const char* lib : {"libQt6Widgets", "libQt6Gui", "libcups", "libqdxprinting", "libqdxwindows"})
        EXPECT_FALSE(files.join(QLatin1Char(' ')).contains(QLatin1String(lib))) << lib;
}

TEST(LeanStart, EveryProcedureIsReachableThroughQdxcall) {
    // Every library of the build loaded here, found by its file name and not
    // through the table; qdxcall starts with the core and must find the rest
    // by name.
    for (const QString& lib : QDir(qdx::ownLibraryFolder()).entryList({QStringLiteral("libqdx*.so")}, QDir::Files)) {
        QString why;
        ASSERT_NE(qdx::loadOwnLibrary(lib, &why), nullptr) << why.toStdString();
    }
    TestHome home;
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("--list")}, home.env());
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.constData();
    std::set<QString> listed;
    for (const QByteArray& line : r.out.split('\n'))
        if (!line.isEmpty()) listed.insert(QString::fromUtf8(line.split('\t').first()));
    QStringList missing;
    for (const auto& [name, entry] : qdx::callRegistry())
        if (!listed.count(name)) missing.append(name);
    EXPECT_EQ(missing, QStringList());
    EXPECT_EQ(listed.size(), qdx::callRegistry().size());
}

TEST(LeanStart, PortFailureOnADisplayShowsAQtBox) {
    // With a display the box is a Qt window: the windows library is loaded
    // only now, and the program waits on the box (closed here by ending it).
    TestHome home;
    home.mapPort(QStringLiteral("COM1"), home.path(QStringLiteral("no/such/dir/port.bin")));
    const QString slip = home.write(QStringLiteral("in/slip.txt"), "A\r\n");
    QProcess p;
    startOnADisplay(p, home, {slip, QStringLiteral("COM1")});
    ASSERT_TRUE(p.waitForStarted());
    // The box is shown by the Qt program the plain one reports through.
    QString maps;
    auto reporterMaps = [&] {
        const QByteArray children =
            readAll(QStringLiteral("/proc/%1/task/%1/children").arg(p.processId())).trimmed();
        return children.isEmpty() ? QString() : QStringLiteral("/proc/%1/maps").arg(QString::fromLatin1(children.split(' ').first()));
    };
    bool boxUp = false;
    QElapsedTimer t;
    t.start();
    while (!boxUp && p.state() == QProcess::Running && t.elapsed() < 30000) {
        if (maps.isEmpty()) maps = reporterMaps();
        const QByteArray m = maps.isEmpty() ? QByteArray() : readAll(maps);
        boxUp = m.contains("libQt6Widgets") && m.contains("/libqdxwindows.so");
        // An early end (no box) shows at once, with what it wrote.
        if (!boxUp && p.waitForFinished(50)) break;
    }
    // Still waiting after the libraries came in: the box is up, not a
    // headless line that returns at once, nor a crash on the way to it.
    const bool stillWaiting = boxUp && !p.waitForFinished(300);
    // The box needs Qt Widgets only: neither the database nor CUPS comes in
    // with it.
    const QByteArray mapped = readAll(maps);
    const QByteArray children = readAll(QStringLiteral("/proc/%1/task/%1/children").arg(p.processId())).trimmed();
    for (const QByteArray& child : children.split(' '))
        if (!child.isEmpty()) ::kill(child.toInt(), SIGKILL);
    p.kill();
    p.waitForFinished();
    EXPECT_TRUE(boxUp) << p.readAllStandardError().constData();
    EXPECT_TRUE(stillWaiting);
    EXPECT_TRUE(QFile::exists(slip));
    for (const char* lib : {"libQt6Sql", "libqdxdata", "libqdxprinting", "libcups", "libQt6PrintSupport"})
        EXPECT_FALSE(mapped.contains(lib)) << lib << " mapped with the box:\n" << mapped.constData();
}

TEST(LeanStart, RegistrationsRunWhenTheRegistryIsFirstRead) {
    // Queued as a library would queue them, then read: nothing runs before
    // the first read, the queue runs in order, and a registration that reads
    // the registry sees the ones before it (and chains onto them).
    static QStringList ran;
    static qdx::CallRegistration first([] {
        ran.append(QStringLiteral("first"));
        qdx::registerCall(QStringLiteral("LeanStart.Chained"), QString(), 0,
                          [](qdx::CallArgs&) -> qdx::CallResult { return QStringLiteral("first"); });
    });
    static qdx::CallRegistration second([] {
        ran.append(QStringLiteral("second"));
        const qdx::CallEntry* prior = qdx::findCall(QStringLiteral("LeanStart.Chained"));
        const qdx::CallFn before = prior ? prior->fn : qdx::CallFn();
        qdx::registerCall(QStringLiteral("LeanStart.Chained"), QString(), 0, [before](qdx::CallArgs& a) -> qdx::CallResult {
            return QStringLiteral("second after ") + (before ? qdx::formatCallResult(before(a)) : QStringLiteral("nothing"));
        });
    });
    EXPECT_EQ(ran, QStringList());
    const qdx::CallEntry* e = qdx::findCall(QStringLiteral("LeanStart.Chained"));
    ASSERT_NE(e, nullptr);
    qdx::CallArgs none({});
    EXPECT_EQ(qdx::formatCallResult(e->fn(none)), QStringLiteral("second after first"));
    EXPECT_EQ(ran, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));

    // Queued after the first read: runs at the next one, once.
    static qdx::CallRegistration late([] { ran.append(QStringLiteral("late")); });
    qdx::callRegistry();
    qdx::callRegistry();
    EXPECT_EQ(ran.size(), 3);
    EXPECT_EQ(ran.last(), QStringLiteral("late"));
}

TEST(LeanStart, DrawnRoadWithoutADisplayPaintsWithoutWidgetsOrTheDatabase) {
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-lean-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    TestHome home;
    const QString slip = home.write(QStringLiteral("in/slip.txt"), "<CENTER>\r\nA\r\n");
    RunResult r;
    const QStringList files = mappedBy(home, QStringLiteral("qdxprintslip"), {slip, queue.name()}, &r);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    ASSERT_TRUE(printer.waitForJobs(1));
    const QString all = files.join(QLatin1Char(' '));
    EXPECT_TRUE(all.contains(QLatin1String("libQt6Gui"))) << all.toStdString();
    for (const char* lib : {"libQt6Widgets", "libQt6PrintSupport", "libQt6Sql", "libqdxwindows", "libqdxdata"})
        EXPECT_FALSE(all.contains(QLatin1String(lib))) << lib << " mapped by the drawn road: " << all.toStdString();
    EXPECT_FALSE(QFile::exists(slip));
}

TEST(LeanStart, DrawnRoadOnADisplayShowsItsBoxOnAFailingPrinter) {
    // On a display the windows library comes in before the slip is drawn, so
    // the printing control's error is a Qt box on a QApplication: the
    // program sits idle waiting on it (ended here) instead of writing the
    // headless line and leaving.
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-lean-down-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    queue.disable();
    TestHome home;
    const QString slip = home.write(QStringLiteral("in/slip.txt"), "A\r\n");
    QProcess p;
    startOnADisplay(p, home, {slip, queue.name()});
    ASSERT_TRUE(p.waitForStarted());
    const QString maps = QStringLiteral("/proc/%1/maps").arg(p.processId());
    // Up once the windows and CUPS are in and the process has stopped using
    // the processor.
    bool idle = false;
    QByteArray mapped;
    long long before = -1;
    QElapsedTimer t;
    t.start();
    while (!idle && t.elapsed() < 30000) {
        if (p.waitForFinished(250)) break;
        mapped = readAll(maps);
        const long long now = cpuTicks(p.processId());
        idle = mapped.contains("libQt6Widgets") && mapped.contains("libcups") && now >= 0 && now == before;
        before = now;
    }
    const bool stillWaiting = p.state() == QProcess::Running;
    p.kill();
    p.waitForFinished();
    const QByteArray err = p.readAllStandardError();
    EXPECT_TRUE(idle && stillWaiting) << err.constData();
    EXPECT_FALSE(err.contains("is stopped")) << "the error went to standard error, not to a box: " << err.constData();
    EXPECT_TRUE(QFile::exists(slip));
    EXPECT_FALSE(mapped.contains("libQt6Sql")) << mapped.constData();
    queue.enable();
}

TEST(LeanStart, DrawnRoadMapsNoQtOnceTheFacesAreRecorded) {
    // The Qt program records the faces of a slip it drew; the same slip
    // after it is drawn by the plain program, on libc, libcups and zlib,
    // with no Qt and none of our libraries.
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-lean-plain-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    TestHome home;
    home.write(QStringLiteral("config/qdxprintslip/QDX6.ini"), "[PRINTERS]\n" + queue.name().toUtf8() + "=PDF\n");
    const QByteArray text = "<CENTER>\r\nA\r\n" + big5(QStringLiteral("牛肉麵 x1\r\n"));
    const QString first = home.write(QStringLiteral("in/first.txt"), text);
    const RunResult warm = runProgram(QStringLiteral("qdxprintslip-qt"), {first, queue.name()}, home.env());
    ASSERT_EQ(warm.exitCode, 0) << warm.err.constData();
    ASSERT_TRUE(printer.waitForJobs(1));

    const QString slip = home.write(QStringLiteral("in/slip.txt"), text);
    RunResult r;
    const QStringList files = mappedBy(home, QStringLiteral("qdxprintslip"), {slip, queue.name()}, &r);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    ASSERT_TRUE(printer.waitForJobs(2));
    EXPECT_TRUE(printer.jobs().at(1).startsWith("%PDF-"));
    EXPECT_FALSE(QFile::exists(slip));
    const QString all = files.join(QLatin1Char(' '));
    EXPECT_TRUE(holdsLibrary(files, QStringLiteral("libcups"))) << all.toStdString();
    for (const char* lib : {"libQt6", "libqdx", "libstdc++", "libfontconfig", "libfreetype"})
        EXPECT_FALSE(all.contains(QLatin1String(lib))) << lib << " mapped by the plain drawn road: " << all.toStdString();
}
