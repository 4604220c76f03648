// The Qt Gui roles of a grid (core/grid.h): the text colour, the fixed cells'
// grey and their bold font. Answered from here as the drawing library loads,
// so that the grid itself needs Qt Core only.
#include "core/grid.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>

namespace qdx {
namespace {

QVariant gridStyleRole(const Grid& grid, int row, int column, int role) {
    switch (role) {
    case Qt::ForegroundRole: {
        const std::optional<quint32> argb = grid.cellTextRgb(row, column);
        return argb ? QVariant(QColor::fromRgba(*argb)) : QVariant();
    }
    case Qt::BackgroundRole:
        if (grid.isFixedCell(row, column)) return QColor(0xE0, 0xE0, 0xE0);
        return {};
    case Qt::FontRole:
        // A font needs the GUI application; without one the view is not shown.
        if (row < grid.FixedRowCount() && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    default:
        return {};
    }
}

const bool installed = (Grid::setStyleRole(&gridStyleRole), true);

} // namespace
} // namespace qdx
