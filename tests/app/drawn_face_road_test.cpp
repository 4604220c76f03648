// The program's drawn road leaves what it learnt of the faces for the plain
// slip program once a slip has printed; a slip that did not print and a
// library call leave nothing.
#include "core/cp950.h"
#include "platform/lean/drawn_face_cache_file.h"
#include "support/layout_kit.h"
#include "support/test_home.h"

#include <QFile>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace qdx;
using namespace qdxtest;

namespace {

// The tags set the style of the lines after them: <X2> draws the order line at size 18, <RESET>
// returns to 13, and <BOLD> makes the last line bold 13, which are the three styles the first test
// looks up.
const QString kSlip = QStringLiteral("<X2>\r\n點單號 - 0007\r\n<RESET>\r\n牛肉麵 x2   240\r\n<BOLD>\r\n外帶\r\n");

std::string programVersion() {
    const RunResult r = runProgram(QStringLiteral("qdxprintslip"), {QStringLiteral("--version")}, TestHome().env());
    // Takes the second space-separated word of the trimmed --version output, so the cache is
    // opened under the version the program under test reports.
    return QString::fromUtf8(r.out).trimmed().section(QLatin1Char(' '), 1).toStdString();
}

std::string cacheFile(const TestHome& home) { return (home.cache() + QStringLiteral("/qdxprintslip/drawn-faces")).toStdString(); }

// The cache as the plain program would open it in the environment the
// slip program ran in.
std::unique_ptr<lean::DrawnFaceCache> openAsRun(const TestHome& home) {
    const QProcessEnvironment run = home.env();
    std::vector<lean::EnvValue> env = lean::currentFontEnvironment();
    // Each font variable's set flag and value come from the run's environment rather than this
    // test process's, so a variable the run lacked counts as unset here too.
    for (lean::EnvValue& e : env) {
        const QString name = QString::fromStdString(e.name);
        e.set = run.contains(name);
        e.value = run.value(name).toStdString();
    }
    return lean::openDrawnFaceCacheIn(cacheFile(home), programVersion(), env);
}

} // namespace

TEST(DrawnFaceRoad, APrintedSlipLeavesItsFacesAndCharacters) {
    LayoutKit kit;
    const QString queue = kit.printerQueue();
    const QString slip = kit.home().write(QStringLiteral("spool/A0001.txt"), big5(kSlip));
    const RunResult r = runProgram(QStringLiteral("qdxprintslip"), {slip, queue}, kit.home().env());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();

    const auto cache = openAsRun(kit.home());
    ASSERT_TRUE(cache);
    const struct {
        double size;
        bool bold;
        const char16_t* text;
    } styles[] = {{18, false, u"點單號 - 0007"}, {13, false, u"牛肉麵 x2   240"}, {13, true, u"外帶"}};
    // Every character of each drawn line, spaces and digits included, must be found in the style
    // it was drawn in.
    for (const auto& s : styles) {
        const lean::CachedStyle* style = cache->style(u"細明體", s.size, s.bold);
        ASSERT_TRUE(style) << s.size << (s.bold ? " bold" : "");
        for (char16_t c : std::u16string(s.text)) EXPECT_TRUE(style->find(c)) << int(c);
    }
    EXPECT_FALSE(cache->style(u"細明體", 18, true)) << "a style the slip never drew";
}

TEST(DrawnFaceRoad, NothingIsLeftBySlipsThatDidNotPrintOrByLibraryCalls) {
    LayoutKit kit;
    const QString queue = kit.printerQueue();
    const QString slip = kit.home().write(QStringLiteral("spool/A0001.txt"), big5(kSlip));
    const std::string file = cacheFile(kit.home());

    // The "-absent" suffix names a queue that does not exist; exit 2 means no slip printed, and so
    // no cache file may appear.
    const RunResult missing = runProgram(QStringLiteral("qdxprintslip"), {slip, queue + QStringLiteral("-absent")}, kit.home().env());
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file))) << "the printer was not there";

    const RunResult call =
        runProgram(QStringLiteral("qdxcall"), {QStringLiteral("fmQDXPrintSlip.PrintOrder"), slip, queue}, kit.home().env());
    EXPECT_EQ(call.out.trimmed(), "0") << call.err.toStdString();
    EXPECT_FALSE(QFile::exists(slip)) << "the library call printed the slip";
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file))) << "a library call leaves no cache";
}

TEST(DrawnFaceRoad, ACacheThatCannotBeWrittenChangesNothingOfTheSlip) {
    LayoutKit kit;
    const QString queue = kit.printerQueue();
    const QString slip = kit.home().write(QStringLiteral("spool/A0001.txt"), big5(kSlip));
    // The cache folder's place is taken by a file.
    const QString blocked = kit.home().write(QStringLiteral("not-a-folder"), "x");
    QProcessEnvironment env = kit.home().env();
    // XDG_CACHE_HOME points at a regular file, so no cache folder can be made beneath it;
    // printing, the log line and the one job must come out as without a cache.
    env.insert(QStringLiteral("XDG_CACHE_HOME"), blocked);
    const RunResult r = runProgram(QStringLiteral("qdxprintslip"), {slip, queue}, env);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(kit.home().prog() + QStringLiteral("/QDXPrintSlip.Err")));
    EXPECT_TRUE(kit.logText().endsWith(QStringLiteral("PrintOrder OKA0001.txt\r\n"))) << kit.logText().toStdString();
    EXPECT_EQ(kit.printedJobs(1).size(), 1);
}

// What fonts a user prints with is theirs: under umask 000 the cache
// folder, and the folders made on the way to it, are owner-only, as the
// settings folder is; one an older run left open to all is closed.
TEST(DrawnFaceRoad, TheCacheFolderIsOwnerOnlyUnderAnyUmask) {
    LayoutKit kit;
    const QString queue = kit.printerQueue();
    const struct {
        const char* cacheHome;
        bool leftOpen;
    } cases[] = {{"new-cache/user", false}, {"open-cache", true}};
    // The umask is set to 0 for the whole loop and put back when the test ends, even when an
    // ASSERT returns early.
    struct OpenUmask {
        const mode_t before = ::umask(0);
        ~OpenUmask() { ::umask(before); }
    } open;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cacheHome);
        const QString cacheHome = kit.home().path(QString::fromLatin1(c.cacheHome));
        const QString folder = cacheHome + QStringLiteral("/qdxprintslip");
        // Under umask 0, mkdir with 0777 leaves the folder fully open, as an older run could have.
        if (c.leftOpen) ASSERT_EQ(::mkdir(QFile::encodeName(cacheHome).constData(), 0777), 0);
        if (c.leftOpen) ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0777), 0);
        const QString slip = kit.home().write(QStringLiteral("spool/A0001.txt"), big5(kSlip));
        QProcessEnvironment env = kit.home().env();
        env.insert(QStringLiteral("XDG_CACHE_HOME"), cacheHome);
        const RunResult r = runProgram(QStringLiteral("qdxprintslip"), {slip, queue}, env);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const auto modeOf = [](const QString& path) {
            struct stat st {};
            // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops
            // the file type; -1 for a path stat cannot reach makes a missing folder fail the
            // comparison.
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
        };
        EXPECT_EQ(modeOf(folder), 0700);
        EXPECT_EQ(modeOf(folder + QStringLiteral("/drawn-faces")), 0600);
        // In the open case only the qdxprintslip folder is closed to 0700; the cache home above it
        // keeps 0777.
        EXPECT_EQ(modeOf(cacheHome), c.leftOpen ? 0777 : 0700) << "a folder that was there is not ours to change";
        // The new-cache level made on the way to new-cache/user must be 0700 as well.
        if (!c.leftOpen) EXPECT_EQ(modeOf(kit.home().path(QStringLiteral("new-cache"))), 0700);
    }
}
