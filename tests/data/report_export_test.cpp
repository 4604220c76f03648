// Report exports: the grid as CSV, as a new workbook and filled into a copy
// of the template workbook, each read back from the written file.
#include "common/dialog_host.h"
#include "common/sure_form.h"
#include "core/cp950.h"
#include "core/grid.h"
#include "core/log.h"
#include "data/report_export.h"
#include "data/report_window.h"
#include "data/xlsx_writer.h"
#include "platform/program_paths.h"
#include "support/test_home.h"
#include "support/xlsx_reader.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <memory>
#include <vector>

using namespace qdx;
using namespace qdxtest;

namespace {

// Answers save dialogs with a set path and keeps the proposed name.
class ScriptedSaveHost : public DialogHost {
public:
    // Both save dialogs return answer. proposed and filter keep the name and filter of the last
    // save-as call, and asked counts the save-as calls.
    QString answer, proposed, filter;
    int asked = 0;
    // The other dialogs answer OK, pick nothing (-1) or return an empty path.
    SureAnswer showSure(const SureView&) override { return SureAnswer::OK; }
    void showTimedMessage(const QString&, int, bool) override {}
    int showPicker(const PickView&, bool&) override { return -1; }
    QString chooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&) override { return answer; }
    QString chooseSaveFileAs(const QString&, const QString& f, const QString& name) override {
        ++asked;
        filter = f;
        proposed = name;
        return answer;
    }
    QString chooseFolder(const QString&) override { return {}; }
};

// Fixture with a test home holding log and error files under prog, an out folder for exports, a
// cleared message form and a three-column grid of two rows.
class ReportExport : public ::testing::Test {
protected:
    void SetUp() override {
        LogFilePath = home.path(QStringLiteral("prog/test.log"));
        ErrFilePath = home.path(QStringLiteral("prog/test.err"));
        out = home.path(QStringLiteral("out"));
        QDir().mkpath(out);
        frmSure().ClearMsgFrom();
        grid.SetColumnCount(3);
        // The cell texts carry outer spaces, a formula, quotes, a leading +, - or @, a comma and
        // double quotes: texts a spreadsheet or a CSV reader could take for something else.
        grid.AddRow(QStringLiteral("  品名 \t=SUM(A1:A2)\t'quoted'"));
        grid.AddRow(QStringLiteral("+886\t-3\t@user, \"x\""));
    }
    // Tests replace the dialog host, so the headless one is put back. The log paths are cleared so
    // that later code writes nothing into this test's home.
    void TearDown() override {
        setDialogHost(makeHeadlessDialogHost());
        LogFilePath.clear();
        ErrFilePath.clear();
    }
    // Files left in a folder, temporary ones included.
    static QStringList filesIn(const QString& dir) {
        // Hidden is included so that a dot-named temporary file also counts.
        return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // A template workbook made by the spreadsheet library itself (shared
    // strings, not our writer): a cover sheet, then REPORT with `titleRows`.
    QString makeTemplate(const QString& path, int titleRows) {
        // Row 0 gets the title and each further row a date caption, so titleRows sets the used
        // range that fills must go below. With 0, REPORT is left empty.
        lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet* cover = workbook_add_worksheet(wb, "Cover");
        worksheet_write_string(cover, 0, 0, "封面", nullptr);
        lxw_worksheet* ws = workbook_add_worksheet(wb, "REPORT");
        for (int r = 0; r < titleRows; ++r) worksheet_write_string(ws, r, 0, r == 0 ? "營業報表" : "日期", nullptr);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
        return path;
    }

    TestHome home;
    QString out;
    Grid grid;
};

} // namespace

// The grid is written to a new workbook that holds only REPORT. Row 1 is a generated heading F0,
// F1, F2. Every cell follows trimmed ("  品名 "→"品名") and stored as text, so =SUM(A1:A2) is not a
// formula.
TEST_F(ReportExport, NewWorkbookHoldsHeadingRowAndEveryCellAsTrimmedText) {
    const QString path = out + QStringLiteral("/報表.xlsx");
    ASSERT_TRUE(Save2XLS(grid, path));

    const XlsxSheet s = readXlsxSheet(path, QStringLiteral("REPORT"));
    ASSERT_TRUE(s.ok) << s.why.toStdString();
    EXPECT_EQ(s.sheetNames, QStringList{QStringLiteral("REPORT")});
    EXPECT_EQ(s.row(1), (QStringList{"F0", "F1", "F2"}));
    EXPECT_EQ(s.row(2), (QStringList{QStringLiteral("品名"), "=SUM(A1:A2)", "'quoted'"}));
    EXPECT_EQ(s.row(3), (QStringList{"+886", "-3", "@user, \"x\""}));
    EXPECT_EQ(s.lastRow, 3);
    for (auto it = s.cells.cbegin(); it != s.cells.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_FALSE(it->formula);
        EXPECT_TRUE(it->type == QLatin1String("inlineStr") || it->type == QLatin1String("s")) << it->type.toStdString();
    }
    EXPECT_EQ(filesIn(out), QStringList{QStringLiteral("報表.xlsx")}) << "no temporary file stays behind";
    EXPECT_TRUE(frmSure().message().isEmpty());
}

// An existing non-workbook file is replaced. A target in a missing folder returns false with the
// open-failure message, which is also kept in MsgText.
TEST_F(ReportExport, WorkbookTargetThatCannotBeWrittenShowsTheMessageAndKeepsTheOldFile) {
    // An older file of the name is replaced whole.
    const QString path = home.write(QStringLiteral("out/old.xlsx"), "not a workbook");
    ASSERT_TRUE(Save2XLS(grid, path));
    EXPECT_EQ(readXlsxSheet(path, QStringLiteral("REPORT")).lastRow, 3);

    const QString missing = out + QStringLiteral("/no/such/folder/r.xlsx");
    EXPECT_FALSE(Save2XLS(grid, missing));
    EXPECT_EQ(frmSure().message(), QStringLiteral("無法開啟輸出檔:") + missing);
    EXPECT_EQ(MsgText, frmSure().message());

    // A failed template fill leaves the chosen file as it was.
    const QString keep = home.write(QStringLiteral("out/keep.xlsx"), "precious");
    frmSure().ClearMsgFrom();
    // This test writes no template workbook in its home. The fill returns false, and the chosen
    // file keeps its bytes with no temporary file beside it.
    EXPECT_FALSE(Save2SampleXLS(grid, keep));
    EXPECT_EQ(frmSure().message(), QStringLiteral("無法開啟輸出檔:") + keep);
    EXPECT_EQ(readAll(keep), QByteArray("precious"));
    EXPECT_EQ(filesIn(out), (QStringList{QStringLiteral("keep.xlsx"), QStringLiteral("old.xlsx")}));
}

// With prog/Report.xlsx as the template, the target gets a copy that keeps the REPORT rows, and
// the grid's rows go right below them with no heading row. Two title rows put the first grid row
// at row 3, and an empty sheet puts it at row 1. The sheet's dimension ends at column C of the
// last row.
TEST_F(ReportExport, TemplateRowsGoBelowTheUsedRangeWithoutHeading) {
    struct Case {
        const char* name;
        int titleRows;
        int firstRow;
    } cases[] = {{"two-row template", 2, 3}, {"empty sheet", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString templ = makeTemplate(home.path(QStringLiteral("prog/Report.xlsx")), c.titleRows);
        // The target already holds a file, which the fill replaces.
        const QString target = home.write(QStringLiteral("out/filled.xlsx"), "an older export");
        cmdSaveXLS(grid, target);
        const XlsxSheet s = readXlsxSheet(target, QStringLiteral("REPORT"));
        ASSERT_TRUE(s.ok) << s.why.toStdString();
        EXPECT_EQ(s.sheetNames, (QStringList{"Cover", "REPORT"}));
        if (c.titleRows) {
            EXPECT_EQ(s.row(1), QStringList{QStringLiteral("營業報表")});
            EXPECT_EQ(s.row(2), QStringList{QStringLiteral("日期")});
        }
        EXPECT_EQ(s.row(c.firstRow), (QStringList{QStringLiteral("品名"), "=SUM(A1:A2)", "'quoted'"}));
        EXPECT_EQ(s.row(c.firstRow + 1), (QStringList{"+886", "-3", "@user, \"x\""}));
        EXPECT_EQ(s.lastRow, c.firstRow + 1);
        // As in a new workbook, the quoted text is an inline string and the =SUM text is not a
        // formula.
        EXPECT_EQ(s.cells.value(QStringLiteral("C") + QString::number(c.firstRow)).type, QStringLiteral("inlineStr"));
        EXPECT_FALSE(s.cells.value(QStringLiteral("B") + QString::number(c.firstRow)).formula);
        EXPECT_EQ(s.dimension, QStringLiteral("A1:C") + QString::number(c.firstRow + 1));
        EXPECT_EQ(readXlsxSheet(target, QStringLiteral("Cover")).row(1), QStringList{QStringLiteral("封面")});
        EXPECT_EQ(filesIn(out), QStringList{QStringLiteral("filled.xlsx")});
        // The template itself is not touched.
        EXPECT_EQ(readXlsxSheet(templ, QStringLiteral("REPORT")).lastRow, c.titleRows);
    }
    EXPECT_EQ(QDir::currentPath(), programFolder()) << "the workbook button goes back to the program folder";
}

// A template with no REPORT sheet gives the open-failure message and leaves out empty.
TEST_F(ReportExport, TemplateWithoutReportSheetWritesNothing) {
    lxw_workbook* wb = workbook_new(QFile::encodeName(home.path(QStringLiteral("prog/Report.xlsx"))).constData());
    workbook_add_worksheet(wb, "Sheet1");
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    const QString target = out + QStringLiteral("/t.xlsx");
    cmdSaveXLS(grid, target);
    EXPECT_EQ(frmSure().message(), QStringLiteral("無法開啟輸出檔:") + target);
    EXPECT_TRUE(filesIn(out).isEmpty());
}

// The scripted host below also returns an empty answer, so nothing is written either way. The
// proposed name is the given title or, when there is none, the executable's name followed by 報表輸出.
// Each filter starts with its own file type.
TEST_F(ReportExport, CancelledDialogsWriteNothingAndDefaultNamesAreProposed) {
    home.write(QStringLiteral("prog/Report.xlsx"), "");
    // The headless host cancels every dialog.
    cmdSaveDocClick(grid, QStringLiteral("日報"));
    cmdSaveXLSClick(grid, QStringLiteral("日報"));
    cmdSaveDoc(grid, QString());
    cmdSaveXLS(grid, QString());
    EXPECT_TRUE(filesIn(out).isEmpty());
    EXPECT_TRUE(frmSure().message().isEmpty());

    // The executable path sets the default name. It is reset at the end so other tests see the
    // usual one.
    setExecutablePath(home.path(QStringLiteral("prog/posreport")));
    auto host = std::make_unique<ScriptedSaveHost>();
    // A raw pointer is kept before ownership moves to setDialogHost, so the test can read what the
    // host recorded.
    ScriptedSaveHost* h = host.get();
    setDialogHost(std::move(host));
    cmdSaveDocClick(grid, QStringLiteral("日報"));
    EXPECT_EQ(h->proposed, QStringLiteral("日報"));
    EXPECT_TRUE(h->filter.startsWith(QStringLiteral("csv檔案(*.csv) (*.csv);;"))) << h->filter.toStdString();
    cmdSaveXLSClick(grid, QString());
    EXPECT_EQ(h->proposed, QStringLiteral("posreport報表輸出"));
    EXPECT_TRUE(h->filter.startsWith(QStringLiteral("xlsx檔案(*.xlsx) (*.xlsx);;"))) << h->filter.toStdString();
    EXPECT_EQ(h->asked, 2);
    EXPECT_TRUE(filesIn(out).isEmpty());
    setExecutablePath(QString());
}

TEST_F(ReportExport, CsvGoesIntoTheFolderUnderTheNameOrHeader) {
    // CSV text keeps the cells' spaces, joins cells with commas, ends rows with CR LF and is
    // written in code page 950. SaveCSV takes a folder with or without a trailing separator and a
    // name, or the header when the name is empty, and adds .CSV.
    const QByteArray csv = toCp950(grid.toCsvText()).raw();
    ASSERT_TRUE(csv.startsWith(big5(QStringLiteral("  品名 ,=SUM(A1:A2),'quoted'\r\n")))) << csv.toStdString();

    SaveCSV(grid, out, QStringLiteral("日報"));   // no trailing separator
    SaveCSV(grid, out + u'/', QString(), QStringLiteral("月報"));   // name from the header
    EXPECT_EQ(readAll(out + QStringLiteral("/日報.CSV")), csv);
    EXPECT_EQ(readAll(out + QStringLiteral("/月報.CSV")), csv);

    // A missing folder or no name at all: nothing, and no message.
    SaveCSV(grid, out + QStringLiteral("/missing"), QStringLiteral("x"));
    SaveCSV(grid, out, QString());
    SaveCSV(grid, QString(), QStringLiteral("x"));
    EXPECT_EQ(filesIn(out).size(), 2);
    // If the separator were left out, folder and name would run together into out日報.CSV beside the
    // out folder; no such file exists.
    EXPECT_FALSE(QFileInfo::exists(home.root() + QStringLiteral("/out日報.CSV")));
    // Unlike a refused name, these cases leave the error file empty.
    EXPECT_TRUE(readAll(ErrFilePath).isEmpty());
}

// A link at FOLDER/NAME.CSV is replaced, not written through; a name or a
// title that would leave the folder is refused with an error record.
TEST_F(ReportExport, CsvNeverLeavesItsFolderNorFollowsALink) {
    const QByteArray csv = toCp950(grid.toCsvText()).raw();
    const QString victim = home.write(QStringLiteral("victim.txt"), "keep me");
    ASSERT_TRUE(QFile::link(victim, out + QStringLiteral("/日報.CSV")));
    SaveCSV(grid, out, QStringLiteral("日報"));
    EXPECT_EQ(readAll(victim), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo(out + QStringLiteral("/日報.CSV")).isSymLink());
    EXPECT_EQ(readAll(out + QStringLiteral("/日報.CSV")), csv);

    QDir().mkpath(out + QStringLiteral("/a/b"));
    const struct {
        const char* name;
        const char* title;
    } refused[] = {{"../../x", ""}, {"", "../x"}, {"a/b", ""}, {"a\\b", ""}, {"x\ty", ""}, {"..", ""}};
    for (const auto& r : refused) SaveCSV(grid, out + QStringLiteral("/a/b"), QString::fromUtf8(r.name), QString::fromUtf8(r.title));
    EXPECT_TRUE(filesIn(out + QStringLiteral("/a/b")).isEmpty());
    EXPECT_TRUE(filesIn(out + QStringLiteral("/a")).isEmpty());
    EXPECT_EQ(filesIn(out), QStringList{QStringLiteral("日報.CSV")});
    EXPECT_FALSE(QFileInfo::exists(home.root() + QStringLiteral("/x.CSV")));
    const QString err = fromCp950(readAll(ErrFilePath));
    EXPECT_EQ(err.count(QStringLiteral("frmPrint_SaveCSV")), 6) << qPrintable(err);
    EXPECT_TRUE(err.contains(QStringLiteral("../../x"))) << qPrintable(err);
}

// The Print window leaves the current folder where it was, while VSPBlank goes back to the program
// folder after saving. The out folder is compared in its canonical form.
TEST_F(ReportExport, CsvButtonWritesTheAnswerAndEachWindowKeepsItsFolderRule) {
    struct Case {
        ExportWindow window;
        bool backHome;
    } cases[] = {{ExportWindow::Print, false}, {ExportWindow::VSPBlank, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(exportPolicy(c.window).form);
        QDir::setCurrent(out);
        const QString path = out + QStringLiteral("/b.csv");
        cmdSaveDoc(grid, path, c.window);
        EXPECT_EQ(readAll(path), toCp950(grid.toCsvText()).raw());
        EXPECT_EQ(QDir::currentPath(), c.backHome ? programFolder() : QFileInfo(out).canonicalFilePath());
    }
    // A path that cannot be written goes to the error record under the button's name.
    cmdSaveDoc(grid, out + QStringLiteral("/missing/b.csv"), ExportWindow::VSPBlank);
    EXPECT_TRUE(fromCp950(readAll(ErrFilePath)).contains(QStringLiteral("frmVSPBlank_cmdSaveDoc_Click")));
}

// Tab, CR and LF survive, and other control characters are dropped. Text is cut at
// kXlsxMaxCellChars UTF-16 units, and an emoji whose two units would cross the limit is dropped
// whole rather than split. Column names are zero-based, from A up to XFD at 16383.
TEST(XlsxCellText, KeepsWhatACellCanHold) {
    struct Case {
        QString in, out;
    } cases[] = {
        {QStringLiteral("a\tb\r\nc"), QStringLiteral("a\tb\r\nc")},
        {QStringLiteral("a") + QChar(1) + QChar(0x1B) + QStringLiteral("b"), QStringLiteral("ab")},
        {QString(40000, u'x'), QString(kXlsxMaxCellChars, u'x')},
        {QString(kXlsxMaxCellChars - 1, u'x') + QStringLiteral("😀"), QString(kXlsxMaxCellChars - 1, u'x')},
    };
    for (const Case& c : cases) EXPECT_EQ(xlsxCellText(c.in), c.out);
    EXPECT_EQ(xlsxColumnName(0), QStringLiteral("A"));
    EXPECT_EQ(xlsxColumnName(25), QStringLiteral("Z"));
    EXPECT_EQ(xlsxColumnName(26), QStringLiteral("AA"));
    EXPECT_EQ(xlsxColumnName(16383), QStringLiteral("XFD"));
}

// qdxcall reads tab-separated commands from stdin ("-"), and the frmVSPBlank lines work on that
// window's grid, loaded here from a code page 950 file with a title. The CSV keeps " 咖啡 " with its
// spaces, while both workbooks trim it, with the generated heading in row 1. The cmdSaveXLS line
// without a path writes nothing, so three files result.
TEST_F(ReportExport, QdxcallSavesTheSessionGridOfEachWindow) {
    home.write(QStringLiteral("day.txt"), big5(QStringLiteral("品名\t數量\r\n 咖啡 \t=2\r\n")));
    const QString day = home.path(QStringLiteral("day.txt"));
    const QString lines = QStringLiteral(
        "frmVSPBlank.LoadExportGrid\t%1\t日報\n"
        "frmVSPBlank.SaveCSV\t%2\n"
        "frmVSPBlank.cmdSaveXLS\n"   // cancelled
        "frmVSPBlank.cmdSaveXLS\t%2/v.xlsx\n"
        "Save2XLS\t%1\t%2/f.xlsx\n").arg(day, out);
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(), lines.toUtf8());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(out + QStringLiteral("/日報.CSV")), big5(QStringLiteral("品名,數量\r\n 咖啡 ,=2\r\n")));
    for (const char* name : {"/v.xlsx", "/f.xlsx"}) {
        SCOPED_TRACE(name);
        const XlsxSheet s = readXlsxSheet(out + QString::fromUtf8(name), QStringLiteral("REPORT"));
        EXPECT_EQ(s.row(1), (QStringList{"F0", "F1"}));
        EXPECT_EQ(s.row(3), (QStringList{QStringLiteral("咖啡"), "=2"}));
    }
    EXPECT_EQ(filesIn(out).size(), 3);
}

// Ten programs filling rows into one workbook at once, five times each:
// every fill's rows are in it.
TEST_F(ReportExport, FillsOfOneWorkbookAtOnceKeepEveryRow) {
    // A single fill first measures perFill, the rows one fill adds below the template's one title
    // row. Then ten processes each run five fills of the same workbook. That makes 1 + 10×5 = 51
    // fills in all, so lastRow must be 1 + 51 × perFill, with a grid row last and no other file
    // left in out.
    const QString day = home.write(QStringLiteral("day.txt"), big5(QStringLiteral("品名\t數量\r\n咖啡\t2\r\n")));
    const QString book = makeTemplate(out + QStringLiteral("/book.xlsx"), 1);
    const QByteArray call = ("Save2SampleXLS\t" + day + "\t" + book + "\n").toUtf8();
    // One fill first: the rows it adds.
    ASSERT_EQ(runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(), call).out, QByteArray("True\n"));
    const int perFill = readXlsxSheet(book, QStringLiteral("REPORT")).lastRow - 1;
    ASSERT_GT(perFill, 0);
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < 10; ++i)
        runs.push_back(startProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(), call.repeated(5)));
    for (const auto& p : runs) {
        // Each process gets up to 120000 ms. Every fill prints True, so five lines are expected
        // per process.
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->readAllStandardOutput(), QByteArray("True\n").repeated(5)) << p->readAllStandardError().constData();
    }
    const XlsxSheet s = readXlsxSheet(book, QStringLiteral("REPORT"));
    EXPECT_EQ(s.lastRow, 1 + 51 * perFill);
    EXPECT_EQ(s.row(1 + 51 * perFill).value(0), QStringLiteral("咖啡"));
    EXPECT_EQ(filesIn(out), QStringList{QStringLiteral("book.xlsx")});
}

// The preview window's export buttons save the window's export grid through
// the save dialog: CSV from one, a workbook from the other.
TEST_F(ReportExport, PreviewButtonsSaveTheWindowsExportGrid) {
    // The window's header becomes the proposed file name. The CSV matches fgList's code page 950
    // text, and the workbook has the grid's row under the generated heading.
    ReportWindow window(reportPreviewPolicy());
    window.fvHeader = QStringLiteral("日報");
    window.fgList().SetColumnCount(2);
    window.fgList().AddRow(QStringLiteral("牛肉麵\t300"));
    auto host = std::make_unique<ScriptedSaveHost>();
    ScriptedSaveHost* h = host.get();
    setDialogHost(std::move(host));

    h->answer = out + QStringLiteral("/day.csv");
    window.cmdSaveDoc_Click();
    EXPECT_EQ(h->proposed, QStringLiteral("日報"));
    EXPECT_EQ(readAll(h->answer), toCp950(window.fgList().toCsvText()).raw());

    h->answer = out + QStringLiteral("/day.xlsx");
    window.cmdSaveXLS_Click();
    const XlsxSheet sheet = readXlsxSheet(h->answer, QStringLiteral("REPORT"));
    ASSERT_TRUE(sheet.ok) << sheet.why.toStdString();
    EXPECT_EQ(sheet.row(2), (QStringList{QStringLiteral("牛肉麵"), QStringLiteral("300")}));
    EXPECT_EQ(h->asked, 2);
}

// A report built in one qdxcall session is exported from that session: the
// exports take the window's export grid, the one AddFGLine and a printed
// report fill.
TEST_F(ReportExport, QdxcallExportsTheReportTheSessionBuilt) {
    const QString items = home.write(QStringLiteral("items.csv"), big5(QStringLiteral("品名,數量\r\n牛肉麵,2\r\n")));
    // ResetPage sets two columns, and the expected files show each AddFGLine text split into two
    // cells. SaveCSV names its file after the report title or, for frmVSPBlank, the name given.
    // Save2XLS with - and cmdSaveXLS both take the session's grid.
    const QString lines = QStringLiteral(
        "ResetPage\t2\n"
        "SetReportTitle\t日報\n"
        "AddFGLine\t牛肉麵#300;\n"
        "AddFGLine\t紅茶#30\n"
        "SaveCSV\t%1\n"
        "Save2XLS\t-\t%1/a.xlsx\n"
        "cmdSaveXLS\t%1/b.xlsx\n"
        "frmVSPBlank.ResetPage\t2\n"
        "frmVSPBlank.AddFGLine\t咖啡|50;\n"
        "frmVSPBlank.SaveCSV\t%1\t咖啡\n"
        "LoadFG_CSV\t%2\titems\n"
        "SetPrintField\titems\t0\tTrue\n"
        "PrintReport\titems\t品項\n"
        "Save2XLS\t-\t%1/c.xlsx\n").arg(out, items);
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(), lines.toUtf8());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(out + QStringLiteral("/日報.CSV")), big5(QStringLiteral("牛肉麵,300\r\n紅茶,30\r\n")));
    EXPECT_EQ(readAll(out + QStringLiteral("/咖啡.CSV")), big5(QStringLiteral("咖啡,50\r\n")));
    for (const char* name : {"/a.xlsx", "/b.xlsx"}) {
        SCOPED_TRACE(name);
        const XlsxSheet s = readXlsxSheet(out + QString::fromUtf8(name), QStringLiteral("REPORT"));
        ASSERT_TRUE(s.ok) << s.why.toStdString();
        EXPECT_EQ(s.row(1), (QStringList{"F0", "F1"}));
        EXPECT_EQ(s.row(2), (QStringList{QStringLiteral("牛肉麵"), "300"}));
        EXPECT_EQ(s.row(3), (QStringList{QStringLiteral("紅茶"), "30"}));
    }
    // The printed report's lines (the grid's heading row, then its rows), as
    // the window's grid holds them.
    const XlsxSheet c = readXlsxSheet(out + QStringLiteral("/c.xlsx"), QStringLiteral("REPORT"));
    ASSERT_TRUE(c.ok) << c.why.toStdString();
    // Rows 3 and 4 of c.xlsx hold the loaded file's heading and its one row.
    EXPECT_EQ(c.row(3), (QStringList{QStringLiteral("品名"), QStringLiteral("數量")}));
    EXPECT_EQ(c.row(4), (QStringList{QStringLiteral("牛肉麵"), QStringLiteral("2")}));
}
