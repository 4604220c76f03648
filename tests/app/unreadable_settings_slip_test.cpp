// A per-user QDX6.ini that exists but cannot be read (another user's file of
// mode 0600, or larger than the settings store reads) is no empty store: a
// slip run on any road ends without printing, exit 3, with an error record
// naming the file, and the slip stays where it was. Its [SLIP] MaxMegabytes=1
// must not give way to the default limit.
#include "core/cp950.h"
#include "core/regular_file.h"
#include "support/capture_printer.h"
#include "support/other_user.h"
#include "support/port_capture.h"
#include "support/test_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <iostream>

using namespace qdxtest;

namespace {

enum class Unreadable { OtherUsersFile, PastTheSizeLimit };

const QByteArray kSettings = "[SLIP]\nMaxMegabytes=1\n";

QString settingsFile(const TestHome& home) { return home.config() + QStringLiteral("/qdxprintslip/QDX6.ini"); }

// Writes QDX6.ini so that the run cannot read it; the run's user.
RunAs makeUnreadable(const TestHome& home, Unreadable how) {
    const QString path = home.write(QStringLiteral("config/qdxprintslip/QDX6.ini"), kSettings);
    if (how == Unreadable::PastTheSizeLimit) {
        // Sparse: the store refuses it by its size before reading a byte.
        QFile f(path);
        EXPECT_TRUE(f.resize(qdx::kDefaultFileReadLimit + 1));
        return RunAs::Self;
    }
    // The home is the other user's; the settings file stays root's, 0600.
    EXPECT_TRUE(giveTreeToOtherUser(home.root()));
    EXPECT_TRUE(keepFromOtherUser(path));
    return RunAs::OtherUser;
}

QByteArray slipOf(qsizetype bytes) {
    QByteArray s;
    const QByteArray line = QByteArray(98, 'x') + "\r\n";
    while (s.size() < bytes) s += line;
    return s;
}

} // namespace

TEST(UnreadableSettings, ASlipRunEndsWithoutPrintingOnEveryRoad) {
    QString why;
    if (!canCapturePort(&why)) GTEST_SKIP() << why.toStdString();
    const bool otherUser = canRunAsOtherUser(&why);
    const QString otherUserWhy = why;
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-unreadable-"), printer.uri());
    ASSERT_TRUE(queue.ok());

    const struct {
        const char* road;
        const char* program;
        QString printer;
        qsizetype slipBytes;   // past the shop's 1 MB on a port
    } roads[] = {
        {"plain serial road", "qdxprintslip", QStringLiteral("COM1"), 2 * 1024 * 1024},
        {"Qt serial road", "qdxprintslip-qt", QStringLiteral("COM1"), 2 * 1024 * 1024},
        {"drawn road", "qdxprintslip-drawn", queue.name(), 300},
        {"Qt drawn road", "qdxprintslip-qt", queue.name(), 300},
    };
    const struct {
        const char* what;
        Unreadable how;
    } kinds[] = {{"another user's file", Unreadable::OtherUsersFile}, {"past the size limit", Unreadable::PastTheSizeLimit}};

    for (const auto& kind : kinds) {
        if (kind.how == Unreadable::OtherUsersFile && !otherUser) {
            std::cout << "[ NOTE ] " << kind.what << " not run: " << otherUserWhy.toStdString() << "\n";
            continue;
        }
        for (const auto& road : roads) {
            SCOPED_TRACE(std::string(kind.what) + ", " + road.road);
            TestHome home;
            const QString slip = home.write(QStringLiteral("in/A0001.txt"), slipOf(road.slipBytes));
            const QString capture = home.write(QStringLiteral("port.bin"), {});
            const RunAs who = makeUnreadable(home, kind.how);

            // The time-out is the proof that nothing waits.
            const RunResult r = runWithCapturedPort(capture, who, QString::fromLatin1(road.program), {slip, road.printer},
                                                    home.env(), 30000);
            EXPECT_EQ(r.exitCode, 3) << r.err.constData();
            EXPECT_EQ(QFileInfo(capture).size(), 0) << "nothing reaches the port";
            EXPECT_TRUE(QFile::exists(slip)) << "the slip stays";
            EXPECT_FALSE(QFile::exists(home.prog() + QStringLiteral("/BAK/A0001.txt")));
            const QString record = qdx::fromCp950(QByteArrayView(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err"))));
            EXPECT_TRUE(record.contains(settingsFile(home))) << record.toStdString();
        }
    }
    EXPECT_TRUE(queue.waitIdle());
    EXPECT_TRUE(printer.jobs().isEmpty()) << "nothing reaches the printer";
}
