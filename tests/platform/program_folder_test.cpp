// The program folder: QDX_HOME, else the folder an installed program's
// qdx-home.conf names, else the executable's folder; DAT, LOG and BAK follow it.
#include "platform/program_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Row {
    const char* name;
    const char* home;   // QDX_HOME, nullptr for none
    const char* conf;   // qdx-home.conf beside the executable, nullptr for none
    QString expected;   // "@" stands for the executable's folder
};

} // namespace

TEST(ProgramFolder, HomeThenInstalledConfThenTheExecutablesFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray savedHome = qgetenv("QDX_HOME");
    const Row rows[] = {
        {"build tree: no qdx-home.conf", nullptr, nullptr, QStringLiteral("@")},
        {"installed", nullptr, "/var/lib/qdxprintslip/home\n", QStringLiteral("/var/lib/qdxprintslip/home")},
        {"installed, path cleaned", nullptr, "/srv/qdx//home/\r\nmore\n", QStringLiteral("/srv/qdx/home")},
        {"QDX_HOME wins over the file", "/opt/shop/prog", "/var/lib/qdxprintslip/home\n", QStringLiteral("/opt/shop/prog")},
        {"a relative path is not a program folder", nullptr, "home\n", QStringLiteral("@")},
        {"an empty file", nullptr, "", QStringLiteral("@")},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A folder of its own per row: the file is read once per folder.
        const QString exeFolder = dir.path() + QStringLiteral("/lib%1").arg(n++);
        ASSERT_TRUE(QDir().mkpath(exeFolder));
        if (row.conf) {
            QFile f(exeFolder + QStringLiteral("/qdx-home.conf"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(row.conf);
        }
        if (row.home) qputenv("QDX_HOME", row.home);
        else qunsetenv("QDX_HOME");
        qdx::setExecutablePath(exeFolder + QStringLiteral("/qdxprintslip"));
        const QString expected = row.expected == QLatin1String("@") ? exeFolder : row.expected;
        EXPECT_EQ(qdx::programFolder(), expected);
        EXPECT_EQ(qdx::bakFolder(), expected + QStringLiteral("/BAK"));
        EXPECT_EQ(qdx::datFolder(), QDir::cleanPath(expected + QStringLiteral("/../DAT")));
        EXPECT_EQ(qdx::logFolder(), QDir::cleanPath(expected + QStringLiteral("/../LOG")));
    }
    qdx::setExecutablePath(QString());
    if (savedHome.isNull()) qunsetenv("QDX_HOME");
    else qputenv("QDX_HOME", savedHome);
}
