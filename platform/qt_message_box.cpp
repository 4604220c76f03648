#include "platform/qt_message_box.h"

#include "platform/qt_widgets_app.h"

#include <QApplication>
#include <QList>
#include <QMessageBox>

namespace qdx {

int QtUiHost::messageBox(const QString& text, int style, const QString& caption) {
    // A process that painted without the windows library has a plain
    // QGuiApplication, on which a box cannot be built: the text goes to
    // standard error as without a display.
    if (!widgetsApplication()) return makeHeadlessUiHost()->messageBox(text, style, caption);
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    // Box texts are shown as they are: a text that looks like markup is
    // not rendered.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (style & 0x70) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct B { QMessageBox::StandardButton qt; int answer; };
    QList<B> buttons;
    switch (style & 7) {
    case vbOKCancel: buttons = {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}}; break;
    case vbAbortRetryIgnore:
        buttons = {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
        break;
    case vbYesNoCancel:
        buttons = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
        break;
    case vbYesNo: buttons = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}}; break;
    case vbRetryCancel: buttons = {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}}; break;
    default: buttons = {{QMessageBox::Ok, vbOK}}; break;
    }
    for (const B& b : buttons) box.addButton(b.qt);
    const int def = (style >> 8) & 3;
    if (def < buttons.size()) box.setDefaultButton(buttons[def].qt);
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const B& b : buttons)
        if (b.qt == pressed) return b.answer;
    // Closed by the window's box: the cautious answer.
    return buttons.size() == 1 ? vbOK : buttons.last().answer;
}

// The beep comes before the box it announces, often before anything made the
// application object, and Qt's beep needs one.
void QtUiHost::beep() {
    widgetsApplication();
    QApplication::beep();
}

// The pointer belongs to an application that exists; none is made for it.
void QtUiHost::setDefaultCursor() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void QtUiHost::setBusyCursor() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtUiHost::doEvents() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

std::unique_ptr<UiHost> makeQtUiHost() { return std::make_unique<QtUiHost>(); }

} // namespace qdx
