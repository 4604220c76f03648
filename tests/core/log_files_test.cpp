// The log and error files, their trims, and the path and line routines.
#include "core/clock.h"
#include "core/cp950.h"
#include "common/files.h"
#include "core/log.h"
#include "support/test_home.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace qdx;
using namespace qdxtest;

// The record is six lines, each ended by CR LF: the stamp as yy/mm/dd and hh:mm:ss, the procedure
// in parentheses, the code, a message heading, the message indented by five blanks, and a blank
// line. A code of zero or more has a blank before it, so 53 gives "代碼:  53". A negative code has
// its minus sign in that place instead, so -2147467259 gives "代碼: -2147467259".
TEST(ErrorRecord, SixLinesWithTheBlankOrMinusRule) {
    const QDateTime at(QDate(2026, 1, 2), QTime(3, 4, 5));
    EXPECT_EQ(errorRecordText(QStringLiteral("fmQDXPrintSlip_PrintOrder"), RunError{53, QStringLiteral("File not found")}, at),
              QStringLiteral("**記錄時間 - 26/01/02, 03:04:05 \r\n"
                             "處理程序: (fmQDXPrintSlip_PrintOrder)\r\n"
                             "執行錯誤, 代碼:  53\r\n"
                             "訊息: \r\n"
                             "     File not found\r\n"
                             "\r\n"));
    const QString negative = errorRecordText(QStringLiteral("X"), RunError{-2147467259, QStringLiteral("d")}, at);
    EXPECT_TRUE(negative.contains(QStringLiteral("代碼: -2147467259\r\n")));
    // Zero counts as not negative and takes the blank; an empty message still gives the whole
    // record.
    EXPECT_TRUE(errorRecordText(QStringLiteral("X"), RunError{0, QString()}, at).contains(QStringLiteral("代碼:  0\r\n")));
}

TEST(LogFiles, WriteLogAppendsBig5LinesAndLogErrorWritesTheRecord) {
    TestHome home;
    // QDX_NOW fixes the time the stamps show, so the expected text can be written out. It is unset
    // at the end so later tests are not affected.
    qputenv("QDX_NOW", "2026-05-06 07:08:09");
    // LogFilePath and ErrFilePath are globals that the routines write to; each test points them
    // into its own TestHome.
    LogFilePath = home.path(QStringLiteral("a.log"));
    ErrFilePath = home.path(QStringLiteral("a.err"));
    WriteLog(QStringLiteral("單據印表機:PK"));
    // An empty message still gives a line with its stamp and " => ".
    WriteLog(QString());
    EXPECT_EQ(readAll(LogFilePath), big5(QStringLiteral("2026-05-06 07:08:09 => 單據印表機:PK\r\n2026-05-06 07:08:09 => \r\n")));

    LogError(QStringLiteral("P"), RunError{57, QStringLiteral("Device I/O error")});
    // Both sides take the same time only while QDX_NOW is still set.
    EXPECT_EQ(readAll(ErrFilePath), big5(errorRecordText(QStringLiteral("P"), RunError{57, QStringLiteral("Device I/O error")}, Now())));

    // A log that cannot be written leaves a "WriteLog" record instead.
    WriteLog(QStringLiteral("x"), home.path(QStringLiteral("no/dir/x.log")));
    // The second argument names a file in a folder that does not exist, so the write fails and is
    // recorded under the name WriteLog.
    EXPECT_TRUE(readAll(ErrFilePath).contains("(WriteLog)"));
    qunsetenv("QDX_NOW");
}

// The limit "100" is taken as 100 × 1024 = 102400 bytes: a file of exactly that size stays, and
// one of 102401 bytes is trimmed. TrimLogFile with no argument trims at the same size.
TEST(LogFiles, TrimsAtTheBoundary) {
    struct Row { qint64 size; bool trimmed; } rows[] = {{102400, false}, {102401, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.size);
        TestHome home;
        LogFilePath = home.write(QStringLiteral("t.log"), QByteArray(row.size, 'L'));
        ErrFilePath = home.write(QStringLiteral("t.err"), QByteArray(row.size, 'E'));
        // The 13 bytes of "older back-up" show whether the log's trim replaced the earlier
        // back-up.
        home.write(QStringLiteral("t.log.Bak"), "older back-up");
        TrimLogFile();
        TrimErrFile(QStringLiteral("100"));
        EXPECT_EQ(QFile::exists(LogFilePath), !row.trimmed);
        EXPECT_EQ(QFile::exists(ErrFilePath), !row.trimmed);
        // A trimmed log becomes the .Bak file whole; an untrimmed one leaves the earlier back-up
        // of 13 bytes in place.
        EXPECT_EQ(readAll(LogFilePath + QStringLiteral(".Bak")).size(), row.trimmed ? row.size : 13);
        // The error file is removed when trimmed; no back-up of it is made.
        EXPECT_FALSE(QFile::exists(ErrFilePath + QStringLiteral(".Bak")));
    }
    // The program trims at start: the first line then starts a new log.
    TestHome home;
    home.write(QStringLiteral("prog/QDXPrintSlip.log"), QByteArray(102401, 'L'));
    QProcessEnvironment env = home.env();
    env.insert(QStringLiteral("QDX_NOW"), QStringLiteral("2026-01-01 00:00:00"));
    // The text file does not exist, so the log holds only the program's first line. That line is
    // alone in the log only if the trim ran before it.
    runProgram(QStringLiteral("qdxprintslip"), {home.path(QStringLiteral("none.txt")), QStringLiteral("COM1")}, env);
    EXPECT_EQ(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.log")),
              ("2026-01-01 00:00:00 => PrintByESC:" + home.path(QStringLiteral("none.txt")) + "\r\n").toUtf8());
    // The old log is kept whole as the back-up.
    EXPECT_EQ(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.log.Bak")).size(), 102401);
}

namespace {

// True once a descriptor of this process other than `own` is open on the
// file `inode`: the second trim has opened the file it found and waits for
// its lock (a bounded wait asks for the lock again and again, so
// /proc/locks shows no waiter).
bool lockAwaited(ino_t inode, int own, int timeoutMs = 20000) {
    return waitUntil([inode, own] {
        // Every open descriptor of this process appears as a numeric entry of /proc/self/fd.
        DIR* fds = ::opendir("/proc/self/fd");
        if (!fds) return false;
        bool found = false;
        while (const dirent* e = ::readdir(fds)) {
            struct stat st {};
            const int fd = std::atoi(e->d_name);
            // Entries "." and ".." fail the digit test, and the listing's own descriptor is
            // skipped along with `own`. The match is by inode number alone, so any other
            // descriptor on the same file counts.
            if (e->d_name[0] < '0' || e->d_name[0] > '9' || fd == own || fd == ::dirfd(fds)) continue;
            found = found || (::fstat(fd, &st) == 0 && st.st_ino == inode);
        }
        ::closedir(fds);
        return found;
    }, timeoutMs, 5);
}

} // namespace

// Two runs that start at once both find the file past its size. The first
// moves it aside and begins a new file with its first line; the second,
// which found the old file, must leave the new one alone: neither moved over
// the back-up (the old log would be lost) nor deleted.
TEST(LogFiles, ATrimThatFoundTheOldFileLeavesTheNewOne) {
    // `backedUp` chooses how the first run is mimicked: the log is renamed to .Bak, while the
    // error file is deleted.
    struct Row {
        const char* name;
        void (*trim)(const QString&);
        QString* path;
        bool backedUp;
    } rows[] = {{"log", &TrimLogFile, &LogFilePath, true}, {"error file", &TrimErrFile, &ErrFilePath, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestHome home;
        *row.path = home.write(QStringLiteral("t.file"), QByteArray(102401, 'O'));
        const QByteArray path = QFile::encodeName(*row.path);
        // The first run's trim holds the old file.
        const int first = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(first, 0);
        ASSERT_EQ(::flock(first, LOCK_EX), 0);
        // The old inode tells which descriptor the second trim opened on the file it found.
        struct stat old {};
        ::fstat(first, &old);
        // "100" makes the 102401-byte file past the limit, so the second trim sets out to trim it.
        std::thread second([&] { row.trim(QStringLiteral("100")); });
        // The rename waits until the second trim holds the old file open, so it finds the old file
        // and the new one appears only afterwards. A timeout leaves the race untested, which the
        // check after the join reports.
        const bool waited = lockAwaited(old.st_ino, first);
        if (row.backedUp) ::rename(path.constData(), (path + ".Bak").constData());
        else ::unlink(path.constData());
        home.write(QStringLiteral("t.file"), "first line of the new file\r\n");
        ::close(first);
        second.join();
        EXPECT_TRUE(waited) << "the second trim did not wait for the first";
        EXPECT_EQ(readAll(*row.path), QByteArray("first line of the new file\r\n"));
        if (row.backedUp) EXPECT_EQ(readAll(*row.path + QStringLiteral(".Bak")), QByteArray(102401, 'O'));
    }
}

// Sizes in exponent form that go far past any file's size, 1e300 even past a 64-bit count, must
// trim nothing.
TEST(LogFiles, ASizeBeyondAnyFileTrimsNothing) {
    for (const char* size : {"1e300", "9e15"}) {
        SCOPED_TRACE(size);
        TestHome home;
        LogFilePath = home.write(QStringLiteral("t.log"), "kept log");
        ErrFilePath = home.write(QStringLiteral("t.err"), "kept errors");
        TrimLogFile(QString::fromLatin1(size));
        TrimErrFile(QString::fromLatin1(size));
        EXPECT_EQ(readAll(LogFilePath), QByteArray("kept log"));
        EXPECT_EQ(readAll(ErrFilePath), QByteArray("kept errors"));
    }
}

TEST(LogFiles, CopiesAppendingAtOnceNeitherInterleaveNorLose) {
    TestHome home;
    const QString log = home.path(QStringLiteral("shared.log"));
    QByteArray script;
    const QString text = QStringLiteral("中文ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789中文ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // Each script line is a call name and its arguments, separated by tabs.
    for (int i = 0; i < 300; ++i) script += ("WriteLog\t" + text + "\t" + log + "\n").toUtf8();
    QList<QProcess*> procs;
    for (int i = 0; i < 4; ++i) {
        auto* p = new QProcess;
        p->setProcessEnvironment(home.env());
        // With "-", qdxcall reads its calls from standard input.
        p->start(QStringLiteral(QDX_BIN_DIR "/qdxcall"), {QStringLiteral("-")});
        p->write(script);
        // Closing the input ends the script, so each process exits after its 300 calls.
        p->closeWriteChannel();
        procs.append(p);
    }
    for (QProcess* p : procs) {
        p->waitForFinished(60000);
        delete p;
    }
    const QList<QByteArray> lines = readAll(log).split('\n');
    // Four processes of 300 lines each give 1200 lines, plus the empty piece that split leaves
    // after the last LF.
    ASSERT_EQ(lines.size(), 4 * 300 + 1);
    // The stamps differ from run to run, so only the tail is checked. A line cut or joined by
    // another process's write would not end with the whole Big5 text and its CR.
    const QByteArray tail = big5(QStringLiteral(" => ") + text) + "\r";
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) ASSERT_TRUE(lines[i].endsWith(tail)) << i;
}

// Each row names the routine to call. A separator in the first place is not taken as one, so
// "\B.TXT" stays whole. GetFileNameNoExt cuts at the last dot even when it lies in a folder name.
TEST(PathTexts, Cases) {
    struct Row { const char* fn; const char* in; const char* out; } rows[] = {
        {"GetFileName", "C:\\A\\B.TXT", "B.TXT"},
        {"GetFileName", "C:/A/B.TXT", "B.TXT"},
        {"GetFileName", "B.TXT", "B.TXT"},
        {"GetFileName", "\\B.TXT", "\\B.TXT"},
        {"GetFileName", "", ""},
        {"GetPath", "B.TXT", ""},
        {"GetPath", "C:\\A\\B.TXT", "C:\\A"},
        {"GetFileNameNoExt", "C:\\A.B\\FILE", "C:\\A"},
        {"GetFileNameNoExt", "FILE", "FILE"},
        {"GetFileExt", "A.TXT", "TXT"},
        {"GetFileExt", "A.", ""},
        {"GetFileExt", "A", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.fn) + " " + r.in);
        const QString in = QString::fromLatin1(r.in);
        const QString fn = QString::fromLatin1(r.fn);
        // Any name not matched falls through to GetFileExt.
        const QString got = fn == QLatin1String("GetFileName") ? GetFileName(in)
                          : fn == QLatin1String("GetPath") ? GetPath(in)
                          : fn == QLatin1String("GetFileNameNoExt") ? GetFileNameNoExt(in)
                                                                    : GetFileExt(in);
        EXPECT_EQ(got, QString::fromLatin1(r.out));
    }
    // AddPathSep adds the separator only when the text does not already end with it; empty text
    // stays empty.
    EXPECT_EQ(AddPathSep(QStringLiteral("C:\\A"), QStringLiteral("\\")), QStringLiteral("C:\\A\\"));
    EXPECT_EQ(AddPathSep(QStringLiteral("C:\\A\\"), QStringLiteral("\\")), QStringLiteral("C:\\A\\"));
    EXPECT_EQ(AddPathSep(QString(), QStringLiteral("\\")), QString());
    // A separator of two characters never equals the last character alone.
    EXPECT_EQ(AddPathSep(QStringLiteral("a\r\n"), QStringLiteral("\r\n")), QStringLiteral("a\r\n\r\n"));

    TestHome home;
    // FileExists is false for a folder and DirExists is false for a file; both are false for an
    // empty path.
    EXPECT_FALSE(FileExists(home.root()));
    EXPECT_TRUE(DirExists(home.root()));
    const QString f = home.write(QStringLiteral("f.txt"), "x");
    EXPECT_TRUE(FileExists(f));
    EXPECT_FALSE(DirExists(f));
    EXPECT_FALSE(FileExists(QString()));
    EXPECT_FALSE(DirExists(QString()));
}

// A CR not followed by LF, and a NUL, each become a blank inside the line. A lone LF ends a line,
// and empty input gives no lines.
TEST(ReadLineRoutine, LinesOfAnOpenFile) {
    struct Row { QByteArray bytes; QList<QByteArray> lines; } rows[] = {
        {QByteArray("\x41\x0D\x42\x0D\x0A", 5), {"A B"}},
        {"\r\n", {""}},                          // an empty line is a line
        {"A\r\n\r\nB", {"A", "", "B"}},          // and the lines after it are read
        {"A\nB\n", {"A", "B"}},
        {QByteArray("A\0B", 3), {"A B"}},
        {"", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bytes.toHex(' ').constData());
        QBuffer buf;
        buf.setData(row.bytes);
        buf.open(QIODevice::ReadOnly);
        QList<QByteArray> got;
        Cp950Bytes line;
        while (ReadLine(buf, line)) got.append(line.raw());
        EXPECT_EQ(got, row.lines);
    }
}

// WriteTEXT appends a Big5 line ended by CR LF, and an empty text appends an empty line.
// WriteStrCode writes UTF-16LE: "A" is 41 00 and 中 (U+4E2D) is 2D 4E, followed by a single-byte CR
// LF.
TEST(LogFiles, AppendRoutinesAndABoxWithoutAnErrorFile) {
    TestHome home;
    const QString t = home.path(QStringLiteral("w.txt"));
    WriteTEXT(QStringLiteral("中"), t);
    WriteTEXT(QString(), t);
    EXPECT_EQ(readAll(t), big5(QStringLiteral("中\r\n\r\n")));
    const QString s = home.path(QStringLiteral("s.bin"));
    WriteStrCode(QStringLiteral("A中"), s);
    EXPECT_EQ(readAll(s), QByteArray("\x41\x00\x2D\x4E\x0D\x0A", 6));

    // The box is shown even when the record cannot be written.
    ErrFilePath = home.path(QStringLiteral("no/dir/x.err"));
    testing::internal::CaptureStderr();
    // The box goes to standard error and the call gives 1.
    EXPECT_EQ(ShowErrorBox(QStringLiteral("Proc"), RunError{70, QStringLiteral("Permission denied")}), 1);
    const std::string box = testing::internal::GetCapturedStderr();
    EXPECT_NE(box.find("(Proc)"), std::string::npos);
    EXPECT_NE(box.find("Permission denied"), std::string::npos);
    EXPECT_FALSE(QFile::exists(ErrFilePath));
}

TEST(TextFiles, SaveWritesBig5AndReportsADeviceThatIsFull) {
    TestHome home;
    ErrFilePath = home.path(QStringLiteral("t.err"));
    const QString t = home.path(QStringLiteral("t.txt"));
    TxtSaveFile(t, QStringLiteral("點單"));
    EXPECT_EQ(readAll(t), big5(QStringLiteral("點單\r\n")));
    EXPECT_FALSE(QFile::exists(ErrFilePath));

    // A short text sits in the file's buffer until it is flushed: a full
    // device must still be reported, not taken for saved.
    testing::internal::CaptureStderr();
    // /dev/full opens but fails every write. A short text fails only at the flush, and that
    // failure must give the box and the record.
    TxtSaveFile(QStringLiteral("/dev/full"), QStringLiteral("點單"));
    const std::string box = testing::internal::GetCapturedStderr();
    EXPECT_NE(box.find("(TxtSaveFile)"), std::string::npos) << box;
    EXPECT_TRUE(readAll(ErrFilePath).contains("(TxtSaveFile)"));

    // A file that cannot be loaded leaves the text as it was and a record
    // with the error of its cause.
    struct Row { QString path; QByteArray code; } rows[] = {
        {home.path(QStringLiteral("none.txt")), " 53\r\n"},
        {home.root(), " 75\r\n"},   // a folder
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        QFile::remove(ErrFilePath);
        QString text = QStringLiteral("kept");
        testing::internal::CaptureStderr();
        TxtLoadFile(row.path, text);
        // The output is captured only to keep the box out of the test's output.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(text, QStringLiteral("kept"));
        const QByteArray rec = readAll(ErrFilePath);
        EXPECT_TRUE(rec.contains("(TxtLoadFile)"));
        EXPECT_TRUE(rec.contains(row.code)) << rec.constData();
    }
}
