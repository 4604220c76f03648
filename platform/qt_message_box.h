// The operator's message boxes as Qt windows (QMessageBox), the beep and the
// mouse pointer. They need Qt Widgets and nothing else of ours, so a slip
// that fails on a display loads this small windows library alone, not the
// dialogs that reach the database. The core loads it through makeQtUiHost().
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
