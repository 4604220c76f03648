// Reads an .xlsx package back for the export tests: the sheet names in
// order and every cell of one sheet with its type and text (shared and
// inline strings resolved), straight from the package's XML.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace qdxtest {

struct XlsxCell {
    QString type;      // the cell's t attribute ("s", "inlineStr", "str", "" for a number)
    QString text;      // the string, or the <v> value
    bool formula = false;
};

struct XlsxSheet {
    bool ok = false;
    QString why;
    QStringList sheetNames;
    QMap<QString, XlsxCell> cells;   // by reference ("A1")
    QString dimension;
    int lastRow = 0;
    // Texts of one row from column A to the last cell of the row.
    QStringList row(int r) const;
};

XlsxSheet readXlsxSheet(const QString& path, const QString& sheetName);
// The raw bytes of one part of the package (empty when missing).
QByteArray readXlsxPart(const QString& path, const QString& part);

} // namespace qdxtest
