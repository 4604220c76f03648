/*
 * Opens an .xlsx package with libzip, copies single parts out as bytes and parses them with
 * QXmlStreamReader. readXlsxSheet reads three parts before the sheet itself. Shared strings go
 * into a list indexed by position, workbook.xml gives the sheet names and the wanted sheet's
 * relationship id, and the relationships part maps that id to a path. The sheet part is then
 * scanned cell by cell, with shared-string indexes resolved through the list built first.
 */
#include "support/xlsx_reader.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <zip.h>

namespace qdxtest {
namespace {

// The buffer is sized from zip_stat and filled in one read; a name not in the archive, or a file
// that fails to open, gives empty bytes.
QByteArray part(zip_t* z, const QString& name) {
    const zip_int64_t idx = zip_name_locate(z, name.toUtf8().constData(), 0);
    if (idx < 0) return {};
    zip_stat_t st;
    zip_stat_index(z, static_cast<zip_uint64_t>(idx), 0, &st);
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(idx), 0);
    if (!f) return {};
    QByteArray out(static_cast<qsizetype>(st.size), '\0');
    zip_fread(f, out.data(), st.size);
    zip_fclose(f);
    return out;
}

// Text of all <t> elements below the current element, up to its end.
QString stringItem(QXmlStreamReader& rd, const QString& end) {
    // Joins every <t> in order, so text split into several runs comes back as one string;
    // readElementText consumes each </t>, so only the outer end tag can stop the loop.
    QString s;
    while (!rd.atEnd()) {
        const auto t = rd.readNext();
        if (t == QXmlStreamReader::StartElement && rd.name() == QLatin1String("t")) s += rd.readElementText();
        else if (t == QXmlStreamReader::EndElement && rd.name() == end) break;
    }
    return s;
}

// Skips the column letters and parses the rest, so "AB12" gives 12.
int rowOf(const QString& ref) {
    qsizetype i = 0;
    while (i < ref.size() && ref[i].isLetter()) ++i;
    return ref.mid(i).toInt();
}

} // namespace

QStringList XlsxSheet::row(int r) const {
    QStringList out;
    for (int c = 0; c < 16384; ++c) {
        QString col;
        // Bijective base 26: c=0 gives "A", c=25 gives "Z", and c=26 has n=27, giving "A" and then
        // a prepended "A", so "AA".
        for (int n = c + 1; n > 0; n = (n - 1) / 26) col.prepend(QChar(u'A' + (n - 1) % 26));
        const QString ref = col + QString::number(r);
        if (cells.contains(ref)) {
            while (out.size() < c) out.append(QString());
            out.append(cells[ref].text);
        } else if (c > out.size() + 64) {
            break;
        }
    }
    return out;
}

QByteArray readXlsxPart(const QString& path, const QString& name) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z) return {};
    QByteArray b = part(z, name);
    zip_discard(z);
    return b;
}

XlsxSheet readXlsxSheet(const QString& path, const QString& sheetName) {
    XlsxSheet out;
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z) {
        out.why = QStringLiteral("not a zip package");
        return out;
    }
    QStringList shared;
    {
        QXmlStreamReader rd(part(z, QStringLiteral("xl/sharedStrings.xml")));
        while (!rd.atEnd())
            if (rd.readNext() == QXmlStreamReader::StartElement && rd.name() == QLatin1String("si"))
                shared.append(stringItem(rd, QStringLiteral("si")));
    }
    QString relId;
    {
        QXmlStreamReader rd(part(z, QStringLiteral("xl/workbook.xml")));
        while (!rd.atEnd()) {
            if (rd.readNext() != QXmlStreamReader::StartElement || rd.name() != QLatin1String("sheet")) continue;
            const QString name = rd.attributes().value(QLatin1String("name")).toString();
            out.sheetNames.append(name);
            if (name == sheetName)
                for (const auto& a : rd.attributes())
                    if (a.name() == QLatin1String("id")) relId = a.value().toString();
        }
    }
    QString target;
    {
        QXmlStreamReader rd(part(z, QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!rd.atEnd())
            if (rd.readNext() == QXmlStreamReader::StartElement && rd.attributes().value(QLatin1String("Id")) == relId)
                target = rd.attributes().value(QLatin1String("Target")).toString();
    }
    // Both are checked because, with an empty relId, the loop above could match an element that
    // has no Id attribute.
    if (relId.isEmpty() || target.isEmpty()) {
        out.why = QStringLiteral("no sheet ") + sheetName;
        zip_discard(z);
        return out;
    }
    // Targets are relative to xl/ unless they start with a slash; "worksheets/sheet1.xml" becomes
    // "xl/worksheets/sheet1.xml".
    const QString partName = target.startsWith(u'/') ? target.mid(1) : QDir::cleanPath(QStringLiteral("xl/") + target);
    QXmlStreamReader rd(part(z, partName));
    // The reader holds its own byte array, so the archive can be closed before parsing.
    zip_discard(z);
    while (!rd.atEnd()) {
        const auto t = rd.readNext();
        if (t != QXmlStreamReader::StartElement) continue;
        if (rd.name() == QLatin1String("dimension")) out.dimension = rd.attributes().value(QLatin1String("ref")).toString();
        if (rd.name() == QLatin1String("row")) out.lastRow = std::max(out.lastRow, rd.attributes().value(QLatin1String("r")).toInt());
        if (rd.name() != QLatin1String("c")) continue;
        const QString ref = rd.attributes().value(QLatin1String("r")).toString();
        XlsxCell cell;
        cell.type = rd.attributes().value(QLatin1String("t")).toString();
        while (!rd.atEnd()) {
            const auto u = rd.readNext();
            if (u == QXmlStreamReader::EndElement && rd.name() == QLatin1String("c")) break;
            if (u != QXmlStreamReader::StartElement) continue;
            // A formula cell still takes its text from <v>.
            if (rd.name() == QLatin1String("f")) cell.formula = true;
            else if (rd.name() == QLatin1String("is")) cell.text = stringItem(rd, QStringLiteral("is"));
            else if (rd.name() == QLatin1String("v")) {
                const QString v = rd.readElementText();
                // An index outside the list yields an empty string.
                cell.text = cell.type == QLatin1String("s") ? shared.value(v.toInt()) : v;
            }
        }
        out.cells.insert(ref, cell);
        out.lastRow = std::max(out.lastRow, rowOf(ref));
    }
    // ok reflects only XML errors in the sheet part.
    out.ok = !rd.hasError();
    if (rd.hasError()) out.why = rd.errorString();
    return out;
}

} // namespace qdxtest
