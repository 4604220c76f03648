// Appends onto a full disk. Every writer that adds to the end of a file
// (the log lines, WriteTEXT, WriteStrCode, the slip programs' own log on
// each road, SaveRST2CSV appending, the menu back-up) leaves the file byte
// for byte as it was when its bytes do not all fit, writes its error record
// with the disk-full number, and the next append after space is freed
// starts a line of its own. The full disk is a small tmpfs the test mounts.
#include "support/backup_fixture.h"
#include "support/full_disk.h"
#include "support/test_home.h"
#include "core/cp950.h"
#include "core/log.h"
#include "data/backups.h"
#include "data/table_csv.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

using namespace qdx;
using namespace qdxtest;

namespace {

const QString kNow = QStringLiteral("2026-01-01 00:00:00");

// One writer: what it needs in its folder before the disk fills, and one
// append into `dir` (the 5,000-byte line when `big`, else a small one),
// giving the writer's own answer where it gives one (true: written).
using Answer = std::optional<bool>;
struct Writer {
    const char* name;
    const char* file;        // the file it appends to, in `dir`
    qsizetype slack;         // bytes free in that file's last block
    QString procedure;       // what its error record names
    std::function<Answer(const QString& dir, bool big)> append;
    std::function<void(const QString& dir)> prepare = {};
};

class FullDiskAppends : public BackupDbTest {
protected:
    void TearDown() override {
        qunsetenv("QDX_NOW");
        LogFilePath = home_.path(QStringLiteral("prog/QDXPrintSlip.log"));
        ErrFilePath = home_.path(QStringLiteral("prog/QDXPrintSlip.Err"));
        BackupDbTest::TearDown();
    }

    // Runs a slip program with `dir` as its program folder on its slip
    // A0001.txt there, to COM1 mapped to a file on another disk. A slip
    // printed before has gone into BAK: it is put back, and BAK emptied, so
    // every run prints as the first one did.
    void runSlip(const QString& program, const QString& dir, const QString& printer) const {
        const QString slip = dir + QStringLiteral("/A0001.txt");
        QFile::remove(dir + QStringLiteral("/BAK/A0001.txt"));
        if (!QFile::exists(slip)) writeFile(slip, "A\r\n");
        QProcessEnvironment env = home_.env();
        env.insert(QStringLiteral("QDX_HOME"), dir);
        env.insert(QStringLiteral("QDX_NOW"), kNow);
        runProgram(program, {slip, printer}, env);
    }

    void prepareSlipFolder(const QString& dir) const {
        QDir().mkpath(dir + QStringLiteral("/BAK"));
        writeFile(dir + QStringLiteral("/ports.ini"), "[PORTS]\r\nCOM1=" + QFile::encodeName(home_.path(QStringLiteral("port.bin"))) + "\r\n");
        writeFile(dir + QStringLiteral("/A0001.txt"), "A\r\n");
    }

    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
        ASSERT_EQ(f.write(bytes), bytes.size());
        ASSERT_TRUE(f.flush());
    }

    std::vector<Writer> writers() {
        const QString line5000 = QString(5000 - 25, QLatin1Char('L'));   // the time stamp and CR LF make 5,000 bytes
        const auto text = [](bool big, int size) { return big ? QString(size, QLatin1Char('T')) : QStringLiteral("small 小"); };
        const auto slip = [this](const char* program, const char* printer) {
            return [this, program, printer](const QString& dir, bool) {
                // A log line that cannot be written does not fail the run.
                runSlip(QString::fromLatin1(program), dir, QString::fromLatin1(printer));
                return Answer();
            };
        };
        const auto slipFolder = [this](const QString& dir) { prepareSlipFolder(dir); };
        const auto csv = [](const QString& dir, bool big) {
            const QString value = big ? QString(5000, QLatin1Char('C')) : QStringLiteral("small");
            RecordSet rs = DBConn->query(QStringLiteral("SELECT '") + value + QStringLiteral("' AS Remark"));
            return Answer(SaveRST2CSV(rs, dir + QStringLiteral("/out.csv"), true));
        };
        return {
            {"WriteLog", "QDXPrintSlip.log", 3000, QStringLiteral("WriteLog"),
             [=](const QString&, bool big) {
                 WriteLog(big ? line5000 : QStringLiteral("small 小"));
                 return Answer();
             }},
            {"WriteTEXT", "out.txt", 3000, QStringLiteral("WriteTEXT"),
             [=](const QString& dir, bool big) {
                 WriteTEXT(text(big, 4998), dir + QStringLiteral("/out.txt"));
                 return Answer();
             }},
            {"WriteStrCode", "out.bin", 3000, QStringLiteral("basBase_WriteStrCode"),
             [=](const QString& dir, bool big) {
                 WriteStrCode(text(big, 2499), dir + QStringLiteral("/out.bin"));
                 return Answer();
             }},
            {"plain serial road", "QDXPrintSlip.log", 16, QStringLiteral("WriteLog"), slip("qdxprintslip", "COM1"), slipFolder},
            {"plain drawn road", "QDXPrintSlip.log", 16, QStringLiteral("WriteLog"), slip("qdxprintslip", "NoSuchPrinter"), slipFolder},
            {"Qt road", "QDXPrintSlip.log", 16, QStringLiteral("WriteLog"), slip("qdxprintslip-qt", "COM1"), slipFolder},
            {"SaveRST2CSV appending", "out.csv", 3000, QStringLiteral("SaveRST2CSV:"), csv},
            {"menu back-up", "menu.txt", 3000, QStringLiteral("fdQDX6_DailyMenuBackup"),
             [](const QString& dir, bool) { return Answer(DailyMenuBackup(QString(), dir + QStringLiteral("/menu.txt"))); }},
        };
    }
};

// Bytes compared, a difference shown where it starts rather than as two
// dumps of several kilobytes.
testing::AssertionResult sameBytes(const QByteArray& got, const QByteArray& want) {
    if (got == want) return testing::AssertionSuccess();
    qsizetype at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    return testing::AssertionFailure() << got.size() << " bytes where " << want.size() << " were expected; from byte " << at
                                       << " it holds \"" << got.mid(at, 60).toStdString() << "\" for \""
                                       << want.mid(at, 60).toStdString() << "\"";
}

// The names in a folder that a writer's temporary file would have.
QStringList leftTemporaries(const QString& dir) {
    QStringList left;
    for (const QString& n : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        if (n.startsWith(QLatin1Char('.')) || n.endsWith(QLatin1String(".tmp"))) left << n;
    return left;
}

TEST_P(FullDiskAppends, AnAppendThatDoesNotFitLeavesTheFileAsItWas) {
    loadMenu();
    qputenv("QDX_NOW", kNow.toUtf8());
    const qsizetype block = static_cast<qsizetype>(::sysconf(_SC_PAGESIZE));
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        const QString tag = QString::fromLatin1(w.name).replace(QLatin1Char(' '), QLatin1Char('-'));
        SmallTmpfs disk(home_.path(QStringLiteral("full-") + tag), 256 * 1024);
        if (!disk.mounted()) GTEST_SKIP() << qPrintable(disk.whyNot());
        // The same folder on a disk with room, for what a whole small append gives.
        const QString full = disk.folder();
        const QString roomy = home_.path(QStringLiteral("roomy-") + tag);
        const QByteArray old = linesOfSize(block - w.slack);
        for (const QString& dir : {full, roomy}) {
            QDir().mkpath(dir);
            if (w.prepare) w.prepare(dir);
            writeFile(dir + QLatin1Char('/') + QLatin1String(w.file), old);
            writeFile(dir + QStringLiteral("/QDXPrintSlip.Err"), "earlier record\r\n");
        }
        const QString target = full + QLatin1Char('/') + QLatin1String(w.file);
        auto appendInto = [&](const QString& dir, bool big) {
            LogFilePath = dir + QStringLiteral("/QDXPrintSlip.log");
            ErrFilePath = dir + QStringLiteral("/QDXPrintSlip.Err");
            return w.append(dir, big);
        };

        ASSERT_TRUE(disk.fill());
        EXPECT_NE(appendInto(full, true), Answer(true)) << "a failed append answered as written";
        EXPECT_TRUE(sameBytes(readAll(target), old)) << "a piece of the append stayed";
        const QString record = fromCp950(readAll(full + QStringLiteral("/QDXPrintSlip.Err")));
        EXPECT_TRUE(record.contains(QStringLiteral("處理程序: (") + w.procedure)) << qPrintable(record);
        EXPECT_TRUE(record.contains(QStringLiteral("代碼:  61\r\n"))) << qPrintable(record);
        EXPECT_EQ(leftTemporaries(full), QStringList());

        // With room again the next append stands whole after the old bytes,
        // as it does on a disk that never filled.
        disk.free();
        EXPECT_NE(appendInto(full, false), Answer(false));
        EXPECT_NE(appendInto(roomy, false), Answer(false));
        QByteArray expected = readAll(roomy + QLatin1Char('/') + QLatin1String(w.file));
        expected.replace(QFile::encodeName(roomy), QFile::encodeName(full));
        ASSERT_TRUE(expected.startsWith(old));
        ASSERT_GT(expected.size(), old.size());
        EXPECT_TRUE(sameBytes(readAll(target), expected));
        EXPECT_EQ(leftTemporaries(full), QStringList());
    }
}

QDX_SCHEMA_DB_BACKENDS(FullDiskAppends);

// Copies of the program appending to one log while the disk fills and
// empties again and again: every line in the log is whole, and no line that
// went in is taken away by another copy's failed append (each line is either
// in the log or has its "WriteLog" record).
TEST(FullDiskAppendsAtOnce, CopiesNeverCutOrGlueEachOthersLines) {
    TestHome home;
    SmallTmpfs disk(home.path(QStringLiteral("full")), 4 * 1024 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << qPrintable(disk.whyNot());
    const QString log = disk.path(QStringLiteral("shared.log"));
    const QString text = QStringLiteral("中文") + QString(1500, QLatin1Char('x'));
    constexpr int kCopies = 4, kLines = 200;
    QByteArray script;
    for (int i = 0; i < kLines; ++i) script += ("WriteLog\t" + text + "\t" + log + "\n").toUtf8();
    std::vector<std::unique_ptr<QProcess>> copies;
    for (int i = 0; i < kCopies; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(home.env());
        // Each failure's record also goes to standard error: nobody reads it here.
        p->setStandardOutputFile(QProcess::nullDevice());
        p->setStandardErrorFile(QProcess::nullDevice());
        p->start(QStringLiteral(QDX_BIN_DIR "/qdxcall"), {QStringLiteral("-")});
        p->write(script);
        p->closeWriteChannel();
        copies.push_back(std::move(p));
    }
    // The disk fills and empties while they append.
    const bool ended = waitUntil([&] {
        disk.fill();
        disk.free();
        bool all = true;
        for (auto& p : copies) all = p->waitForFinished(0) || p->state() == QProcess::NotRunning ? all : false;
        return all;
    }, 120000, 0);
    ASSERT_TRUE(ended) << "the copies did not end";
    for (auto& p : copies) EXPECT_EQ(p->exitCode(), 0);

    QList<QByteArray> lines = readAll(log).split('\n');
    ASSERT_TRUE(lines.last().isEmpty()) << "the log ends inside a line";
    lines.removeLast();
    const QByteArray tail = big5(QStringLiteral(" => ") + text) + "\r";
    for (qsizetype i = 0; i < lines.size(); ++i) ASSERT_TRUE(lines[i].endsWith(tail) && lines[i].size() == 19 + tail.size()) << i;
    const qsizetype failed = fromCp950(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err"))).count(QStringLiteral("處理程序: (WriteLog)"));
    EXPECT_EQ(lines.size() + failed, kCopies * kLines);
    // Both happened: lines went in, and appends met the full disk.
    EXPECT_GT(lines.size(), 0);
    EXPECT_GT(failed, 0);
}

} // namespace
