// scripts/quickstart.sh end to end, with a capture printer's CUPS queue in
// place of the PDF printers: the four documents of the sample order reach
// the printer, and each drawn document shows the order.
#include "support/capture_printer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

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
}

} // namespace
