/*
 * Prints an order round's item list for the kitchen pass station in five layouts. Each public
 * function hands a constant PassListPolicy to runPassList, which runs one PassListWriter and then
 * unloads the kitchen form if the policy says so. run() does its steps in a fixed order: printer
 * check, an optional takeover by another layout, reading the order header and lines, and then
 * inside one document the number, title, header lines, column heading, rows, foot and end. The
 * writer's fields carry state between these steps: the record set, item count, total, whether red
 * is on, and the step marker used in failure reports.
 */
#include "slips/kitchen/pass_list.h"

#include "common/format.h"
#include "core/flag.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/ui.h"
#include "core/val.h"
#include "data/ap_log.h"
#include "data/lookups.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "slips/kitchen/kitchen_common.h"
#include "slips/kitchen/kitchen_edition.h"
#include "slips/kitchen/kitchen_form.h"
#include "slips/kitchen/kitchen_numbers.h"
#include "slips/kitchen/kitchen_round_reader.h"

namespace qdx {
namespace {

const QString kArial = QStringLiteral("Arial");
// Right end of the short rules drawn at store-group breaks and for "------" rows. The left end is
// the view's margin.
constexpr double kShortRuleRight = 3000;

// What differs between the pass-station lists: one row per public layout.

// How a run-time failure is reported: the error record alone, or also shown
// in a warning box; with or without the step reached (and the station).
enum class FailureReport { LoggedWithStepAndStation, ShownWithStep, Shown };

// Layouts that take the whole job over before anything is drawn.
enum class Takeover { None, MoravThenEnglish, English };

// Which sort modes have statements of their own (the reader's rows).
using SortModes = PassListSortModes;

// Plain: the caption and code in one line (take-away orders in the red
// frame, "<RED>" first in a red area); Base adds the path of edition VQ.
// TableName: the caption alone, then the table name in large red letters.
enum class TitleForm { Base, Plain, TableName };

// Chinese: number, staff and guests lines and the column titles. English:
// guest, table, server and time lines, no column titles, no amounts.
enum class HeaderForm { Chinese, English };

// Where a line's remark goes: in brackets in the row, on a red row of its
// own right-aligned (with "～" set parts), or red in brackets under the row.
enum class RemarkPlace { InRow, RedRowRight, RedLineBelow };

// Store groups: a short rule in sort modes "S" and "Y", a short rule in
// every mode, or a starred store line in "S" and "Y".
enum class StoreGroups { RuleInGroupedModes, RuleAlways, StarLineInGroupedModes };

// A switch of the printer's colour through its driver fonts: blanks written
// in the driver font (taking no room: redSwitchInPlace), and the font the
// rows go on in.
struct RedSwitch {
    int blanks;
    const char* font;
};

// Holds one layout's differences. The groups are listed in the order run() uses them: entry,
// selection, title, header, rows, foot.
struct PassListPolicy {
    const char* proc;              // error records
    FailureReport failure;
    KitchenSeries series;          // KL or KL2
    struct {
        const char* missingPrinter;   // nullptr: no printer check
        bool printerFallback;         // OPrinter2 when no printer is given
        Takeover takeover;
        bool unloadForm;              // the kitchen form is unloaded on every path
        const char* startWord;        // nullptr: no start line
        bool logLines;                // "沒有K部門點單:", the number failure line, "菜口單OK:"
    } entry;
    struct {
        bool prefixDepartments;       // RefKPType LIKE prefix in place of K…/AK
        SortModes modes;
    } selection;
    struct {
        const char* head;             // nullptr: "[菜口-" + prefix + "] "
        TitleForm form;
        double size;                  // 0: KPListFontSizeH
        bool addOnNumber;             // PrintOrderAddNo in the title code
    } title;
    struct {
        HeaderForm form;
        double remarkSize;            // 0: PrintKListFontSizeHR
        double size;                  // number, staff and guests lines
        double lineSpacing;
        double spacingValue;          // 0: left as it is
        bool delayAndEditions;        // delay note, VESKA and WEPLO lines
    } header;
    struct {
        bool extras;                  // row numbers, pass mark, add-line rule, menu remark, UZ
        bool settingsBold;            // KPListFontBold applies (else bold off)
        StoreGroups store;
        RemarkPlace remark;
        const char* setPartMark;      // in front of "S2" and "SX" names
        const char* subItemFormat;
        RedSwitch redOn, redOff, remarkRed;
    } rows;
    struct {
        bool full;                    // minimum Y, total line, pass box
        bool boldOff;                 // bold off before the item count
        const char* itemsCaption;     // %1: the item count
        const char* remarkFont;       // KListRemark line; nullptr: none
        bool resetBorder;             // table border 4 after the document
    } foot;
};

// The three switches differ only in blank count and font. The 2018 list switches red on with the
// first and off, and for remarks, with the two-blank Arial one.
constexpr RedSwitch kMingRed{10, "細明體"};
constexpr RedSwitch kArialRed{10, "Arial"};
constexpr RedSwitch kShortArialRed{2, "Arial"};

// Only this layout logs its failures with step and station, draws row extras and the full foot,
// and writes the start and result log lines. Before anything else it may hand the job to the 2018
// list or the English list.
const PassListPolicy kBaseList{
    .proc = "Print_KList",
    .failure = FailureReport::LoggedWithStepAndStation,
    .series = KitchenSeries::PassList,
    .entry = {"沒有安裝印表機:", true, Takeover::MoravThenEnglish, true, "菜口單:", true},
    .selection = {false, SortModes::Full},
    .title = {"(菜口單) ", TitleForm::Base, 0, true},
    .header = {HeaderForm::Chinese, 0, 12, 110, 0, true},
    .rows = {true, true, StoreGroups::RuleInGroupedModes, RemarkPlace::InRow, "-", "<200|<3450;", kMingRed, kMingRed,
             kMingRed},
    .foot = {true, false, " <共%1項>", "細明體", false},
};

// This layout has no printer check and does not unload the form. It may still hand the job to the
// English list.
const PassListPolicy kList2018{
    .proc = "Print_KList_2018",
    .failure = FailureReport::ShownWithStep,
    .series = KitchenSeries::PassList,
    .entry = {nullptr, false, Takeover::English, false, nullptr, false},
    .selection = {false, SortModes::ByItemName},
    .title = {"(菜口單) ", TitleForm::TableName, 0, false},
    .header = {HeaderForm::Chinese, 11, 10, 120, 50, false},
    .rows = {false, true, StoreGroups::RuleInGroupedModes, RemarkPlace::RedRowRight, "～", "<200|<3300;", kMingRed,
             kShortArialRed, kShortArialRed},
    .foot = {false, false, " <共%1項>", "細明體", false},
};

// Has no takeover, so any chain of takeovers ends here. It prints without amounts and puts remarks
// on red lines under the rows.
const PassListPolicy kEnglishList{
    .proc = "frmTMSlip_Print_KListENG",
    .failure = FailureReport::Shown,
    .series = KitchenSeries::PassList,
    .entry = {"沒有安裝印表機:", false, Takeover::None, false, nullptr, false},
    .selection = {false, SortModes::ThreeModes},
    .title = {"Table: ", TitleForm::Plain, 17, false},
    .header = {HeaderForm::English, 11, 15, 0, 0, false},
    .rows = {false, false, StoreGroups::StarLineInGroupedModes, RemarkPlace::RedLineBelow, "-", "<200|<3450;", kArialRed,
             kArialRed, kArialRed},
    .foot = {false, true, " <Items :%1>", "Arial", true},
};

// Only this layout selects departments by the caller's prefix, draws a store rule in every sort
// mode, and numbers from the PassList2 series.
const PassListPolicy kSecondList{
    .proc = "Print_KList2",
    .failure = FailureReport::Shown,
    .series = KitchenSeries::PassList2,
    .entry = {"沒有安裝副菜口印表機:", false, Takeover::None, true, "菜口KList2:", false},
    .selection = {true, SortModes::ThreeModes},
    .title = {nullptr, TitleForm::Plain, 0, false},
    .header = {HeaderForm::Chinese, 11, 10, 110, 0, false},
    .rows = {false, false, StoreGroups::RuleAlways, RemarkPlace::InRow, "-", "<200|<3450;", kMingRed, kMingRed, kMingRed},
    .foot = {false, true, " <共%1項>", nullptr, true},
};

// Like the base list, it falls back to the OPrinter2 printer when none is given, and it can hand
// the job to the English list.
const PassListPolicy kListVQ{
    .proc = "Print_KList_VQ",
    .failure = FailureReport::Shown,
    .series = KitchenSeries::PassList,
    .entry = {"沒有安裝印表機:", true, Takeover::English, false, nullptr, false},
    .selection = {false, SortModes::ThreeModes},
    .title = {"(菜口單) ", TitleForm::Plain, 17, false},
    .header = {HeaderForm::Chinese, 11, 10, 110, 0, false},
    .rows = {false, false, StoreGroups::RuleInGroupedModes, RemarkPlace::InRow, "-", "<200|<3450;", kArialRed, kArialRed,
             kArialRed},
    .foot = {false, true, " <共%1項>", "Arial", true},
};

// Policy strings are UTF-8 char literals and are converted at each use.
QString S(const char* s) { return QString::fromUtf8(s); }
QString num(double v) { return plainNumber(v); }

// Takes the first two characters of the order PID and compares them with three take-away prefixes.
bool isPassTakeAway(const QString& pid) {
    const QString head = pid.left(2);
    return head == QStringLiteral("外賣") || head == QStringLiteral("外帶") || head == QStringLiteral("外送");
}

// The clock time of an order time: "hh:mm" of a stored date and time (its
// first five characters would be the year), else the first five characters.
QString clockOf(const QString& orderTime) {
    const QDateTime t = QDateTime::fromString(orderTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : orderTime.left(5);
}

// The document could not be ended (its error record is written): the list
// ends False.
struct ListFailure {};

// Built for one print and run once. A takeover builds a second writer on the same form and view.
class PassListWriter {
public:
    PassListWriter(const PassListPolicy& p, const PassListArgs& a, KitchenSlipForm& form)
        : p_(p), a_(a), form_(form), pv_(form.view()) {}
    bool run();

private:
    QString proc() const;
    void reportFailure(const RunError& e) const;
    bool readHeader();
    PassListSelection selection() const;
    QString titleCode() const;
    void title(const QString& code);
    void titleWithTableName(const QString& code);
    void headerLines(const QString& number);
    void englishHeaderLines();
    void columnHeading();
    void rows();
    void storeGroup(const QString& storeID, QString& group);
    QString rowText(const QString& shown, const QString& remark, double qty, double amt, bool free, bool uz) const;
    void remarkBelow(const QString& remark);
    QString subItems();
    void red(bool on);
    void driverSwitch(bool on, const RedSwitch& how);
    void foot();
    void end();

    const PassListPolicy& p_;
    const PassListArgs& a_;
    KitchenSlipForm& form_;
    PrintView& pv_;
    QString printer_;
    // The step reached, from "00" up to "35.". The step-carrying failure modes append it to the
    // procedure name.
    QString marker_;
    KitchenOrderHeader h_;
    QString areaRemark_;
    RecordSet rs_;
    QString staff_;
    // Counts the rows that reach the counting step, including S3 lines, which are not printed. The
    // add-line rule skips the first counted row.
    int items_ = 0;
    double total_ = 0;
    // Whether the red driver font is switched on. Each row switches it off again before the next
    // one.
    bool red_ = false;
    // Set when any row name starts with the two characters that end() draws in a red box. This
    // happens only for layouts with row extras.
    bool passMark_ = false;
    // Fixed in run() before any drawing. It picks the two-column or three-column table formats.
    bool noAmt_ = false;
};

QString PassListWriter::proc() const {
    switch (p_.failure) {
    // For example, the base list failing at step "21." reports "Print_KList21./" followed by the
    // station id.
    case FailureReport::LoggedWithStepAndStation: return S(p_.proc) + marker_ + QLatin1Char('/') + CurPOSID;
    case FailureReport::ShownWithStep: return S(p_.proc) + marker_;
    case FailureReport::Shown: break;
    }
    return S(p_.proc);
}

void PassListWriter::reportFailure(const RunError& e) const {
    // Only the base list writes the error record alone. Every other layout shows the error.
    if (p_.failure == FailureReport::LoggedWithStepAndStation) LogError(proc(), e);
    else ShowError(proc(), e);
}

bool PassListWriter::readHeader() {
    if (!readKitchenOrderHeader(a_.orderPID, h_)) return false;
    // The joined-tables suffix is appended to the remark before it is printed in the header.
    h_.remark += joinedTablesSuffix(h_.remark, h_.tblName);
    // An area remark of "RED" makes the title print in red.
    areaRemark_ = areaRemarkOf(h_.areaNo);
    return true;
}

PassListSelection PassListWriter::selection() const {
    PassListSelection sel;
    sel.orderPID = a_.orderPID;
    sel.orderTime = a_.orderTime;
    sel.sortMode = form_.KPSortByType;
    sel.modes = p_.selection.modes;
    sel.prefixDepartments = p_.selection.prefixDepartments;
    // The department prefix is passed on every layout; the prefixDepartments flag decides whether
    // the reader uses it.
    sel.departmentPrefix = a_.listKPType;
    return sel;
}

QString PassListWriter::titleCode() const {
    // The hide-check-number flag comes first: the bill time, or the order time when no bill time
    // exists, as hhmm, followed by the PID's last character. Bill time 18:05 and a PID ending "3"
    // give "18053".
    if (flagOn(HideCheckNo))
        return Format(h_.billTime.isEmpty() ? a_.orderTime : h_.billTime, QStringLiteral("hhmm")) + a_.orderPID.right(1);
    if (flagOn(form_.chkNoSeqNo)) return h_.tblName;
    // Only the base list shows an add-on number. When no add-on number is found, the PID is used.
    if (p_.title.addOnNumber && flagOn(form_.PrintOrderAddNo)) {
        const QString addNo = getOrderAddNo(a_.orderPID, a_.orderTime);
        if (!addNo.isEmpty()) return QStringLiteral("加點:") + a_.orderPID + QStringLiteral(" +") + addNo;
    }
    return a_.orderPID;
}

void PassListWriter::title(const QString& code) {
    if (p_.title.form == TitleForm::TableName) return titleWithTableName(code);
    // With no head in the policy, the caption is the caller's department prefix in brackets.
    const QString text = (p_.title.head ? S(p_.title.head) : QStringLiteral("[菜口-") + a_.listKPType + QStringLiteral("] ")) + code;
    const double size = p_.title.size > 0 ? p_.title.size : form_.KPListFontSizeH;
    const bool bold = p_.title.form == TitleForm::Base && flagOn(form_.KPListFontBold);
    pv_.setTextAlign(0);
    // The title's Y is lblTopMarginKP2 when it is nonzero, else TopOffset + 100.
    const double y = form_.lblTopMarginKP2 != 0 ? form_.lblTopMarginKP2 : form_.TopOffset + 100;
    // This edition writes the base title at the margin and returns without setting the "11." step.
    if (p_.title.form == TitleForm::Base && kitchenEdition().passTitleAtMargin) {
        pv_.setCurrentY(y);
        pv_.setCurrentX(form_.LeftOffset);
        pv_.setFontSize(size);
        pv_.setFontBold(bold);
        pv_.WriteLine(text);
        return;
    }
    marker_ = QStringLiteral("11.");
    if (areaRemark_ == QLatin1String("RED")) {
        // The red driver font stays in force until a red row switches fonts.
        pv_.setTextColor(255);
        pv_.setFontBold(false);
        pv_.setFontName(kRedDriverFont);
        pv_.setFontSize(8);
        pv_.WriteLine(QStringLiteral("<RED>"));
    }
    pv_.setCurrentY(y);
    pv_.setCurrentX(form_.LeftOffset);
    // A take-away title is written in the red driver font between two in-place switches, with bold
    // off.
    if (isPassTakeAway(a_.orderPID)) {
        pv_.setFontBold(false);
        redSwitchInPlace(pv_, true, 8, QStringLiteral(" "));
        pv_.setFontName(kRedDriverFont);
        pv_.setFontSize(size);
        pv_.WriteLine(text);
        redSwitchInPlace(pv_, false, 8, QStringLiteral(" "));
        return;
    }
    pv_.setFontSize(size);
    pv_.setFontBold(bold);
    pv_.WriteLine(text);
}

// The 2018 title: the caption in black and the table name large and red
// under it (a take-away order: caption and code in red); the header and rows
// start in black "Arial".
void PassListWriter::titleWithTableName(const QString& code) {
    // Each switch also resets the font to Arial and records the red state, so the later steps know
    // whether red is still on.
    auto titleRed = [&](bool on) {
        redSwitchInPlace(pv_, on, 8, QStringLiteral(" "));
        pv_.setFontName(kArial);
        red_ = on;
    };
    pv_.setFontName(kArial);
    pv_.setTextAlign(0);
    pv_.setLineSpacing(110);
    pv_.setSpacingValue(50);
    marker_ = QStringLiteral("11.");
    if (areaRemark_ == QLatin1String("RED")) titleRed(true);
    pv_.setCurrentY(form_.lblTopMarginKP2 != 0 ? form_.lblTopMarginKP2 : form_.TopOffset + 100);
    pv_.setCurrentX(form_.LeftOffset);
    const QString head = S(p_.title.head);
    if (isPassTakeAway(a_.orderPID)) {
        titleRed(true);
        pv_.setFontBold(false);
        pv_.setFontSize(form_.KPListFontSizeH);
        pv_.WriteLine(head + code);
    } else {
        pv_.setFontSize(form_.KPListFontSizeH);
        pv_.setFontBold(flagOn(form_.KPListFontBold));
        pv_.WriteLine(head);
        if (!red_) titleRed(true);
        pv_.setFontSize(20);
        pv_.setFontBold(true);
        pv_.WriteLine(QStringLiteral("  ") + h_.tblName);
    }
    // Red is always switched off here, so the header starts in black.
    titleRed(false);
}

void PassListWriter::headerLines(const QString& number) {
    if (!h_.remark.isEmpty()) {
        pv_.setLineSpacing(110);
        // The remark line uses the policy's size, or the form's PrintKListFontSizeHR when that
        // size is 0.
        pv_.setFontSize(p_.header.remarkSize > 0 ? p_.header.remarkSize : form_.PrintKListFontSizeHR);
        pv_.setCurrentY(pv_.CurrentY() + 30);
        pv_.WriteLine(QStringLiteral("   .") + h_.remark + QStringLiteral("."));
    }
    // The English list writes its own lines after the remark and skips the number, staff and
    // guests lines.
    if (p_.header.form == HeaderForm::English) return englishHeaderLines();
    if (p_.header.delayAndEditions) {
        // Only when KPDelay is "Y" or "TO" and the store ID starts with '@'; the rest of the ID is
        // shown as minutes, so "@20" shows 20.
        if ((KPDelay == QLatin1String("Y") || KPDelay == QLatin1String("TO")) && h_.storeID.startsWith(QLatin1Char('@')))
            pv_.WriteLine(QStringLiteral("<< 延單:") + h_.storeID.mid(1) + QStringLiteral("分 >>"));
        if (kitchenEdition().guestCountsLine) {
            pv_.setFontSize(12);
            QString t = QStringLiteral("[大人: ") + num(h_.custCount01) + QStringLiteral("位");
            if (h_.custCount02 > 0) t += QStringLiteral(", 小孩: ") + num(h_.custCount02) + QStringLiteral("位");
            pv_.WriteLine(t + QStringLiteral("]"));
        }
        marker_ = QStringLiteral("13.");
        // This edition prints the order time and a serve time 15 minutes later, for example 12:40
        // and 12:55, and then returns without the number, staff and guests lines. The serve time
        // is blank when the order time does not parse in the stored format.
        if (kitchenEdition().passServeTimes) {
            pv_.setFontSize(12);
            pv_.setLineSpacing(110);
            const QDateTime t = QDateTime::fromString(a_.orderTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            pv_.WriteLine(QStringLiteral("點餐時間: ") + Format(a_.orderTime, QStringLiteral("hh:mm")));
            pv_.WriteLine(QStringLiteral("出餐時間: ") + (t.isValid() ? t.addSecs(15 * 60).toString(QStringLiteral("HH:mm")) : QString()));
            marker_ = QStringLiteral("14.");
            return;
        }
    }
    pv_.setFontSize(p_.header.size);
    pv_.setLineSpacing(p_.header.lineSpacing);
    if (p_.header.spacingValue > 0) pv_.setSpacingValue(p_.header.spacingValue);
    // The number line is left out under the same two flags that replace the title code.
    if (!flagOn(HideCheckNo) && !flagOn(form_.chkNoSeqNo))
        pv_.WriteLine(QStringLiteral(" 單 號: ") + number + QStringLiteral("     POS: ") + CurPOSID);
    // The staff ID is cut to its first 10 characters.
    pv_.WriteLine(QStringLiteral(" 點 單: ") + clockOf(a_.orderTime) + QStringLiteral("    人員: ") + staff_.left(10));
    pv_.WriteLine(QStringLiteral(" 客 數: ") + num(h_.custTotal));
    marker_ = QStringLiteral("14.");
}

// The English list shows no number: guests, table, server and the time with
// today's date.
void PassListWriter::englishHeaderLines() {
    pv_.setFontSize(p_.header.size);
    pv_.WriteLine(QStringLiteral(" Guest: ") + num(h_.custTotal));
    pv_.WriteLine(QStringLiteral(" Table: ") + h_.tblName);
    pv_.WriteLine(QStringLiteral(" Server: ") + staff_);
    pv_.WriteLine(QStringLiteral(" Time: ") + clockOf(a_.orderTime) + QStringLiteral("  ") +
                  Format(QVariant(Now()), QStringLiteral("YYYY/MM/DD")));
    marker_ = QStringLiteral("14.");
}

void PassListWriter::columnHeading() {
    const double right = form_.LeftOffset + form_.LineWidth;
    // A full-width rule above the column titles; a second one follows them.
    pv_.DrawLine(form_.LeftOffset, pv_.CurrentY(), right, pv_.CurrentY());
    if (p_.header.form == HeaderForm::English) {
        // The English list never has amounts; the form keeps the choice for
        // the rest of its life.
        form_.chkKListNoAmt = QStringLiteral("Y");
        pv_.setFontBold(false);
        pv_.setTableBorder(0);
        return;
    }
    pv_.setFontBold(false);
    pv_.setTableBorder(0);
    // The widths match the row formats: 2650+900 and 2050+650+880 both fill 3550 to 3580 units, as
    // the rows' 2120+580+880 do.
    if (noAmt_) pv_.PrintTable(QStringLiteral("<2650|>900"), QString(), QStringLiteral("      品名|數量;"));
    else pv_.PrintTable(QStringLiteral("<2050|^650|>880"), QString(), QStringLiteral("      品名|數量|金額;"));
    pv_.setFontBold(false);
    pv_.DrawLine(form_.LeftOffset, pv_.CurrentY(), right, pv_.CurrentY());
    pv_.setCurrentY(pv_.CurrentY() + 100);
    pv_.setLineSpacing(110);
}

void PassListWriter::driverSwitch(bool on, const RedSwitch& how) {
    // The number of blanks comes from the chosen switch. The row font and size are set again after
    // it, so the row carries on in the policy's font.
    const QString blanks(how.blanks, QLatin1Char(' '));
    redSwitchInPlace(pv_, on, 8, blanks);
    pv_.setFontName(S(how.font));
    pv_.setFontSize(form_.KPListFontSize);
    red_ = on;
}

// Switching on uses redOn and switching off uses redOff, so a layout can leave red with a
// different font than it entered with.
void PassListWriter::red(bool on) { driverSwitch(on, on ? p_.rows.redOn : p_.rows.redOff); }

// Takes in the A1, T1, AN and TN lines that follow the current row. Two add-ons, "egg" with qty 2
// and "rice" with remark "less", give "-egg*2 rice-less ". "-" alone means there were none.
QString PassListWriter::subItems() {
    QString text = QStringLiteral("-");
    for (rs_.moveNext(); !rs_.eof(); rs_.moveNext()) {
        const QString type = rs_.text(QStringLiteral("ItemType"));
        if (type != QLatin1String("A1") && type != QLatin1String("T1") && type != QLatin1String("AN") &&
            type != QLatin1String("TN")) {
            // Steps back onto the last line taken in, so that the moveNext in rows() lands on the
            // line that stopped the loop.
            rs_.movePrevious();
            return text;
        }
        const double qty = Val(rs_.text(QStringLiteral("Qty")));
        const QString remark = rs_.text(QStringLiteral("Remark"));
        text += rs_.text(QStringLiteral("ItemName"));
        if (qty > 1) text += QStringLiteral("*") + num(qty);
        if (!remark.isEmpty()) text += QStringLiteral("-") + remark;
        text += QLatin1Char(' ');
    }
    // At eof it goes to the last line, so the moveNext in rows() reaches eof again and the loop
    // ends.
    rs_.moveLast();
    return text;
}

void PassListWriter::storeGroup(const QString& storeID, QString& group) {
    const bool grouped = form_.KPSortByType == QLatin1String("S") || form_.KPSortByType == QLatin1String("Y");
    // The first row always differs from the empty group, so a break comes before it unless the
    // store ID is empty. Layouts other than RuleAlways break only in sort modes "S" and "Y".
    if (storeID == group || (p_.rows.store != StoreGroups::RuleAlways && !grouped)) return;
    group = storeID;
    pv_.setCurrentY(pv_.CurrentY() + 100);
    if (p_.rows.store == StoreGroups::StarLineInGroupedModes) {
        // Store codes read "LV" as "C" on this list.
        pv_.WriteLine(QStringLiteral("  ****** ") + QString(storeID).replace(QStringLiteral("LV"), QStringLiteral("C")) +
                      QStringLiteral(" ******"));
        return;
    }
    // A short rule from the margin to kShortRuleRight, with 100 units above it and 200 below.
    pv_.DrawLine(pv_.MarginLeft(), pv_.CurrentY(), kShortRuleRight, pv_.CurrentY());
    pv_.setCurrentY(pv_.CurrentY() + 200);
}

QString PassListWriter::rowText(const QString& shown, const QString& remark, double qty, double amt, bool free,
                                bool uz) const {
    // An in-row remark is bracketed, with a leading blank in the no-amount format. Other remark
    // places print the remark through remarkBelow instead.
    const QString inRow = p_.rows.remark == RemarkPlace::InRow && !remark.isEmpty()
                              ? (noAmt_ ? QStringLiteral(" [") : QStringLiteral("[")) + remark + QStringLiteral("]")
                              : QString();
    if (p_.rows.remark == RemarkPlace::RedLineBelow)
        return shown + (free ? QStringLiteral("[Free]") : QString()) + QLatin1Char('|') + num(qty) + QLatin1Char(';');
    if (noAmt_)
        return shown + inRow + (free && !uz ? QStringLiteral("[招待]") : QString()) + QLatin1Char('|') + num(qty) +
               QLatin1Char(';');
    // A free line shows the free word, or nothing when the free-remark edition applies; a negative
    // quantity shows the refund word; otherwise the amount shows. Qty 2 with amt 180 gives
    // "name|2|180;".
    const QString amount = free ? (uz ? QString() : QStringLiteral("招待")) : qty < 0 ? QStringLiteral("退單") : num(amt);
    return shown + inRow + QLatin1Char('|') + num(qty) + QLatin1Char('|') + amount + QLatin1Char(';');
}

// A line's remark on a red line of its own under the row.
void PassListWriter::remarkBelow(const QString& remark) {
    if (remark.isEmpty()) return;
    // In-row remarks are already in the row, so nothing is drawn here for them. The 2018 layout
    // switches red only when it is off and right-aligns the remark after a 200-unit blank column.
    if (p_.rows.remark == RemarkPlace::RedRowRight) {
        if (!red_) driverSwitch(true, p_.rows.remarkRed);
        pv_.PrintTable(QStringLiteral("200|>3300;"), QString(), QLatin1Char('|') + remark + QLatin1Char(';'));
    } else if (p_.rows.remark == RemarkPlace::RedLineBelow) {
        driverSwitch(true, p_.rows.remarkRed);
        pv_.PrintTable(QStringLiteral("3550"), QString(), QStringLiteral(" [") + remark + QStringLiteral("];"));
    }
}

void PassListWriter::rows() {
    const bool bold = p_.rows.settingsBold && flagOn(form_.KPListFontBold);
    const QString format = noAmt_ ? QStringLiteral("2650|>900") : QStringLiteral("2120|^580|>880");
    // Applies only to layouts with row extras and only in the no-free-remark edition.
    const bool uz = p_.rows.extras && kitchenEdition().noFreeRemark;
    QString noFreeRemark;
    if (uz) {
        getParamValue(QStringLiteral("KPNoFreeRemark"), noFreeRemark);
        noFreeRemark = noFreeRemark.toUpper();
    }
    // run() read the staff from the first line, so the record set goes back to its start before
    // drawing.
    rs_.moveFirst();
    pv_.setTextAlign(0);
    pv_.setFontBold(bold);
    pv_.setFontSize(form_.KPListFontSize);
    marker_ = QStringLiteral("17.");
    QString group;
    int rowNo = 0;
    for (; !rs_.eof(); rs_.moveNext()) {
        marker_ = QStringLiteral("21.");
        // rowNo counts every record, including skipped ones, so the third record is numbered "03."
        // even if an earlier one was skipped.
        ++rowNo;
        storeGroup(rs_.text(QStringLiteral("StoreID")), group);
        QString name = rs_.text(QStringLiteral("ItemName"));
        if (p_.rows.extras && name.startsWith(QStringLiteral("吹上"))) passMark_ = true;
        const QString type = rs_.text(QStringLiteral("ItemType"));
        const double qty = Val(rs_.text(QStringLiteral("Qty")));
        const double amt = Val(rs_.text(QStringLiteral("Amt")));
        const double price = Val(rs_.text(QStringLiteral("Price")));
        QString priceCap = rs_.text(QStringLiteral("PriceCap"));
        QString remark = rs_.text(QStringLiteral("Remark"));
        // A price caption of the two listed words is dropped when the name already ends in ')'.
        if (name.endsWith(QLatin1Char(')')) && (priceCap == QStringLiteral("例") || priceCap == QStringLiteral("小")))
            priceCap.clear();
        // Names ending in "-." are skipped after the store-group check. They are not counted and
        // add nothing to the total.
        if (name.endsWith(QStringLiteral("-."))) continue;
        marker_ = QStringLiteral("22.");
        // A negative quantity or a name ending in "!R" prints the row red. Each path below
        // switches red off before the next row.
        if (qty < 0 || name.endsWith(QStringLiteral("!R"))) red(true);
        marker_ = QStringLiteral("23.");
        // A "------" line becomes an indented short rule. It is not counted as an item.
        if (name == QStringLiteral("------")) {
            pv_.setCurrentY(pv_.CurrentY() + 100);
            pv_.DrawLine(pv_.MarginLeft() + 100, pv_.CurrentY(), kShortRuleRight, pv_.CurrentY());
            pv_.setCurrentY(pv_.CurrentY() + 200);
            if (red_) red(false);
            continue;
        }
        if (p_.rows.extras && kitchenEdition().numberedRows)
            name = Format(QVariant(rowNo), QStringLiteral("00")) + QLatin1Char('.') + name;
        marker_ = QStringLiteral("24.");
        ++items_;
        // A full-width rule comes before every counted row except the first, when
        // PrintKListAddLine is on.
        if (p_.rows.extras && items_ > 1 && flagOn(form_.PrintKListAddLine)) {
            pv_.setCurrentY(pv_.CurrentY() + 100);
            pv_.DrawLine(form_.LeftOffset, pv_.CurrentY(), form_.LeftOffset + form_.LineWidth, pv_.CurrentY());
            pv_.setCurrentY(pv_.CurrentY() + 200);
        }
        if (p_.rows.extras && flagOn(form_.KPPrintMenuRemark)) {
            QString menuRemark =
                passMenuRemarkOf(type, Val(rs_.text(QStringLiteral("TypeNo"))), rs_.text(QStringLiteral("ItemName")));
            // In this edition, only the menu remark's text before the first '@' is used. An empty
            // menu remark keeps the item name.
            if (kitchenEdition().menuRemarkEndsAtAt) menuRemark = menuRemark.section(QLatin1Char('@'), 0, 0);
            if (!menuRemark.isEmpty()) name = menuRemark;
        }
        if (type == QLatin1String("S2") || type == QLatin1String("SX")) {
            name = S(p_.rows.setPartMark) + name;
        } else if (type == QLatin1String("S3")) {
            if (red_) red(false);
            continue;
        } else if (type == QLatin1String("A1") || type == QLatin1String("AN") || type == QLatin1String("T1") ||
                   type == QLatin1String("TN")) {
            name = QStringLiteral(" (") + name + QStringLiteral(")");
        }
        marker_ = QStringLiteral("25.");
        const QString shown = priceCap.isEmpty() ? name : name + QLatin1Char('-') + priceCap;
        // A line is free when its amount is zero but its price is positive.
        const bool free = amt == 0 && price > 0;
        if (uz && flagOn(noFreeRemark) && free && remark.contains(QLatin1Char('*')))
            remark = remark.mid(remark.indexOf(QLatin1Char('*')));
        pv_.PrintTable(format, QString(), rowText(shown, remark, qty, amt, free, uz));
        remarkBelow(remark);
        marker_ = QStringLiteral("26.");
        // S1 and SN rows get 50 extra units before their add-on line.
        if (type == QLatin1String("S1") || type == QLatin1String("SN")) pv_.setCurrentY(pv_.CurrentY() + 50);
        // Moves rs_ past the add-on lines, so the loop's moveNext reaches the next row.
        const QString sub = subItems();
        if (sub != QLatin1String("-")) {
            // The 2018 layout prints the add-ons red.
            if (p_.rows.remark == RemarkPlace::RedRowRight && !red_) driverSwitch(true, p_.rows.remarkRed);
            pv_.PrintTable(S(p_.rows.subItemFormat), QString(), QLatin1Char('|') + sub + QLatin1Char(';'));
        }
        marker_ = QStringLiteral("27.");
        if (red_) red(false);
        // The total sums the amounts of the rows printed, including those of refunded,
        // negative-quantity rows.
        total_ += amt;
        marker_ = QStringLiteral("28.");
    }
    marker_ = QStringLiteral("31.");
}

void PassListWriter::foot() {
    // Only the full foot stretches a short list to KPListMinLen and prints the total line.
    if (p_.foot.full && pv_.CurrentY() < form_.KPListMinLen) pv_.setCurrentY(form_.KPListMinLen);
    pv_.DrawLine(form_.LeftOffset, pv_.CurrentY(), form_.LeftOffset + form_.LineWidth, pv_.CurrentY());
    pv_.setFontSize(12);
    if (p_.foot.boldOff) pv_.setFontBold(false);
    pv_.setCurrentY(pv_.CurrentY() + 50);
    pv_.WriteLine(S(p_.foot.itemsCaption).arg(items_));
    if (p_.foot.full && flagOn(form_.PrintKListTotal))
        pv_.PrintTable(QStringLiteral(">1800|<1600;"), QString(), QStringLiteral("合計:|") + FormatAmt(total_) + QLatin1Char(';'));
    marker_ = QStringLiteral("32.");
    pv_.setCurrentX(form_.LeftOffset + 50);
    pv_.setCurrentY(pv_.CurrentY() + 100);
    // With KPAddTblName on, a blank line comes first, then the PID large and bold.
    if (flagOn(form_.KPAddTblName)) {
        pv_.setFontSize(14);
        pv_.setFontBold(true);
        pv_.WriteLine();
        pv_.WriteLine(a_.orderPID);
    }
    pv_.setFontName(kArial);
    pv_.setFontSize(12);
    pv_.setTextAlign(0);
    pv_.WriteText(CurOPDate + QStringLiteral("\r\n"));
    marker_ = QStringLiteral("33.");
    // Layouts with no remark font never print the form's KListRemark.
    if (p_.foot.remarkFont && !form_.KListRemark.isEmpty()) {
        pv_.setFontName(S(p_.foot.remarkFont));
        pv_.setFontSize(12);
        pv_.setFontBold(false);
        pv_.setTextAlign(0);
        pv_.WriteLine(form_.KListRemark);
    }
    marker_ = QStringLiteral("34.");
    pv_.setFontBold(false);
}

void PassListWriter::end() {
    ringBellOnce(pv_, form_);
    // The boxed red mark is drawn only by the base list, and only when a row name started with its
    // two characters.
    if (p_.foot.full && passMark_) {
        pv_.setFontSize(30);
        pv_.setTextColor(255);
        pv_.setFontBold(false);
        pv_.setFontName(kRedDriverFont);
        pv_.DrawBox(2800, 10, 3600, 1500);
        pv_.TextInBox(QStringLiteral("吹"), 2900, -120, 500, 1000);
        pv_.TextInBox(QStringLiteral("上"), 2900, 650, 500, 1000);
        pv_.setTextColor(0);
    }
    // A refused end throws ListFailure; run() returns false without killing the document, because
    // endKitchenDocument already wrote the record.
    if (!endKitchenDocument(pv_, proc())) throw ListFailure{};
    if (p_.foot.resetBorder) pv_.setTableBorder(4);
    marker_ = QStringLiteral("35.");
}

bool PassListWriter::run() {
    // 1-2. The printer.
    printer_ = a_.printer;
    // Only the base and VQ lists fall back to the OPrinter2 registry value when the caller gives
    // no printer.
    if (printer_.isEmpty() && p_.entry.printerFallback) printer_ = kitchenRegistryValue(QStringLiteral("OPrinter2"));
    pv_.setPreview(a_.preview);
    DoEvents();
    // The 2018 list has no missing-printer message and goes on with whatever printer it has.
    if (p_.entry.missingPrinter && !form_.IsPrinterInstalled(printer_)) {
        MsgText = S(p_.entry.missingPrinter) + printer_;
        MsgBox(MsgText, vbExclamation);
        return false;
    }
    // 3. Layouts that take the job over, with the printer chosen here.
    if (p_.entry.takeover != Takeover::None) {
        // The taking-over writer gets a copy of the arguments with the printer chosen here, and
        // its result is returned as this list's result.
        PassListArgs handed = a_;
        handed.printer = printer_;
        // The base list goes to the 2018 list in that edition, else to the English list when
        // PrintKListENG is on. The 2018 list can itself hand over to the English list, which never
        // hands over.
        if (p_.entry.takeover == Takeover::MoravThenEnglish && kitchenEdition().pass2018List)
            return PassListWriter(kList2018, handed, form_).run();
        if (flagOn(form_.PrintKListENG)) return PassListWriter(kEnglishList, handed, form_).run();
    }
    // 4. Start line and bell.
    if (p_.entry.startWord)
        kitchenLog(CurPOSID + S(p_.entry.startWord) + a_.orderPID + QLatin1Char('/') + a_.orderTime + QLatin1Char('/') + printer_);
    marker_ = QStringLiteral("00");
    pv_.setDeviceName(printer_);
    // BellDone is set before the document, and end() rings the bell at most once through it.
    form_.BellDone = bellSilenced(printer_);
    // The English list always prints without amounts. columnHeading also writes this choice back
    // to the form.
    noAmt_ = flagOn(form_.chkKListNoAmt) || p_.header.form == HeaderForm::English;
    // Failures here come before any document exists, so they are reported and nothing needs to be
    // killed.
    try {
        // 5. The order.
        if (!readHeader()) {
            MsgBox(QStringLiteral("無法讀取點單資料"), vbCritical);
            return false;
        }
        // 6. The lines.
        rs_ = passListLines(selection());
        if (rs_.eof()) {
            if (p_.entry.logLines) kitchenLog(QStringLiteral("沒有K部門點單:") + a_.orderPID + QLatin1Char('/') + a_.orderTime);
            // A round with no lines returns false and prints nothing.
            return false;
        }
        staff_ = rs_.text(QStringLiteral("OrderUserID"));
    } catch (const QdxError& e) {
        // The layout's own report: shown or logged, with the step reached.
        reportFailure(e.error());
        return false;
    }
    try {
        // 7. The document.
        pv_.setJobName((p_.selection.prefixDepartments
                            ? QStringLiteral("[菜口單-") + a_.listKPType + QStringLiteral("][出單機_")
                            : QStringLiteral("[菜口單][出單機_")) +
                       printer_ + QStringLiteral("][桌次_") + h_.orderPID + QStringLiteral("] 時間: ") + a_.orderTime);
        pv_.BeginDocument();
        pv_.setFontName(kArial);
        marker_ = QStringLiteral("01.Start");
        // 8. The number ("0000" and none drawn without an order time).
        QString number = QStringLiteral("0000");
        if (!a_.orderTime.isEmpty()) {
            bool failed = false;
            const qint64 n = takeKitchenNumber(p_.series, QString(), failed);
            number = failed ? QStringLiteral("9999") : kitchenNoText(n);
            if (failed && p_.entry.logLines) kitchenLog(QStringLiteral("菜口單自動跳號錯誤:") + OPDateNoBy);
        }
        // 9-17.
        const QString code = titleCode();
        marker_ = QStringLiteral("02.");
        title(code);
        marker_ = QStringLiteral("12.");
        headerLines(number);
        marker_ = QStringLiteral("15.");
        columnHeading();
        rows();
        foot();
        end();
    } catch (const QdxError& e) {
        // A list that failed half way is discarded, not half printed.
        reportFailure(e.error());
        pv_.KillDocument();
        return false;
    } catch (const ListFailure&) {
        // The document's end already recorded why it did not print.
        return false;
    }
    if (p_.entry.logLines) kitchenLog(CurPOSID + QStringLiteral("菜口單OK:") + a_.orderPID + QLatin1Char('/') + a_.orderTime);
    return true;
}

// The writer lives in an inner block, so it is destroyed before the form it refers to is unloaded.
bool runPassList(const PassListPolicy& policy, const PassListArgs& args) {
    ensureKitchenSettings();
    bool ok = false;
    {
        PassListWriter writer(policy, args, kitchenSlipForm());
        ok = writer.run();
    }
    // The base and second lists unload the form on every path (also after a
    // layout that took over), so the next kitchen print reads its settings
    // anew; the others leave it loaded.
    if (policy.entry.unloadForm) unloadKitchenSlipForm();
    return ok;
}

} // namespace

// Each public list runs its fixed policy. Printers, order and options come from the caller's
// arguments.
bool Print_KList(const PassListArgs& args) { return runPassList(kBaseList, args); }

bool Print_KList2(const PassListArgs& args) { return runPassList(kSecondList, args); }

bool Print_KList_2018(const PassListArgs& args) { return runPassList(kList2018, args); }

bool Print_KListENG(const PassListArgs& args) { return runPassList(kEnglishList, args); }

bool Print_KList_VQ(const PassListArgs& args) { return runPassList(kListVQ, args); }

} // namespace qdx
