// The file and folder choosers of the suite's import and export windows. A
// caller sets the titles and the filter, then opens a dialog; every routine
// gives the empty text (or False) when the dialog was cancelled. Chosen paths
// and names come back whole.
#pragma once

#include <QString>

namespace qdx {

// Filter: pairs of description and pattern, every item followed by "|"
// ("Text|*.txt;*.csv|All|*.*|").
extern QString DlgFilter;
extern QString DlgOpenTitle;
extern QString DlgSaveTitle;
extern QString DlgBrowseTitle;
extern int DlgBrowseFlags;

// The folder browser with the prompt "選擇轉入檔案目錄"; a chosen folder replaces
// `text` (the caller's text box), a cancel leaves it.
void SelectDir(QString& text);
QString BrowseFolder();
QString OpenFileDialog();
// `fileName`, when given, gets the chosen file's name without its folder.
QString OpenFileDialogIn(const QString& folder, QString* fileName = nullptr);
bool SelectFile(const QString& folder, QString& path, QString* fileName = nullptr);
QString SaveFileDialog();

// The filter with every "|" turned into a zero character.
QString FilterToNul(const QString& filter);
// The filter in Qt's form: "Text (*.txt *.csv);;All (*)".
QString qtFilterOf(const QString& filter);
// The name under which a file or folder is shown: its last path part.
QString GetDisplayName(const QString& path);

} // namespace qdx
