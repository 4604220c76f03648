// The program folder: QDX_HOME, else the folder an installed program's
// qdx-home.conf names, else the executable's folder; DAT, LOG and BAK follow it.
#include "platform/program_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

struct Row {
    const char* name;
    const char* home;   // QDX_HOME, nullptr for none
    const char* conf;   // qdx-home.conf beside the executable, nullptr for none
    QString expected;   // "@" stands for the executable's folder, "!" for a refusal
};

// Restores QDX_HOME and the executable path when a test ends.
struct SavedHome {
    QByteArray home = qgetenv("QDX_HOME");
    QString cwd = QDir::currentPath();
    ~SavedHome() {
        qdx::setExecutablePath(QString());
        if (home.isNull()) qunsetenv("QDX_HOME");
        else qputenv("QDX_HOME", home);
        QDir::setCurrent(cwd);
    }
};

} // namespace

TEST(ProgramFolder, HomeThenInstalledConfThenTheExecutablesFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const SavedHome saved;
    const Row rows[] = {
        {"build tree: no qdx-home.conf", nullptr, nullptr, QStringLiteral("@")},
        {"installed", nullptr, "/var/lib/qdxprintslip/home\n", QStringLiteral("/var/lib/qdxprintslip/home")},
        {"installed, path cleaned", nullptr, "/srv/qdx//home/\r\nmore\n", QStringLiteral("/srv/qdx/home")},
        {"QDX_HOME wins over the file", "/opt/shop/prog", "/var/lib/qdxprintslip/home\n", QStringLiteral("/opt/shop/prog")},
        {"QDX_HOME wins over a file that cannot be used", "/opt/shop/prog", "home\n", QStringLiteral("/opt/shop/prog")},
        // A qdx-home.conf that names no folder is refused, never taken as
        // missing: the executable's folder holds no ports.ini of the shop.
        {"a relative path", nullptr, "home\n", QStringLiteral("!")},
        {"a path from the home folder", nullptr, "~/shop\n", QStringLiteral("!")},
        {"a resource path", nullptr, ":/shop\n", QStringLiteral("!")},
        {"an empty file", nullptr, "", QStringLiteral("!")},
        {"a blank first line", nullptr, "\n/srv/qdx/home\n", QStringLiteral("!")},
        {"a control character in the path", nullptr, "/srv/qdx\x01home\n", QStringLiteral("!")},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A folder of its own per row: the file is read once per folder.
        const QString exeFolder = dir.path() + QStringLiteral("/lib%1").arg(n++);
        ASSERT_TRUE(QDir().mkpath(exeFolder));
        const QString conf = exeFolder + QStringLiteral("/qdx-home.conf");
        if (row.conf) {
            QFile f(conf);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(row.conf);
        }
        if (row.home) qputenv("QDX_HOME", row.home);
        else qunsetenv("QDX_HOME");
        qdx::setExecutablePath(exeFolder + QStringLiteral("/qdxprintslip"));
        QString why;
        if (row.expected == QLatin1String("!")) {
            EXPECT_FALSE(qdx::enterProgramFolder(&why));
            EXPECT_EQ(why.toStdString(), ("Path not found (program folder " + conf + ")").toStdString());
            // Nothing can be made where it stands for the folder.
            EXPECT_EQ(qdx::programFolder(), conf);
            EXPECT_EQ(qdx::bakFolder(), conf + QStringLiteral("/BAK"));
            continue;
        }
        const QString expected = row.expected == QLatin1String("@") ? exeFolder : row.expected;
        EXPECT_EQ(qdx::programFolder(), expected);
        EXPECT_EQ(qdx::bakFolder(), expected + QStringLiteral("/BAK"));
        EXPECT_EQ(qdx::datFolder(), QDir::cleanPath(expected + QStringLiteral("/../DAT")));
        EXPECT_EQ(qdx::logFolder(), QDir::cleanPath(expected + QStringLiteral("/../LOG")));
        if (row.expected == QLatin1String("@")) {
            EXPECT_TRUE(qdx::enterProgramFolder(&why)) << why.toStdString();
        }
    }
}

// QDX_HOME that names no folder the program can enter: refused with the
// folder it names, as the slip programs refuse it.
TEST(ProgramFolder, AQdxHomeThatNamesNoFolderCannotBeEntered) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const SavedHome saved;
    QFile file(dir.path() + QStringLiteral("/afile"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QByteArray root = QFile::encodeName(dir.path());
    const struct { const char* name; QByteArray home; } rows[] = {
        {"a missing folder", root + "/missing"},
        {"a file", root + "/afile"},
        {"Big5 bytes", root + "/\xA4\xA4\xA4\xE5"},
    };
    // The Big5 folder is there: its bytes name it, the text the program
    // would make of them does not.
    ASSERT_EQ(::mkdir((root + "/\xA4\xA4\xA4\xE5").constData(), 0755), 0);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        qputenv("QDX_HOME", row.home);
        QString why;
        EXPECT_FALSE(qdx::enterProgramFolder(&why));
        EXPECT_EQ(why.toStdString(), ("Path not found (program folder " + QFile::decodeName(row.home) + ")").toStdString());
    }
    qputenv("QDX_HOME", root);
    QString why;
    EXPECT_TRUE(qdx::enterProgramFolder(&why)) << why.toStdString();
    EXPECT_EQ(QDir::currentPath(), dir.path());
}

// A program folder reached through a link: DAT and LOG are the ones beside
// its target, where "../DAT" from the program folder leads.
TEST(ProgramFolder, DatAndLogOfALinkedProgramFolderAreBesideItsTarget) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const SavedHome saved;
    const QString real = QDir(dir.path()).canonicalPath() + QStringLiteral("/real");
    ASSERT_TRUE(QDir().mkpath(real + QStringLiteral("/prog")));
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/shop")));
    const QString link = dir.path() + QStringLiteral("/shop/prog");
    ASSERT_TRUE(QFile::link(real + QStringLiteral("/prog"), link));
    qputenv("QDX_HOME", QFile::encodeName(link));
    EXPECT_EQ(qdx::programFolder(), link);
    EXPECT_EQ(qdx::bakFolder(), link + QStringLiteral("/BAK"));
    EXPECT_EQ(qdx::datFolder(), real + QStringLiteral("/DAT"));
    EXPECT_EQ(qdx::logFolder(), real + QStringLiteral("/LOG"));
    QString why;
    ASSERT_TRUE(qdx::enterProgramFolder(&why)) << why.toStdString();
    // The folder a call's relative "../DAT" reaches from there.
    EXPECT_EQ(QDir::cleanPath(QDir::currentPath() + QStringLiteral("/../DAT")), qdx::datFolder());
}
