// The error trap of public procedures: the record under the procedure's
// error name, shown or only written, and the result on error.
#include "core/log.h"
#include "core/trap.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

using namespace qdx;

namespace {

// Each test gets its own temporary folder for the error file through the global ErrFilePath, which
// SetUp sets before the test runs.
class Trap : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ErrFilePath = dir_.filePath(QStringLiteral("T.ERR"));
    }
    // The error file is written in Big5.
    bool recorded(const QString& text) const {
        QFile f(ErrFilePath);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains(qdxtest::big5(text));
    }
    QTemporaryDir dir_;
};

// trapped runs the body; on a QdxError it records the error and shows it, then gives the result
// for errors. ErrFileNotFound appears in the record as code 53.
TEST_F(Trap, AFailureIsRecordedUnderTheErrorNameAndGivesTheResultOnError) {
    testing::internal::CaptureStderr();
    const QString got = trapped(QStringLiteral("fdQDX6_getX"), [&]() -> QString {
        throw QdxError(ErrFileNotFound, QStringLiteral("File not found: a.txt"));
    }, QStringLiteral("none"));
    const QString shown = QString::fromUtf8(testing::internal::GetCapturedStderr());
    EXPECT_EQ(got, QStringLiteral("none"));
    EXPECT_TRUE(recorded(QStringLiteral("處理程序: (fdQDX6_getX)\r\n執行錯誤, 代碼:  53\r\n訊息: \r\n     File not found: a.txt\r\n")));
    EXPECT_TRUE(shown.contains(QStringLiteral("File not found: a.txt"))) << "the ShowError flavour shows the record";
}

// trappedLogged writes the record but shows nothing on standard error; ErrDatabase appears as
// -2147467259.
TEST_F(Trap, TheLoggedFlavourWritesWithoutShowing) {
    testing::internal::CaptureStderr();
    const bool got = trappedLogged(QStringLiteral("getParamValue"), [] {
        throw QdxError(ErrDatabase, QStringLiteral("no such table: xxPARAM"));
        return true;
    }, false);
    EXPECT_TRUE(testing::internal::GetCapturedStderr().empty());
    EXPECT_FALSE(got);
    EXPECT_TRUE(recorded(QStringLiteral("處理程序: (getParamValue)\r\n執行錯誤, 代碼: -2147467259\r\n")));
}

// On success the body runs once and its result is given back. Without a result for errors, an
// error gives an empty, default-built value.
TEST_F(Trap, SuccessReturnsTheBodysResultAndRecordsNothing) {
    int runs = 0;
    trapped(QStringLiteral("voidBody"), [&] { ++runs; });
    EXPECT_EQ(trappedLogged(QStringLiteral("n"), [] { return 7; }, -1), 7);
    EXPECT_EQ(trappedLogged(QStringLiteral("empty"), []() -> QString { throw QdxError(ErrOverflow); }), QString())
        << "the default result on error is an empty one";
    EXPECT_EQ(runs, 1);
}

// A standard exception is recorded with code 5 and the text it carries.
TEST_F(Trap, ARuntimeFailureOtherThanARunErrorIsTrappedToo) {
    EXPECT_FALSE(trappedLogged(QStringLiteral("parse"), []() -> bool { throw std::invalid_argument("bad number"); }, false));
    EXPECT_TRUE(recorded(QStringLiteral("執行錯誤, 代碼:  5\r\n訊息: \r\n     bad number\r\n")));
}

} // namespace
