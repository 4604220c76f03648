/*
 * Shared window helpers built on Qt widgets: placing windows in twips, saving and restoring their
 * place through the settings store, moving the focus with synthetic Tab presses, locking and
 * clearing inputs, moving list items, copying a form's image, combo type-ahead and captions from
 * an INI file. Sizes are turned from pixels into twips with TwipsPerPixel, and back into pixels
 * only when a widget is moved or sized. Most routines walk every descendant widget of a form and
 * pick controls by the three-letter prefix of their object name; LockInputsByTabStop picks them by
 * widget type instead. cboMatch holds the type-ahead rule with no widget, and CBOMatch reads a
 * combo box, applies that rule and writes the result back.
 */
#include "common/form_helpers.h"

#include "common/globals.h"
#include "core/ini_file.h"
#include "core/log.h"
#include "core/trap.h"
#include "platform/grid_view.h"
#include "platform/program_paths.h"
#include "platform/settings_store.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>

namespace qdx {
namespace {

// Height in twips left free under a placed form, taken off the screen height by both centeredPlace
// and bottomRightPlace.
constexpr double kTaskBar = 375;

// A name shorter than three characters comes back whole, so it matches no prefix; callers compare
// the prefix case-sensitively.
QString prefixOf(const QWidget* w) { return w->objectName().left(3); }

// findChildren searches recursively, so controls inside frames and group boxes are included; a
// null form gives an empty list, and the loops over it then do nothing.
QList<QWidget*> controls(QWidget* form) { return form ? form->findChildren<QWidget*>() : QList<QWidget*>{}; }

// Base colours text fields and Button colours combo boxes; without autoFillBackground the palette
// colour would not be painted behind some widgets.
void setBackColor(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Button, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// A StrongFocus or WheelFocus policy also holds the TabFocus bit; only ClickFocus and NoFocus
// count as having no tab stop.
bool hasTabStop(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) != 0; }

// Widgets that are not text boxes return before the colour step, so a "txt"-named control of
// another type is left exactly as it was.
void setTextLocked(QWidget* w, bool locked) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(locked);
    else if (auto* t = qobject_cast<QTextEdit*>(w)) t->setReadOnly(locked);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setReadOnly(locked);
    else return;
    setBackColor(w, locked ? kLockedColor : kEditableColor);
}

bool isTextBox(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

// Runs a nested event loop rather than sleeping, so painting goes on during the wait and the flash
// colour is actually seen; other queued events, user input included, are handled in that time too.
void pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Falls back to the primary screen when the form is null or has no screen yet; with no screen at
// all the size is empty.
QSizeF screenTwips(const QWidget* form) {
    const QScreen* s = form && form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!s) return {};
    return QSizeF(s->geometry().width() * TwipsPerPixel, s->geometry().height() * TwipsPerPixel);
}

// Twips become pixels with the fraction cut off toward zero.
void moveTwips(QWidget* form, QPointF p) {
    form->move(static_cast<int>(p.x() / TwipsPerPixel), static_cast<int>(p.y() / TwipsPerPixel));
}

// Uses the frame geometry, so the title bar and borders count in the size being placed.
QSizeF formTwips(const QWidget* form) {
    const QRect g = form->frameGeometry();
    return QSizeF(g.width() * TwipsPerPixel, g.height() * TwipsPerPixel);
}

// Sends only a key press, no release, to the focused widget; with no focus nothing happens. A
// widget that handles Tab itself keeps the key instead of passing the focus on.
void sendTab(bool back) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return;
    QKeyEvent press(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    QApplication::sendEvent(focus, &press);
}

} // namespace

// Example: screen 19200 x 14400, form 9600 x 7200 gives left (19200 - 9600) / 2 = 4800 and top
// (14400 - 7200 - 375) / 2 = 3412.5. A form larger than the screen gets a negative place.
QPointF centeredPlace(QSizeF screen, QSizeF form) {
    return {(screen.width() - form.width()) / 2, (screen.height() - form.height() - kTaskBar) / 2};
}

// Example with the same sizes: left 19200 - 9600 = 9600, top 14400 - 7200 - 375 = 6825.
QPointF bottomRightPlace(QSizeF screen, QSizeF form) {
    return {screen.width() - form.width(), screen.height() - form.height() - kTaskBar};
}

void CenterForm(QWidget* form) {
    if (form) moveTwips(form, centeredPlace(screenTwips(form), formTwips(form)));
}

void PlaceBottomRight(QWidget* form) {
    if (form) moveTwips(form, bottomRightPlace(screenTwips(form), formTwips(form)));
}

// Qt::Widget makes the form a plain child drawn inside the container instead of a window of its
// own.
void SetChildWindow(QWidget* form, QWidget* container) {
    if (!form || !container) return;
    // Qt hides a widget whose parent changes; the window stays as shown as it was.
    const bool shown = form->isVisible();
    form->setParent(container, Qt::Widget);
    if (shown) form->show();
}

// Queued events are handled after the reparenting and again after the resize, before the form is
// finally shown filling the container from its top left corner.
void EmbedForm(QWidget* form, QWidget* container) {
    if (!form || !container) return;
    SetChildWindow(form, container);
    QCoreApplication::processEvents();
    form->setGeometry(0, 0, container->width(), container->height());
    QCoreApplication::processEvents();
    form->show();
}

// A minimised or maximised form saves its normal geometry, so a later restore gets the size it had
// before. The values are the client geometry, frame excluded, multiplied into twips; a form that
// is both minimised and maximised saves state 1.
void SaveFormPlace(const QString& application, QWidget* form) {
    if (!form || !isValidApplicationName(application)) return;
    const QString section = form->objectName();
    const QRect g = form->isMinimized() || form->isMaximized() ? form->normalGeometry() : form->geometry();
    SaveSetting(application, section, QStringLiteral("Left"), QString::number(g.x() * TwipsPerPixel));
    SaveSetting(application, section, QStringLiteral("Top"), QString::number(g.y() * TwipsPerPixel));
    SaveSetting(application, section, QStringLiteral("Width"), QString::number(g.width() * TwipsPerPixel));
    SaveSetting(application, section, QStringLiteral("Height"), QString::number(g.height() * TwipsPerPixel));
    const int state = form->isMinimized() ? 1 : form->isMaximized() ? 2 : 0;
    SaveSetting(application, section, QStringLiteral("WindowState"), QString::number(state));
}

// Any minimised or maximised state is cleared first, so setGeometry sets the normal geometry
// rather than being overridden by that state.
void LoadFormPlace(const QString& application, QWidget* form) {
    if (!form || !isValidApplicationName(application)) return;
    const QString section = form->objectName();
    const Qt::WindowStates before = form->windowState();
    if (before & (Qt::WindowMinimized | Qt::WindowMaximized)) form->setWindowState(Qt::WindowNoState);
    const QRect g = form->geometry();
    // A key that is missing or not an integer keeps the form's current value for that side.
    auto value = [&](const char* key, int current) {
        bool ok = false;
        const int v = GetSetting(application, section, QString::fromLatin1(key)).toInt(&ok);
        return ok ? v / TwipsPerPixel : current;
    };
    form->setGeometry(value("Left", g.x()), value("Top", g.y()), value("Width", g.width()), value("Height", g.height()));
    bool ok = false;
    const int state = GetSetting(application, section, QStringLiteral("WindowState")).toInt(&ok);
    // Without a readable WindowState the form returns to the state it had on entry; a number other
    // than 1 or 2 gives the normal state.
    if (!ok) form->setWindowState(before);
    else form->setWindowState(state == 1 ? Qt::WindowMinimized : state == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
}

bool KeyDownToTab(int keyCode) {
    if (keyCode == 13 || keyCode == 40) sendTab(false);
    else if (keyCode == 38) sendTab(true);
    else return false;
    return true;
}

// The character code goes through exactly the same tests as a key code.
bool KeyPressToTab(int keyAscii) { return KeyDownToTab(keyAscii); }

// A combo box is selected through its line edit, so only editable ones respond; other widgets are
// left alone.
void SelectAllText(QWidget* control) {
    if (auto* e = qobject_cast<QLineEdit*>(control)) e->selectAll();
    else if (auto* t = qobject_cast<QTextEdit*>(control)) t->selectAll();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(control)) p->selectAll();
    else if (auto* c = qobject_cast<QComboBox*>(control); c && c->lineEdit()) c->lineEdit()->selectAll();
}

// Flashes pink twice, 100 ms on and 100 ms off, about 400 ms in all, restoring the original
// palette and fill setting each time so the control's own colours survive.
void FlashControl(QWidget* control) {
    if (!control) return;
    const QPalette before = control->palette();
    const bool fill = control->autoFillBackground();
    for (int i = 0; i < 2; ++i) {
        setBackColor(control, QColor(0xFF, 0xC0, 0xC0));
        pause(100);
        control->setPalette(before);
        control->setAutoFillBackground(fill);
        pause(100);
    }
    control->setFocus();
}

// Only "txt" and "cbo" controls change. An editable combo box gets an empty edit text and keeps
// its items; a fixed one is left with no current item (index -1).
void ClearInputs(QWidget* form) {
    for (QWidget* w : controls(form)) {
        const QString p = prefixOf(w);
        if (p == QLatin1String("txt")) {
            if (auto* e = qobject_cast<QLineEdit*>(w)) e->clear();
            else if (auto* t = qobject_cast<QTextEdit*>(w)) t->clear();
            else if (auto* pt = qobject_cast<QPlainTextEdit*>(w)) pt->clear();
        } else if (p == QLatin1String("cbo")) {
            if (auto* c = qobject_cast<QComboBox*>(w)) {
                if (c->isEditable()) c->setEditText(QString());
                else c->setCurrentIndex(-1);
            }
        }
    }
}

// Chooses controls by the "txt" prefix, unlike LockInputsByTabStop, which chooses by widget type.
void LockTextByTabStop(QWidget* form) {
    for (QWidget* w : controls(form))
        if (prefixOf(w) == QLatin1String("txt")) setTextLocked(w, !hasTabStop(w));
}

// Combo boxes and option buttons are always enabled here, whatever their tab stop, which undoes
// LockAllInputs for them; check boxes are not touched.
void LockInputsByTabStop(QWidget* form) {
    for (QWidget* w : controls(form)) {
        if (isTextBox(w)) {
            setTextLocked(w, !hasTabStop(w));
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            c->setEnabled(true);
            setBackColor(c, kEditableColor);
        } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
            r->setEnabled(true);
        }
    }
}

// Buttons, labels and controls with any other prefix keep their state.
void LockAllInputs(QWidget* form) {
    for (QWidget* w : controls(form)) {
        const QString p = prefixOf(w);
        if (p == QLatin1String("txt")) {
            setTextLocked(w, true);
        } else if (p == QLatin1String("cbo")) {
            w->setEnabled(false);
            setBackColor(w, kLockedColor);
        } else if (p == QLatin1String("opt") || p == QLatin1String("chk")) {
            w->setEnabled(false);
        }
    }
}

void MoveSelectedItems(QListWidget* source, QListWidget* target) {
    if (!source || !target) return;
    // Walking from the end keeps the indices still to be visited valid after each takeItem; as a
    // result the moved items arrive in reverse order, so selected items 1 and 3 land in the target
    // as 3 then 1.
    for (int i = source->count() - 1; i >= 0; --i) {
        if (!source->item(i)->isSelected()) continue;
        // takeItem hands the item to the caller and addItem gives it to the target list, so it is
        // moved, not copied.
        QListWidgetItem* item = source->takeItem(i);
        item->setSelected(false);
        target->addItem(item);   // the item keeps its data
    }
}

// grab renders the form with its child widgets into a pixmap; the clipboard is emptied first so no
// older formats stay beside the image.
void CopyFormImage(QWidget* form) {
    if (!form) return;
    QClipboard* cb = QGuiApplication::clipboard();
    cb->clear();
    cb->setPixmap(form->grab());
}

// Codes of 32 and below (control keys, Backspace, space) return the input unchanged and not
// consumed. Otherwise the typed character replaces the selection, and the first item starting with
// the result wins; compareMode 1 compares without case, any other value with case. Example: items
// Apple and Apricot, text "A", cursor 1, key 'p' gives typed "Ap", index 0, text "Apple",
// selection 2 long 3; typing 'r' over the selected "ple" then gives "Apricot", selection 3 long 4.
CboMatchResult cboMatch(const QStringList& items, const QString& text, int selStart, int selLength, int keyAscii,
                        int compareMode) {
    CboMatchResult r;
    r.text = text;
    r.selStart = selStart;
    r.selLength = selLength;
    if (keyAscii <= 32) return r;
    r.consumed = true;
    // The clamp keeps the cut inside the text, and a negative selection length counts as none.
    selStart = std::clamp(selStart, 0, static_cast<int>(text.size()));
    const QString typed = text.left(selStart) + QChar(keyAscii) + text.mid(selStart + std::max(0, selLength));
    const Qt::CaseSensitivity cs = compareMode == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].startsWith(typed, cs)) {
            r.selectedIndex = i;
            break;
        }
    // A match shows the item's own spelling and case; with no match the typed text stays, with
    // nothing selected after it.
    r.text = r.selectedIndex >= 0 ? items[r.selectedIndex] : typed;
    r.selStart = static_cast<int>(typed.size());
    r.selLength = std::max(0, static_cast<int>(r.text.size()) - r.selStart);
    return r;
}

void CBOMatch(QComboBox* box, int& keyAscii, int compareMode) {
    trapped(QStringLiteral("basBase_CBOMatch"), [&] {
        if (!box || !box->lineEdit()) return;
        QLineEdit* e = box->lineEdit();
        QStringList items;
        for (int i = 0; i < box->count(); ++i) items.append(box->itemText(i));
        // With no selection the selection starts at the cursor and is empty, so the key is
        // inserted there.
        const int selStart = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
        const int selLength = e->hasSelectedText() ? static_cast<int>(e->selectedText().size()) : 0;
        const CboMatchResult r = cboMatch(items, e->text(), selStart, selLength, keyAscii, compareMode);
        if (!r.consumed) return;
        keyAscii = 0;
        // The index is set before the text: changing the index rewrites the edit text, and with -1
        // for no match the typed text is then put back by the next line.
        box->setCurrentIndex(r.selectedIndex);
        e->setText(r.text);
        e->setSelection(r.selStart, r.selLength);
    });
}

QString captionFilePath() {
    // An empty CaptionFile falls back to Caption.txt; the file is always looked for in the program
    // folder.
    const QString name = CaptionFile.isEmpty() ? QStringLiteral("Caption.txt") : CaptionFile;
    return programFolder() + QLatin1Char('/') + name;
}

void LoadCaptions(QWidget* form) {
    if (!form) return;
    const QString file = captionFilePath();
    // Nothing changes when the caption file is absent or is not a regular file.
    if (!QFileInfo(file).isFile()) return;
    const QString section = form->objectName();
    // The form title comes from key frmCaption in the form's section and changes only when that
    // value is not empty.
    const QString title = INIValue(file, section, QStringLiteral("frmCaption"));
    if (!title.isEmpty()) form->setWindowTitle(title);
    static const QString kHide = QStringLiteral("_X_");
    for (QWidget* w : controls(form)) {
        const QString p = prefixOf(w);
        // Labels, buttons, frames and check boxes take captions; text boxes can only be hidden by
        // the file.
        const bool captioned = p == QLatin1String("lbl") || p == QLatin1String("cmd") || p == QLatin1String("fra") ||
                               p == QLatin1String("chk");
        if (!captioned && p != QLatin1String("txt")) continue;
        QString key = w->objectName();
        const QVariant index = w->property("index");
        // A control of a control array is keyed by its name followed by its index, so lblName with
        // index 2 reads key lblName2.
        if (index.isValid()) key += index.toString();
        const QString value = INIValue(file, section, key);
        if (value.isEmpty()) continue;
        // The value _X_ hides the control instead of setting its caption.
        if (value == kHide) {
            w->hide();
            continue;
        }
        if (!captioned) continue;
        // QAbstractButton covers both "cmd" buttons and "chk" check boxes; a captioned prefix on
        // any other widget type gets no caption.
        if (auto* l = qobject_cast<QLabel*>(w)) l->setText(value);
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(value);
        else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(value);
    }
}

} // namespace qdx
