// The window view of a Grid: a table without Qt's own headers (the grid's
// fixed rows and columns are its headings), column widths in twips, hidden
// rows and columns kept in step with the model, and the grid's two events.
#pragma once

#include "core/grid.h"

#include <QTableView>

namespace qdx {

constexpr int TwipsPerPixel = 15;

class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(Grid* grid, QWidget* parent = nullptr);
    Grid* grid() const { return grid_; }
    // Re-applies widths, hidden rows and columns and the font size.
    void applySettings();

signals:
    // A row was clicked (any row, fixed ones included).
    void Click(int row);
    // Enter (13), Space (32) or Esc (27) was pressed.
    void KeyDown(int keyCode, int shift);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Grid* grid_;
};

} // namespace qdx
