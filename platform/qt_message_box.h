// The operator's message boxes as Qt windows (QMessageBox), the beep and the
// mouse pointer, in the windows plugin: a slip that fails on a display loads
// the plugin, which needs Qt Widgets and Qt Gui and never the database or
// CUPS. The core gets them through Windows::makeUiHost().
#pragma once

#include "core/ui.h"

namespace qdx {

class QtUiHost : public UiHost {
public:
    int messageBox(const QString& text, int style, const QString& caption) override;
    void beep() override;
    void setDefaultCursor() override;
    void setBusyCursor() override;
    void doEvents() override;
    bool hasDisplay() const override { return true; }
};

} // namespace qdx
