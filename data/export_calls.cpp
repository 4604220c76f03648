// qdxcall registrations of the report exports, the SMS gateway and the
// program-update check.
//
// The exports take the export grid of the session's report window (kept
// between the lines of "qdxcall -"): the grid that ResetPage and AddFGLine,
// or a printed report, fill; FORM.LoadExportGrid fills it from a text file
// instead. A GRID argument is "-" (frmPrint's export grid), a form name
// (that window's grid) or the path of such a file.
#include "common/files.h"
#include "core/calls.h"
#include "core/cp950.h"
#include "core/grid.h"
#include "core/lean/text_lines.h"
#include "core/run_error.h"
#include "data/db_call.h"
#include "data/printed_reports.h"
#include "data/report_export.h"
#include "data/sms_gateway.h"
#include "data/update_check.h"

#include <memory>
#include <optional>

namespace qdx {
namespace {

ReportWindow& window(ExportWindow w) { return w == ExportWindow::VSPBlank ? frmVSPBlank() : frmPrint(); }

// Cells of one line: tab-separated when the file has tabs, else
// comma-separated with double-quoted cells ("" inside for a quote), as the
// grid's own CSV save writes them.
QStringList splitLine(const QString& line, bool tabs) {
    if (tabs) return line.split(u'\t');
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            cells.append(cell);
            cell.clear();
        } else {
            cell += c;
        }
    }
    cells.append(cell);
    return cells;
}

// Fills `grid` from a CP950 text file of rows (lines as the one line reader
// splits them); a file that is there but cannot be read is recorded under
// `procedure` (readNamedFileOrThrow).
void loadGridFile(Grid& grid, const QString& path, const QString& procedure) {
    const QByteArray bytes = readNamedFileOrThrow(path, procedure);
    const bool tabs = bytes.contains('\t');
    std::vector<QStringList> rows;
    int cols = 0;
    forEachTextLine(std::string_view(bytes.constData(), size_t(bytes.size())), [&](const TextLine& line) {
        rows.push_back(splitLine(fromCp950(QByteArrayView(line.text.data(), qsizetype(line.text.size()))), tabs));
        cols = std::max(cols, static_cast<int>(rows.back().size()));
    });
    grid.Clear();
    grid.SetColumnCount(cols);
    grid.SetRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < rows[r].size(); ++c) grid.SetCellText(r, c, rows[r][c]);
}

// The grid a GRID argument names; `owned` holds one loaded from a file.
const Grid& gridArg(const QString& arg, std::unique_ptr<Grid>& owned, const QString& procedure) {
    if (arg == QLatin1String("-") || arg == QLatin1String("frmPrint")) return window(ExportWindow::Print).fgList();
    if (arg == QLatin1String("frmVSPBlank")) return window(ExportWindow::VSPBlank).fgList();
    owned = std::make_unique<Grid>();
    loadGridFile(*owned, arg, procedure);
    return *owned;
}

void registerWindow(ExportWindow w, bool bareNames) {
    const QString form = QString::fromUtf8(exportPolicy(w).form);
    auto reg = [&](const QString& name, const QString& usage, ArgLimit most, CallFn fn) {
        registerCall(form + u'.' + name, usage, most, fn);
        if (bareNames) registerCall(name, usage, most, fn);
    };
    registerCall(form + QStringLiteral(".LoadExportGrid"), "file [header]", 2, [w, form](CallArgs& a) -> CallResult {
        const std::optional<QString> header = a.has(1) ? std::optional<QString>(a.str(1)) : std::nullopt;
        loadGridFile(window(w).fgList(), a.str(0), form + QStringLiteral(".LoadExportGrid"));
        if (header) window(w).fvHeader = *header;
        return {};
    });
    reg(QStringLiteral("SaveCSV"), QStringLiteral("folder [name]"), 2, [w](CallArgs& a) -> CallResult {
        SaveCSV(window(w).fgList(), a.str(0), a.str(1), window(w).fvHeader, w);
        return {};
    });
    // The dialog's answer is the argument; none = cancelled.
    reg(QStringLiteral("cmdSaveDoc"), QStringLiteral("[path]"), 1, [w](CallArgs& a) -> CallResult {
        cmdSaveDoc(window(w).fgList(), a.str(0), w);
        return {};
    });
    reg(QStringLiteral("cmdSaveXLS"), QStringLiteral("[path]"), 1, [w](CallArgs& a) -> CallResult {
        cmdSaveXLS(window(w).fgList(), a.str(0), w);
        return {};
    });
    reg(QStringLiteral("Save2XLS"), QStringLiteral("grid path"), 2, [w](CallArgs& a) -> CallResult {
        std::unique_ptr<Grid> owned;
        return Save2XLS(gridArg(a.str(0), owned, QStringLiteral("Save2XLS")), a.str(1), w);
    });
    reg(QStringLiteral("Save2SampleXLS"), QStringLiteral("grid path"), 2, [w](CallArgs& a) -> CallResult {
        std::unique_ptr<Grid> owned;
        return Save2SampleXLS(gridArg(a.str(0), owned, QStringLiteral("Save2SampleXLS")), a.str(1), w);
    });
    registerCall(form + QStringLiteral(".ExportDefaultName"), "", 0, [w](CallArgs&) -> CallResult {
        return exportDefaultName(window(w).fvHeader);
    });
}

} // namespace

QDX_REGISTER_CALLS {
    // The bare names are frmPrint's.
    registerWindow(ExportWindow::Print, true);
    registerWindow(ExportWindow::VSPBlank, false);
    // The account and the off switch are parameters: the connection first.
    registerDbCall("ZudurSMSG", "text1 text2 [message]", 3, [](CallArgs& a) -> CallResult {
        QString message = a.str(2);
        const bool sent = ZudurSMSG(a.str(0), a.str(1), message);
        a.setRef(QStringLiteral("message"), message);
        return sent;
    });
    registerCall("CheckUpdateEXE", "source name", 2, [](CallArgs& a) -> CallResult { return CheckUpdateEXE(a.str(0), a.str(1)); });
}

} // namespace qdx
