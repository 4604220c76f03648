/*
 * Holds the titles, filter and flags that a caller sets before opening a dialog, and opens the
 * file and folder choosers through dialogHost(). The pipe-separated DlgFilter is turned into Qt's
 * form on each call. SelectDir and SelectFile run their dialogs inside trapped under their own
 * names, and SelectFile gives false as its fallback.
 */
#include "common/file_dialogs.h"

#include "common/dialog_host.h"
#include "core/log.h"
#include "core/trap.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace qdx {

QString DlgFilter;
QString DlgOpenTitle;
QString DlgSaveTitle;
QString DlgBrowseTitle;
int DlgBrowseFlags = 0;

QString FilterToNul(const QString& filter) { return QString(filter).replace(u'|', QChar(0)); }

QString qtFilterOf(const QString& filter) {
    QStringList items = filter.split(u'|');
    // The closing "|" leaves an empty last item, which is dropped so that descriptions and
    // patterns pair up. A description left without a pattern is skipped by the i + 1 bound.
    if (!items.isEmpty() && items.last().isEmpty()) items.removeLast();
    QStringList out;
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        QStringList patterns = items[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            // "Text|*.txt;*.csv|All|*.*|" gives "Text (*.txt *.csv);;All (*)".
            if (p == QLatin1String("*.*")) p = QStringLiteral("*");
        }
        out.append(items[i].trimmed() + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return out.join(QStringLiteral(";;"));
}

QString GetDisplayName(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    // The root cleans to "/", whose fileName would be empty, so it is returned as it is. "a/b/"
    // cleans to "a/b" and gives "b".
    if (clean == QLatin1String("/")) return clean;
    return QFileInfo(clean).fileName();
}

QString BrowseFolder() { return dialogHost().chooseFolder(DlgBrowseTitle); }

void SelectDir(QString& text) {
    trapped(QStringLiteral("SelectDir"), [&] {
        const QString dir = dialogHost().chooseFolder(QStringLiteral("選擇轉入檔案目錄"));
        if (!dir.isEmpty()) text = dir;
    });
}

QString OpenFileDialog() { return dialogHost().chooseOpenFile(DlgOpenTitle, qtFilterOf(DlgFilter), QString()); }

QString OpenFileDialogIn(const QString& folder, QString* fileName) {
    const QString path = dialogHost().chooseOpenFile(DlgOpenTitle, qtFilterOf(DlgFilter), folder);
    // A cancel also clears fileName, so the caller never keeps an earlier name.
    if (fileName) *fileName = path.isEmpty() ? QString() : QFileInfo(path).fileName();
    return path;
}

bool SelectFile(const QString& folder, QString& path, QString* fileName) {
    return trapped(QStringLiteral("SelectFile"), [&] {
        const QString chosen = OpenFileDialogIn(folder, fileName);
        if (chosen.isEmpty()) return false;
        path = chosen;
        return true;
    }, false);
}

QString SaveFileDialog() { return dialogHost().chooseSaveFile(DlgSaveTitle, qtFilterOf(DlgFilter)); }

} // namespace qdx
