// The program folder as the programs set it up: a qdx-home.conf beside
// them that cannot be used, a QDX_HOME that names no folder, a program
// folder reached through a link, and a relative QDX_HOME.
#include "support/capture_printer.h"
#include "support/other_user.h"
#include "support/private_mounts.h"
#include "support/program_copy.h"
#include "support/test_home.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace qdxtest;

namespace {

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The environment of a run without QDX_HOME: the program folder comes from
// qdx-home.conf.
QProcessEnvironment withoutHome(const TestHome& home) {
    QProcessEnvironment env = home.env();
    env.remove(QStringLiteral("QDX_HOME"));
    return env;
}

const QString kSerialPort = QStringLiteral("/dev/ttyS0");

} // namespace

// A qdx-home.conf that is there but names no folder used to be passed over
// (the executable's folder became the program folder: ports.ini missed, the
// slip sent to /dev/ttyS0, the log and BAK made beside the programs, exit
// 0), and a FIFO there held every program for ever. Each is now refused as
// a program folder that cannot be entered, at once, with nothing done.
TEST(ProgramHome, AQdxHomeConfThatCannotBeUsedIsRefusedAtOnce) {
    if (!QFileInfo::exists(kSerialPort)) GTEST_SKIP() << kSerialPort.toStdString() << " is missing: no port to stand in for";
    QString otherWhyNot;
    const bool otherUser = canRunAsOtherUser(&otherWhyNot);
    struct Conf {
        const char* name;
        std::function<bool(const QString& path)> make;
        bool asOtherUser;
    } confs[] = {
        {"a FIFO", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0644) == 0; }, false},
        {"a folder", [](const QString& p) { return QDir().mkdir(p); }, false},
        {"a path from the home folder", [](const QString& p) { return writeFile(p, "~/shop\n"); }, false},
        {"a relative path", [](const QString& p) { return writeFile(p, "shop\n"); }, false},
        {"an empty file", [](const QString& p) { return writeFile(p, ""); }, false},
        {"a file its user cannot read",
         [](const QString& p) { return writeFile(p, "/var/lib/qdxprintslip/home\n") && QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner); },
         true},
    };
    struct Program {
        const char* name;
        QStringList args;   // "%1" stands for the slip
        const char* tag;    // how its messages begin
    } programs[] = {
        {"qdxprintslip", {QStringLiteral("%1"), QStringLiteral("COM1")}, "QDXPrintSlip: "},
        {"qdxprintslip", {QStringLiteral("%1"), QStringLiteral("PK")}, "QDXPrintSlip: "},
        {"qdxcall", {QStringLiteral("TxtSaveFile"), QStringLiteral("written.txt"), QStringLiteral("x")}, "qdxcall: "},
    };
    for (const Conf& conf : confs) {
        if (conf.asOtherUser && !otherUser) {
            std::cout << "[ SKIPPED  ] " << conf.name << ": " << otherWhyNot.toStdString() << "\n";
            continue;
        }
        for (const Program& program : programs) {
            SCOPED_TRACE(std::string(conf.name) + ": " + program.name + " " + program.args.join(' ').toStdString());
            ProgramCopy copy;
            ASSERT_TRUE(copy.ok());
            ASSERT_TRUE(conf.make(copy.conf()));
            TestHome home;
            const QString slip = home.write(QStringLiteral("in/slip.txt"), "A\r\n");
            const QString capture = home.write(QStringLiteral("ttyS0.capture"), "");
            if (conf.asOtherUser) ASSERT_TRUE(giveTreeToOtherUser(home.root()));
            QStringList command{copy.path(QString::fromLatin1(program.name))};
            for (const QString& a : program.args) command.append(QString(a).replace(QStringLiteral("%1"), slip));
            if (conf.asOtherUser) command = otherUserCommand(command);
            RunResult r;
            QString whyNot;
            // A run that hangs is killed here and shows as exit -1.
            if (!runWithPrivateMounts(command, withoutHome(home), {{capture, kSerialPort}}, 20000, &r, &whyNot))
                GTEST_SKIP() << whyNot.toStdString();
            EXPECT_EQ(r.exitCode, 3) << r.err.constData();
            EXPECT_EQ(r.err.toStdString(), program.tag + ("Path not found (program folder " + copy.conf() + ")\n").toStdString());
            EXPECT_EQ(r.out.toStdString(), "");
            EXPECT_EQ(readAll(capture).toStdString(), "") << "written to the port";
            EXPECT_TRUE(QFile::exists(slip));
            EXPECT_EQ(copy.leftBehind().join(' ').toStdString(), "");
            EXPECT_FALSE(QFileInfo::exists(copy.path(QStringLiteral("written.txt"))));
        }
    }
}

// The file as the package writes it still names the program folder.
TEST(ProgramHome, AQdxHomeConfNamingAFolderMakesItTheProgramFolder) {
    ProgramCopy copy;
    ASSERT_TRUE(copy.ok());
    TestHome home;
    ASSERT_TRUE(writeFile(copy.conf(), QFile::encodeName(home.prog()) + "\n"));
    home.mapPort(QStringLiteral("COM1"), home.path(QStringLiteral("port.bin")));
    const QString slip = home.write(QStringLiteral("in/slip.txt"), "A\r\n");
    const RunResult printed = runProgram(copy.path(QStringLiteral("qdxprintslip")), {slip, QStringLiteral("COM1")}, withoutHome(home));
    EXPECT_EQ(printed.exitCode, 0) << printed.err.constData();
    EXPECT_TRUE(readAll(home.path(QStringLiteral("port.bin"))).contains("A\r\n"));
    EXPECT_TRUE(QFile::exists(home.prog() + QStringLiteral("/BAK/slip.txt")));
    const RunResult called = runProgram(copy.path(QStringLiteral("qdxcall")), {QStringLiteral("TxtSaveFile"), QStringLiteral("written.txt"), QStringLiteral("x")},
                                        withoutHome(home));
    EXPECT_EQ(called.exitCode, 0) << called.err.constData();
    EXPECT_TRUE(QFile::exists(home.prog() + QStringLiteral("/written.txt")));
    EXPECT_EQ(copy.leftBehind().join(' ').toStdString(), "");
}

// qdxcall used to work in the caller's folder when QDX_HOME named no
// folder: "SetINIValue ../DAT/IDPARAM.INI …" answered True and edited a
// file outside any program folder. It now refuses such a QDX_HOME as the
// slip programs do.
TEST(ProgramHome, QdxcallRefusesAQdxHomeThatNamesNoFolder) {
    TestHome home;
    // The caller's folder, with a DAT beside it that a relative path reaches.
    const QString ini = home.write(QStringLiteral("caller/DAT/IDPARAM.INI"), "[PARAM]\r\nDateSep=/\r\n");
    const QString work = home.path(QStringLiteral("caller/work"));
    ASSERT_TRUE(QDir().mkpath(work));
    home.write(QStringLiteral("afile"), "x");
    const QByteArray root = QFile::encodeName(home.root());
    ASSERT_EQ(::mkdir((root + "/\xA4\xA4\xA4\xE5").constData(), 0755), 0);
    const struct { const char* name; QByteArray home; } rows[] = {
        {"a missing folder", root + "/missing"},
        {"a file", root + "/afile"},
        {"a folder named in Big5 bytes", root + "/\xA4\xA4\xA4\xE5"},
    };
    const QByteArray savedHeadless = qgetenv("QDX_HEADLESS");
    qputenv("QDX_HEADLESS", "1");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Inherited as bytes: an environment given to QProcess is text.
        const QByteArray saved = qgetenv("QDX_HOME");
        qputenv("QDX_HOME", row.home);
        QProcess p;
        p.setWorkingDirectory(work);
        p.start(QStringLiteral(QDX_BIN_DIR "/qdxcall"), {QStringLiteral("SetINIValue"), QStringLiteral("../DAT/IDPARAM.INI"),
                                                         QStringLiteral("PARAM"), QStringLiteral("DateSep"), QStringLiteral("-")});
        qputenv("QDX_HOME", saved);
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 3);
        EXPECT_EQ(p.readAllStandardError().toStdString(),
                  ("qdxcall: Path not found (program folder " + QFile::decodeName(row.home) + ")\n").toStdString());
        EXPECT_EQ(p.readAllStandardOutput().toStdString(), "");
        EXPECT_EQ(readAll(ini).toStdString(), "[PARAM]\r\nDateSep=/\r\n");
        EXPECT_EQ(folderListing(work).toStdString(), "");
    }
    if (savedHeadless.isNull()) qunsetenv("QDX_HEADLESS");
    else qputenv("QDX_HEADLESS", savedHeadless);
}

// A program folder reached through a link: "../DAT" given to a call reaches
// the DAT beside the link's target, and the programs now read their
// settings there too (they used to take the DAT beside the link, so a value
// set and read back by a call never reached them).
TEST(ProgramHome, ALinkedProgramFolderHasItsTargetsDatAndLog) {
    TestHome home;
    const QString real = QDir(home.root()).canonicalPath() + QStringLiteral("/real");
    ASSERT_TRUE(QDir().mkpath(real + QStringLiteral("/prog")));
    home.write(QStringLiteral("real/DAT/IDPARAM.INI"), "[PARAM]\r\nCustName=real\r\n");
    home.write(QStringLiteral("shop/DAT/IDPARAM.INI"), "[PARAM]\r\nCustName=beside the link\r\n");
    const QString link = home.path(QStringLiteral("shop/prog"));
    ASSERT_TRUE(QFile::link(real + QStringLiteral("/prog"), link));
    QProcessEnvironment env = home.env();
    env.insert(QStringLiteral("QDX_HOME"), link);
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, env,
                                   "SetINIValue\t../DAT/IDPARAM.INI\tPARAM\tCustName\tset by a call\n"
                                   "INIValue\t../DAT/IDPARAM.INI\tPARAM\tCustName\n"
                                   "InitGlobal\n");
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    const QList<QByteArray> lines = r.out.split('\n');
    ASSERT_GE(lines.size(), 3) << r.out.constData();
    EXPECT_EQ(lines.at(0), "True");
    EXPECT_EQ(lines.at(1), "set by a call");
    EXPECT_EQ(lines.at(2), "True");
    EXPECT_TRUE(lines.contains("ShopName=set by a call")) << r.out.constData();
    EXPECT_EQ(readAll(home.path(QStringLiteral("shop/DAT/IDPARAM.INI"))), QByteArray("[PARAM]\r\nCustName=beside the link\r\n"));
    // The call's log folder too is the one beside the target.
    EXPECT_TRUE(QFileInfo(real + QStringLiteral("/LOG")).isDir());
    EXPECT_FALSE(QFileInfo::exists(home.path(QStringLiteral("shop/LOG"))));
}

namespace {

// What a run leaves in a test home, below its root: every folder and file
// ("path=contents", "path/" for a folder) but the settings, the caches and
// the trace (named by process id), the home's own path shown as "<home>".
QByteArray leftInHome(const TestHome& home) {
    QByteArray all;
    QDirIterator it(home.root(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext()) paths.append(QDir(home.root()).relativeFilePath(it.next()));
    paths.sort();
    for (const QString& rel : paths) {
        if (rel.startsWith(QLatin1String("config")) || rel.startsWith(QLatin1String("cache")) || rel.startsWith(QLatin1String("trace")))
            continue;
        const QString path = home.path(rel);
        all += QFile::encodeName(rel) + (QFileInfo(path).isDir() ? QByteArray("/") : "=" + readAll(path)) + "\n";
    }
    return maskedHome(all, home);
}

} // namespace

// A relative QDX_HOME was taken against the current folder each time the
// program folder was asked for, while the programs work in the program
// folder: from the folder above prog, `qdxcall WriteLog` wrote to
// prog/prog/QDXPrintSlip.log (and lost its line), InitGlobal named
// prog/DAT and prog/LOG, and the drawn road moved its slip into a new
// prog/prog/BAK. It is now taken once, against the folder the program was
// started in, by every program and by the one it hands a run to: each road
// leaves exactly what it leaves with the absolute path.
TEST(ProgramHome, ARelativeQdxHomeIsTakenFromTheStartingFolderOnce) {
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-relhome-"), printer.uri());
    ASSERT_TRUE(queue.ok()) << "no CUPS queue (is cupsd running?)";
    const QByteArray slip = "<CENTER>\r\nA0001\r\n";
    // "%S" stands for the run's slip (spool/Sn.txt), "%Q" for the queue.
    const struct Run {
        const char* road;
        const char* program;
        QStringList args;
        bool toPrinter;   // a job reaches the capture printer (qdxcall: its PrintOrder)
        const char* input = nullptr;
        bool traced = false;
    } runs[] = {
        {"qdxcall: the log, the folders InitGlobal names, PrintByESC and PrintOrder", "qdxcall", {QStringLiteral("-")}, true,
         "WriteLog\tby qdxcall\nInitGlobal\nPrintByESC\t%S\tCOM1\nfmQDXPrintSlip.PrintOrder\t%T\t%Q\n"},
        {"the serial road, plain", "qdxprintslip", {QStringLiteral("%S"), QStringLiteral("COM1")}, false},
        {"the serial road, Qt", "qdxprintslip-qt", {QStringLiteral("%S"), QStringLiteral("COM1")}, false},
        {"the serial road handed to Qt (a socket port)", "qdxprintslip", {QStringLiteral("%S"), QStringLiteral("COM2")}, true},
        {"the drawn road through the plain program", "qdxprintslip", {QStringLiteral("%S"), QStringLiteral("%Q")}, true},
        {"the drawn road, plain", "qdxprintslip-drawn", {QStringLiteral("%S"), QStringLiteral("%Q")}, true},
        {"the drawn road, Qt", "qdxprintslip-qt", {QStringLiteral("%S"), QStringLiteral("%Q")}, true},
        {"the drawn road handed to Qt (a trace)", "qdxprintslip-drawn", {QStringLiteral("%S"), QStringLiteral("%Q")}, true, nullptr, true},
    };
    int jobs = 0;
    QByteArray left[2], outputs[2];
    for (const bool relative : {false, true}) {
        SCOPED_TRACE(relative ? "QDX_HOME=prog" : "QDX_HOME absolute");
        TestHome home;
        queue.drawnAsPdf();
        home.write(QStringLiteral("DAT/IDPARAM.INI"), "[PARAM]\r\nCustName=shop\r\n");
        home.mapPort(QStringLiteral("COM1"), home.path(QStringLiteral("com1.bin")));
        home.mapPort(QStringLiteral("COM2"), printer.uri());
        QProcessEnvironment env = home.env();
        env.insert(QStringLiteral("QDX_NOW"), QStringLiteral("2026-12-14 12:30:00"));
        // The faces of the slip learnt, with the absolute path, so that the
        // plain drawn program prints it itself.
        ASSERT_TRUE(learnSlipFaces(home.write(QStringLiteral("warm/W.txt"), slip), queue, printer, env, ++jobs));
        ASSERT_TRUE(QDir(home.prog() + QStringLiteral("/BAK")).removeRecursively());
        ASSERT_TRUE(QFile::remove(home.prog() + QStringLiteral("/QDXPrintSlip.log")));
        if (relative) env.insert(QStringLiteral("QDX_HOME"), QStringLiteral("prog"));
        int n = 0;
        for (const Run& run : runs) {
            SCOPED_TRACE(run.road);
            const QString slipPath = home.write(QStringLiteral("spool/S%1.txt").arg(++n), slip);
            // qdxcall prints a second slip, on the drawn road.
            const QString secondSlip = run.input ? home.write(QStringLiteral("spool/S%1b.txt").arg(n), slip) : QString();
            const auto fill = [&](QString word) {
                return word.replace(QStringLiteral("%S"), slipPath).replace(QStringLiteral("%T"), secondSlip).replace(QStringLiteral("%Q"), queue.name());
            };
            QStringList args;
            for (const QString& a : run.args) args.append(fill(a));
            QProcessEnvironment runEnv = env;
            if (run.traced) runEnv.insert(QStringLiteral("QDX_TRACE_DIR"), home.path(QStringLiteral("trace")));
            QProcess p;
            // Started in the folder above prog.
            p.setWorkingDirectory(home.root());
            const RunResult r = runProcess(p, QStringLiteral(QDX_BIN_DIR "/") + QLatin1String(run.program), args, runEnv,
                                           run.input ? fill(QString::fromUtf8(run.input)).toUtf8() : QByteArray());
            EXPECT_EQ(r.exitCode, 0) << r.err.constData();
            outputs[relative] += maskedHome(r.out, home);
            if (run.toPrinter) EXPECT_TRUE(printer.waitForJobs(++jobs)) << "the slip printed";
            EXPECT_FALSE(QFileInfo::exists(slipPath)) << "the slip left the spool";
            if (run.input) EXPECT_FALSE(QFileInfo::exists(secondSlip)) << "the second slip left the spool";
        }
        EXPECT_FALSE(QFileInfo::exists(home.prog() + QStringLiteral("/prog")));
        EXPECT_TRUE(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.log")).contains("by qdxcall"));
        EXPECT_EQ(QDir(home.prog() + QStringLiteral("/BAK")).entryList(QDir::Files).size(), n + 1);
        left[relative] = leftInHome(home);
    }
    EXPECT_TRUE(outputs[false].contains("IniFilePath=<home>/DAT/IDPARAM.INI\nLogFilePath=<home>/LOG/qdxcall.LOG\n"))
        << outputs[false].constData();
    EXPECT_EQ(outputs[true].toStdString(), outputs[false].toStdString());
    EXPECT_EQ(left[true].toStdString(), left[false].toStdString());
}

// A relative QDX_HOME when the folder the program was started in cannot be
// told (it was removed): no folder is taken, not the one it would name from
// wherever the program stands later. Each program refuses it as a program
// folder it cannot enter, with nothing done.
TEST(ProgramHome, ARelativeQdxHomeFromAStartingFolderThatIsGoneIsRefused) {
    TestHome home;
    home.mapPort(QStringLiteral("COM1"), home.path(QStringLiteral("com1.bin")));
    const QString slip = home.write(QStringLiteral("spool/S1.txt"), "A\r\n");
    QProcessEnvironment env = home.env();
    env.insert(QStringLiteral("QDX_HOME"), QStringLiteral("prog"));
    const struct {
        const char* program;
        QStringList args;
        const char* tag;
    } rows[] = {
        {"qdxprintslip", {slip, QStringLiteral("COM1")}, "QDXPrintSlip: "},
        {"qdxprintslip-qt", {slip, QStringLiteral("COM1")}, "QDXPrintSlip: "},
        {"qdxcall", {QStringLiteral("WriteLog"), QStringLiteral("x")}, "qdxcall: "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.program);
        // A starting folder removed once the program stands in it: the
        // shell removes it, then becomes the program.
        const QString gone = home.path(QStringLiteral("gone"));
        ASSERT_TRUE(QDir().mkpath(gone));
        QProcess p;
        p.setWorkingDirectory(gone);
        const RunResult r = runProcess(p, QStringLiteral("/bin/sh"),
                                       QStringList{QStringLiteral("-c"), QStringLiteral("rmdir -- \"$PWD\" && exec \"$@\""), QStringLiteral("sh"),
                                                   QStringLiteral(QDX_BIN_DIR "/") + QLatin1String(row.program)} + row.args,
                                       env, {}, 20000);
        EXPECT_EQ(r.exitCode, 3) << r.err.constData();
        EXPECT_EQ(r.err.toStdString(), std::string(row.tag) + "Path not found (program folder prog)\n");
        EXPECT_EQ(readAll(slip), QByteArray("A\r\n"));
        EXPECT_EQ(readAll(home.path(QStringLiteral("com1.bin"))), QByteArray());
        EXPECT_EQ(QDir(home.prog()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' ').toStdString(), "ports.ini");
    }
}
