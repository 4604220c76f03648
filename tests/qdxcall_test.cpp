// qdxcall: results, by-reference values, the line mode and unknown names.
#include "core/calls.h"
#include "core/run_error.h"
#include "support/test_home.h"

#include <limits>

#include <gtest/gtest.h>

using namespace qdxtest;

// Each row runs qdxcall as its own process, with the routine name and its arguments on the command
// line, and expects exit code 0 and exactly this stdout; stderr is shown only when the exit code
// is wrong.
TEST(Qdxcall, ResultsAndByReferenceValues) {
    TestHome home;
    // The file is written in Big5, so TxtLoadFile must decode it before its text reaches stdout as
    // UTF-8.
    const QString f = home.write(QStringLiteral("t.txt"), big5(QStringLiteral("中文")));
    // TxtLoadFile prints an empty result line first, then its by-reference value as a name=value
    // line.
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

// With "-" the calls come from stdin, one per line, as a tab-separated name and arguments. An
// unknown name prints nothing and is named on stderr, but the lines after it still run, and the
// run ends with exit code 2.
TEST(Qdxcall, LineModeAndUnknownNames) {
    TestHome home;
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(),
                                   "GetFileName\tC:/X/Y.TXT\nNoSuchRoutine\tx\nGetFileExt\tA.B\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, QByteArray("Y.TXT\nB\n"));
    EXPECT_TRUE(r.err.contains("NoSuchRoutine"));

    // An unknown name given on the command line also exits with 2 and leaves stdout empty.
    const RunResult unknown = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("NoSuchRoutine")}, home.env());
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.out.isEmpty());
}

// integer(0, 5) cuts the fraction toward zero, so -12.9 gives -12. It reads only the leading
// digits ("7abc" gives 7), gives 0 for text with no digits, and gives the default 5 only for empty
// text. Values beyond qint64 are held at its limits.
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

// whole() accepts exactly the int range, and an empty argument gives its default. Anything outside
// that range throws QdxError number 6, where integer() would have held it at the limit.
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
    // In line mode the refused AlignLeft prints an empty line and reports "error 6: Overflow" on
    // stderr. The next AlignLeft still pads "ab" to width 4. The unknown name on the last line
    // sets the exit code to 2.
    TestHome home;
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(),
                                   "AlignLeft\tab\t-2147483649\nAlignLeft\tab\t4\nNoSuchRoutine\n");
    EXPECT_EQ(r.exitCode, 2) << "an unknown name outweighs the refused argument";
    EXPECT_EQ(r.out, QByteArray("\nab  \n")) << "the refused call prints an empty line, the script goes on";
    EXPECT_TRUE(r.err.contains("AlignLeft: error 6: Overflow")) << r.err.constData();
    // In single-call mode an argument past the int range (4294967299) ends the run with exit code
    // 1.
    const RunResult one = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("ZeroFill"), QStringLiteral("7"), QStringLiteral("4294967299")}, home.env());
    EXPECT_EQ(one.exitCode, 1);
}
