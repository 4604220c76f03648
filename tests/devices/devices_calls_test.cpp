/*
 * Runs qdxcall as its own process and checks what it prints and what reaches a capture printer or
 * a mapped port file. The first test passes one procedure and its arguments on the command line.
 * The other two feed a script on standard input, so a handle opened by one line can be used by
 * later lines of the same process. Each test makes its own TestHome, so port mappings and files
 * stay within that test.
 */
#include "core/cp950.h"
#include "support/capture_printer.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

using namespace qdxtest;

TEST(DevicesCalls, BuildersPrintHexAndRefuseBadArguments) {
    TestHome home;
    // 4294967362 is 2^32 + 66, so a builder that cut the mode down to 32 bits would print the
    // bytes of the first row; the row expects a refusal instead. "00" is refused because
    // LogoClearCmd takes a single character as its key.
    const struct {
        QStringList args;
        QByteArray out;
    } cases[] = {
        {{QStringLiteral("CutCmd"), QStringLiteral("66"), QStringLiteral("0")}, "1D 56 42 00\n"},
        {{QStringLiteral("QRCodeCmd"), QStringLiteral("50"), QStringLiteral("6"), QStringLiteral("49"), QStringLiteral("AB")},
         "1D 28 6B 04 00 31 41 32 00 1D 28 6B 03 00 31 43 06 1D 28 6B 03 00 31 45 31 1D 28 6B 05 00 31 50 30 41 42 1D 28 6B 03 00 31 51 30\n"},
        {{QStringLiteral("LogoClearCmd"), QStringLiteral("0")}, "1C 28 45 06 00 3C 02 30 43 4C 52\n"},
        {{QStringLiteral("URLEncode"), QStringLiteral("測:B 1")}, "%E6%B8%AC:B 1\n"},
        {{QStringLiteral("JoinBytes"), QStringLiteral("1B"), QStringLiteral("40")}, "1B 40\n"},
        {{QStringLiteral("NVGraphicsCmd"), QStringLiteral("32"), QStringLiteral("32"), QStringLiteral("1"), QStringLiteral("256")}, "\n"},
        {{QStringLiteral("CutCmd"), QStringLiteral("4294967362"), QStringLiteral("0")}, "\n"},
        {{QStringLiteral("LogoClearCmd"), QStringLiteral("00")}, "\n"},
    };
    // A refused argument still exits with code 0. The refusal shows only as an empty output line
    // and a standard-error message beginning "error ".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const RunResult r = runProgram(QStringLiteral("qdxcall"), c.args, home.env());
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, c.out);
        if (c.out == "\n") EXPECT_TRUE(r.err.startsWith("error ")) << r.err.constData();
    }
}

TEST(DevicesCalls, RawJobAndPoleDisplayAcrossCalls) {
    TestHome home;
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-calls-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    const QString pole = home.path(QStringLiteral("pole.bin"));
    home.mapPort(QStringLiteral("COM2"), pole);

    // Every line after EscP_Open and OpenPortFile uses handle 1, the handle those opens are
    // expected to return.
    const QByteArray script = "EscP_Open\t" + queue.name().toUtf8() + "\n"
                              "EscP_Text\t1\tA\n"
                              "EscP_Bytes\t1\t1B 40\n"
                              "EscP_Close\t1\n"
                              "OpenPortFile\tCOM2\n"
                              "DispCD\tCD7110\t1\t85\n"
                              "ClosePortFile\t1\n";
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(), script);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(r.out, "True\nhandle=1\nTrue\nTrue\nTrue\n1\nTrue\nTrue\n");
    ASSERT_TRUE(printer.waitForJobs(1));
    // The text and the bytes arrive as one job, in the order of their calls.
    EXPECT_EQ(printer.jobs().at(0), QByteArray("A\x1B@"));
    // The pole display gets 1B 40 and then 85 right-aligned in a ten-character field: eight blanks
    // and the two digits.
    EXPECT_EQ(readAll(pole), QByteArray("\x1B@        85"));
}

TEST(DevicesCalls, PassthroughDocumentAcrossCalls) {
    TestHome home;
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-callpass-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    const QByteArray script = "PassthroughBegin\t" + queue.name().toUtf8() + "\n"
                              "EscByte\t-\t1B 40\n"
                              "EscTextLF\t-\tAB\n"
                              "Esc_QRCode\t-\t\tx\\y\n"
                              "PassthroughEnd\t-\n"
                              "PassthroughBlock\t41 42 43\n";
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(), script);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    const QList<QByteArray> out = r.out.split('\n');
    ASSERT_GE(out.size(), 6);
    EXPECT_GT(out.at(0).toLongLong(), 0);
    EXPECT_EQ(out.at(4), "True");
    // PassthroughBlock prints its three bytes after their count, written as two bytes with the low
    // byte first (03 00).
    EXPECT_EQ(out.at(5), "03 00 41 42 43");
    ASSERT_TRUE(printer.waitForJobs(1));
    // The backslash in x\y splits the QR text into two lines, each ending in CR LF. They are
    // centred by 1B 61 01 and followed by a feed of two. The job ends with one more 1B 40, and
    // PassthroughBlock's ABC is not part of it.
    EXPECT_EQ(printer.jobs().at(0), QByteArray("\x1B@AB\n\x1B\x61\x01x\r\ny\r\n\x1B\x64\x02\x1B@"));
}
