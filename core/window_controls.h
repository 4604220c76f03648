// What code below the window layer may do to a window: hide a control and
// turn off menu entries, each found by its object name. The Qt layer fills it
// for a real window (platform/qt_window_controls.h), so the users-and-rights
// code needs no widget toolkit.
#pragma once

#include <QList>
#include <QString>

namespace qdx {

// One menu entry of a window: its object name and the program it starts (the
// action's data).
struct MenuEntry {
    QString name;
    QString program;
};

class WindowControls {
public:
    virtual ~WindowControls() = default;
    // Hides the child control of that object name; no such control: nothing.
    virtual void hideControl(const QString& name) = 0;
    // The window's menu entries, in a fixed order for disableMenuEntry.
    virtual QList<MenuEntry> menuEntries() const = 0;
    virtual void disableMenuEntry(qsizetype index) = 0;
};

} // namespace qdx
