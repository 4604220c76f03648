// qdxcall registrations of the grid loaders, the report windows and the
// printed reports. Grids are named and live as long as the qdxcall session
// (first use makes an empty one). Window procedures act on the session's
// report preview, and with the prefix "frmVSPBlank." on the plain preview.
#include "core/calls.h"
#include "core/grid.h"
#include "data/connection.h"
#include "data/grid_loaders.h"
#include "data/printed_reports.h"
#include "data/report_window.h"
#include "platform/program_paths.h"

#include <cstdio>
#include <map>
#include <memory>

namespace qdx {
namespace {

Grid& namedGrid(const QString& name) {
    static std::map<QString, std::unique_ptr<Grid>> grids;
    // Looking up a name inserts an empty slot, so any name, even one never loaded, returns a grid.
    // Grids are never removed, and repeated names share one grid.
    auto& g = grids[name];
    if (!g) {
        g = std::make_unique<Grid>();
        // A new grid has one fixed row, which is its only row until a loader fills it.
        g->SetFixedRowCount(1);
        g->SetRowCount(1);
    }
    return *g;
}

// Arguments from `from` on, as bound values of a statement.
QVariantList valuesFrom(const CallArgs& a, qsizetype from) {
    QVariantList v;
    // Every argument is passed as text. A start index at or past the count gives an empty list, so
    // the statement runs without bound values.
    for (qsizetype i = from; i < a.count(); ++i) v.append(a.str(i));
    return v;
}

QString gridText(const Grid& g) {
    QString out;
    for (int r = 0; r < g.RowCount(); ++r) {
        // Each row becomes its index, its row state and 1 or 0 for hidden, then every cell, joined
        // by tabs. Example: a visible row 0 with state 0 and cells A and B gives "0\t0\t0\tA\tB".
        QStringList cells{QString::number(r), QString::number(g.RowState(r)), g.RowHidden(r) ? QStringLiteral("1") : QStringLiteral("0")};
        for (int c = 0; c < g.ColumnCount(); ++c) cells.append(g.CellText(r, c));
        out += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return out;
}

bool gridSet(Grid& g, int column, const QString& what, const QString& value) {
    // A column outside the grid or an unknown property name returns false and changes nothing.
    if (column < 0 || column >= g.ColumnCount()) return false;
    if (what == QLatin1String("width")) g.SetColumnWidth(column, value.toInt());
    else if (what == QLatin1String("align")) g.SetColumnAlign(column, value.toInt());
    else if (what == QLatin1String("hidden")) g.SetColumnHidden(column, value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
    else if (what == QLatin1String("tag")) g.SetColumnTag(column, value);
    else return false;
    return true;
}

struct StderrStatus : StatusSink {
    // Captions go to standard error as lines, and the percentage is ignored, so the message works
    // with no window.
    void setCaption(const QString& text) override { std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData()); }
    void setFloodPercent(int) override {}
};

// The window procedures, once for each window.
void registerWindowCalls(const QString& prefix, std::function<ReportWindow&()> window) {
    // Each procedure calls window() when it runs, so it acts on the window that exists at that
    // moment rather than one captured at registration.
    registerCall(prefix + QStringLiteral("ResetPage"), "[columns]", 1, [window](CallArgs& a) -> CallResult {
        // With no columns argument ResetPage gets -1: 100 columns and no export buttons.
        window().ResetPage(a.has(0) ? a.whole(0) : -1);
        return {};
    });
    registerCall(prefix + QStringLiteral("AddFGLine"), "line", 1, [window](CallArgs& a) -> CallResult {
        window().AddFGLine(a.str(0));
        return {};
    });
    registerCall(prefix + QStringLiteral("SetReportTitle"), "header [progID]", 2, [window](CallArgs& a) -> CallResult {
        window().fvHeader = a.str(0);
        // With no program id argument the running program's file name is used.
        window().fvProgID = a.has(1) ? a.str(1) : programFileName();
        return {};
    });
    registerCall(prefix + QStringLiteral("PrintTXT"), "text [Landscape]", 2, [window](CallArgs& a) -> CallResult {
        window().PrintTXT(a.str(0), a.str(1));
        return {};
    });
    registerCall(prefix + QStringLiteral("PreviewPage"), "first|previous|next|last", 1, [window](CallArgs& a) -> CallResult {
        ReportWindow& w = window();
        const QString how = a.str(0).toLower();
        // An unknown word moves nothing, yet the current preview page is still returned, so the
        // call can also query the page.
        if (how == QLatin1String("first")) w.cmdFirst_Click();
        else if (how == QLatin1String("previous")) w.cmdPrevious_Click();
        else if (how == QLatin1String("next")) w.cmdNext_Click();
        else if (how == QLatin1String("last")) w.cmdLast_Click();
        return qint64(w.vsp().PreviewPage());
    });
    registerCall(prefix + QStringLiteral("PreviewPrint"), "printer [page]", 2, [window](CallArgs& a) -> CallResult {
        ReportWindow& w = window();
        // The printer is set before printing and stays set on the control for later prints.
        w.vsp().setDeviceName(a.str(0));
        if (!a.has(1)) return w.cmdPrint_Click();
        // With a page argument the preview moves to that page first, because cmdPrintPage_Click
        // prints the page that is previewed.
        w.vsp().setPreviewPage(a.whole(1));
        return w.cmdPrintPage_Click();
    });
    registerCall(prefix + QStringLiteral("PreviewPdf"), "path", 1, [window](CallArgs& a) -> CallResult {
        return window().vsp().writePdf(a.str(0));
    });
}

} // namespace

QDX_REGISTER_CALLS {
    registerCall("GridText", "grid", 1, [](CallArgs& a) -> CallResult { return gridText(namedGrid(a.str(0))); });
    registerCall("GridSet", "grid column width|align|hidden|tag value", 4, [](CallArgs& a) -> CallResult {
        // The column is read as a whole number and checked by gridSet, which returns false for a
        // bad column or property.
        return gridSet(namedGrid(a.str(0)), a.whole(1), a.str(2), a.str(3));
    });
    registerCall("GridCurrentRow", "grid row", 2, [](CallArgs& a) -> CallResult {
        namedGrid(a.str(0)).SetCurrentRow(a.whole(1));
        // The grid is read back after the set, so the result is the row the grid now reports as
        // current.
        return qint64(namedGrid(a.str(0)).CurrentRow());
    });
    registerCall("FGLoad", "grid sql [values...]", AnyNumberOfArgs, [](CallArgs& a) -> CallResult {
        // Each statement loader ensures a database connection before it runs its SQL.
        EnsureDBConn();
        int count = 0;
        const bool ok = FGLoad(namedGrid(a.str(0)), a.str(1), valuesFrom(a, 2), &count);
        // The loaded row count is returned through the "count" reference as text, whether or not
        // the load succeeded.
        a.setRef(QStringLiteral("count"), QString::number(count));
        return ok;
    });
    registerCall("LoadFG", "grid sql [append] [values...]", AnyNumberOfArgs, [](CallArgs& a) -> CallResult {
        EnsureDBConn();
        // Here the third argument is the append flag, so bound values start one place later than
        // in the other loaders.
        return LoadFG(namedGrid(a.str(0)), a.str(1), valuesFrom(a, 3), a.flag(2));
    });
    registerCall("FGList", "grid sql [values...]", AnyNumberOfArgs, [](CallArgs& a) -> CallResult {
        EnsureDBConn();
        int count = 0;
        const bool ok = FGList(namedGrid(a.str(0)), a.str(1), valuesFrom(a, 2), &count);
        a.setRef(QStringLiteral("count"), QString::number(count));
        return ok;
    });
    registerCall("FGLoadRow", "grid sql [values...]", AnyNumberOfArgs, [](CallArgs& a) -> CallResult {
        EnsureDBConn();
        int count = 0;
        const bool ok = FGLoadRow(namedGrid(a.str(0)), a.str(1), valuesFrom(a, 2), &count);
        a.setRef(QStringLiteral("count"), QString::number(count));
        return ok;
    });
    registerCall("LoadFGRow", "grid sql [values...]", AnyNumberOfArgs, [](CallArgs& a) -> CallResult {
        EnsureDBConn();
        int count = 0;
        const bool ok = LoadFGRow(namedGrid(a.str(0)), a.str(1), valuesFrom(a, 2), &count);
        a.setRef(QStringLiteral("count"), QString::number(count));
        return ok;
    });
    registerCall("LoadFG_CSV", "path grid", 2, [](CallArgs& a) -> CallResult {
        int count = 0;
        // The path comes before the grid name here, and no database connection is needed.
        const bool ok = LoadFG_CSV(a.str(0), namedGrid(a.str(1)), count);
        a.setRef(QStringLiteral("count"), QString::number(count));
        return ok;
    });
    registerCall("FGAddItem", "grid seqColumn", 2, [](CallArgs& a) -> CallResult { FGAddItem(namedGrid(a.str(0)), a.whole(1)); return {}; });
    registerCall("FGDelItem", "grid seqColumn", 2, [](CallArgs& a) -> CallResult { FGDelItem(namedGrid(a.str(0)), a.whole(1)); return {}; });
    registerCall("SaveFG2File", "grid path", 2, [](CallArgs& a) -> CallResult { return SaveFG2File(namedGrid(a.str(0)), a.str(1)); });
    registerCall("SaveFG2CSV", "grid path", 2, [](CallArgs& a) -> CallResult { return SaveFG2CSV(namedGrid(a.str(0)), a.str(1)); });
    registerCall("DispElaMsg", "text [beeps]", 2, [](CallArgs& a) -> CallResult {
        StderrStatus sink;
        // Without a count the message beeps twice.
        DispElaMsg(sink, a.str(0), a.has(1) ? a.whole(1) : 2);
        return {};
    });

    registerCall("SetPrintField", "grid column [all]", 3, [](CallArgs& a) -> CallResult {
        bool all = a.flag(2);
        SetPrintField(namedGrid(a.str(0)), a.whole(1), all);
        return {};
    });
    registerCall("ReturnPrintField", "grid", 1, [](CallArgs& a) -> CallResult { ReturnPrintField(namedGrid(a.str(0))); return {}; });
    registerCall("PrintReport", "grid [title] [subtitle] [fontSize]", 4, [](CallArgs& a) -> CallResult {
        // The program id is set to the running program's file name before each printed report.
        frmPrint().fvProgID = programFileName();
        // A missing title is passed as no value, not as an empty string. The font size defaults to
        // 10.
        return PrintReport(namedGrid(a.str(0)), a.has(1) ? std::optional<QString>(a.str(1)) : std::nullopt, a.str(2),
                           a.number(3, 10));
    });
    registerCall("PrintRoastingM", "dateFrom dateTo grid", 3, [](CallArgs& a) -> CallResult {
        EnsureDBConn();
        return PrintRoastingM(a.str(0), a.str(1), namedGrid(a.str(2)), frmPrint());
    });

    registerWindowCalls(QString(), [] () -> ReportWindow& { return frmPrint(); });
    registerWindowCalls(QStringLiteral("frmVSPBlank."), [] () -> ReportWindow& { return frmVSPBlank(); });
    registerCall("CheckSysPrinter", "printer", 1, [](CallArgs& a) -> CallResult {
        // The given name goes into the report preview's control first, so the check tests that
        // name, and the control keeps it afterwards.
        frmPrint().vsp().setDeviceName(a.str(0));
        return frmPrint().CheckSysPrinter();
    });
    registerCall("frmVSPBlank.IsPrinterInstalled", "printer", 1, [](CallArgs& a) -> CallResult {
        return frmVSPBlank().IsPrinterInstalled(a.str(0));
    });
    registerCall("frmVSPBlank.PrintFile", "path [Landscape]", 2, [](CallArgs& a) -> CallResult {
        return frmVSPBlank().PrintFile(a.str(0), a.str(1));
    });
    registerCall("frmVSPBlank.FOOTER_PAGENO", "on", 1, [](CallArgs& a) -> CallResult {
        // This sets the flag for the plain preview's later end-document passes; a newly made plain
        // preview starts with it off.
        frmVSPBlank().FOOTER_PAGENO = a.flag(0);
        return {};
    });
}

} // namespace qdx
