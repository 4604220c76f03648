/*
 * Gives the core a Qt window's named child widgets and its actions; the actions are collected
 * once, at construction, so menuEntries and disableMenuEntry share one index order.
 */
#include "platform/qt_window_controls.h"

#include <QAction>
#include <QWidget>

namespace qdx {

QtWindowControls::QtWindowControls(QWidget* window) : window_(window) {
    if (!window) return;
    for (QAction* a : window->findChildren<QAction*>()) actions_.append(a);
}

void QtWindowControls::hideControl(const QString& name) {
    if (!window_) return;
    if (QWidget* w = window_->findChild<QWidget*>(name)) w->setVisible(false);
}

QList<MenuEntry> QtWindowControls::menuEntries() const {
    QList<MenuEntry> out;
    out.reserve(actions_.size());
    for (const QPointer<QAction>& a : actions_)
        out.append(a ? MenuEntry{a->objectName(), a->data().toString()} : MenuEntry{});
    return out;
}

void QtWindowControls::disableMenuEntry(qsizetype index) {
    if (index < 0 || index >= actions_.size() || !actions_[index]) return;
    actions_[index]->setEnabled(false);
}

} // namespace qdx
