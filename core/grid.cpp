/*
 * Grid is a table model of text cells. Each row also holds an optional text colour per cell, a
 * state and a hidden flag. Each column holds a width, an alignment code, a type, a tag and a
 * hidden flag. A current row index is kept, -1 for none. Row and column changes go through the
 * model's reset, insert and remove notifications, and cell edits emit dataChanged, so attached
 * views stay in step. Width, fixed-count, column-hiding and font changes emit
 * layoutSettingsChanged. Style roles come from one callback shared by every Grid. The table can be
 * saved as CSV in CP950.
 */
#include "core/grid.h"

#include "core/cp950.h"
#include "core/run_error.h"
#include "core/safe_file.h"
#include "core/val.h"

#include <algorithm>
#include <cerrno>

namespace qdx {

// Codes 3 to 5 centre the text and 6 to 8 right-align it. Any other code, negative included,
// aligns left; text is always centred vertically.
Qt::Alignment gridAlignment(int code) {
    if (code >= 3 && code <= 5) return Qt::AlignHCenter | Qt::AlignVCenter;
    if (code >= 6 && code <= 8) return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

Grid::Grid(QObject* parent) : QAbstractTableModel(parent) {}

// Every row's cells and colors have exactly cols_ entries; validCell and the column loops rely on
// this.
Grid::Row Grid::newRow() const {
    Row r;
    r.cells.resize(cols_);
    r.colors.resize(cols_);
    return r;
}

bool Grid::validCell(int row, int column) const {
    return row >= 0 && row < RowCount() && column >= 0 && column < cols_;
}

// A negative count acts as 0. Rows are dropped from or added at the end, and the current row is
// clamped, so a count of 0 leaves it at -1.
void Grid::SetRowCount(int n) {
    n = std::max(0, n);
    beginResetModel();
    while (RowCount() > n) rows_.removeLast();
    while (RowCount() < n) rows_.append(newRow());
    if (current_ >= n) current_ = n - 1;
    endResetModel();
}

// Resizes each row and the column settings together to keep every length equal to cols_. Fixed
// columns are lowered when the count falls below them.
void Grid::SetColumnCount(int n) {
    n = std::max(0, n);
    beginResetModel();
    cols_ = n;
    columns_.resize(n);
    for (Row& r : rows_) {
        r.cells.resize(n);
        r.colors.resize(n);
    }
    fixedCols_ = std::min(fixedCols_, n);
    endResetModel();
}

// Raising the fixed count above the row count adds empty rows through SetRowCount, which resets
// the model.
void Grid::SetFixedRowCount(int n) {
    fixedRows_ = std::max(0, n);
    if (RowCount() < fixedRows_) SetRowCount(fixedRows_);
    emit layoutSettingsChanged();
}

void Grid::SetFixedColumnCount(int n) {
    fixedCols_ = std::max(0, n);
    if (cols_ < fixedCols_) SetColumnCount(fixedCols_);
    emit layoutSettingsChanged();
}

// separators_ holds the cell separator (tab when unset) and then the row end (none when unset, so
// the whole text is one row). A tab always splits cells as well. Given ",;", the text "1,2;3,4;"
// gives rows [1,2] and [3,4]. Fields past cols_ are dropped, and missing cells stay empty. A
// position out of range appends, and the first new row's index is returned.
int Grid::AddRow(const QString& text, int position) {
    const QChar cellSep = separators_.size() >= 1 ? separators_.at(0) : QChar(u'\t');
    const QChar rowEnd = separators_.size() >= 2 ? separators_.at(1) : QChar();
    QStringList rowTexts = rowEnd.isNull() ? QStringList{text} : text.split(rowEnd);
    // A row end closing the text adds no empty row after it.
    if (rowTexts.size() > 1 && rowTexts.last().isEmpty()) rowTexts.removeLast();

    int at = (position < 0 || position > RowCount()) ? RowCount() : position;
    const int first = at;
    beginInsertRows(QModelIndex(), at, at + static_cast<int>(rowTexts.size()) - 1);
    for (const QString& rt : rowTexts) {
        Row r = newRow();
        qsizetype col = 0, start = 0;
        // i == rt.size() closes the last field of the row text.
        for (qsizetype i = 0; i <= rt.size() && col < cols_; ++i) {
            if (i == rt.size() || rt.at(i) == u'\t' || rt.at(i) == cellSep) {
                r.cells[col++] = rt.mid(start, i - start);
                start = i + 1;
            }
        }
        rows_.insert(at++, r);
    }
    endInsertRows();
    // Keeps the current row on the same row when rows are inserted at or before it.
    if (current_ >= first) current_ += static_cast<int>(rowTexts.size());
    return first;
}

// Only the current row, and never a fixed one; a current row of -1 removes nothing.
void Grid::RemoveRow() {
    if (current_ >= fixedRows_) RemoveRowAt(current_);
}

void Grid::RemoveRowAt(int row) {
    if (row < 0 || row >= RowCount()) return;
    beginRemoveRows(QModelIndex(), row, row);
    rows_.removeAt(row);
    endRemoveRows();
    // After the removal the current row is only clamped to the new last row.
    if (current_ >= RowCount()) current_ = RowCount() - 1;
}

// Out of range gives an empty string, while SetCellText throws error 381 instead.
QString Grid::CellText(int row, int column) const {
    return validCell(row, column) ? rows_[row].cells[column] : QString();
}

void Grid::SetCellText(int row, int column, const QString& text) {
    if (!validCell(row, column)) throw QdxError(381, QStringLiteral("Subscript out of range"));
    rows_[row].cells[column] = text;
    emit dataChanged(index(row, column), index(row, column));
}

// Any out-of-range row clears the current row to -1.
void Grid::SetCurrentRow(int row) { current_ = (row >= 0 && row < RowCount()) ? row : -1; }

// Turning redraw back on after it was off resets the model, so views reload everything changed in
// between.
void Grid::SetRedraw(bool on) {
    if (on && !redraw_) {
        redraw_ = true;
        beginResetModel();
        endResetModel();
    }
    redraw_ = on;
}

int Grid::RowState(int row) const { return (row >= 0 && row < RowCount()) ? rows_[row].state : RowNone; }

void Grid::SetRowState(int row, int state) {
    if (row >= 0 && row < RowCount()) rows_[row].state = state;
}

bool Grid::RowHidden(int row) const { return row >= 0 && row < RowCount() && rows_[row].hidden; }

// Emits rowHiddenChanged only when the flag actually changes.
void Grid::SetRowHideValue(int row, bool hidden) {
    if (row < 0 || row >= RowCount() || rows_[row].hidden == hidden) return;
    rows_[row].hidden = hidden;
    emit rowHiddenChanged(row, hidden);
}

// Exact, case-sensitive match in one column from startRow (negative is read as 0). Returns -1 when
// nothing matches or the column does not exist.
int Grid::FindRow(const QString& value, int startRow, int column) const {
    if (column < 0 || column >= cols_) return -1;
    for (int r = std::max(0, startRow); r < RowCount(); ++r)
        if (rows_[r].cells[column] == value) return r;
    return -1;
}

// Headings "No|Name" ensure at least two columns and a row 0, make row 0 fixed when no row was
// fixed, and fill its first two cells. Any further cells of row 0 keep their text.
void Grid::SetColumnHeadings(const QString& headings) {
    const QStringList h = headings.split(u'|');
    if (cols_ < h.size()) SetColumnCount(static_cast<int>(h.size()));
    if (RowCount() == 0) SetRowCount(1);
    if (fixedRows_ == 0) fixedRows_ = 1;
    for (int c = 0; c < h.size(); ++c) rows_[0].cells[c] = h[c];
    emit dataChanged(index(0, 0), index(0, cols_ - 1));
}

int Grid::ColumnWidth(int column) const { return column >= 0 && column < cols_ ? columns_[column].width : 0; }
int Grid::ColumnAlign(int column) const { return column >= 0 && column < cols_ ? columns_[column].align : 0; }
bool Grid::ColumnHidden(int column) const { return column >= 0 && column < cols_ && columns_[column].hidden; }
int Grid::ColumnType(int column) const { return column >= 0 && column < cols_ ? columns_[column].type : 0; }
QString Grid::ColumnTag(int column) const { return column >= 0 && column < cols_ ? columns_[column].tag : QString(); }

void Grid::SetColumnWidth(int column, int twips) {
    if (column < 0 || column >= cols_) return;
    columns_[column].width = std::max(0, twips);
    emit layoutSettingsChanged();
}

void Grid::SetColumnAlign(int column, int code) {
    if (column < 0 || column >= cols_) return;
    columns_[column].align = code;
    emit dataChanged(index(0, column), index(RowCount() - 1, column));
}

void Grid::SetColumnHidden(int column, bool hidden) {
    if (column < 0 || column >= cols_) return;
    columns_[column].hidden = hidden;
    emit layoutSettingsChanged();
}

void Grid::SetColumnType(int column, int type) {
    if (column >= 0 && column < cols_) columns_[column].type = type;
}

void Grid::SetColumnTag(int column, const QString& tag) {
    if (column >= 0 && column < cols_) columns_[column].tag = tag;
}

// Width is the widest cell in CP950 bytes × 120 × font size ÷ 9, plus 120, truncated. A 10-byte
// cell at 12 points gives 1600 + 120 = 1720. The range is clamped to existing columns.
void Grid::AutoFitColumns(int first, int last) {
    first = std::max(0, first);
    last = std::min(cols_ - 1, last);
    for (int c = first; c <= last; ++c) {
        qsizetype widest = 0;
        for (const Row& r : rows_) widest = std::max(widest, cp950Width(r.cells[c]));
        columns_[c].width = static_cast<int>(widest * 120 * fontSize_ / 9.0) + 120;
    }
    emit layoutSettingsChanged();
}

namespace {
// Shared by every Grid; while it is null, the style roles return an empty variant.
Grid::StyleRole styleRole = nullptr;
} // namespace

void Grid::setStyleRole(StyleRole answer) { styleRole = answer; }

// Corners may come in any order and are clamped to the table. nullopt restores the default colour.
void Grid::setRangeTextRgb(int row1, int col1, int row2, int col2, std::optional<quint32> color) {
    for (int r = std::max(0, std::min(row1, row2)); r <= std::min(RowCount() - 1, std::max(row1, row2)); ++r)
        for (int c = std::max(0, std::min(col1, col2)); c <= std::min(cols_ - 1, std::max(col1, col2)); ++c)
            rows_[r].colors[c] = color;
    emit dataChanged(index(0, 0), index(RowCount() - 1, cols_ - 1));
}

// Any property but 7 is ignored. The number keeps red in its low byte, so the bytes are swapped:
// 0x0000FF becomes 0xFFFF0000.
void Grid::RangeProperty(int property, int row1, int col1, int row2, int col2, qint64 rgb) {
    if (property != 7) return;
    // A number with the high bit of 32 set (negative as a VB Long) names a
    // system colour, such as &H80000008 for window text: the default colour.
    if (rgb < 0 || (rgb & 0x80000000)) {
        setRangeTextRgb(row1, col1, row2, col2, std::nullopt);
        return;
    }
    // As QColor(red, green, blue).rgba(): opaque.
    const quint32 argb = 0xFF000000u | quint32(rgb & 0xFF) << 16 | quint32((rgb >> 8) & 0xFF) << 8 | quint32((rgb >> 16) & 0xFF);
    setRangeTextRgb(row1, col1, row2, col2, argb);
}

std::optional<quint32> Grid::cellTextRgb(int row, int column) const {
    return validCell(row, column) ? rows_[row].colors[column] : std::nullopt;
}

// Adds Val of each cell in the clamped rectangle, with corners in any order. A rectangle wholly
// outside the table gives 0.
double Grid::Aggregate(int row1, int col1, int row2, int col2) const {
    double sum = 0;
    for (int r = std::max(0, std::min(row1, row2)); r <= std::min(RowCount() - 1, std::max(row1, row2)); ++r)
        for (int c = std::max(0, std::min(col1, col2)); c <= std::min(cols_ - 1, std::max(col1, col2)); ++c)
            sum += Val(rows_[r].cells[c]);
    return sum;
}

// A non-positive size is ignored, but the signal is still emitted.
void Grid::SetFontSize(double points) {
    if (points > 0) fontSize_ = points;
    emit layoutSettingsChanged();
}

// Every row is written, fixed ones included, each ending in CRLF. A cell with a comma, quote or
// line break is quoted with its quotes doubled: a"b becomes "a""b".
QString Grid::toCsvText() const {
    QString out;
    for (const Row& r : rows_) {
        for (int c = 0; c < cols_; ++c) {
            if (c) out += u',';
            const QString& cell = r.cells[c];
            if (cell.contains(u',') || cell.contains(u'"') || cell.contains(u'\n') || cell.contains(u'\r'))
                out += u'"' + QString(cell).replace(u'"', QStringLiteral("\"\"")) + u'"';
            else
                out += cell;
        }
        out += QStringLiteral("\r\n");
    }
    return out;
}

// flags is ignored. On a QdxError, its number goes to *error when error is given, and false is
// returned.
bool Grid::SaveToFile(const QString& path, int /*flags*/, int* error) const {
    try {
        writeWholeFile(path, toCp950(toCsvText()).raw());
        return true;
    } catch (const QdxError& e) {
        // The error number goes back to the caller; nothing is recorded here.
        if (error) *error = e.number();
    }
    return false;
}

// Separators, font size and the redraw switch keep their values.
void Grid::Clear() {
    beginResetModel();
    rows_.clear();
    columns_.clear();
    cols_ = fixedRows_ = fixedCols_ = 0;
    current_ = -1;
    endResetModel();
}

// A flat table: no index has children.
int Grid::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : RowCount(); }
int Grid::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

// Display and edit give the text, alignment comes from the column's code, and UserRole gives the
// row state.
QVariant Grid::data(const QModelIndex& idx, int role) const {
    if (!idx.isValid() || !validCell(idx.row(), idx.column())) return {};
    const Row& r = rows_[idx.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return r.cells[idx.column()];
    case Qt::ForegroundRole:
    case Qt::BackgroundRole:
    case Qt::FontRole:
        return styleRole ? styleRole(*this, idx.row(), idx.column(), role) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(gridAlignment(columns_[idx.column()].align));
    case Qt::UserRole:
        return r.state;
    default:
        return {};
    }
}

// Only the edit role is stored.
bool Grid::setData(const QModelIndex& idx, const QVariant& value, int role) {
    if (role != Qt::EditRole || !idx.isValid() || !validCell(idx.row(), idx.column())) return false;
    rows_[idx.row()].cells[idx.column()] = value.toString();
    emit dataChanged(idx, idx);
    return true;
}

// ItemIsEditable is not set, so views do not offer in-place editing.
Qt::ItemFlags Grid::flags(const QModelIndex& idx) const {
    if (!idx.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace qdx
