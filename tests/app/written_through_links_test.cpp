// Files the procedures write, where a symbolic link stands at the path: a
// file written whole replaces the link and leaves its target as it was; an
// appending writer appends through a link to a file (as ">>" does) but never
// creates a file through a link that names no file. A FIFO or a device at
// the path is refused at once, never waited on, never replaced.
#include "core/cp950.h"
#include "support/capture_printer.h"
#include "support/test_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace qdxtest;

namespace {

const QByteArray kVictim = "victim's own bytes\n";

// A file with kVictim in it and a link to it at `link`.
QString plantLink(const TestHome& home, const QString& link, const QString& victimName) {
    const QString victim = home.write(victimName, kVictim);
    EXPECT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(link).constData()), 0);
    return victim;
}

bool isLink(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool isFifo(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

QString makeFifo(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    return path;
}

// A writer that waits on a FIFO never ends: such a run fails at its
// time-out (exit code -1) in place of holding the test.
constexpr int kNoWaitMs = 20000;

RunResult callLines(const TestHome& home, const QStringList& lines) {
    return runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(), lines.join('\n').toUtf8() + '\n', kNoWaitMs);
}

QString errFile(const TestHome& home) { return qdx::fromCp950(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err"))); }

} // namespace

TEST(WrittenThroughLinks, WholeFileWritersReplaceTheLinkAndLeaveItsTarget) {
    TestHome home;
    const QString report = home.write(QStringLiteral("report.txt"), big5(QStringLiteral("日報\r\n牛肉麵 2\r\n")));
    const QString csv = home.write(QStringLiteral("items.csv"), big5(QStringLiteral("品名,數量\r\n牛肉麵,2\r\n")));
    struct Row {
        const char* name;
        QStringList before;      // calls that make something to write
        QString call;            // the writer, %1 standing for the path
        QByteArray starts;       // what the new file begins with
    } rows[] = {
        {"TxtSaveFile", {}, QStringLiteral("TxtSaveFile\t%1\thello"), "hello\r\n"},
        {"MakeEmptyFile", {}, QStringLiteral("MakeEmptyFile\t%1"), ""},
        // The target may be a private file (credentials.ini): the new file,
        // made with the mode a new file gets, holds only what was set.
        {"SetINIValue", {}, QStringLiteral("SetINIValue\t%1\tPARAM\tKey\tValue"), "[PARAM]\r\nKey=Value\r\n"},
        {"GetCurrentKeyToFile", {QStringLiteral("SaveSetting\tQDX6\tKP\tOPrinter\tPK")}, QStringLiteral("GetCurrentKeyToFile\t%1"),
         "QDX6,KP,OPrinter,PK\r\n"},
        {"PreviewPdf",
         {"LoadFG_CSV\t" + csv + "\titems", QStringLiteral("SetPrintField\titems\t0\tTrue"), QStringLiteral("PrintReport\titems\t日報")},
         QStringLiteral("PreviewPdf\t%1"), "%PDF-"},
        {"frmVSPBlank.PreviewPdf", {"frmVSPBlank.PrintFile\t" + report}, QStringLiteral("frmVSPBlank.PreviewPdf\t%1"), "%PDF-"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString link = home.path(QString::fromLatin1(row.name) + QStringLiteral(".out"));
        const QString victim = plantLink(home, link, QString::fromLatin1(row.name) + QStringLiteral(".victim"));
        const RunResult r = callLines(home, QStringList(row.before) << row.call.arg(link));
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        EXPECT_EQ(readAll(victim), kVictim);
        EXPECT_FALSE(isLink(link));
        EXPECT_TRUE(QFileInfo(link).isFile());
        EXPECT_TRUE(readAll(link).startsWith(row.starts)) << readAll(link).left(80).constData();
        EXPECT_FALSE(readAll(link).contains(kVictim)) << "the link's target was copied into the new file";
    }
}

TEST(WrittenThroughLinks, AWholeFileWriterNeverReplacesADevice) {
    // A device at the path would be taken away for every program were the
    // new file renamed over it.
    TestHome home;
    const RunResult r = callLines(home, {QStringLiteral("TxtSaveFile\t/dev/null\thello")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("/dev/null: not a regular file")) << r.err.constData();
    struct stat st {};
    ASSERT_EQ(::lstat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(WrittenThroughLinks, AppendingWritersAppendThroughALinkButCreateNothingThroughOne) {
    TestHome home;
    const QStringList writers{QStringLiteral("WriteTEXT\tline\t%1"), QStringLiteral("WriteStrCode\tAB\t%1"),
                              QStringLiteral("WriteLog\tline\t%1")};
    for (const QString& writer : writers) {
        SCOPED_TRACE(writer.toStdString());
        const QString stem = writer.section(QLatin1Char('\t'), 0, 0);
        // A link to a file: appended to, as ">>" appends.
        const QString toFile = home.path(stem + QStringLiteral(".log"));
        const QString victim = plantLink(home, toFile, stem + QStringLiteral(".target"));
        // A link to no file: no file is made where it points.
        const QString dangling = home.path(stem + QStringLiteral(".dangling"));
        const QString nowhere = home.path(stem + QStringLiteral(".nowhere"));
        ASSERT_EQ(::symlink(QFile::encodeName(nowhere).constData(), QFile::encodeName(dangling).constData()), 0);

        const RunResult r = callLines(home, {writer.arg(toFile), writer.arg(dangling)});
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        EXPECT_TRUE(readAll(victim).startsWith(kVictim));
        EXPECT_GT(readAll(victim).size(), kVictim.size());
        EXPECT_FALSE(QFileInfo::exists(nowhere));
        EXPECT_TRUE(isLink(dangling));
    }
}

TEST(WrittenThroughLinks, AFileWrittenWholeKeepsTheModeOfTheFileItReplaces) {
    // IDPARAM.INI may be kept private: a value set in it must not make it
    // readable by all.
    TestHome home;
    const QString ini = home.write(QStringLiteral("DAT/IDPARAM.INI"), "[PARAM]\r\nGCNT=Provider=SQLite3;Data Source=QDX6.db;\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0600), 0);
    const RunResult r = callLines(home, {"SetINIValue\t" + ini + "\tPARAM\tDateSep\t-"});
    EXPECT_EQ(r.out, "True\n") << r.err.constData();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(ini).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(readAll(ini).endsWith("DateSep=-\r\n"));
}

TEST(WrittenThroughLinks, KeyAndPasswordFilesReplaceALinkAndRefuseAFifo) {
    // The credentials file, the QR key and a published update manifest. A
    // link at the path is replaced (its target neither read nor changed), a
    // link to no file makes nothing where it points, and a FIFO is refused
    // at once with an error record and left where it is.
    const QString kKey = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    struct Row {
        const char* name;
        QString rel;         // the file written, below the home
        QStringList calls;   // the writer and what it needs, %1 the home
        mode_t mode;         // of the file written
        QByteArray holds;
    } rows[] = {
        {"SetDBPassword", QStringLiteral("config/qdxprintslip/credentials.ini"),
         {QStringLiteral("SetDBPassword\tGCNT"), QStringLiteral("Zq7Secret")}, 0600, "GCNT=Zq7Secret"},
        {"SaveQRKey", QStringLiteral("config/qdxprintslip/qr_key"), {QStringLiteral("SaveQRKey"), kKey}, 0600, kKey.toLatin1()},
        {"SignUpdateFolder", QStringLiteral("pub/QDXUPDATE.MF"),
         {QStringLiteral("MakeUpdateKeys\t%1/pub.key"), QStringLiteral("SignUpdateFolder\t%1/pub\t%1/pub.key")}, 0644,
         "QDXUPDATE 1\n"},
    };
    enum class At { LinkToFile, LinkToNothing, Fifo };
    for (const Row& row : rows) {
        for (const At at : {At::LinkToFile, At::LinkToNothing, At::Fifo}) {
            SCOPED_TRACE(std::string(row.name) + (at == At::Fifo ? " on a FIFO" : at == At::LinkToFile ? " on a link" : " on a dangling link"));
            TestHome home;
            home.write(QStringLiteral("pub/a.dat"), "a");
            const QString path = home.path(row.rel);
            QDir().mkpath(QFileInfo(path).absolutePath());
            QString victim = home.path(QStringLiteral("victim"));
            if (at == At::LinkToFile) victim = plantLink(home, path, QStringLiteral("victim"));
            if (at == At::LinkToNothing) ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(path).constData()), 0);
            if (at == At::Fifo) makeFifo(path);
            QStringList calls;
            for (const QString& c : row.calls) calls << (c.contains(QLatin1String("%1")) ? c.arg(home.root()) : c);
            const RunResult r = callLines(home, calls);
            ASSERT_EQ(r.exitCode, 0) << "the writer did not end: " << r.err.constData();
            if (at == At::Fifo) {
                EXPECT_TRUE(r.out.endsWith("False\n")) << r.out.constData();
                EXPECT_TRUE(isFifo(path));
                EXPECT_TRUE(errFile(home).contains(QStringLiteral(": not a regular file)"))) << errFile(home).toStdString();
                continue;
            }
            EXPECT_TRUE(r.out.endsWith("True\n")) << r.out.constData() << r.err.constData();
            EXPECT_FALSE(isLink(path));
            EXPECT_EQ(modeOf(path), row.mode);
            EXPECT_TRUE(readAll(path).contains(row.holds)) << readAll(path).constData();
            EXPECT_FALSE(readAll(path).contains(kVictim));
            if (at == At::LinkToFile) EXPECT_EQ(readAll(victim), kVictim);
            else EXPECT_FALSE(QFileInfo::exists(victim)) << "a file was made through the link";
        }
    }
}

TEST(WrittenThroughLinks, KeyAndPasswordReadersDoNotWaitOnAFifo) {
    // QRSelfTest and the database calls that read a stored password (the
    // latter on both databases in the connector tests).
    TestHome home;
    makeFifo(home.path(QStringLiteral("config/qdxprintslip/qr_key")));
    const RunResult r = callLines(home, {QStringLiteral("QRSelfTest")});
    ASSERT_EQ(r.exitCode, 0) << "QRSelfTest did not end";
    EXPECT_EQ(r.out, "False\n");
    EXPECT_TRUE(errFile(home).contains(QStringLiteral("not a plain file"))) << errFile(home).toStdString();
}

TEST(WrittenThroughLinks, MakeEmptyFileSaysWhyItMadeNoFile) {
    TestHome home;
    const QString fifo = makeFifo(home.path(QStringLiteral("a.fifo")));
    QDir().mkpath(home.path(QStringLiteral("folder")));
    const struct {
        QString path;
        QString reason;
    } rows[] = {
        {fifo, QStringLiteral("a.fifo: not a regular file)")},
        {QStringLiteral("/dev/null"), QStringLiteral("/dev/null: not a regular file)")},
        {home.path(QStringLiteral("folder")), QStringLiteral("folder: Is a directory)")},
        {home.path(QStringLiteral("no/such/folder/a.txt")), QStringLiteral("a.txt: No such file or directory)")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        const RunResult r = callLines(home, {QStringLiteral("MakeEmptyFile\t") + row.path});
        ASSERT_EQ(r.exitCode, 0);
        const QString err = errFile(home);
        EXPECT_TRUE(err.contains(QStringLiteral("處理程序: (MakeEmptyFile)"))) << err.toStdString();
        EXPECT_TRUE(err.contains(row.reason)) << err.toStdString();
    }
    EXPECT_TRUE(isFifo(fifo));
    EXPECT_TRUE(QFileInfo(home.path(QStringLiteral("folder"))).isDir());
    struct stat st {};
    ASSERT_EQ(::lstat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(WrittenThroughLinks, AppendingWritersRefuseAFifoAndADeviceWithoutWaiting) {
    TestHome home;
    const QString fifo = makeFifo(home.path(QStringLiteral("out.fifo")));
    const QStringList writers{QStringLiteral("WriteTEXT\tline\t%1"), QStringLiteral("WriteStrCode\tAB\t%1"),
                              QStringLiteral("WriteLog\tline\t%1")};
    for (const QString& target : {fifo, QStringLiteral("/dev/null")}) {
        for (const QString& writer : writers) {
            SCOPED_TRACE((writer.arg(target)).toStdString());
            const qsizetype before = errFile(home).size();
            const RunResult r = callLines(home, {writer.arg(target)});
            ASSERT_EQ(r.exitCode, 0) << "the writer did not end";
            const QString record = errFile(home).mid(before);
            EXPECT_TRUE(record.contains(target + QStringLiteral(": not a regular file)"))) << record.toStdString();
        }
    }
    EXPECT_TRUE(isFifo(fifo));
}

TEST(WrittenThroughLinks, AFifoAtTheLogStopsNoSlipOnEitherRoad) {
    // A log nobody can write must never keep a slip from printing: on a
    // port mapped to a file and on a CUPS queue (drawn), by the plain
    // program and by the Qt program alike, with the same error records.
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-log-fifo-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    for (const QString& word : {QStringLiteral("COM1"), queue.name()}) {
        QByteArray records[2];
        int i = 0;
        for (const QString& program : {QStringLiteral("qdxprintslip"), QStringLiteral("qdxprintslip-qt")}) {
            SCOPED_TRACE((program + QLatin1Char(' ') + word).toStdString());
            TestHome home;
            home.mapPort(QStringLiteral("COM1"), home.path(QStringLiteral("port.bin")));
            const QString log = makeFifo(home.prog() + QStringLiteral("/QDXPrintSlip.log"));
            const QString slip = home.write(QStringLiteral("in/slip.txt"), "A1 12:30\r\n");
            QProcessEnvironment env = home.env();
            env.insert(QStringLiteral("QDX_NOW"), QStringLiteral("2026-03-04 05:06:07"));
            const int jobs = printer.jobs().size();
            const RunResult r = runProgram(program, {slip, word}, env, {}, kNoWaitMs);
            ASSERT_EQ(r.exitCode, 0) << "the slip program did not end, or failed: " << r.err.constData();
            if (word == QLatin1String("COM1")) EXPECT_TRUE(readAll(home.path(QStringLiteral("port.bin"))).contains("A1 12:30"));
            else EXPECT_TRUE(printer.waitForJobs(jobs + 1)) << "no job reached the printer";
            EXPECT_TRUE(QFileInfo::exists(home.prog() + QStringLiteral("/BAK/slip.txt")));
            EXPECT_TRUE(isFifo(log));
            records[i++] = maskedHome(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err")), home);
            EXPECT_TRUE(records[i - 1].contains("QDXPrintSlip.log: not a regular file)")) << records[i - 1].constData();
        }
        EXPECT_EQ(records[0], records[1]) << "the two roads wrote different error records";
    }
}
