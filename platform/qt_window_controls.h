// The window controls of a Qt window: its child widgets and its actions.
#pragma once

#include "core/window_controls.h"

#include <QList>
#include <QPointer>

class QAction;
class QWidget;

namespace qdx {

class QtWindowControls : public WindowControls {
public:
    explicit QtWindowControls(QWidget* window);

    void hideControl(const QString& name) override;
    QList<MenuEntry> menuEntries() const override;
    void disableMenuEntry(qsizetype index) override;

private:
    QPointer<QWidget> window_;
    QList<QPointer<QAction>> actions_;   // as menuEntries lists them
};

} // namespace qdx
