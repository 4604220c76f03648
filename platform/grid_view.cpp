/*
 * Shows a Grid as a headerless table with whole-row single selection and no editing, and keeps
 * grid and view in step both ways. The grid's hidden-row, layout, reset and row-insert signals
 * reapply font size, column widths and hidden rows. The current row, whether chosen by keyboard or
 * mouse, is written back to the grid. Return, Enter, Space and Escape become KeyDown codes instead
 * of the table's own handling.
 */
#include "platform/grid_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace qdx {

GridView::GridView(Grid* grid, QWidget* parent) : QTableView(parent), grid_(grid) {
    setModel(grid);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(22);
    connect(grid, &Grid::rowHiddenChanged, this, [this](int row, bool hidden) { setRowHidden(row, hidden); });
    connect(grid, &Grid::layoutSettingsChanged, this, &GridView::applySettings);
    connect(grid, &QAbstractItemModel::modelReset, this, &GridView::applySettings);
    connect(grid, &QAbstractItemModel::rowsInserted, this, &GridView::applySettings);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) { grid_->SetCurrentRow(cur.row()); });
    applySettings();
}

void GridView::applySettings() {
    QFont f = font();
    f.setPointSizeF(grid_->FontSize());
    setFont(f);
    for (int c = 0; c < grid_->ColumnCount(); ++c) {
        setColumnHidden(c, grid_->ColumnHidden(c));
        // Widths are held in twips; a width of 0 or less keeps the view's own width, and integer
        // division drops any remainder.
        if (grid_->ColumnWidth(c) > 0) setColumnWidth(c, grid_->ColumnWidth(c) / TwipsPerPixel);
    }
    for (int r = 0; r < grid_->RowCount(); ++r) setRowHidden(r, grid_->RowHidden(r));
}

void GridView::keyPressEvent(QKeyEvent* event) {
    // KeyDown gets the key's character code (13, 32 or 27) and 1 when Shift is held, else 0.
    const int shift = (event->modifiers() & Qt::ShiftModifier) ? 1 : 0;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: emit KeyDown(13, shift); return;
    case Qt::Key_Space: emit KeyDown(32, shift); return;
    case Qt::Key_Escape: emit KeyDown(27, shift); return;
    default: QTableView::keyPressEvent(event);
    }
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
    // The base class runs first, so the selection is updated before the grid's row is set and
    // Click is sent; a release over empty space sends nothing.
    QTableView::mouseReleaseEvent(event);
    const QModelIndex idx = indexAt(event->position().toPoint());
    if (idx.isValid()) {
        grid_->SetCurrentRow(idx.row());
        emit Click(idx.row());
    }
}

} // namespace qdx
