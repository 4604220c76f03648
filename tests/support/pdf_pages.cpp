/*
 * Runs poppler's command-line tools through QProcess to turn a PDF file into its text and its page
 * images, and reads a PDF's own bytes for its page boxes and drawing operators. runTool is the one
 * launcher: readPdfPages calls it twice and then collects the PNG files that pdftoppm wrote.
 * pdfDrawing starts no tool; it inflates each stream with zlib and keeps lines only from page
 * contents.
 */
#include "support/pdf_pages.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <zlib.h>

namespace qdxtest {

RunResult runTool(const QString& tool, const QStringList& args) {
    QProcess p;
    // A tool missing from the PATH gives an empty program path, so start fails and waitForStarted
    // returns false.
    p.start(QStandardPaths::findExecutable(tool), args);
    RunResult r;
    // A start past 10 s or a run past 60 s returns r as it was made, with out and err empty.
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000)) return r;
    // A crash gives -1, because exitCode means nothing after an abnormal exit.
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
    // The trailing "-" sends the text to standard output, so it comes back in t.out and no text
    // file is written.
    const RunResult t = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_EQ(t.exitCode, 0) << t.err.constData();
    r.text = t.out;
    // pdftoppm names each page after this stem, e.g. a.pdf gives a.pdf.page-1.png, so the images
    // land beside the PDF.
    const QString stem = pdf + QStringLiteral(".page");
    const RunResult p = runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"), pdf, stem});
    EXPECT_EQ(p.exitCode, 0) << p.err.constData();
    const QFileInfo info(stem);
    // The images are matched by the stem's file name plus "-*.png" and ordered by name as text.
    for (const QString& name : QDir(info.path()).entryList({info.fileName() + QStringLiteral("-*.png")}, QDir::Files, QDir::Name))
        r.pages.append(readAll(info.path() + QLatin1Char('/') + name));
    return r;
}

QList<QByteArray> pdfDrawing(const QByteArray& pdf) {
    QList<QByteArray> out;
    static const QByteArray kBox("/MediaBox ["), kContent("/GSa gs /CSp cs /CSp CS");
    // Each box runs from "/MediaBox [" up to the next ']' and leaves the bracket out. Searching
    // again from at + 1 finds the next page's box.
    for (qsizetype at = pdf.indexOf(kBox); at >= 0; at = pdf.indexOf(kBox, at + 1)) out.append(pdf.mid(at, pdf.indexOf(']', at) - at));
    for (qsizetype at = pdf.indexOf("\nstream\n"); at >= 0; at = pdf.indexOf("\nstream\n", at + 1)) {
        // from skips the 8 bytes of "\nstream\n".
        const qsizetype from = at + 8, to = pdf.indexOf("\nendstream", from);
        if (to < 0) break;
        QByteArray content;
        int rc = Z_BUF_ERROR;
        // The inflated size is unknown, so the buffer starts at 16 times the packed length plus
        // 1024 and is quadrupled while zlib reports Z_BUF_ERROR, up to 1 << 28. For 100 packed
        // bytes it tries 2624, then 10496, and so on.
        for (qsizetype room = 16 * (to - from) + 1024; rc == Z_BUF_ERROR && room < (qsizetype(1) << 28); room *= 4) {
            content.resize(room);
            uLongf size = uLongf(room);
            rc = uncompress(reinterpret_cast<Bytef*>(content.data()), &size, reinterpret_cast<const Bytef*>(pdf.constData() + from),
                            uLong(to - from));
            // Cuts the buffer down to the length that uncompress reports it wrote.
            content.truncate(qsizetype(size));
        }
        if (rc != Z_OK || !content.startsWith(kContent)) continue;   // a font program, a map, not compressed
        for (const QByteArray& line : content.split('\n'))
            for (const char* op : {" scn", " re", " cm", " Tm", " Tj", " BDC"})
                if (line.endsWith(op) || line == "f" || line == "BT" || line == "ET" || line == "EMC") {
                    out.append(line);
                    break;
                }
    }
    return out;
}

} // namespace qdxtest
