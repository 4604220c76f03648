// Files the procedures write, where a symbolic link stands at the path: a
// file written whole replaces the link and leaves its target as it was; an
// appending writer appends through a link to a file (as ">>" does) but never
// creates a file through a link that names no file.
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

RunResult callLines(const TestHome& home, const QStringList& lines) {
    return runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(), lines.join('\n').toUtf8() + '\n');
}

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
        {"SetINIValue", {}, QStringLiteral("SetINIValue\t%1\tPARAM\tKey\tValue"), "victim's own bytes\r\n[PARAM]\r\nKey=Value"},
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
