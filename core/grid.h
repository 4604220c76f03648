// The grid control: a table of texts with fixed heading rows and columns, a
// state number per row, hidden rows and per-column settings. It is a plain
// table model, used without a display by the print forms' work grids and the
// report export, and shown by GridView where a window needs it. Rows and
// columns count from 0; the fixed rows come first.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QColor;

namespace qdx {

// Row states kept with a row.
enum GridRowState : int { RowNone = 0, RowLoaded = 9, RowAdded = 1, RowChanged = 2, RowDeleted = -1 };

// Column alignment codes: 0 to 2 and 9 left, 3 to 5 centred, 6 to 8 right.
Qt::Alignment gridAlignment(int code);

class Grid : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit Grid(QObject* parent = nullptr);

    int RowCount() const { return static_cast<int>(rows_.size()); }
    void SetRowCount(int n);
    int ColumnCount() const { return cols_; }
    void SetColumnCount(int n);
    int FixedRowCount() const { return fixedRows_; }
    void SetFixedRowCount(int n);
    int FixedColumnCount() const { return fixedCols_; }
    void SetFixedColumnCount(int n);

    // Cell separator and row end of AddRow texts (two characters, as the
    // printing control's table separators); a tab always separates cells.
    QString ItemSeparators() const { return separators_; }
    void SetItemSeparators(const QString& s) { separators_ = s.left(2); }

    // Adds the row (or rows, one per row end in the text) at the end or at
    // `position`; cells beyond the column count are dropped. Returns the index
    // of the first row added.
    int AddRow(const QString& text, int position = -1);
    // Removes the current row (nothing when there is none).
    void RemoveRow();
    void RemoveRowAt(int row);

    QString CellText(int row, int column) const;
    void SetCellText(int row, int column, const QString& text);
    QString Item(int row, int column) const { return CellText(row, column); }
    void SetItem(int row, int column, const QString& text) { SetCellText(row, column, text); }

    int CurrentRow() const { return current_; }
    void SetCurrentRow(int row);

    bool Redraw() const { return redraw_; }
    void SetRedraw(bool on);

    int RowState(int row) const;
    void SetRowState(int row, int state);
    bool RowHidden(int row) const;
    void SetRowHideValue(int row, bool hidden);

    // First row from `startRow` whose cell in `column` equals `value`; -1 when none.
    int FindRow(const QString& value, int startRow, int column) const;

    // Heading texts of the first fixed row, split at "|"; the column count
    // grows to hold them.
    void SetColumnHeadings(const QString& headings);

    int ColumnWidth(int column) const;        // twips, 0 = not set
    void SetColumnWidth(int column, int twips);
    int ColumnAlign(int column) const;
    void SetColumnAlign(int column, int code);
    bool ColumnHidden(int column) const;
    void SetColumnHidden(int column, bool hidden);
    int ColumnType(int column) const;
    void SetColumnType(int column, int type);
    QString ColumnTag(int column) const;
    void SetColumnTag(int column, const QString& tag);

    // Widths fitted to the longest cell of each column, in twips: 120 per
    // byte of the text in CP950 (a Chinese character counts two) plus a margin.
    void AutoFitColumns(int first, int last);

    // Text colour of a range (the only range property the suite sets). The
    // grid keeps a colour as a 0xAARRGGBB number so that it needs no Qt Gui;
    // the QColor forms are made where the caller has Qt Gui.
    template <class Color = QColor>
    void SetRangeTextColor(int row1, int col1, int row2, int col2, const Color& color) {
        setRangeTextRgb(row1, col1, row2, col2, color.isValid() ? std::optional<quint32>(color.rgba()) : std::nullopt);
    }
    void setRangeTextRgb(int row1, int col1, int row2, int col2, std::optional<quint32> argb);
    // Range property 7 (text colour) with a colour number as the suite writes
    // it (red + 256 * green + 65536 * blue), or a system colour number
    // (&H80000008 and the like) for the default colour; other properties are
    // ignored.
    void RangeProperty(int property, int row1, int col1, int row2, int col2, qint64 rgb);
    template <class Color = QColor>
    Color CellTextColor(int row, int column) const {
        const std::optional<quint32> argb = cellTextRgb(row, column);
        return argb ? Color::fromRgba(*argb) : Color();
    }
    // The text colour as 0xAARRGGBB; nothing for the default colour.
    std::optional<quint32> cellTextRgb(int row, int column) const;
    // Sum of the numeric values (VB Val) of a range's cells.
    double Aggregate(int row1, int col1, int row2, int col2) const;

    double FontSize() const { return fontSize_; }
    void SetFontSize(double points);

    // Every row and column as comma-separated text in CP950, CR LF after each
    // row; a cell holding a comma, a quote or a line break is quoted with its
    // quotes doubled. False (with the error number in `error`) on failure.
    bool SaveToFile(const QString& path, int flags = 3, int* error = nullptr) const;
    QString toCsvText() const;

    // Set at the start of a load (0 and ""); kept for the loaders.
    int LoadStartSetting = 0;
    QString ColumnSettingText;

    // Empties the grid: no rows, no columns, no fixed rows or columns.
    void Clear();

    // The roles a view paints with (text colour, the fixed cells' shading,
    // their bold font) are Qt Gui values: the drawing library answers them
    // through this hook as it loads. Without it the grid gives none.
    using StyleRole = QVariant (*)(const Grid& grid, int row, int column, int role);
    static void setStyleRole(StyleRole answer);
    bool isFixedCell(int row, int column) const { return row < fixedRows_ || column < fixedCols_; }

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void rowHiddenChanged(int row, bool hidden);
    void layoutSettingsChanged();

private:
    struct Row {
        QStringList cells;
        QList<std::optional<quint32>> colors;
        int state = RowNone;
        bool hidden = false;
    };
    struct Column {
        int width = 0, align = 0, type = 0;
        bool hidden = false;
        QString tag;
    };
    Row newRow() const;
    bool validCell(int row, int column) const;

    QList<Row> rows_;
    QList<Column> columns_;
    int cols_ = 0, fixedRows_ = 0, fixedCols_ = 0, current_ = -1;
    bool redraw_ = true;
    double fontSize_ = 9;
    QString separators_;
};

} // namespace qdx
