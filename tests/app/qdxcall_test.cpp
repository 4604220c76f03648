// qdxcall: results, by-reference values, the line mode, unknown names, the
// bare names of form procedures, --help and error records on standard error.
#include "core/call_modules.h"
#include "core/calls.h"
#include "core/cp950.h"
#include "core/own_library.h"
#include "core/run_error.h"
#include "support/test_home.h"

#include <QDir>
#include <QFile>

#include <limits>
#include <map>
#include <set>

#include <gtest/gtest.h>

using namespace qdxtest;

TEST(Qdxcall, ResultsAndByReferenceValues) {
    TestHome home;
    const QString f = home.write(QStringLiteral("t.txt"), big5(QStringLiteral("中文")));
    struct Row { QStringList args; QByteArray out; } rows[] = {
        {{"GetFileName", "C:\\A\\B.TXT"}, "B.TXT\n"},
        {{"FileExists", f}, "True\n"},
        {{"DirExists", f}, "False\n"},
        {{"TxtLoadFile", f}, QStringLiteral("\ntext=中文\n").toUtf8()},
        {{"PortReady", "PK"}, "True\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args.join(' ').toStdString());
        const RunResult r = runProgram(QStringLiteral("qdxcall"), row.args, home.env());
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        EXPECT_EQ(r.out, row.out);
    }
}

TEST(Qdxcall, LineModeAndUnknownNames) {
    TestHome home;
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(),
                                   "GetFileName\tC:/X/Y.TXT\nNoSuchRoutine\tx\nGetFileExt\tA.B\n");
    EXPECT_EQ(r.exitCode, 2);
    // The unknown name answers with an empty line: each call has its line.
    EXPECT_EQ(r.out, QByteArray("Y.TXT\n\nB\n"));
    EXPECT_TRUE(r.err.contains("NoSuchRoutine"));

    const RunResult unknown = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("NoSuchRoutine")}, home.env());
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.out, QByteArray("\n"));
}

TEST(Qdxcall, WholeNumberArgumentsDropTheFractionAndHoldAtTheEndsOfTheRange) {
    constexpr qint64 top = std::numeric_limits<qint64>::max(), bottom = std::numeric_limits<qint64>::min();
    struct Row { const char* text; qint64 value; } rows[] = {
        {"12.9", 12}, {"-12.9", -12}, {"7abc", 7}, {"abc", 0}, {"", 5},
        {"1e300", top}, {"-1e300", bottom}, {"9223372036854775807", top}, {"-9223372036854775808", bottom},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const qdx::CallArgs a({QString::fromLatin1(row.text)});
        EXPECT_EQ(a.integer(0, 5), row.value);
    }
}

TEST(Qdxcall, AWholeNumberBeyondAnIntIsRefusedNotWrapped) {
    // A width of 2^31 + 1 once arrived as a negative width (or, from
    // -2^31 - 1, as a field of two thousand million blanks).
    EXPECT_EQ(qdx::CallArgs({QStringLiteral("2147483647")}).whole(0), std::numeric_limits<int>::max());
    EXPECT_EQ(qdx::CallArgs({QStringLiteral("-2147483648")}).whole(0), std::numeric_limits<int>::min());
    EXPECT_EQ(qdx::CallArgs({QString()}).whole(0, 6), 6);
    for (const char* text : {"2147483648", "-2147483649", "1e300"}) {
        SCOPED_TRACE(text);
        try {
            qdx::CallArgs({QString::fromLatin1(text)}).whole(0);
            ADD_FAILURE() << "no error";
        } catch (const qdx::QdxError& e) {
            EXPECT_EQ(e.number(), 6);
        }
    }
    TestHome home;
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(),
                                   "AlignLeft\tab\t-2147483649\nAlignLeft\tab\t4\nNoSuchRoutine\n");
    EXPECT_EQ(r.exitCode, 2) << "an unknown name outweighs the refused argument";
    EXPECT_EQ(r.out, QByteArray("\nab  \n\n")) << "the refused call and the unknown name print an empty line each";
    EXPECT_TRUE(r.err.contains("AlignLeft: error 6: Overflow")) << r.err.constData();
    const RunResult one = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("ZeroFill"), QStringLiteral("7"), QStringLiteral("4294967299")}, home.env());
    EXPECT_EQ(one.exitCode, 1);
}

namespace {

qdx::CallFn answering(const char* text) {
    return [text](qdx::CallArgs&) -> qdx::CallResult { return QString::fromLatin1(text); };
}

QString runBare(const QString& name) {
    const qdx::CallEntry* e = qdx::findCall(name);
    if (!e) return QStringLiteral("(none)");
    qdx::CallArgs none({});
    return qdx::formatCallResult(e->fn(none));
}

} // namespace

// A form's procedure is also reachable under its bare name while no other
// form holds that name and no module procedure has it, whatever the order
// the registrations come in.
TEST(Qdxcall, BareNamesFollowTheFormsThatHoldThem) {
    using qdx::registerCall;
    registerCall(QStringLiteral("QdxTestA.Solo"), QString(), 0, answering("A.Solo"));
    registerCall(QStringLiteral("QdxTestA.Twice"), QString(), 0, answering("A.Twice"));
    registerCall(QStringLiteral("QdxTestB.twice"), QString(), 0, answering("B.twice"));
    registerCall(QStringLiteral("QdxTestA.Owned"), QString(), 0, answering("A.Owned"));
    registerCall(QStringLiteral("Owned"), QString(), 0, answering("module Owned"));
    registerCall(QStringLiteral("Held"), QString(), 0, answering("module Held"));
    registerCall(QStringLiteral("QdxTestA.held"), QString(), 0, answering("A.held"));
    struct Row { const char* name; const char* result; } rows[] = {
        {"Solo", "A.Solo"}, {"solo", "A.Solo"},
        {"Twice", "(none)"}, {"twice", "(none)"},
        {"Owned", "module Owned"}, {"HELD", "module Held"},
        {"QdxTestB.twice", "B.twice"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(runBare(QString::fromLatin1(row.name)), QString::fromLatin1(row.result));
    }
    EXPECT_EQ(qdx::findCall(QStringLiteral("Solo"))->bareOf, QStringLiteral("QdxTestA.Solo"));
    EXPECT_TRUE(qdx::findCall(QStringLiteral("Owned"))->bareOf.isEmpty());

    // A form's procedure registered again (chained onto) carries its bare
    // name along.
    registerCall(QStringLiteral("QdxTestA.Solo"), QString(), 0, answering("A.Solo again"));
    EXPECT_EQ(runBare(QStringLiteral("Solo")), QStringLiteral("A.Solo again"));
    // A third form taking the name later takes it away.
    registerCall(QStringLiteral("QdxTestC.Solo"), QString(), 0, answering("C.Solo"));
    EXPECT_EQ(runBare(QStringLiteral("Solo")), QStringLiteral("(none)"));
}

// Every library of the build loaded: each FORM.NAME whose bare name no other
// form and no module procedure holds is reachable bare, in this process and
// through the table a fresh qdxcall loads its libraries by.
TEST(Qdxcall, EveryFormProcedureOfAUniqueNameIsReachableBare) {
    for (const QString& lib : QDir(qdx::ownLibraryFolder()).entryList({QStringLiteral("libqdx_*.so")}, QDir::Files)) {
        QString why;
        ASSERT_NE(qdx::loadOwnLibrary(lib, &why), nullptr) << why.toStdString();
    }
    std::map<QString, QStringList> forms;   // bare name in lower case -> FORM.NAME
    std::set<QString> modules;
    for (const auto& [name, entry] : qdx::callRegistry()) {
        const QString bare = qdx::bareCallName(name);
        if (!bare.isEmpty()) forms[bare.toLower()].append(name);
        else if (entry.bareOf.isEmpty()) modules.insert(name.toLower());
    }
    std::map<QString, QString> table;
    QFile f(qdx::callModuleTablePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    for (const QByteArray& line : f.readAll().split('\n'))
        if (const QList<QByteArray> cells = line.split('\t'); cells.size() == 2)
            table[QString::fromUtf8(cells.at(0))] = QString::fromUtf8(cells.at(1));

    int unique = 0;
    for (const auto& [lower, holders] : forms) {
        if (holders.size() != 1 || modules.count(lower)) continue;
        ++unique;
        const QString& full = holders.first();
        const QString bare = qdx::bareCallName(full);
        SCOPED_TRACE(full.toStdString());
        const qdx::CallEntry* e = qdx::findCall(bare);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->bareOf, full);
        // The table loads the same library for both names (none for a
        // procedure of the core, which every process has).
        EXPECT_EQ(table.count(bare), table.count(full));
        if (table.count(full)) EXPECT_EQ(table.at(bare), table.at(full));
    }
    // Names two forms hold stay form-only.
    for (const char* shared : {"PrintKPort", "IsPrinterInstalled", "PrintOrder"}) {
        const qdx::CallEntry* e = qdx::findCall(QString::fromLatin1(shared));
        EXPECT_TRUE(!e || e->bareOf.isEmpty()) << shared;
    }
    // The kitchen and label forms' procedures among them.
    for (const char* name : {"Print_KList", "PrintKDSitem", "WINP35", "BL_40x25"}) {
        const qdx::CallEntry* e = qdx::findCall(QString::fromLatin1(name));
        ASSERT_NE(e, nullptr) << name;
        EXPECT_FALSE(e->bareOf.isEmpty()) << name;
    }
    EXPECT_GT(unique, 0);
}

// A fresh qdxcall finds a label form procedure by its bare name and prints
// the same label as under the form's name.
TEST(Qdxcall, BareNameRunsTheFormsProcedureInAFreshProcess) {
    TestHome home;
    const QString bare = home.path(QStringLiteral("bare.bin")), full = home.path(QStringLiteral("full.bin"));
    home.mapPort(QStringLiteral("COM5"), bare);
    home.mapPort(QStringLiteral("COM6"), full);
    const QStringList args{QStringLiteral("1"), QStringLiteral("咖啡"), QStringLiteral("50"), QStringLiteral("A01")};
    const RunResult r1 = runProgram(QStringLiteral("qdxcall"), QStringList{QStringLiteral("BL_40x25")} + args + QStringList{QStringLiteral("COM5")}, home.env());
    const RunResult r2 = runProgram(QStringLiteral("qdxcall"), QStringList{QStringLiteral("frmL90.BL_40x25")} + args + QStringList{QStringLiteral("COM6")}, home.env());
    ASSERT_EQ(r1.exitCode, 0) << r1.err.constData();
    ASSERT_EQ(r2.exitCode, 0) << r2.err.constData();
    EXPECT_EQ(r1.out, QByteArray("True\n"));
    EXPECT_FALSE(readAll(bare).isEmpty());
    EXPECT_EQ(readAll(bare), readAll(full));
}

TEST(Qdxcall, HelpVersionAndAProceduresArguments) {
    TestHome home;
    struct Row {
        QStringList args;
        int exitCode;
        QByteArray outStarts;   // standard output begins with this
        QByteArray outHas;      // and holds this
    } rows[] = {
        {{"--help"}, 0, "usage: qdxcall NAME [ARG...]", "--help [NAME]"},
        {{"--version"}, 0, "qdxcall ", "."},
        // A module procedure: its arguments as registered.
        {{"--help", "WriteLog"}, 0, "usage: qdxcall WriteLog text [path]\n", ""},
        // A form's procedure by its bare name loads its library and names the form.
        {{"--help", "BL_40x25"}, 0, "usage: qdxcall BL_40x25 count ", "(the procedure frmL90.BL_40x25)"},
        {{"--help", "NoSuchRoutine"}, 2, "", ""},
        {{}, 2, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args.join(' ').toStdString());
        const RunResult r = runProgram(QStringLiteral("qdxcall"), row.args, home.env());
        EXPECT_EQ(r.exitCode, row.exitCode) << r.err.constData();
        EXPECT_TRUE(r.out.startsWith(row.outStarts)) << r.out.constData();
        EXPECT_TRUE(r.out.contains(row.outHas)) << r.out.constData();
        if (row.exitCode != 0) EXPECT_TRUE(r.out.isEmpty()) << r.out.constData();
    }
    // Neither answer touches the program folder.
    EXPECT_EQ(QDir(home.prog()).entryList(QDir::Files), QStringList());
}

TEST(Qdxcall, AnErrorRecordIsAlsoShownOnStandardError) {
    // The record goes into QDXPrintSlip.Err as before and its text to
    // standard error; the result line and the exit code are those of a call
    // that ran.
    TestHome home;
    const QString bad = home.path(QStringLiteral("no/such/dir/x.log"));
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("WriteLog"), QStringLiteral("hello"), bad},
                                   home.env());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QByteArray("\n"));
    const QString err = QString::fromUtf8(r.err);
    EXPECT_TRUE(err.contains(QStringLiteral("處理程序: (WriteLog)\n"))) << r.err.constData();
    EXPECT_TRUE(err.contains(bad)) << r.err.constData();
    EXPECT_FALSE(err.contains(QLatin1Char('\r')));
    const QString record = qdx::fromCp950(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err")));
    EXPECT_TRUE(record.contains(QStringLiteral("處理程序: (WriteLog)\r\n"))) << record.toStdString();

    // A record whose box would go to standard error too (headless) is
    // there once, as a record.
    const RunResult boxed = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("WriteStrCode"), QStringLiteral("x"), bad},
                                       home.env());
    EXPECT_EQ(boxed.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(boxed.err).count(QStringLiteral("處理程序: (basBase_WriteStrCode)")), 1) << boxed.err.constData();
    EXPECT_EQ(QString::fromUtf8(boxed.err).count(QStringLiteral("**記錄時間 - ")), 1) << boxed.err.constData();

    // A call that writes no record shows nothing there.
    const RunResult quiet = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("GetFileName"), QStringLiteral("a/b.txt")},
                                       home.env());
    EXPECT_EQ(quiet.out, QByteArray("b.txt\n"));
    EXPECT_TRUE(quiet.err.isEmpty()) << quiet.err.constData();
}

// A path or text in Big5 bytes used to be decoded to U+FFFD: two Big5 names
// wrote one file "\uFFFD\uFFFD\uFFFD\uFFFD.txt", the second over the first.
// Such an argument is now refused before the procedure runs, in both forms.
TEST(Qdxcall, AnArgumentThatIsNotUtf8IsRefusedBeforeTheProcedureRuns) {
    TestHome home;
    const QString out = home.path(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    const QByteArray dir = QFile::encodeName(out) + '/';
    const QByteArray first = dir + big5(QStringLiteral("中文.txt")), second = dir + big5(QStringLiteral("測試.txt"));
    const QByteArray utf8Path = dir + QStringLiteral("中文.txt").toUtf8();

    struct Row { const char* name; QList<QByteArray> words; int refused; } rows[] = {
        {"Big5 path", {"TxtSaveFile", first, "one"}, 1},
        {"another Big5 path", {"TxtSaveFile", second, "two"}, 1},
        {"Big5 text", {"TxtSaveFile", utf8Path, big5(QStringLiteral("中文"))}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString errPath = home.path(QStringLiteral("err.txt"));
        EXPECT_EQ(runProgramBytes(QStringLiteral("qdxcall"), row.words, home.env(), errPath), 1);
        const QByteArray err = readAll(errPath);
        EXPECT_TRUE(err.contains("TxtSaveFile: argument " + QByteArray::number(row.refused) + " is not UTF-8 text"))
            << err.constData();
        EXPECT_TRUE(err.contains("nothing was run")) << err.constData();
    }
    EXPECT_EQ(folderListing(out), QByteArray());

    // Standard input: each refused line answers with its empty line and the
    // lines after it still run; a UTF-8 name names its file byte for byte.
    const RunResult lines = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(),
                                       "TxtSaveFile\t" + first + "\tone\n" + "TxtSaveFile\t" + second + "\ttwo\n" +
                                           "TxtSaveFile\t" + utf8Path + "\tthree\n" + "GetFileName\t" + utf8Path + "\n");
    EXPECT_EQ(lines.exitCode, 1);
    EXPECT_EQ(lines.out, "\n\n\n" + QStringLiteral("中文.txt").toUtf8() + "\n");
    EXPECT_EQ(lines.err.count("is not UTF-8 text"), 2) << lines.err.constData();
    EXPECT_EQ(folderListing(out), QStringLiteral("中文.txt").toUtf8() + "=three\r\n\n");
}

// A NUL byte in a line of standard input used to cut the path at it: the
// call wrote "report" where "report\0.txt" was asked for, and answered as if
// all were well. Such an argument is refused like one that is not UTF-8.
TEST(Qdxcall, AnArgumentWithANulByteIsRefusedBeforeTheProcedureRuns) {
    TestHome home;
    const QString out = home.path(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    const QByteArray dir = QFile::encodeName(out) + '/';
    const QByteArray nulPath = dir + QByteArray("report\0.txt", 11);
    const RunResult lines = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(),
                                       "TxtSaveFile\t" + nulPath + "\thello\n" +
                                           "TxtSaveFile\t" + dir + "note.txt\t" + QByteArray("a\0b", 3) + "\n" +
                                           "GetFileName\t" + dir + "report.txt\n");
    EXPECT_EQ(lines.exitCode, 1);
    EXPECT_EQ(lines.out, QByteArray("\n\nreport.txt\n"));
    EXPECT_TRUE(lines.err.contains("TxtSaveFile: argument 1 holds a NUL byte: ")) << lines.err.constData();
    EXPECT_TRUE(lines.err.contains("report\\x00.txt")) << lines.err.constData();
    EXPECT_TRUE(lines.err.contains("TxtSaveFile: argument 2 holds a NUL byte: a\\x00b")) << lines.err.constData();
    EXPECT_EQ(lines.err.count("nothing was run"), 2) << lines.err.constData();
    EXPECT_FALSE(lines.err.contains("Broken filename")) << lines.err.constData();
    EXPECT_EQ(folderListing(out), QByteArray());
}

// A tab inside a path split it into two arguments, and the procedure took
// what it takes and the rest was dropped: "/x/report<TAB>2.txt" wrote
// "2.txt" over /x/report, exit 0, nothing said. A call given more arguments
// than its procedure takes is refused like one holding a NUL byte, on the
// command line and in a line of standard input alike.
TEST(Qdxcall, MoreArgumentsThanTheProcedureTakesAreRefused) {
    TestHome home;
    const QString report = home.write(QStringLiteral("out/report"), "kept");
    const QString log = home.path(QStringLiteral("out/own.log"));
    const QByteArray r = QFile::encodeName(report);
    struct Row {
        const char* name;
        QByteArray line;   // the call, its words separated by tabs
        int exit;
        QByteArray out;
        const char* refusal;   // on standard error, nullptr when it runs
    } rows[] = {
        {"a tab inside a path", "TxtSaveFile\t" + r + "\t2.txt\thello", 1, "\n",
         "qdxcall: TxtSaveFile: 3 arguments given, it takes at most 2 (path text); nothing was run\n"},
        {"an empty word after the last", "GetFileName\tC:/X/Y.TXT\t", 1, "\n",
         "qdxcall: GetFileName: 2 arguments given, it takes at most 1 (path); nothing was run\n"},
        {"as many as it takes", "GetFileName\tC:/X/Y.TXT", 0, "Y.TXT\n", nullptr},
        {"every optional one", "WriteLog\thello\t" + QFile::encodeName(log), 0, "\n", nullptr},
        {"any number", "LongsToHex\t1\t2\t3\t4\t5\t6\t7\t8\t9", 0, {}, nullptr},
    };
    for (const Row& row : rows) {
        for (const bool lineMode : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (lineMode ? " (qdxcall -)" : " (command line)"));
            QStringList args;
            for (const QByteArray& w : row.line.split('\t')) args.append(QString::fromUtf8(w));
            const RunResult got = lineMode ? runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(), row.line + "\n")
                                           : runProgram(QStringLiteral("qdxcall"), args, home.env());
            EXPECT_EQ(got.exitCode, row.exit) << got.err.constData();
            if (!row.out.isNull()) EXPECT_EQ(got.out, row.out);
            if (row.refusal) EXPECT_EQ(got.err, QByteArray(row.refusal));
            EXPECT_EQ(readAll(report), QByteArray("kept"));
            EXPECT_FALSE(QFile::exists(home.path(QStringLiteral("out/report\t2.txt"))));
        }
    }
    EXPECT_TRUE(readAll(log).contains("hello"));

    // A refused line answers with its empty line; the lines after it run.
    const RunResult lines = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(),
                                       "TxtSaveFile\t" + r + "\t2.txt\thello\nGetFileName\tC:/X/Y.TXT\n");
    EXPECT_EQ(lines.exitCode, 1);
    EXPECT_EQ(lines.out, QByteArray("\nY.TXT\n"));
}

