/*
 * Holds the process-wide DialogHost and supplies its two kinds. The headless host writes each
 * dialog to standard error and takes its answers from scripted words. The Qt host comes from the
 * windows plugin. dialogHost() creates a host on first use and keeps it in a function-local slot
 * that setDialogHost can replace. The headless host is used when isHeadless() says so, or when the
 * windows plugin gives no host.
 */
#include "common/dialog_host.h"

#include "core/grid.h"
#include "core/windows.h"
#include "core/ui.h"

#include <cstdio>

namespace qdx {
namespace {

void toStderr(const QString& text) {
    const QByteArray line = text.toUtf8();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

class HeadlessDialogs : public DialogHost {
public:
    SureAnswer showSure(const SureView& v) override {
        QString text = (v.title.isEmpty() ? ProgramTitle() : v.title) + QStringLiteral(": ") + v.message.trimmed();
        // The list rows are printed only when the layout shows the list, one tab-joined line per
        // row after the message.
        if (v.list && v.layout.listVisible)
            for (int r = 0; r < v.list->RowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < v.list->ColumnCount(); ++c) cells.append(v.list->CellText(r, c));
                text += QStringLiteral("\n  ") + cells.join(u'\t');
            }
        toStderr(text);
        // Without a Cancel button there is nothing to ask, so no scripted word is used up.
        if (!v.layout.cancelVisible) return SureAnswer::OK;
        const QString word = nextScriptedAnswer().toUpper();
        // Any other word, an empty one included, means Cancel. OPTION also means Cancel when the
        // option button is hidden.
        if (word == QLatin1String("YES") || word == QLatin1String("Y") || word == QLatin1String("OK"))
            return SureAnswer::OK;
        if (word == QLatin1String("OPTION") && v.layout.optionVisible) return SureAnswer::Option;
        return SureAnswer::Cancel;
    }

    void showTimedMessage(const QString& text, int, bool) override {
        toStderr(ProgramTitle() + QStringLiteral(": ") + text);
    }

    int showPicker(const PickView& v, bool& closedByBox) override {
        closedByBox = false;
        bool ok = false;
        const int n = nextScriptedAnswer().toInt(&ok);
        if (!ok || !v.grid) return -1;
        // n counts data rows from 1 after the fixed rows: with one fixed row, answer 2 gives grid
        // row 2. An answer of 0, a non-number or a row past the end gives -1.
        const int row = v.grid->FixedRowCount() + n - 1;
        return (n >= 1 && row < v.grid->RowCount()) ? row : -1;
    }

    // The file and folder choosers always answer as cancelled.
    QString chooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&) override { return {}; }
};

std::unique_ptr<DialogHost>& slot() {
    static std::unique_ptr<DialogHost> host;
    return host;
}

} // namespace

std::unique_ptr<DialogHost> makeHeadlessDialogHost() { return std::make_unique<HeadlessDialogs>(); }

// The Qt dialogs live in the windows plugin, loaded when a display is there
// to show them.
std::unique_ptr<DialogHost> loadQtDialogHost() {
    QString why;
    if (Windows* w = windows(&why))
        if (auto host = w->makeDialogHost()) return host;
    // The reason from windows() is written to standard error before falling back to the headless
    // host.
    toStderr(QStringLiteral("QDXPrintSlip: no windows (") + why + QLatin1Char(')'));
    return makeHeadlessDialogHost();
}

DialogHost& dialogHost() {
    auto& h = slot();
    if (!h) h = isHeadless() ? makeHeadlessDialogHost() : loadQtDialogHost();
    return *h;
}

void setDialogHost(std::unique_ptr<DialogHost> host) { slot() = std::move(host); }

} // namespace qdx
