/*
 * Writes report rows into xlsx workbooks, either as a new file or as rows appended to an existing
 * sheet. A new workbook is written by libxlsxwriter in constant-memory mode into a temporary file
 * beside the target, which is renamed over the target only when the workbook closed without error.
 * Appending takes a folder lock on the target, copies the source into such a temporary file, and
 * opens the copy with libzip. It finds the sheet's part through workbook.xml and its
 * relationships, splices inline-string rows after the sheet's last row in the raw XML, rewrites
 * the dimension, and replaces that part. Each step reports failure as text through the optional
 * `why` pointer and returns false. Cell texts are cleaned by xlsxCellText in both paths.
 */
#include "data/xlsx_writer.h"

#include "core/safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <optional>

#include <xlsxwriter.h>
#include <zip.h>

namespace qdx {
namespace {

// `why` may be null, in which case the text is dropped.
void setWhy(QString* why, const QString& text) {
    if (why) *why = text;
}

// Runs `step`; false with its failure's text in `why` when it raises.
template <class Step>
bool reported(QString* why, Step step) {
    // Only QdxError is turned into a false result; any other exception passes on to the caller.
    try {
        step();
        return true;
    } catch (const QdxError& e) {
        // The reason goes back to the caller, who reports it.
        setWhy(why, e.description());
        return false;
    }
}

// Below 0x20 only tab, line feed and carriage return are allowed; U+FFFE and U+FFFF are refused.
// Surrogate halves pass one by one, so a pair stays whole.
bool xmlAllowed(char16_t u) { return u >= 0x20 ? (u != 0xFFFE && u != 0xFFFF) : (u == 9 || u == 10 || u == 13); }

// The safe writer's temporary file beside `target`, with the errors as
// texts.
class SiblingTemp {
public:
    explicit SiblingTemp(const QString& target) : file_(target) {}
    // Opens the safe writer's file; its path is known after this call.
    bool create(QString* why) { return reported(why, [this] { file_.open(); }); }
    QString path() const { return file_.tempPath(); }
    // Renames the finished file over the target.
    bool commit(QString* why) { return reported(why, [this] { file_.commit(); }); }

private:
    SafeFileWriter file_;
};

// ---- libzip helpers -------------------------------------------------------

struct ZipArchive {
    // An archive that was not closed is discarded on destruction, so a failed append leaves the
    // file as it was; appendInPlace sets z to null after a successful close.
    zip_t* z = nullptr;
    ~ZipArchive() {
        if (z) zip_discard(z);
    }
};

// The entry is looked up by its exact name and read whole into memory; a short read counts as
// failure.
bool readEntry(zip_t* z, const QString& name, QByteArray& out) {
    const QByteArray n = name.toUtf8();
    const zip_int64_t idx = zip_name_locate(z, n.constData(), 0);
    if (idx < 0) return false;
    zip_stat_t st;
    // The size from the stat is needed to size the buffer, so an entry without a known size is
    // treated as unreadable.
    if (zip_stat_index(z, static_cast<zip_uint64_t>(idx), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return false;
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(idx), 0);
    if (!f) return false;
    out.resize(static_cast<qsizetype>(st.size));
    const zip_int64_t got = zip_fread(f, out.data(), st.size);
    zip_fclose(f);
    return got == static_cast<zip_int64_t>(st.size);
}

// The part name of the sheet called `sheetName`, from the workbook part and
// its relationships; empty when there is no such sheet.
QString sheetPartName(zip_t* z, const QString& sheetName) {
    // The sheet's relationship id comes from workbook.xml, and its Target from the relationships
    // part of the workbook.
    QByteArray workbook, rels;
    if (!readEntry(z, QStringLiteral("xl/workbook.xml"), workbook)) return {};
    if (!readEntry(z, QStringLiteral("xl/_rels/workbook.xml.rels"), rels)) return {};
    QString relId;
    QXmlStreamReader wb(workbook);
    while (!wb.atEnd() && relId.isEmpty()) {
        if (wb.readNext() != QXmlStreamReader::StartElement || wb.name() != QLatin1String("sheet")) continue;
        const QXmlStreamAttributes attrs = wb.attributes();
        if (attrs.value(QLatin1String("name")) != sheetName) continue;
        // Any attribute with the local name "id" is taken, whatever its prefix, so the r:id of the
        // sheet element is found without resolving namespaces.
        for (const QXmlStreamAttribute& a : attrs)
            if (a.name() == QLatin1String("id")) relId = a.value().toString();
    }
    if (relId.isEmpty()) return {};
    QXmlStreamReader rr(rels);
    while (!rr.atEnd()) {
        if (rr.readNext() != QXmlStreamReader::StartElement || rr.name() != QLatin1String("Relationship")) continue;
        if (rr.attributes().value(QLatin1String("Id")) != relId) continue;
        const QString target = rr.attributes().value(QLatin1String("Target")).toString();
        // A Target starting with "/" is from the package root; otherwise it is relative to xl/, so
        // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml" and cleanPath resolves any
        // "../".
        if (target.startsWith(u'/')) return target.mid(1);
        return QDir::cleanPath(QStringLiteral("xl/") + target);
    }
    return {};
}

// Column number (from 0) of a cell reference such as "AB12"; -1 when none.
int columnOfRef(QStringView ref) {
    int col = 0;
    qsizetype i = 0;
    // Letters count in base 26 with A as 1: "AB" gives 1 then 1 × 26 + 2 = 28, and the result is
    // 27.
    for (; i < ref.size() && ref[i].isLetter(); ++i) col = col * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
    return i == 0 ? -1 : col - 1;
}

// The text only goes into element content, never into an attribute, so quotes need no escaping.
void appendEscaped(QString& out, const QString& s) {
    for (QChar c : s) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        default: out += c;
        }
    }
}

// The sheet XML with `rows` spliced in after its last row. The rest of the
// part is kept as it was, character for character.
bool appendToSheetXml(QString& xml, const SheetRows& rows, QString* why) {
    QXmlStreamReader rd(xml);
    int lastRow = 0, maxCol = -1, row = 0;
    QString prefix;
    // Offsets into `xml`: insertAt is where the new rows go, and dimStart and dimEnd bound the
    // dimension tag.
    qsizetype insertAt = -1, dimStart = -1, dimEnd = -1;
    bool selfClosed = false;
    qsizetype sheetDataEnd = -1;
    while (!rd.atEnd()) {
        const auto t = rd.readNext();
        if (t == QXmlStreamReader::StartElement) {
            const QStringView n = rd.name();
            if (n == QLatin1String("row")) {
                const QStringView r = rd.attributes().value(QLatin1String("r"));
                // A row without an r attribute is counted as one past the row before it.
                row = r.isEmpty() ? row + 1 : r.toInt();
                lastRow = std::max(lastRow, row);
            } else if (n == QLatin1String("c")) {
                // A cell without r gives -1 and leaves maxCol unchanged.
                maxCol = std::max(maxCol, columnOfRef(rd.attributes().value(QLatin1String("r"))));
            } else if (n == QLatin1String("dimension")) {
                // The reader's offset is just past the tag it has read, so the last "<" before it
                // starts the dimension tag.
                dimEnd = rd.characterOffset();
                dimStart = xml.lastIndexOf(u'<', dimEnd - 1);
            } else if (n == QLatin1String("sheetData")) {
                prefix = rd.prefix().toString();
                sheetDataEnd = rd.characterOffset();
                // A sheetData written as <sheetData/> has no closing tag to insert before.
                selfClosed = QStringView(xml).left(sheetDataEnd).trimmed().endsWith(QLatin1String("/>"));
            }
        } else if (t == QXmlStreamReader::EndElement && rd.name() == QLatin1String("sheetData")) {
            // Reading stops at the end of sheetData; the dimension element comes before sheetData
            // in a sheet part, so it has already been seen.
            insertAt = selfClosed ? sheetDataEnd : xml.lastIndexOf(QLatin1String("</"), rd.characterOffset() - 1);
            break;
        }
    }
    if (rd.hasError() || insertAt < 0) {
        setWhy(why, rd.hasError() ? rd.errorString() : QStringLiteral("the sheet has no cell data part"));
        return false;
    }
    // The sum is taken in 64 bits so a large row count cannot overflow int.
    if (lastRow + static_cast<qint64>(rows.size()) > kXlsxMaxRows) {
        setWhy(why, QStringLiteral("more rows than a sheet holds"));
        return false;
    }
    // New elements take the same namespace prefix as sheetData, so with prefix "x" a row opens as
    // "<x:row r=\"5\">" and stays in the sheet's namespace.
    const QString p = prefix.isEmpty() ? QString() : prefix + u':';
    // The cell mark-up around each text, built once.
    const QString cellOpenHead = u'<' + p + QStringLiteral("c r=\"");
    // Inline strings keep the text in the sheet itself, so the shared strings part is left
    // untouched, and xml:space="preserve" keeps leading and trailing spaces.
    const QString cellOpenTail = QStringLiteral("\" t=\"inlineStr\"><") + p + QStringLiteral("is><") + p + QStringLiteral("t xml:space=\"preserve\">");
    const QString cellClose = QStringLiteral("</") + p + QStringLiteral("t></") + p + QStringLiteral("is></") + p + QStringLiteral("c>");
    const QString rowOpen = u'<' + p + QStringLiteral("row r=\"");
    const QString rowClose = QStringLiteral("</") + p + QStringLiteral("row>");
    QStringList columnNames;
    QString added;
    added.reserve(static_cast<qsizetype>(rows.size()) * 256);
    // New rows are numbered on from the last existing one: with lastRow 10 and three rows they
    // become 11, 12 and 13.
    int r = lastRow;
    for (const QStringList& cells : rows) {
        ++r;
        const QString rn = QString::number(r);
        added += rowOpen;
        added += rn;
        added += QLatin1String("\">");
        // Cells beyond kXlsxMaxColumns are dropped.
        for (int c = 0; c < cells.size() && c < kXlsxMaxColumns; ++c) {
            const QString text = xlsxCellText(cells[c]);
            // An empty cell, also one emptied by cleaning, gets no element, but its row is still
            // written so the numbering holds.
            if (text.isEmpty()) continue;
            maxCol = std::max(maxCol, c);
            while (columnNames.size() <= c) columnNames.append(xlsxColumnName(static_cast<int>(columnNames.size())));
            added += cellOpenHead;
            added += columnNames[c];
            added += rn;
            added += cellOpenTail;
            appendEscaped(added, text);
            added += cellClose;
        }
        added += rowClose;
    }
    if (selfClosed) {
        // <sheetData/> becomes <sheetData>rows</sheetData>.
        const qsizetype slash = xml.lastIndexOf(QLatin1String("/>"), insertAt - 1);
        // The "/>" of the empty sheetData is replaced by ">", the rows and a closing tag.
        xml.replace(slash, insertAt - slash, u'>' + added + QStringLiteral("</") + p + QStringLiteral("sheetData>"));
    } else {
        xml.insert(insertAt, added);
    }
    // A dimension present in the part is rewritten to cover A1 up to the widest column and the new
    // last row, for example A1:C13.
    if (dimStart >= 0 && dimEnd > dimStart && r > 0 && maxCol >= 0) {
        const QString dim = u'<' + p + QStringLiteral("dimension ref=\"A1:") + xlsxColumnName(maxCol) + QString::number(r) +
                            QStringLiteral("\"/>");
        xml.replace(dimStart, dimEnd - dimStart, dim);
    }
    return true;
}

// Declared here because appendRowsToWorkbook, outside this namespace block, calls it before its
// definition further down.
bool appendInPlace(const QString& path, const QString& sheetName, const SheetRows& rows, QString* why);

} // namespace

QString xlsxColumnName(int column) {
    QString name;
    // Bijective base 26: column 0 gives "A", 25 gives "Z", 26 gives "AA" and 27 gives "AB", the
    // inverse of columnOfRef.
    for (int n = column + 1; n > 0; n = (n - 1) / 26) name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

QString xlsxCellText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (xmlAllowed(c.unicode())) out += c;
    if (out.size() > kXlsxMaxCellChars) {
        out.truncate(kXlsxMaxCellChars);
        // Cutting at the length limit may split a surrogate pair; its lone high half is dropped so
        // the cell ends on a whole character.
        if (out.back().isHighSurrogate()) out.chop(1);
    }
    return out;
}

bool writeNewWorkbook(const QString& path, const QString& sheetName, const SheetRows& rows, QString* why) {
    // Checked before any file is created, so a refused call leaves no temporary file behind.
    if (static_cast<qint64>(rows.size()) > kXlsxMaxRows) {
        setWhy(why, QStringLiteral("more rows than a sheet holds"));
        return false;
    }
    SiblingTemp temp(path);
    if (!temp.create(why)) return false;
    const QByteArray tempName = QFile::encodeName(temp.path());
    // Rows go out one after the other, so the constant-memory mode keeps a
    // large report from being held in memory twice; its scratch files go to
    // the target's folder rather than a /tmp that may live in memory.
    QByteArray scratch = QFile::encodeName(QFileInfo(path).absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = scratch.data();
    // The workbook is written to the temporary path; the target itself is only touched by the
    // commit.
    lxw_workbook* wb = workbook_new_opt(tempName.constData(), &options);
    if (!wb) {
        setWhy(why, QStringLiteral("cannot start the workbook"));
        return false;
    }
    const QByteArray sheet = sheetName.toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.constData());
    // A worksheet the library refuses to add is reported with its sheet-name error text.
    lxw_error failure = ws ? LXW_NO_ERROR : LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED;
    for (size_t r = 0; ws && failure == LXW_NO_ERROR && r < rows.size(); ++r) {
        const QStringList& cells = rows[r];
        for (int c = 0; c < cells.size() && c < kXlsxMaxColumns; ++c) {
            const QByteArray text = xlsxCellText(cells[c]).toUtf8();
            if (text.isEmpty()) continue;
            // Rows and columns are passed from 0, so the first given row becomes sheet row 1.
            failure = worksheet_write_string(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), text.constData(), nullptr);
            if (failure != LXW_NO_ERROR) break;
        }
    }
    // The workbook is closed even after a failed write, and the first failure is the one reported.
    const lxw_error closed = workbook_close(wb);
    if (failure == LXW_NO_ERROR) failure = closed;
    if (failure != LXW_NO_ERROR) {
        setWhy(why, QString::fromUtf8(lxw_strerror(failure)));
        return false;
    }
    return temp.commit(why);
}

bool appendRowsToWorkbook(const QString& source, const QString& target, const QString& sheetName,
                          const SheetRows& rows, QString* why) {
    // The source is often the target itself: from its read to the rename no
    // other run may replace it, or the rows of one of them would be lost.
    std::optional<FolderLock> lock;
    // The lock is held until this function returns, that is, until after the commit.
    if (!reported(why, [&] { lock.emplace(target); })) return false;
    SiblingTemp temp(target);
    if (!temp.create(why)) return false;
    {
        QFile in(source), out(temp.path());
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            setWhy(why, in.isOpen() ? out.errorString() : in.errorString());
            return false;
        }
        while (!in.atEnd()) {
            const QByteArray block = in.read(1 << 16);
            // An empty block before the end of the source means a read failed.
            if (block.isEmpty() || out.write(block) != block.size()) {
                setWhy(why, in.error() != QFile::NoError ? in.errorString() : out.errorString());
                return false;
            }
        }
        if (!out.flush()) {
            setWhy(why, out.errorString());
            return false;
        }
    }
    // Only the copy is changed, so any failure up to the commit leaves source and target as they
    // were.
    if (!appendInPlace(temp.path(), sheetName, rows, why)) return false;
    return temp.commit(why);
}

namespace {

bool appendInPlace(const QString& path, const QString& sheetName, const SheetRows& rows, QString* why) {
    int err = 0;
    ZipArchive zip;
    // Flags 0 open an existing archive and do not create one.
    zip.z = zip_open(QFile::encodeName(path).constData(), 0, &err);
    if (!zip.z) {
        zip_error_t ze;
        // libzip gives an open failure only as a code; it is turned into text here.
        zip_error_init_with_code(&ze, err);
        setWhy(why, QString::fromUtf8(zip_error_strerror(&ze)));
        zip_error_fini(&ze);
        return false;
    }
    const QString part = sheetPartName(zip.z, sheetName);
    QByteArray bytes;
    // A sheet that exists but whose part cannot be read is reported the same way as a missing
    // sheet.
    if (part.isEmpty() || !readEntry(zip.z, part, bytes)) {
        setWhy(why, QStringLiteral("no sheet named ") + sheetName);
        return false;
    }
    QString xml = QString::fromUtf8(bytes);
    if (!appendToSheetXml(xml, rows, why)) return false;
    QByteArray updated = xml.toUtf8();
    // The buffer belongs to this function; libzip reads it when the archive
    // is closed below.
    zip_source_t* src = zip_source_buffer(zip.z, updated.constData(), static_cast<zip_uint64_t>(updated.size()), 0);
    const QByteArray partName = part.toUtf8();
    const zip_int64_t idx = zip_name_locate(zip.z, partName.constData(), 0);
    if (!src || idx < 0 || zip_file_replace(zip.z, static_cast<zip_uint64_t>(idx), src, 0) != 0) {
        // When the replacement fails the archive has not taken the source, so it is freed here.
        if (src) zip_source_free(src);
        setWhy(why, QString::fromUtf8(zip_strerror(zip.z)));
        return false;
    }
    // zip_close writes the changed archive to disk; the replaced part is read from `updated` at
    // this point.
    if (zip_close(zip.z) != 0) {
        setWhy(why, QString::fromUtf8(zip_strerror(zip.z)));
        return false;
    }
    // A successful zip_close has already freed the archive, so the destructor must not discard it.
    zip.z = nullptr;
    return true;
}

} // namespace

} // namespace qdx
