#include "support/pdf_pages.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace qdxtest {

RunResult runTool(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(tool), args);
    RunResult r;
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000)) return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

bool havePoppler() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

PdfPages readPdfPages(const QString& pdf) {
    PdfPages r;
    const RunResult t = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_EQ(t.exitCode, 0) << t.err.constData();
    r.text = t.out;
    const QString stem = pdf + QStringLiteral(".page");
    const RunResult p = runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"), pdf, stem});
    EXPECT_EQ(p.exitCode, 0) << p.err.constData();
    const QFileInfo info(stem);
    for (const QString& name : QDir(info.path()).entryList({info.fileName() + QStringLiteral("-*.png")}, QDir::Files, QDir::Name))
        r.pages.append(readAll(info.path() + QLatin1Char('/') + name));
    return r;
}

} // namespace qdxtest
