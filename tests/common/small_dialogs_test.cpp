// The small dialogs without a display: the confirmation window's layout and
// list, the fixed headless answers (QDX_ANSWER scripts them), the code picker
// over a row fetcher, and the file dialogs.
#include "common/dialog_host.h"
#include "common/file_dialogs.h"
#include "core/log.h"
#include "common/msg_form.h"
#include "common/sure_form.h"
#include "core/ui.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

using namespace qdx;

namespace {

// Sets QDX_ANSWER and resets the stored script, so the next headless dialog reads the new words.
// The destructor unsets and resets again, so later cases start unscripted.
class ScriptedAnswers {
public:
    explicit ScriptedAnswers(const char* words) {
        qputenv("QDX_ANSWER", words);
        resetScriptedAnswers();
    }
    ~ScriptedAnswers() {
        qunsetenv("QDX_ANSWER");
        resetScriptedAnswers();
    }
};

// In every case the bar is 6195 twips wide. With OK alone at 1455, the left edge is (6195 - 1455)
// / 2 = 2370. With OK and Cancel at 1455 each, 6195 - 2910 = 3285 is split into three gaps of
// 1095, so Cancel sits at 1095 + 1455 + 1095 = 3645. With the option button at 10, the three
// buttons leave 6195 - 10 - 4365 = 1820, shared by three gaps, the last one after Cancel.
TEST(SureLayout, ButtonPlacesAndWindowHeight) {
    struct Case {
        const char* name;
        bool hideCancel, withOption;
        double ok, cancel, option;
        double okLeft, cancelLeft, optionLeft;
    };
    // Bar 6195 twips.
    const Case cases[] = {
        {"OK alone is centred", true, false, 1455, 1455, 1455, 2370, 0, 0},
        {"OK alone, odd width", true, false, 1000, 1455, 1455, 2597.5, 0, 0},
        {"three equal gaps", false, false, 1455, 1455, 1455, 1095, 3645, 0},
        {"gap of a fraction", false, false, 1000, 1000, 1455, 4195.0 / 3, 2 * 4195.0 / 3 + 1000, 0},
        {"with option button", false, true, 1455, 1455, 1455, 10 + 1820.0 / 3 + 1455, 10 + 2 * 1820.0 / 3 + 2910, 10},
    };
    for (const Case& c : cases) {
        const SureLayout l = sureLayout(false, false, false, c.hideCancel, c.withOption, false, c.ok, c.cancel, c.option);
        EXPECT_DOUBLE_EQ(l.okLeft, c.okLeft) << c.name;
        EXPECT_EQ(l.cancelVisible, !c.hideCancel) << c.name;
        if (!c.hideCancel) EXPECT_DOUBLE_EQ(l.cancelLeft, c.cancelLeft) << c.name;
        EXPECT_EQ(l.optionVisible, c.withOption) << c.name;
        if (c.withOption) EXPECT_DOUBLE_EQ(l.optionLeft, c.optionLeft) << c.name;
    }
    // With the last flag set and the list flags off, the window is 4200 high. Setting the second
    // and third flags gives 5910, the same as with the last flag off.
    EXPECT_EQ(sureLayout(false, false, false, false, false, true).windowHeight, 4200) << "short, empty list";
    EXPECT_EQ(sureLayout(false, true, true, false, false, true).windowHeight, 5910) << "short asked, list has rows";
    EXPECT_EQ(sureLayout(false, false, false, false, false, false).windowHeight, 5910);
    // When the second and third flags are set, the list takes 1590 twips out of the message
    // height.
    EXPECT_EQ(sureLayout(false, true, true, false, false, false).messageHeight, 4605 - 100 - 1590);
    EXPECT_EQ(sureLayout(false, false, false, false, false, false).messageHeight, 4605 - 100);
    EXPECT_FALSE(sureLayout(true, true, true, false, false, false).messageVisible);
}

// PickRST turns the record set on its side. Each field becomes a row, with its name in a fixed
// first column, and each record becomes a column. So four fields and three records give 4 rows and
// 4 columns. Cell (2,3) is Qty of the third record, and cell (3,1) is the null Remark of the
// first.
TEST(SureForm, PickRstTurnsRecordsOnTheirSide) {
    SureForm f;
    RowSet rs{{"No", "Name", "Qty", "Remark"},
              {{1, QStringLiteral("牛肉麵"), 2, QVariant()},
               {2, QStringLiteral("Tea"), 1, QStringLiteral("ice")},
               {3, QStringLiteral("Cake"), 5, QString()}}};
    f.PickRST(rs);
    Grid& g = f.fgList();
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.ColumnCount(), 4);
    EXPECT_EQ(g.FixedColumnCount(), 1);
    EXPECT_EQ(g.CellText(1, 0), QStringLiteral("Name"));
    EXPECT_EQ(g.CellText(1, 1), QStringLiteral("牛肉麵"));
    EXPECT_EQ(g.CellText(2, 3), QStringLiteral("5"));
    EXPECT_EQ(g.CellText(3, 1), QString()) << "a null field gives an empty cell";
    EXPECT_EQ(g.ColumnAlign(2), 1);

    f.PickRST(RowSet{{"No"}, {}});
    EXPECT_EQ(g.ColumnCount(), 1);
    EXPECT_EQ(g.RowCount(), 0) << "an empty record set leaves one column and no rows";
}

// The column count follows the tab-separated cells of the latest line added, so it drops from 3 to
// 2. ClearMsgFrom puts rows, columns and fixed columns back to 0 and the font size back to 12.
TEST(SureForm, AddLineTakesTheCellCountOfTheLastLine) {
    SureForm f;
    f.AddLine(QStringLiteral("a\tb\tc"));
    EXPECT_EQ(f.fgList().ColumnCount(), 3);
    f.AddLine(QStringLiteral("d\te"));
    EXPECT_EQ(f.fgList().ColumnCount(), 2);
    EXPECT_EQ(f.fgList().RowCount(), 2);
    f.SetList(1, 0, 10);
    EXPECT_EQ(f.fgList().FixedColumnCount(), 1);
    EXPECT_EQ(f.fgList().FontSize(), 10);
    f.ClearMsgFrom();
    EXPECT_EQ(f.fgList().RowCount(), 0);
    EXPECT_EQ(f.fgList().ColumnCount(), 0);
    EXPECT_EQ(f.fgList().FixedColumnCount(), 0);
    EXPECT_EQ(f.fgList().FontSize(), 12);
}

// The headless host answers from QDX_ANSWER, or by its own rule when no script is set.
// BUTTONOPTION is set to true before each call, so reading it back shows the call cleared it. It
// stays true only when Option is answered and an option text was given.
TEST(SureForm, HeadlessAnswersNoUnlessScripted) {
    setDialogHost(makeHeadlessDialogHost());
    SureForm f;
    struct Case { const char* script; const char* ret; const char* option; bool result, option_pressed; };
    const Case cases[] = {
        {"", "Y", "", false, false},          // asking without a script: No
        {"", "n", "", true, false},           // a plain message (small n hides Cancel): OK
        {"Yes", "Y", "", true, false},
        {"OK", "Y", "", true, false},
        {"No", "Y", "", false, false},
        {"Cancel", "Y", "", false, false},
        {"Option", "Y", "選項", true, true},
        {"Option", "Y", "", false, false},    // no option button to press
        {"Nonsense", "Y", "", false, false},
    };
    for (const Case& c : cases) {
        ScriptedAnswers s(c.script);
        f.BUTTONOPTION = true;
        EXPECT_EQ(f.SHOWMSG(QStringLiteral("確定作廢?"), QStringLiteral("訊息視窗"), QString::fromUtf8(c.ret), nullptr,
                            QStringLiteral("確定"), QStringLiteral("取消"), false, QString::fromUtf8(c.option)),
                  c.result)
            << c.script << "/" << c.ret;
        EXPECT_EQ(f.BUTTONOPTION, c.option_pressed) << c.script;
    }
    // Words separated by commas are used one per call. Once they run out, the unscripted answer
    // for an asking window applies.
    ScriptedAnswers two("Yes,No");
    EXPECT_TRUE(f.SHOWMSG(QStringLiteral("first"), {}, QStringLiteral("Y")));
    EXPECT_FALSE(f.SHOWMSG(QStringLiteral("second"), {}, QStringLiteral("Y")));
    EXPECT_FALSE(f.SHOWMSG(QStringLiteral("third"), {}, QStringLiteral("Y"))) << "script used up";
}

// Keeps what the confirmation window was asked to show.
class SeenSure : public DialogHost {
public:
    explicit SeenSure(SureView* seen) : seen_(seen) {}
    // Copies the whole view it is given, and answers OK, so the test can check layout and message
    // after SHOWMSG returns.
    SureAnswer showSure(const SureView& v) override {
        *seen_ = v;
        return SureAnswer::OK;
    }
    void showTimedMessage(const QString&, int, bool) override {}
    int showPicker(const PickView&, bool&) override { return -1; }
    QString chooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&) override { return {}; }

private:
    SureView* seen_;
};

// Only empty or all-space text hides the message panel. CR, LF and tab count as content. The
// message reaches the host unchanged, surrounding spaces included.
TEST(SureForm, MessagePanelHiddenOnlyForBlankText) {
    SureView seen;
    setDialogHost(std::make_unique<SeenSure>(&seen));
    SureForm f;
    struct Case { const char* name; QString message; bool visible; };
    const Case cases[] = {
        {"empty", QString(), false},
        {"blanks", QStringLiteral("   "), false},
        {"a line break is not a blank", QStringLiteral("\r\n"), true},
        {"a tab is not a blank", QStringLiteral("\t"), true},
        {"text", QStringLiteral(" 已存檔 "), true},
    };
    for (const Case& c : cases) {
        f.SHOWMSG(c.message, {}, QStringLiteral("N"));
        EXPECT_EQ(seen.layout.messageVisible, c.visible) << c.name;
        EXPECT_EQ(seen.message, c.message) << c.name;
    }
    // The installed host holds a pointer to this test's local view, so it is swapped out before
    // that local goes away.
    setDialogHost(makeHeadlessDialogHost());
}

// The fake fetcher records the statement and its bound values. "fail" reports an error. A first
// value of "none" succeeds with no rows. Anything else gives two rows of three fields, where the
// second row's Dscp is null. Error logs go to a file inside the test home, and TearDown removes
// both the fetcher and that path.
class CodePicker : public ::testing::Test {
protected:
    void SetUp() override {
        setDialogHost(makeHeadlessDialogHost());
        ErrFilePath = home.path(QStringLiteral("t.Err"));
        setRowFetcher([this](const QString& sql, const QVariantList& values, RowSet& out, QString& error) {
            lastSql = sql;
            lastValues = values;
            if (sql == QLatin1String("fail")) {
                error = QStringLiteral("relation does not exist");
                return false;
            }
            if (values.value(0).toString() == QLatin1String("none")) return true;
            out.fields = {"Code", "Dscp", "Extra"};
            out.rows = {{QStringLiteral("A01"), QStringLiteral("紅茶"), 1},
                        {QStringLiteral("A02"), QVariant(), 2}};
            return true;
        });
    }
    void TearDown() override {
        setRowFetcher({});
        ErrFilePath.clear();
    }
    qdxtest::TestHome home;
    QString lastSql;
    QVariantList lastValues;
};

// The grid starts with a fixed heading row and one old data row. Loading drops the old row and
// keeps the heading, so two fetched rows give a count of 3. The quote-laden input travels only as
// a bound value, never inside the statement.
TEST_F(CodePicker, LoadsRowsWithBoundValues) {
    Grid g;
    g.SetColumnCount(2);
    g.SetRowCount(1);
    g.SetFixedRowCount(1);
    g.AddRow(QStringLiteral("old\trow"));
    int count = 0;
    ASSERT_TRUE(CodeForm::FGLoad_NoRedraw(g, QStringLiteral("SELECT Code, Dscp FROM xxCODE WHERE CodeType = ?"),
                                          {QStringLiteral("x' OR 1=1 --")}, &count));
    EXPECT_EQ(lastSql, QStringLiteral("SELECT Code, Dscp FROM xxCODE WHERE CodeType = ?")) << "the statement is not built from input";
    EXPECT_EQ(lastValues, QVariantList{QStringLiteral("x' OR 1=1 --")});
    EXPECT_EQ(count, 3);
    EXPECT_EQ(g.RowCount(), 3) << "only the heading row is kept";
    EXPECT_EQ(g.CellText(1, 1), QStringLiteral("紅茶"));
    EXPECT_EQ(g.CellText(2, 1), QString()) << "null field";
    EXPECT_EQ(g.RowState(1), RowLoaded);
    EXPECT_EQ(g.RowState(2), RowLoaded);

    // Both an empty result and a fetch failure return false. The Big5 error file then holds the
    // procedure name and the statement, followed by the fetcher's message.
    EXPECT_FALSE(CodeForm::FGLoad_NoRedraw(g, QStringLiteral("q"), {QStringLiteral("none")}));
    EXPECT_FALSE(CodeForm::FGLoad_NoRedraw(g, QStringLiteral("fail"), {}));
    const QByteArray err = qdxtest::readAll(ErrFilePath);
    EXPECT_TRUE(err.contains(qdxtest::big5(QStringLiteral("處理程序: (FGLoad_NoRedraw\r\npvSQL:fail)"))));
    EXPECT_TRUE(err.contains("relation does not exist"));
}

// With no rows, ShowPick returns false and leaves code untouched. With rows, it returns true even
// when nothing is picked.
TEST_F(CodePicker, ShowPickResultsHeadless) {
    CodeForm f;
    QString code = QStringLiteral("keep"), desc = QStringLiteral("keep");
    EXPECT_FALSE(f.ShowPick(QStringLiteral("q"), {QStringLiteral("none")}, code, &desc)) << "no rows, no window";
    EXPECT_EQ(code, QStringLiteral("keep"));

    {
        // The answer "2" picks the second row, A02. Its null Dscp becomes an empty desc, and the
        // given headings replace the grid's first row.
        ScriptedAnswers s("2");
        EXPECT_TRUE(f.ShowPick(QStringLiteral("q"), {}, code, &desc, QStringLiteral("編號"), QStringLiteral("名稱")));
        EXPECT_EQ(f.fvCode, QStringLiteral("A02"));
        EXPECT_EQ(code, QStringLiteral("A02"));
        EXPECT_EQ(desc, QString());
        EXPECT_EQ(f.fgCode().CellText(0, 0), QStringLiteral("編號"));
        EXPECT_EQ(f.lastQuery(), QStringLiteral("q"));
    }
    code = desc = QStringLiteral("keep");
    // An empty script, a row past the end ("3"), "0" and "No" all leave fvCode empty and code as
    // it was. They also put the headings back.
    for (const char* script : {"", "3", "0", "No"}) {
        ScriptedAnswers s(script);
        EXPECT_TRUE(f.ShowPick(QStringLiteral("q"), {}, code, &desc)) << script;
        EXPECT_EQ(f.fvCode, QString()) << script;
        EXPECT_EQ(code, QStringLiteral("keep")) << script;
        EXPECT_EQ(f.fgCode().CellText(0, 0), QStringLiteral("代碼")) << "headings back to their own";
    }
}

TEST(FileDialogs, FiltersAndHeadlessCancel) {
    setDialogHost(makeHeadlessDialogHost());
    // FilterToNul turns every "|" into a NUL character, including a trailing one.
    EXPECT_EQ(FilterToNul(QStringLiteral("Text|*.txt")), QStringLiteral("Text") + QChar(0) + QStringLiteral("*.txt"));
    EXPECT_EQ(FilterToNul(QStringLiteral("A|*.a|")), QStringLiteral("A") + QChar(0) + QStringLiteral("*.a") + QChar(0));
    struct Case { const char* in; const char* out; };
    // qtFilterOf turns each description/pattern pair into "desc (patterns)", joins the pairs with
    // ";;", turns ";" between patterns into spaces and "*.*" into "*". A description with no
    // pattern after it gives nothing.
    for (const Case c : {Case{"Text|*.txt", "Text (*.txt)"},
                         Case{"CSV 檔|*.csv;*.txt|All|*.*|", "CSV 檔 (*.csv *.txt);;All (*)"},
                         Case{"", ""}, Case{"Lonely|", ""}})
        EXPECT_EQ(qtFilterOf(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    // Headless, each dialog cancels. The in-out arguments keep their values, and every returning
    // call gives an empty string.
    QString box = QStringLiteral("/keep/me");
    SelectDir(box);
    EXPECT_EQ(box, QStringLiteral("/keep/me"));
    QString path = QStringLiteral("p"), name = QStringLiteral("n");
    EXPECT_FALSE(SelectFile(QStringLiteral("/tmp"), path, &name));
    EXPECT_EQ(path, QStringLiteral("p"));
    EXPECT_EQ(OpenFileDialog(), QString());
    EXPECT_EQ(OpenFileDialogIn(QStringLiteral("/tmp"), &name), QString());
    EXPECT_EQ(SaveFileDialog(), QString());
    EXPECT_EQ(BrowseFolder(), QString());

    // The display name is the last path part, with any trailing slash ignored.
    EXPECT_EQ(GetDisplayName(QStringLiteral("/data/exports/二〇二四年銷售報表明細.csv")), QStringLiteral("二〇二四年銷售報表明細.csv"))
        << "names are not cut";
    EXPECT_EQ(GetDisplayName(QStringLiteral("/data/exports/")), QStringLiteral("exports"));
}

} // namespace
