/*
 * Fills grids from queries, record sets and CP950 text, changes row states, and saves grids to new
 * files. The query loaders run the statement with its bound values and then pass through loadRows,
 * loadRowInPlace or listRows. These turn each record into one tab-ended row text with rowText and
 * mark it RowLoaded; LoadScope closes the record set and turns redrawing back on however the load
 * ends. FGAddItem and FGDelItem keep a sequence column numbered over the rows not marked
 * RowDeleted. SaveFG2File and SaveFG2CSV build their text and write it only where no file exists
 * yet.
 */
#include "data/grid_loaders.h"

#include "common/dates.h"
#include "common/port_routines.h"
#include "common/strings.h"
#include "core/cp950.h"
#include "core/lean/text_lines.h"
#include "core/log.h"
#include "core/regular_file.h"
#include "core/trap.h"
#include "core/run_error.h"
#include "core/safe_file.h"
#include "core/ui.h"
#include "data/connection.h"
#include "data/local_msg.h"
#include "data/table_csv.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace qdx {

namespace {

// Puts the statement into the trap name after a CR LF and "pvSQL:", so the error record shows
// which query failed.
QString sqlTrapText(const char* name, const QString& sql) {
    return QString::fromLatin1(name) + QStringLiteral("\r\npvSQL:") + sql;
}

// Redrawing off for the life of a load, back on on every way out; the record
// set is closed with it.
struct LoadScope {
    Grid& grid;
    // Left null until the loader points it at the record set; while null, the destructor only
    // restores redrawing.
    RecordSet* rs = nullptr;
    explicit LoadScope(Grid& g) : grid(g) {}
    ~LoadScope() {
        if (rs) rs->close();
        grid.SetRedraw(true);
    }
};

bool isDateType(int type) { return type == FieldDate || type == FieldDbDate || type == FieldTimeStamp; }

// One record as a row text: every field and a tab after it. With
// `dateDisplay`, dates go through the display format except the file and
// update stamps.
QString rowText(const RecordSet& rs, const QList<int>& types, bool dateDisplay) {
    QString text;
    for (int i = 0; i < rs.fieldCount(); ++i) {
        const QVariant v = rs.value(i);
        const QString name = rs.fieldName(i);
        // types.value(i) gives 0 for a column past the list, which is no date type, so that column
        // is written as plain text.
        if (dateDisplay && !v.isNull() && isDateType(types.value(i)) &&
            name.compare(QLatin1String("FileDate"), Qt::CaseInsensitive) != 0 &&
            name.compare(QLatin1String("UpdDate"), Qt::CaseInsensitive) != 0)
            text += DBDateDisp(v);
        else
            text += RecordSet::textOf(v);
        // The last field gets a tab too: fields "1" and "A" give "1\tA\t".
        text += QLatin1Char('\t');
    }
    return text;
}

// Taken once, on the first row, because fieldTypeNo may read the current value of a text or
// untyped column.
QList<int> typesOf(const RecordSet& rs) {
    QList<int> types;
    for (int i = 0; i < rs.fieldCount(); ++i) types.append(fieldTypeNo(rs, i));
    return types;
}

// FGLoad and LoadFG share one road; LoadFG formats dates and may append.
bool loadRows(Grid& grid, const QString& sql, const QVariantList& values, bool dateDisplay, bool append,
              int* count) {
    // The query runs before the scope exists, so a failing query leaves redrawing and the rows
    // untouched.
    RecordSet rs = requireConnection().query(sql, values);
    LoadScope scope(grid);
    scope.rs = &rs;
    // Declared after the scope, so it runs first on the way out and makes row 1 current whenever
    // the grid has at least two rows.
    struct CurrentRowOnExit {
        Grid& g;
        ~CurrentRowOnExit() { if (g.RowCount() >= 2) g.SetCurrentRow(1); }
    } current{grid};
    if (dateDisplay) grid.LoadStartSetting = 0;
    grid.SetRedraw(false);
    // Without append the grid shrinks to its fixed rows first, so an empty result still clears the
    // old rows before answering false.
    if (!append) grid.SetRowCount(grid.FixedRowCount());
    if (rs.eof()) return false;
    const QList<int> types = typesOf(rs);
    grid.SetColumnCount(rs.fieldCount());
    int n = 0;
    while (!rs.eof()) {
        ++n;
        grid.AddRow(rowText(rs, types, dateDisplay));
        grid.SetRowState(grid.RowCount() - 1, RowLoaded);
        rs.moveNext();
    }
    if (count) *count = n + 1;
    return true;
}

bool loadRowInPlace(Grid& grid, const QString& sql, const QVariantList& values, bool dateDisplay, int* count) {
    // With no current row nothing runs and the answer is false.
    if (grid.CurrentRow() < 0) return false;
    RecordSet rs = requireConnection().query(sql, values);
    LoadScope scope(grid);
    scope.rs = &rs;
    grid.SetRedraw(false);
    if (rs.eof()) return false;
    const QList<int> types = typesOf(rs);
    int at = grid.CurrentRow();
    // The current row is removed only after a non-empty result is confirmed. Its place takes the
    // new rows: with current row 4 and two records, they land at 4 and 5 and row 5 becomes
    // current.
    grid.RemoveRowAt(at);
    int n = 0;
    while (!rs.eof()) {
        const int row = grid.AddRow(rowText(rs, types, dateDisplay), at);
        grid.SetRowState(row, RowLoaded);
        ++n;
        ++at;
        rs.moveNext();
    }
    if (count) *count = n;
    grid.SetCurrentRow(at - 1);
    return true;
}

// Headings, column types and rows of a record set from its current row on.
int listRows(Grid& grid, RecordSet& rs, bool adoTypes) {
    // Keeps only row 0, which takes the headings below.
    grid.SetRowCount(1);
    grid.SetColumnCount(rs.fieldCount());
    // Headings as the statement spells them, on every database.
    const QStringList headings = statementColumnNames(rs);
    for (int i = 0; i < rs.fieldCount(); ++i) {
        const int t = fieldTypeNo(rs, i);
        if (adoTypes) {
            grid.SetColumnType(i, t);
        } else {
            // Dates and date-times become 7, text 8, and everything else 12; a FieldDbDate column,
            // for one, becomes 12.
            grid.SetColumnType(i, (t == FieldDate || t == FieldTimeStamp) ? 7 : t == FieldText ? 8 : 12);
        }
        grid.SetCellText(0, i, headings.value(i));
    }
    // Cleared only with the record set's own types.
    if (adoTypes) grid.ColumnSettingText = QString();
    const QList<int> types = typesOf(rs);
    int n = 0;
    // The record set is not rewound, so a set already partly read lists only its remaining rows.
    while (!rs.eof()) {
        ++n;
        grid.AddRow(rowText(rs, types, false));
        grid.SetRowState(grid.RowCount() - 1, RowLoaded);
        rs.moveNext();
    }
    return n;
}

// Counts from row 1 and skips rows marked RowDeleted: rows 1 to 3 with row 2 deleted give 2.
int liveRowCount(const Grid& grid) {
    int n = 0;
    for (int r = 1; r < grid.RowCount(); ++r)
        if (grid.RowState(r) != RowDeleted) ++n;
    return n;
}

// Writes `bytes` to `path` when nothing is there yet (a link, dangling or
// not, counts as something) through the safe writer, so a failure leaves
// neither a half file nor a changed one.
bool writeNewFile(const QString& path, const QByteArray& bytes) {
    const QFileInfo target(path);
    if (target.exists() || target.isSymLink()) {
        // An existing target is reported to the user, and the save answers false without writing.
        MsgBox(LocalMsg(QStringLiteral("FileExist")), vbOKOnly);
        return false;
    }
    writeWholeFile(path, bytes);
    return true;
}

} // namespace

// A declared number of any width counts as 131; date and date-time types map directly.
int fieldTypeNo(const RecordSet& rs, int column) {
    switch (rs.fieldMetaType(column)) {
    case QMetaType::QDate: return FieldDate;
    case QMetaType::QDateTime: return FieldTimeStamp;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        return FieldNumeric;
    case QMetaType::QString: {
        // An empty set gives text with no value to look at.
        if (rs.eof()) return FieldText;
        const QVariant v = rs.value(column);
        // A value that is not a string here falls through to the class of the value below.
        if (v.typeId() != QMetaType::QString) break;
        // The first pattern is four digits, dash, two, dash, two. The second adds hours and
        // minutes after a space or "T", with optional seconds and a fraction. Anything else is
        // text.
        static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[ T]\\d{2}:\\d{2}(:\\d{2}(\\.\\d+)?)?$"));
        const QString s = v.toString();
        if (date.match(s).hasMatch()) return FieldDate;
        if (stamp.match(s).hasMatch()) return FieldTimeStamp;
        return FieldText;
    }
    default: break;
    }
    // A column the driver leaves untyped (SQLite expressions) takes the
    // class of its first value.
    if (!rs.eof()) {
        const QVariant v = rs.value(column);
        switch (v.typeId()) {
        case QMetaType::QString: return FieldText;
        case QMetaType::QDate: return FieldDate;
        case QMetaType::QDateTime: return FieldTimeStamp;
        // Only these three number types are recognised from a value; other ones fall through to
        // text.
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Double: return FieldNumeric;
        default: break;
        }
    }
    return FieldText;
}

// The default beep and pause go to the program's Beep and Delay, so a sink need only override the
// caption and the bar.
void StatusSink::beep() { Beep(); }
void StatusSink::delay(double seconds) { Delay(seconds); }

// Shows the text with the bar full, lets the window repaint, beeps the given number of times (none
// when zero or less), waits 0.2 seconds and empties the bar; the caption stays.
void DispElaMsg(StatusSink& panel, const QString& text, int beeps) {
    trapped(QStringLiteral("DispElaMsg"), [&] {
        panel.setCaption(text);
        panel.setFloodPercent(100);
        panel.processEvents();
        for (int i = 0; i < beeps; ++i) panel.beep();
        panel.delay(0.2);
        panel.setFloodPercent(0);
        return true;
    });
}

bool FGLoad(Grid& grid, const QString& sql, int* count) { return FGLoad(grid, sql, {}, count); }
bool FGLoad(Grid& grid, const QString& sql, const QVariantList& values, int* count) {
    // Replaces the rows with raw field text and reports the count through loadRows.
    return trapped(sqlTrapText("FGLoad", sql), [&] { return loadRows(grid, sql, values, false, false, count); });
}

bool LoadFG(Grid& grid, const QString& sql, bool append) { return LoadFG(grid, sql, {}, append); }
bool LoadFG(Grid& grid, const QString& sql, const QVariantList& values, bool append) {
    // Formats dates for display and reports no count.
    return trapped(sqlTrapText("LoadFG", sql), [&] { return loadRows(grid, sql, values, true, append, nullptr); });
}

bool FGList(Grid& grid, const QString& sql, int* count) { return FGList(grid, sql, {}, count); }
bool FGList(Grid& grid, const QString& sql, const QVariantList& values, int* count) {
    return trapped(sqlTrapText("FGList", sql), [&] {
        RecordSet rs = requireConnection().query(sql, values);
        LoadScope scope(grid);
        scope.rs = &rs;
        grid.SetRedraw(false);
        grid.LoadStartSetting = 0;
        // Read before listRows walks the set to its end.
        const bool any = !rs.eof();
        const int n = listRows(grid, rs, false);
        // With no rows the headings and column types are still set, yet the answer is false and
        // count is left as it was.
        if (!any) return false;
        if (count) *count = n;
        return true;
    });
}

// The record set belongs to the caller and is not closed here; only redrawing is restored.
bool FGLoadRST(Grid& grid, RecordSet& rs, int* count) {
    return trapped(QStringLiteral("FGLoadRST"), [&] {
        struct RedrawOn {
            Grid& g;
            ~RedrawOn() { g.SetRedraw(true); }
        } on{grid};
        if (!rs.isOpen() || rs.eof()) return false;
        grid.LoadStartSetting = 0;
        grid.SetRedraw(false);
        const int n = listRows(grid, rs, true);
        if (count) *count = n;
        return true;
    });
}

bool FGLoadRow(Grid& grid, const QString& sql, int* count) { return FGLoadRow(grid, sql, {}, count); }
bool FGLoadRow(Grid& grid, const QString& sql, const QVariantList& values, int* count) {
    // These trap names carry no statement text.
    return trapped(QStringLiteral("basADOFG_FGLoadRow"), [&] { return loadRowInPlace(grid, sql, values, false, count); });
}

bool LoadFGRow(Grid& grid, const QString& sql, int* count) { return LoadFGRow(grid, sql, {}, count); }
bool LoadFGRow(Grid& grid, const QString& sql, const QVariantList& values, int* count) {
    return trapped(QStringLiteral("basADOFG_LoadFGRow"), [&] { return loadRowInPlace(grid, sql, values, true, count); });
}

bool LoadFG_CSV(const QString& path, Grid& grid, int& count) {
    return trapped(QStringLiteral("LoadFG_CSV"), [&] {
        grid.LoadStartSetting = 0;
        grid.SetRedraw(false);
        struct RedrawOn {
            Grid& g;
            ~RedrawOn() { g.SetRedraw(true); }
        } on{grid};
        // The old rows go before the file is read, so a file that cannot be read leaves the grid
        // emptied.
        grid.SetRowCount(grid.FixedRowCount());
        // Only a regular file within the readers' limit, split by the one
        // line reader.
        const QByteArray bytes = readRegularFileOrThrow(path);
        int n = 0;
        forEachTextLine(std::string_view(bytes.constData(), size_t(bytes.size())), [&](const TextLine& line) {
            QString row = fromCp950(QByteArrayView(line.text.data(), qsizetype(line.text.size())));
            // The column count comes from the first line only: "a,b,c" gives 3, and later lines
            // with more commas do not widen the grid.
            if (n == 0) grid.SetColumnCount(int(row.count(QLatin1Char(','))) + 1);
            // Each comma becomes a cell break, so a quoted "x,y" spans two cells.
            row.replace(QLatin1Char(','), QLatin1Char('\t'));
            grid.AddRow(row);
            ++n;
        });
        // Every line added is counted, the first one included.
        count = n;
        return true;
    });
}

void FGAddItem(Grid& grid, int seqColumn) {
    trapped(QStringLiteral("FGAddItem"), [&] {
        struct LastRowCurrent {
            Grid& g;
            // The new last row becomes current on every way out.
            ~LastRowCurrent() { g.SetCurrentRow(g.RowCount() - 1); }
        } last{grid};
        // Taken before the row is added: with three live rows the new number is "4".
        const QString number = QString::number(liveRowCount(grid) + 1);
        QString text;
        // A negative seqColumn puts "-1" in the first cell instead of a number.
        if (seqColumn < 0)
            text = QStringLiteral("-1\t");
        else
            text = QString(seqColumn, QLatin1Char('\t')) + number + QLatin1Char('\t');
        grid.AddRow(text);
        grid.SetRowState(grid.RowCount() - 1, RowAdded);
        return true;
    });
}

void FGDelItem(Grid& grid, int seqColumn) {
    trapped(QStringLiteral("FGDelItem"), [&] {
        // A grid with only row 0 has nothing to delete.
        if (grid.RowCount() <= 1) return false;
        const int marked = grid.CurrentRow();
        bool removed = false;
        switch (grid.RowState(marked)) {
        // A row never saved is removed outright; loaded or changed rows are kept, marked
        // RowDeleted and hidden, so a later save can delete them.
        case RowAdded:
            grid.RemoveRowAt(marked);
            removed = true;
            break;
        case RowLoaded:
        case RowChanged:
            grid.SetRowState(marked, RowDeleted);
            grid.SetRowHideValue(marked, true);
            break;
        case RowDeleted:
            MsgText = QStringLiteral("ErrorFGDelItem");
            MsgBox(MsgText, vbQuestion);
            return false;
        // Any other state removes nothing, yet the renumbering below still runs.
        default: break;
        }
        grid.SetRedraw(false);
        struct RedrawOn {
            Grid& g;
            ~RedrawOn() { g.SetRedraw(true); }
        } on{grid};
        // Without a sequence column the current row is left where it was.
        if (seqColumn < 0) return true;
        int number = 0;
        // Live rows are numbered from 1 in order; a loaded row whose number changes becomes
        // RowChanged, while added rows keep RowAdded.
        for (int r = 1; r < grid.RowCount(); ++r) {
            if (grid.RowState(r) == RowDeleted) continue;
            const QString want = QString::number(++number);
            if (grid.CellText(r, seqColumn) != want) {
                grid.SetCellText(r, seqColumn, want);
                if (grid.RowState(r) == RowLoaded) grid.SetRowState(r, RowChanged);
            }
        }
        // Moves to the first live row at or below the marked one, else to the nearest above it;
        // with no live row left, row 0 becomes current.
        if (!removed) {
            int next = 0;
            for (int r = marked; r < grid.RowCount() && !next; ++r)
                if (grid.RowState(r) != RowDeleted) next = r;
            for (int r = marked; r >= 1 && !next; --r)
                if (grid.RowState(r) != RowDeleted) next = r;
            grid.SetCurrentRow(next);
        }
        return true;
    });
}

bool SaveFG2File(Grid& grid, const QString& path) {
    return trapped(QStringLiteral("SaveFG2File"), [&] {
        // Writes every row, row 0 and rows marked RowDeleted included, with cells tab-joined and
        // CR LF after each.
        if (grid.RowCount() < 1) return false;
        QString text;
        for (int r = 0; r < grid.RowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid.ColumnCount(); ++c) cells.append(grid.CellText(r, c));
            text += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
        }
        return writeNewFile(path, toCp950(text).raw());
    });
}

bool SaveFG2CSV(Grid& grid, const QString& path) {
    return trapped(QStringLiteral("SaveFG2CSV"), [&] {
        if (grid.RowCount() < 1) return false;
        // Drops the first column only when its heading reads exactly "RNo".
        const int first = grid.CellText(0, 0) == QLatin1String("RNo") ? 1 : 0;
        QString text;
        QStringList heads;
        for (int c = first; c < grid.ColumnCount(); ++c) heads.append(grid.CellText(0, c));
        text += heads.join(QLatin1Char(',')) + QStringLiteral("\r\n");
        for (int r = 1; r < grid.RowCount(); ++r) {
            QStringList cells;
            for (int c = first; c < grid.ColumnCount(); ++c) {
                const int t = grid.ColumnType(c);
                const QString cell = grid.CellText(r, c);
                // Only columns typed 8, 30 or 31 go through QuotVar; all others, and the headings,
                // are written as they stand.
                cells.append((t == 8 || t == 30 || t == 31) ? QuotVar(cell) : cell);
            }
            text += cells.join(QLatin1Char(',')) + QStringLiteral("\r\n");
        }
        return writeNewFile(path, toCp950(text).raw());
    });
}

} // namespace qdx
