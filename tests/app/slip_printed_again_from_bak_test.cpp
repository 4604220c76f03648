// A slip printed again from BAK (BAK/<name>, its own place there) prints and
// stays where it is, on every road and however its path is spelt; only a
// second name of the file (a hard link) leaves its first place, and a slip
// from elsewhere moves into BAK. Two runs of one BAK slip started at once
// print it once; one run after another prints it each time.
#include "support/capture_printer.h"
#include "support/held_lock.h"
#include "support/test_home.h"
#include "support/test_pty.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace qdxtest;

namespace {

const QByteArray kSlip = "<CENTER>\r\nA\r\n";
// What a serial printer gets of kSlip.
const QByteArray kSlipBytes = QByteArray::fromHex("1B40 1B6101 410D0A 1B6404 1B6901 1B40");

struct Road {
    const char* name;
    const char* program;
    const char* call;   // the procedure qdxcall runs, or null for a slip program
    bool drawn;
};

const Road kRoads[] = {
    {"the plain serial program", "qdxprintslip", nullptr, false},
    {"the Qt serial program", "qdxprintslip-qt", nullptr, false},
    {"qdxcall PrintByESC", "qdxcall", "PrintByESC", false},
    {"the plain drawn program", "qdxprintslip", nullptr, true},
    {"the Qt drawn program", "qdxprintslip-qt", nullptr, true},
    {"qdxcall fmQDXPrintSlip.PrintOrder", "qdxcall", "fmQDXPrintSlip.PrintOrder", true},
};

// The road's outcome: a slip program's exit code, or the result line of
// qdxcall (-1 when the call itself failed).
int outcome(const Road& road, const RunResult& r) {
    if (!road.call) return r.exitCode;
    bool ok = false;
    const int n = r.out.split('\n').value(0).trimmed().toInt(&ok);
    return r.exitCode == 0 && ok ? n : -1;
}

// Runs the road on `slip` (as given: a full or a relative path) from the
// program folder.
RunResult runRoad(const TestHome& home, const Road& road, const QString& slip, const QString& printer) {
    QProcess p;
    p.setWorkingDirectory(home.prog());
    QStringList args{slip, printer};
    if (road.call) args.prepend(QString::fromLatin1(road.call));
    return runProcess(p, QStringLiteral(QDX_BIN_DIR "/") + QLatin1String(road.program), args, home.env());
}

ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

nlink_t linksOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_nlink : 0;
}

// How a case lays out the slip and BAK.
enum class Layout { InBak, BakLinkedToSpool, HardLinkedInBak, Spool };

} // namespace

TEST(SlipPrintedAgainFromBak, StaysInBakOnEveryRoadWhileOtherSlipsMoveIn) {
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-bak-again-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    const struct {
        const char* name;
        Layout layout;
        const char* given;   // the path the road is given, from the program folder
        bool stays;          // printed where it is; else it is in BAK alone afterwards
    } cases[] = {
        {"BAK by its full path", Layout::InBak, nullptr, true},
        {"BAK by a relative path", Layout::InBak, "BAK/A0001.txt", true},
        {"BAK by a path through another spelling of the folder", Layout::InBak, "./BAK/../BAK/A0001.txt", true},
        {"BAK a link to the slip's own folder", Layout::BakLinkedToSpool, nullptr, true},
        {"hard-linked as its own BAK name", Layout::HardLinkedInBak, nullptr, false},
        {"an ordinary slip", Layout::Spool, nullptr, false},
    };
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        TestHome home;
        const QString port = home.path(QStringLiteral("com1.bin"));
        home.mapPort(QStringLiteral("COM1"), port);
        const QString printerWord = road.drawn ? queue.name() : QStringLiteral("COM1");
        if (road.drawn) {
            // The faces of the slip learnt by a first slip, so that the plain
            // program draws it itself.
            queue.drawnAsPdf();
            ASSERT_TRUE(learnSlipFaces(home.write(QStringLiteral("spool/W.txt"), kSlip), queue, printer, home.env(),
                                       int(printer.jobs().size()) + 1));
        }
        const QString bak = home.prog() + QStringLiteral("/BAK");
        const QString spool = home.path(QStringLiteral("spool"));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            QFile::remove(bak);   // a link left by the case before
            QDir(bak).removeRecursively();
            QDir(spool).removeRecursively();
            QFile::remove(home.prog() + QStringLiteral("/QDXPrintSlip.Err"));
            QString slip;   // where the slip is
            switch (c.layout) {
            case Layout::InBak: slip = home.write(QStringLiteral("prog/BAK/A0001.txt"), kSlip); break;
            case Layout::BakLinkedToSpool:
                slip = home.write(QStringLiteral("spool/A0001.txt"), kSlip);
                ASSERT_TRUE(QFile::link(spool, bak));
                break;
            case Layout::HardLinkedInBak:
                slip = home.write(QStringLiteral("spool/A0001.txt"), kSlip);
                ASSERT_TRUE(QDir().mkpath(bak));
                ASSERT_EQ(::link(QFile::encodeName(slip).constData(), QFile::encodeName(bak + QStringLiteral("/A0001.txt")).constData()),
                          0);
                break;
            case Layout::Spool: slip = home.write(QStringLiteral("spool/A0001.txt"), kSlip); break;
            }
            const QString given = c.given ? QString::fromLatin1(c.given) : slip;
            const ino_t inode = inodeOf(slip);
            // A slip that stays prints again on the next run.
            for (int run = 0; run < (c.stays ? 2 : 1); ++run) {
                SCOPED_TRACE(run == 0 ? "first run" : "second run");
                QFile::remove(port);
                const int before = printer.jobs().size();
                const RunResult r = runRoad(home, road, given, printerWord);
                EXPECT_EQ(outcome(road, r), 0) << r.err.constData();
                if (road.drawn) {
                    EXPECT_TRUE(printer.waitForJobs(before + 1)) << "printed";
                    EXPECT_TRUE(queue.waitIdle());
                    EXPECT_EQ(printer.jobs().size(), before + 1) << "printed once";
                } else {
                    EXPECT_EQ(readAll(port), kSlipBytes) << "printed once";
                }
                EXPECT_EQ(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err")), QByteArray());
                const QString inBak = bak + QStringLiteral("/A0001.txt");
                EXPECT_EQ(readAll(inBak), kSlip) << "in BAK";
                if (c.stays) {
                    EXPECT_EQ(inodeOf(slip), inode) << "the slip stays where it is, the same file";
                    EXPECT_EQ(readAll(slip), kSlip);
                } else {
                    EXPECT_FALSE(QFile::exists(slip)) << "the slip left its first place";
                    EXPECT_EQ(linksOf(inBak), 1u) << "BAK holds its only name";
                }
            }
        }
    }
}

namespace {

// Whether process `pid` has `file` open.
bool holdsOpen(qint64 pid, const QByteArray& file) {
    const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[PATH_MAX];
        const ssize_t n = ::readlink(QFile::encodeName(folder + QLatin1Char('/') + fd).constData(), target, sizeof target);
        if (n > 0 && QByteArray(target, n) == file) return true;
    }
    return false;
}

} // namespace

// Two runs of one BAK slip at once: the first holds the slip (its claim)
// while it waits for the port another job holds; the second, started
// meanwhile, waits for that claim. The first prints the slip and leaves it
// in BAK; the second takes it as printed by the first, sends nothing and
// ends 1, as a late run of a slip that moved does.
TEST(SlipPrintedAgainFromBak, TwoRunsAtOncePrintItOnce) {
    const struct {
        const char* first;
        const char* second;
    } rows[] = {{"qdxprintslip", "qdxprintslip"}, {"qdxprintslip-qt", "qdxprintslip-qt"}, {"qdxprintslip", "qdxprintslip-qt"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.first) + ", then " + row.second);
        TestHome home;
        TestPty com1({.nonBlockingMaster = true});
        home.mapPort(QStringLiteral("COM1"), com1.slave);
        const QString slip = home.write(QStringLiteral("prog/BAK/A0001.txt"), kSlip);
        const QByteArray canonical = QFile::encodeName(QFileInfo(slip).canonicalFilePath());
        HeldLock port(com1.slave);   // another job holds the port
        ASSERT_TRUE(port.held());

        // The first by its full path, the second by a relative one.
        QProcess first, second;
        for (QProcess* p : {&first, &second}) {
            p->setProcessEnvironment(home.env());
            p->setWorkingDirectory(home.prog());
        }
        first.start(QStringLiteral(QDX_BIN_DIR "/") + QLatin1String(row.first), {slip, QStringLiteral("COM1")});
        ASSERT_TRUE(first.waitForStarted(10000));
        ASSERT_TRUE(waitUntil([&] { return holdsOpen(first.processId(), canonical); })) << "the first run never claimed its slip";
        second.start(QStringLiteral(QDX_BIN_DIR "/") + QLatin1String(row.second), {QStringLiteral("BAK/A0001.txt"), QStringLiteral("COM1")});
        ASSERT_TRUE(second.waitForStarted(10000));
        const bool waiting = waitUntil([&] { return holdsOpen(second.processId(), canonical); });
        port.release();
        EXPECT_TRUE(waiting) << "the second run never waited for the slip";

        const RunResult a = finishProgram(first), b = finishProgram(second);
        EXPECT_EQ(a.exitCode, 0) << a.err.constData();
        EXPECT_EQ(b.exitCode, 1) << b.err.constData();
        EXPECT_EQ(com1.drain().toHex(' '), kSlipBytes.toHex(' ')) << "printed once";
        EXPECT_EQ(readAll(slip), kSlip) << "the slip stays in BAK";
        EXPECT_EQ(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err")), QByteArray());

        // A run after both prints it again.
        const RunResult again = runProgram(QLatin1String(row.second), {slip, QStringLiteral("COM1")}, home.env());
        EXPECT_EQ(again.exitCode, 0) << again.err.constData();
        EXPECT_EQ(com1.drain().toHex(' '), kSlipBytes.toHex(' '));
        EXPECT_EQ(readAll(slip), kSlip);
    }
}
