// Form and control helpers over widgets found by the prefixes of their names.
#include "common/globals.h"
#include "common/form_helpers.h"
#include "platform/qt_app.h"
#include "platform/settings_store.h"
#include "support/test_home.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace qdx;

namespace {

// cboMatch is checked as a pure function. With "Ap" and the cursor at 2, typing 'r' makes "Apr",
// which first matches Apricot at index 1; the text becomes "Apricot" with "icot" selected (start
// 3, length 4). A typed key replaces the selection first, so "Apple" with "ple" selected behaves
// the same. Mode 0 compares with case and mode 1 without. A blank (32) and the control key 8 are
// not consumed.
TEST(CboMatch, TypeAheadCases) {
    const QStringList items = {"Apple", "Apricot", "banana", "香蕉", "香瓜"};
    struct Case {
        const char* name;
        const char* text;
        int selStart, selLength;
        int key, mode;
        bool consumed;
        int index;
        const char* result;
        int resultStart, resultLength;
    };
    const Case cases[] = {
        {"Apr selects Apricot, icot highlighted", "Ap", 2, 0, 'r', 0, true, 1, "Apricot", 3, 4},
        {"first item from the top wins", "", 0, 0, 'A', 0, true, 0, "Apple", 1, 4},
        {"no match keeps the typed text", "A", 1, 0, 'x', 0, true, -1, "Ax", 2, 0},
        {"case counts in mode 0", "", 0, 0, 'B', 0, true, -1, "B", 1, 0},
        {"case ignored in mode 1", "", 0, 0, 'B', 1, true, 2, "banana", 1, 5},
        {"typed over the highlighted completion", "Apple", 2, 3, 'r', 0, true, 1, "Apricot", 3, 4},
        {"Chinese character", "香", 1, 0, 0x74DC, 0, true, 4, "香瓜", 2, 0},
        {"blank is left alone", "Ap", 2, 0, 32, 0, false, -1, "Ap", 2, 0},
        {"control key is left alone", "Ap", 2, 0, 8, 0, false, -1, "Ap", 2, 0},
    };
    for (const Case& c : cases) {
        const CboMatchResult r = cboMatch(items, QString::fromUtf8(c.text), c.selStart, c.selLength, c.key, c.mode);
        EXPECT_EQ(r.consumed, c.consumed) << c.name;
        EXPECT_EQ(r.selectedIndex, c.index) << c.name;
        EXPECT_EQ(r.text, QString::fromUtf8(c.result)) << c.name;
        EXPECT_EQ(r.selStart, c.resultStart) << c.name;
        EXPECT_EQ(r.selLength, c.resultLength) << c.name;
    }
}

// x is (15360 - 6195) / 2 = 4582.5 when centred and 15360 - 6195 = 9165 at the right. The expected
// y values sit 187.5 twips above the plain centre, (11520 - 5910) / 2 = 2805, and 375 twips above
// the plain bottom, 11520 - 5910 = 5610.
TEST(FormPlace, CentredAndBottomRightInTwips) {
    EXPECT_EQ(centeredPlace({15360, 11520}, {15360, 11520}), QPointF(0, -187.5)) << "a form as large as the screen";
    EXPECT_EQ(centeredPlace({15360, 11520}, {6195, 5910}), QPointF(4582.5, 2617.5));
    EXPECT_EQ(bottomRightPlace({15360, 11520}, {6195, 5910}), QPointF(9165, 5235));
}

// Every widget is a child of form and is named so the helpers find it by its prefix. "memo" has
// none of the prefixes, and "CmdCase" differs from "cmd" only in case.
class FormHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        form.setObjectName(QStringLiteral("frmOrder"));
        auto add = [this](QWidget* w, const char* name) {
            w->setParent(&form);
            w->setObjectName(QString::fromLatin1(name));
            return w;
        };
        txtName = static_cast<QLineEdit*>(add(new QLineEdit(QStringLiteral("王小明")), "txtName"));
        txtNoTab = static_cast<QLineEdit*>(add(new QLineEdit(QStringLiteral("x")), "txtNoTab"));
        txtNoTab->setFocusPolicy(Qt::ClickFocus);
        plainEdit = static_cast<QLineEdit*>(add(new QLineEdit(QStringLiteral("kept")), "memo"));
        cboArea = static_cast<QComboBox*>(add(new QComboBox, "cboArea"));
        cboArea->setEditable(true);
        cboArea->addItems({"Apple", "Apricot"});
        cboArea->setEditText(QStringLiteral("Ap"));
        optA = static_cast<QRadioButton*>(add(new QRadioButton(QStringLiteral("A")), "optA"));
        chkB = static_cast<QCheckBox*>(add(new QCheckBox(QStringLiteral("B")), "chkB"));
        lblTitle = static_cast<QLabel*>(add(new QLabel(QStringLiteral("old")), "lblTitle"));
        cmdSave = static_cast<QPushButton*>(add(new QPushButton(QStringLiteral("old")), "cmdSave"));
        cmdDel = static_cast<QPushButton*>(add(new QPushButton(QStringLiteral("刪除")), "cmdDel"));
        // Named cmdKey with an index property of 2, so its caption key is cmdKey2.
        cmdArr = static_cast<QPushButton*>(add(new QPushButton(QStringLiteral("old")), "cmdKey"));
        cmdArr->setProperty("index", 2);
        fraMain = static_cast<QGroupBox*>(add(new QGroupBox(QStringLiteral("old")), "fraMain"));
        Cmdcase = static_cast<QPushButton*>(add(new QPushButton(QStringLiteral("old")), "CmdCase"));
    }

    // Declared first because members are built in declaration order, so the application exists
    // before form and its widgets; form is also destroyed before home and app_.
    struct AppFirst {
        AppFirst() { ensureApplication(); }
    } app_;   // widgets need the application before they are made
    qdxtest::TestHome home;
    QWidget form;
    QLineEdit *txtName, *txtNoTab, *plainEdit;
    QComboBox* cboArea;
    QRadioButton* optA;
    QCheckBox* chkB;
    QLabel* lblTitle;
    QPushButton *cmdSave, *cmdDel, *cmdArr, *Cmdcase;
    QGroupBox* fraMain;
};

// LoadCaptions reads a Big5 caption file under prog and uses the section named after the form's
// objectName, [frmOrder]. frmCaption sets the window title, and _X_ hides a button or a text box.
// Text boxes and option buttons keep their text.
TEST_F(FormHelpers, LoadCaptionsFromTheCaptionFile) {
    LoadCaptions(&form);   // no file: nothing happens
    EXPECT_EQ(lblTitle->text(), QStringLiteral("old"));

    home.write(QStringLiteral("prog/Caption.txt"), qdxtest::big5(QStringLiteral(
        "[frmOrder]\r\nfrmCaption=點餐\r\nlblTitle=桌號\r\ncmdSave=存檔\r\ncmdDel=_X_\r\ncmdKey2=鍵二\r\n"
        "fraMain=明細\r\nchkB=外帶\r\ntxtName=ignored\r\ntxtNoTab=_X_\r\noptA=ignored\r\nCmdCase=no\r\n"
        "[frmOther]\r\nlblTitle=wrong form\r\n")));
    LoadCaptions(&form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("點餐"));
    EXPECT_EQ(lblTitle->text(), QStringLiteral("桌號"));
    EXPECT_EQ(cmdSave->text(), QStringLiteral("存檔"));
    EXPECT_TRUE(cmdDel->isHidden()) << "_X_ hides a button";
    EXPECT_EQ(cmdArr->text(), QStringLiteral("鍵二")) << "control array: name and index";
    EXPECT_EQ(fraMain->title(), QStringLiteral("明細"));
    EXPECT_EQ(chkB->text(), QStringLiteral("外帶"));
    EXPECT_EQ(txtName->text(), QStringLiteral("王小明")) << "a text box takes no caption";
    EXPECT_FALSE(txtName->isHidden());
    EXPECT_TRUE(txtNoTab->isHidden()) << "_X_ hides a text box";
    EXPECT_EQ(optA->text(), QStringLiteral("A")) << "option buttons are not touched";
    EXPECT_EQ(Cmdcase->text(), QStringLiteral("old")) << "prefixes compare with case";

    // CaptionFile names another file in the same folder; it is cleared afterwards so later tests
    // read the default file.
    CaptionFile = QStringLiteral("cap2.txt");
    home.write(QStringLiteral("prog/cap2.txt"), qdxtest::big5(QStringLiteral("[frmOrder]\r\nlblTitle=第二檔\r\n")));
    LoadCaptions(&form);
    EXPECT_EQ(lblTitle->text(), QStringLiteral("第二檔"));
    CaptionFile.clear();
}

// ClearInputs and LockTextByTabStop pick text boxes by the txt prefix, so memo is left alone, and
// LockTextByTabStop locks the one without tab focus. LockInputsByTabStop goes by widget kind
// instead and unlocks every text box, the combo and the option button. It leaves the check box
// disabled, as LockAllInputs left it.
TEST_F(FormHelpers, ClearAndLockByPrefix) {
    ClearInputs(&form);
    EXPECT_EQ(txtName->text(), QString());
    EXPECT_EQ(cboArea->currentText(), QString());
    EXPECT_EQ(plainEdit->text(), QStringLiteral("kept")) << "not a txt control";

    LockTextByTabStop(&form);
    EXPECT_FALSE(txtName->isReadOnly());
    EXPECT_EQ(txtName->palette().color(QPalette::Base), kEditableColor);
    EXPECT_TRUE(txtNoTab->isReadOnly());
    EXPECT_EQ(txtNoTab->palette().color(QPalette::Base), kLockedColor);
    EXPECT_FALSE(plainEdit->isReadOnly()) << "by name";

    LockAllInputs(&form);
    EXPECT_TRUE(txtName->isReadOnly());
    EXPECT_FALSE(cboArea->isEnabled());
    EXPECT_FALSE(optA->isEnabled());
    EXPECT_FALSE(chkB->isEnabled());
    EXPECT_TRUE(cmdSave->isEnabled());

    LockInputsByTabStop(&form);
    EXPECT_FALSE(txtName->isReadOnly());
    EXPECT_FALSE(plainEdit->isReadOnly()) << "by kind: every text box";
    EXPECT_TRUE(cboArea->isEnabled());
    EXPECT_EQ(cboArea->palette().color(QPalette::Base), kEditableColor);
    EXPECT_TRUE(optA->isEnabled());
    EXPECT_FALSE(chkB->isEnabled()) << "check boxes are left as they were";
}

TEST_F(FormHelpers, ComboTypeAheadOnTheWidget) {
    // A cursor at 2 after "Ap" matches the selStart of the first cboMatch case.
    cboArea->lineEdit()->setCursorPosition(2);
    int key = 'r';
    CBOMatch(cboArea, key, 0);
    // A consumed key is set to 0 so the caller's key handling drops it; Enter (13) is not consumed
    // and comes back unchanged.
    EXPECT_EQ(key, 0);
    EXPECT_EQ(cboArea->currentIndex(), 1);
    EXPECT_EQ(cboArea->lineEdit()->text(), QStringLiteral("Apricot"));
    EXPECT_EQ(cboArea->lineEdit()->selectedText(), QStringLiteral("icot"));
    key = 13;
    CBOMatch(cboArea, key, 0);
    EXPECT_EQ(key, 13);
}

// LoadFormPlace leaves the window as it is when nothing is saved. SaveFormPlace stores positions
// in twips, so 100 pixels times 15 gives a Left of 1500, and loading them back restores the
// geometry.
TEST_F(FormHelpers, FormPlaceRoundTripAndNothingSaved) {
    form.setGeometry(100, 80, 300, 200);
    LoadFormPlace(QStringLiteral("QDX6"), &form);
    EXPECT_EQ(form.geometry(), QRect(100, 80, 300, 200)) << "nothing saved: the window stays";
    SaveFormPlace(QStringLiteral("QDX6"), &form);
    EXPECT_EQ(GetSetting(QStringLiteral("QDX6"), QStringLiteral("frmOrder"), QStringLiteral("Left")), QStringLiteral("1500"));
    EXPECT_EQ(GetSetting(QStringLiteral("QDX6"), QStringLiteral("frmOrder"), QStringLiteral("WindowState")), QStringLiteral("0"));
    form.setGeometry(0, 0, 50, 50);
    LoadFormPlace(QStringLiteral("QDX6"), &form);
    EXPECT_EQ(form.geometry(), QRect(100, 80, 300, 200));
}

TEST_F(FormHelpers, MoveSelectedItemsKeepsData) {
    QListWidget src, dst;
    for (int i = 0; i < 4; ++i) {
        auto* item = new QListWidgetItem(QStringLiteral("item%1").arg(i), &src);
        item->setData(Qt::UserRole, i * 10);
    }
    dst.addItem(QStringLiteral("existing"));
    src.setSelectionMode(QAbstractItemView::MultiSelection);
    src.item(1)->setSelected(true);
    src.item(3)->setSelected(true);
    // Items 1 and 3 are moved, the last one first, after the existing item. dst then reads
    // existing, item3, item1, and each item keeps its UserRole data.
    MoveSelectedItems(&src, &dst);
    ASSERT_EQ(src.count(), 2);
    ASSERT_EQ(dst.count(), 3);
    EXPECT_EQ(dst.item(1)->text(), QStringLiteral("item3")) << "walked from the last item";
    EXPECT_EQ(dst.item(2)->text(), QStringLiteral("item1"));
    EXPECT_EQ(dst.item(2)->data(Qt::UserRole).toInt(), 10);
}

TEST_F(FormHelpers, ChildWindowsStayShownInTheirContainer) {
    QWidget container;
    container.resize(400, 300);
    container.show();
    QWidget shown, hidden;
    shown.show();
    // SetChildWindow reparents without changing visibility; EmbedForm shows the form and sizes it
    // to the container's 400 by 300.
    SetChildWindow(&shown, &container);
    EXPECT_EQ(shown.parentWidget(), &container);
    EXPECT_TRUE(shown.isVisible()) << "a shown window stays shown as a child";
    SetChildWindow(&hidden, &container);
    EXPECT_EQ(hidden.parentWidget(), &container);
    EXPECT_FALSE(hidden.isVisible()) << "a hidden one stays hidden";

    QWidget embedded;
    EmbedForm(&embedded, &container);
    EXPECT_TRUE(embedded.isVisible());
    EXPECT_EQ(embedded.geometry(), QRect(0, 0, 400, 300));
}

TEST_F(FormHelpers, EnterAndArrowsMoveTheFocus) {
    form.show();
    // Focus changes need an active window, so the test waits until txtName really has focus before
    // sending keys.
    QApplication::setActiveWindow(&form);
    txtName->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return txtName->hasFocus(); }, 2000));
    // KeyDownToTab returns true for Enter (13), which moves focus on, and for Up (38), which moves
    // it back, and false for 'A' (65).
    EXPECT_TRUE(KeyDownToTab(13));
    EXPECT_FALSE(txtName->hasFocus());
    QWidget* next = QApplication::focusWidget();
    EXPECT_TRUE(KeyDownToTab(38));
    EXPECT_TRUE(txtName->hasFocus()) << "Up goes back";
    EXPECT_FALSE(KeyDownToTab(65));
    EXPECT_NE(next, nullptr);
}

} // namespace
