// scripts/quickstart.sh end to end, with a capture printer's CUPS queue in
// place of the PDF printers: the four documents of the sample order reach
// the printer, and each drawn document shows the order.
#include "support/capture_printer.h"
#include "support/other_user.h"
#include "support/test_home.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The text dumps of the trace folder, in the order they were written.
QStringList dumps(const QString& folder) {
    QStringList texts;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    for (const QFileInfo& f : files) {
        QFile file(f.filePath());
        if (file.open(QIODevice::ReadOnly)) texts << QString::fromUtf8(file.readAll());
    }
    return texts;
}

TEST(QuickStart, PrintsTheFourDocumentsOfTheSampleOrder) {
    qdxtest::CapturePrinter printer;
    qdxtest::CupsQueue queue(QStringLiteral("qdx-quick-"), printer.uri());
    if (!queue.ok()) GTEST_SKIP() << "no CUPS queue (is cupsd running?)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BUILD_DIR"), QStringLiteral(QDX_BIN_DIR "/.."));
    env.insert(QStringLiteral("QDX_QUICKSTART_DIR"), dir.path() + QStringLiteral("/demo"));
    env.insert(QStringLiteral("QDX_QUICKSTART_PRINTER"), queue.name());
    env.insert(QStringLiteral("QDX_QUICKSTART_LABEL_PRINTER"), queue.name());
    env.remove(QStringLiteral("QDX_NOW"));   // the script's own fixed clock
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("bash"), {QStringLiteral(QDX_SOURCE_DIR "/scripts/quickstart.sh")});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    ASSERT_EQ(p.exitCode(), 0) << qPrintable(out + err);
    EXPECT_TRUE(out.contains(QStringLiteral("InitSchema, LoadSample: True True"))) << qPrintable(out);
    EXPECT_EQ(out.count(QStringLiteral(": sent to ") + queue.name()), 4) << qPrintable(out);

    // Four jobs and no more: the label's bell is off.
    EXPECT_TRUE(printer.waitForJobs(4)) << qPrintable(out);
    EXPECT_TRUE(queue.waitIdle());
    EXPECT_EQ(printer.jobs().size(), 4);

    const QStringList texts = dumps(dir.path() + QStringLiteral("/demo/trace"));
    ASSERT_EQ(texts.size(), 4) << qPrintable(out);
    struct Want {
        const char* document;
        std::vector<const char*> shows;
    };
    const Want wants[] = {
        {"order slip", {"A02-1", "點單號 - 0001", "排骨飯-大", "紅茶-大杯", "280", "[2026/03/04]"}},
        {"kitchen list", {"總單號:0001", "A02-1", "排骨飯-大|2"}},
        {"labels", {"pages=2", "紅茶大杯  $30", "數.2/2"}},
        {"guest check", {"0001 (現收)", "排骨飯-大", "340元", "34元", "374元"}},
    };
    for (int i = 0; i < 4; ++i)
        for (const char* text : wants[i].shows)
            EXPECT_TRUE(texts[i].contains(QString::fromUtf8(text))) << wants[i].document << " lacks " << text << "\n" << qPrintable(texts[i]);

    // A second run starts its demo afresh but keeps what the user put in
    // the folder since.
    const QString notes = dir.path() + QStringLiteral("/demo/notes.txt");
    writeFile(notes, "mine\n");
    QProcess again;
    again.setProcessEnvironment(env);
    again.start(QStringLiteral("bash"), {QStringLiteral(QDX_SOURCE_DIR "/scripts/quickstart.sh")});
    ASSERT_TRUE(again.waitForFinished(120000));
    EXPECT_EQ(again.exitCode(), 0) << again.readAllStandardError().constData();
    EXPECT_EQ(qdxtest::readAll(notes), QByteArray("mine\n"));
    EXPECT_EQ(dumps(dir.path() + QStringLiteral("/demo/trace")).size(), 4);
}

// Everything below `folder`, as relative path and bytes ("-> target" for
// a link, "/" for a folder).
QMap<QString, QByteArray> tree(const QString& folder) {
    QMap<QString, QByteArray> all;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        const QString rel = QDir(folder).relativeFilePath(f.filePath());
        if (f.isSymLink()) all[rel] = "-> " + QFile::encodeName(f.symLinkTarget());
        else if (f.isDir()) all[rel] = "/";
        else all[rel] = qdxtest::readAll(f.filePath());
    }
    return all;
}

// QDX_QUICKSTART_DIR naming a folder of the user's (~/Documents, say) used
// to be deleted whole, and later emptied whenever its names were all ones
// the script makes (a shop's own prog/ and DAT/, a folder of PDFs) or its
// mark was a link (the file it named was emptied). A folder is the demo's
// only when empty or marked by a regular file; anything else, or a path
// that is not a folder, is refused before anything is touched. CUPS is up
// (a queue of a capture printer is named) so that a folder taken wrongly
// would really be emptied and printed into.
TEST(QuickStart, RefusesAFolderItDidNotMake) {
    qdxtest::CapturePrinter printer;
    qdxtest::CupsQueue queue(QStringLiteral("qdx-quick-"), printer.uri());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString victim = dir.path() + QStringLiteral("/victim.txt");
    struct Row {
        const char* name;
        std::vector<std::pair<const char*, QByteArray>> files;   // below the folder; "" makes a folder
        const char* link = nullptr;                              // a link to `victim` at this name
        const char* says = "nothing in it was touched";
    } rows[] = {
        {"a folder with the user's files", {{"DAT/IDPARAM.INI", "[PARAM]\r\n"}, {"letter.txt", "keep me\n"}}},
        {"a shop's program folder", {{"prog/ports.ini", "[PORTS]\r\nCOM1=/dev/ttyS0\r\n"}, {"prog/BAK", ""},
                                     {"DAT/IDPARAM.INI", "[PARAM]\r\nGCNT=Provider=SQLite3;Data Source=QDX6.db;\r\n"},
                                     {"DAT/QDX6.db", "SQLite format 3"}}},
        {"a folder of the user's PDFs", {{"pdf/invoice.pdf", "%PDF-1.4 mine"}}},
        {"a mark that is a link", {}, ".qdxprintslip-quickstart"},
        {"a mark that is a link, beside made names", {{"pdf/invoice.pdf", "%PDF-1.4 mine"}}, ".qdxprintslip-quickstart"},
        {"a mark that is a folder", {{".qdxprintslip-quickstart", ""}, {"DAT/QDX6.db", "SQLite format 3"}}},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeFile(victim, "the user's own file\n");
        const QString demo = dir.path() + QStringLiteral("/folder-") + QString::number(++n);
        ASSERT_TRUE(QDir().mkpath(demo));
        for (const auto& [rel, bytes] : row.files) {
            const QString path = demo + QLatin1Char('/') + QLatin1String(rel);
            if (bytes.isEmpty()) {
                ASSERT_TRUE(QDir().mkpath(path));
                continue;
            }
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
            writeFile(path, bytes);
        }
        if (row.link) ASSERT_TRUE(QFile::link(victim, demo + QLatin1Char('/') + QLatin1String(row.link)));
        const QMap<QString, QByteArray> before = tree(demo);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BUILD_DIR"), QStringLiteral(QDX_BIN_DIR "/.."));
        env.insert(QStringLiteral("QDX_QUICKSTART_DIR"), demo);
        if (queue.ok()) {
            env.insert(QStringLiteral("QDX_QUICKSTART_PRINTER"), queue.name());
            env.insert(QStringLiteral("QDX_QUICKSTART_LABEL_PRINTER"), queue.name());
        }
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("bash"), {QStringLiteral(QDX_SOURCE_DIR "/scripts/quickstart.sh")});
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(p.readAllStandardError().contains(row.says));
        EXPECT_EQ(tree(demo), before);
        EXPECT_EQ(qdxtest::readAll(victim), QByteArray("the user's own file\n"));
    }

    const QString file = dir.path() + QStringLiteral("/a-file");
    writeFile(file, "keep me too\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BUILD_DIR"), QStringLiteral(QDX_BIN_DIR "/.."));
    env.insert(QStringLiteral("QDX_QUICKSTART_DIR"), file);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("bash"), {QStringLiteral(QDX_SOURCE_DIR "/scripts/quickstart.sh")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("is not a folder"));
    EXPECT_EQ(qdxtest::readAll(file), QByteArray("keep me too\n"));
}

// A folder its user may write into but not list (another user's drop
// folder, mode 0733) was taken as empty: `ls` failed, the script went on and
// replaced the other user's LOG and pdf with its own. Entries that cannot
// be read are not an empty folder: it is refused as a folder of the user's,
// and nothing in it is touched. An empty folder the user can list is still
// taken: that run goes on to the printer, here one that does not exist.
TEST(QuickStart, RefusesAFolderItCannotList) {
    QString whyNot;
    if (!qdxtest::canRunAsOtherUser(&whyNot)) GTEST_SKIP() << qPrintable(whyNot);
    qdxtest::CapturePrinter printer;
    qdxtest::CupsQueue queue(QStringLiteral("qdx-quick-"), printer.uri());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The other user reaches the folders below.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString missingPrinter = QStringLiteral("qdx-no-such-printer-%1").arg(::getpid());
    struct Row {
        const char* name;
        bool rootsFiles;    // the folder holds root's LOG and pdf
        bool othersOwn;     // the folder is the other user's (else root's)
        mode_t mode;
        const char* says;
    } rows[] = {
        {"root's drop folder holding LOG and pdf", true, false, 0733, "holds files of its own and is no earlier demo; nothing in it was touched"},
        {"root's empty drop folder", false, false, 0733, "holds files of its own and is no earlier demo; nothing in it was touched"},
        {"an empty folder of the user's own", false, true, 0700, "does not exist and could not be made"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString demo = dir.path() + QStringLiteral("/drop-") + QString::number(++n);
        ASSERT_TRUE(QDir().mkdir(demo));
        if (row.rootsFiles) {
            writeFile(demo + QStringLiteral("/LOG"), "root's log\n");
            writeFile(demo + QStringLiteral("/pdf"), "%PDF-1.4 root's\n");
        }
        const QByteArray path = QFile::encodeName(demo);
        if (row.othersOwn) ASSERT_TRUE(qdxtest::giveTreeToOtherUser(demo));
        ASSERT_EQ(::chmod(path.constData(), row.mode), 0);
        const QMap<QString, QByteArray> before = tree(demo);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BUILD_DIR"), QStringLiteral(QDX_BIN_DIR "/.."));
        env.insert(QStringLiteral("QDX_QUICKSTART_DIR"), demo);
        // A queue that takes the documents, so that a folder taken wrongly
        // would really be emptied and printed into; the user's own folder
        // names a printer that does not exist, and its run ends there.
        const QString printerName = row.othersOwn || !queue.ok() ? missingPrinter : queue.name();
        env.insert(QStringLiteral("QDX_QUICKSTART_PRINTER"), printerName);
        env.insert(QStringLiteral("QDX_QUICKSTART_LABEL_PRINTER"), printerName);
        QProcess p;
        p.setProcessEnvironment(env);
        const QStringList command =
            qdxtest::otherUserCommand({QStringLiteral("bash"), QStringLiteral(QDX_SOURCE_DIR "/scripts/quickstart.sh")});
        p.start(command.first(), command.mid(1));
        ASSERT_TRUE(p.waitForFinished(120000));
        const QByteArray err = p.readAllStandardError();
        EXPECT_EQ(p.exitCode(), 1) << err.constData();
        EXPECT_TRUE(err.contains(row.says)) << err.constData();
        EXPECT_EQ(tree(demo), before);
    }
}

} // namespace
