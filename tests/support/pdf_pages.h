// What a reader sees of a PDF file, through poppler's tools: its text
// (pdftotext -layout) and its pages rendered at 150 dpi (pdftoppm, PNG
// bytes), for tests that compare two ways of drawing one document.
#pragma once

#include "support/test_home.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qdxtest {

// A system tool found on the PATH, its output and exit code (-1 when it
// did not start or finish).
RunResult runTool(const QString& tool, const QStringList& args);

// Whether pdftotext and pdftoppm (poppler-utils) are on the PATH.
bool havePoppler();

struct PdfPages {
    QByteArray text;
    QList<QByteArray> pages;   // in page order
};

// The text and the 150-dpi pages of the PDF file `pdf`; the page images are
// written beside it (<pdf>.page-N.png). Each tool must succeed.
PdfPages readPdfPages(const QString& pdf);

// The page boxes ("/MediaBox [0 0 W H") and the drawing lines of a PDF's
// page contents (colours, boxes, matrices, fonts, glyphs, bold's hidden
// second pass), in order, leaving out the painter's own state lines that
// Qt's engine writes around them.
QList<QByteArray> pdfDrawing(const QByteArray& pdf);

} // namespace qdxtest
