// Routines that the suite's windows share: placing windows, remembering their
// place in the per-user settings, moving the focus on Enter and the arrows,
// locking and clearing input fields, combo type-ahead and captions from the
// caption file. Controls are recognised by the first three letters of their
// object names (case counts): "txt" text boxes, "cbo" combo boxes, "opt"
// option buttons, "chk" check boxes, "lbl" labels, "cmd" buttons, "fra"
// frames. A control of a control array carries its index in the property
// "index". Failures of single steps are ignored.
#pragma once

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QComboBox;
class QListWidget;
class QWidget;

namespace qdx {

// Back colours of input fields.
inline const QColor kEditableColor{0xFF, 0xFF, 0xC0};   // light yellow
inline const QColor kLockedColor{0xE0, 0xE0, 0xE0};     // light grey

// Left and top in twips of a form centred on the screen, 375 twips kept free
// below for the task bar; and of one in the bottom right corner.
QPointF centeredPlace(QSizeF screen, QSizeF form);
QPointF bottomRightPlace(QSizeF screen, QSizeF form);

void CenterForm(QWidget* form);
void PlaceBottomRight(QWidget* form);
void SetChildWindow(QWidget* form, QWidget* container);
void EmbedForm(QWidget* form, QWidget* container);

// Section = the form's object name; keys Left, Top, Width, Height (twips) and
// WindowState (0 normal, 1 minimised, 2 maximised).
void SaveFormPlace(const QString& application, QWidget* form);
void LoadFormPlace(const QString& application, QWidget* form);

// Enter (13) or Down (40) moves the focus on; Up (38) moves it back. True
// when the key was one of them.
bool KeyDownToTab(int keyCode);
bool KeyPressToTab(int keyAscii);
void SelectAllText(QWidget* control);
void FlashControl(QWidget* control);

void ClearInputs(QWidget* form);
void LockTextByTabStop(QWidget* form);
void LockInputsByTabStop(QWidget* form);
void LockAllInputs(QWidget* form);
void MoveSelectedItems(QListWidget* source, QListWidget* target);
void CopyFormImage(QWidget* form);

// Combo type-ahead on the text, the selection and one typed character.
struct CboMatchResult {
    bool consumed = false;   // the key was taken (code above 32)
    int selectedIndex = -1;  // the item chosen, or -1
    QString text;            // the box's text afterwards
    int selStart = 0, selLength = 0;
};
CboMatchResult cboMatch(const QStringList& items, const QString& text, int selStart, int selLength, int keyAscii,
                        int compareMode);
// Applies cboMatch to an editable combo box; keyAscii becomes 0 when taken.
void CBOMatch(QComboBox* box, int& keyAscii, int compareMode);

// The caption file in use: CaptionFile, else "Caption.txt", in the program folder.
QString captionFilePath();
// Applies the caption file's section named after the form.
void LoadCaptions(QWidget* form);

} // namespace qdx
