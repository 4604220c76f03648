/*
 * Prints one kitchen item strip for the record set's current line, in a layout picked by the
 * public entry points at the end. Each layout is a StripPolicy row that names only what differs
 * from the default strip, and a StripPaper sets the columns for 80 or 58 mm. StripWriter reads the
 * line once, then runs a fixed sequence of steps: name, document, head, title, zero-quantity red,
 * time lines, remark, item row, add-ons, footer, table line and end of red. Each step is trapped,
 * so a failure is logged under the policy's proc and the strip carries on. Add-ons are read by
 * moving the record set forward, and the cursor is left on the last add-on it read.
 */
#include "slips/kitchen/kitchen_strips.h"

#include "common/fixed_width.h"
#include "common/format.h"
#include "core/flag.h"
#include "core/clock.h"
#include "data/ap_log.h"
#include "core/log.h"
#include "core/trap.h"
#include "core/ui.h"
#include "core/val.h"
#include "data/connection.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "platform/print_view.h"
#include "slips/kitchen/kitchen_common.h"
#include "slips/kitchen/kitchen_edition.h"
#include "slips/kitchen/kitchen_round_reader.h"
#include "slips/kitchen/kitchen_form.h"
#include "slips/kitchen/kitchen_numbers.h"

namespace qdx {
namespace {

// The face set again after each switch to kRedDriverFont, so text that follows goes back to a
// normal font.
const QString kArial = QStringLiteral("Arial");

QString num(double v) { return plainNumber(v); }

// What differs between the strip layouts. Each public strip is one row.
enum class JobForm { Item, Long, Wait };
enum class HeadForm { Default, AlwaysRed, VQ, Y2018, Long };
enum class LabelForm { Default, Rules, TblOrPid, None };
enum class TitleForm { Default, RedDash, Dash, FoqDash, Wait, VQ, None, Long };
// What a zero or negative line does to the text. Blank opens red mode with a blank red line unless
// red is already open. FontOnly switches only the colour and the red driver font, and only when
// chkPrintKPItemRED is off. None leaves the text as the head set it.
enum class ZeroRed { Blank, FontOnly, None };
enum class TimeForm { Default, Plain, Wait, A1PS, Y2018, VQ, FOQ, TK, Long };
enum class RowForm { Default, Red, Wait, A1PS, Y2018, VQ, FOQ, TK, Long };
enum class AddOnForm { Default, Red, Wait, A1PS, Y2018, VQ, FOQ, TK, SetHeads, None };
enum class FooterForm { Default, Red, Wait, FOQ, TK, Long };
// Replace prints the menu remark in place of the item name. Append adds it after the price. None
// skips the remark lookup altogether.
enum class MenuRemark { Replace, Append, None };

// A row names what it changes from the default strip.
struct StripPolicy {
    // Also passed to logPrinterJob and to LogError when the document fails to end.
    const char* proc;   // the error records' text
    JobForm job = JobForm::Item;
    HeadForm head = HeadForm::Default;
    LabelForm label = LabelForm::Default;
    TitleForm title = TitleForm::Default;
    ZeroRed zeroRed = ZeroRed::Blank;
    TimeForm time = TimeForm::Default;
    // Applies only when the quantity is positive and red is still open, so the row itself prints
    // outside red.
    bool redEndsBeforeRow = false;   // chkPrintKPItemRED closes red before the item row
    RowForm row = RowForm::Default;
    AddOnForm addOns = AddOnForm::Default;
    FooterForm footer = FooterForm::Default;
    bool tableLine = true;          // KPAddTblName's large table line
    // Has no effect on the Red row, whose endRed only sets the text colour back to 0.
    bool closeRed = true;           // a closing line ends red mode at the end
    bool bellEvents = true;         // the window system runs after the bell
    bool printerLog = true;         // LogMode's per-printer job log
    MenuRemark menuRemark = MenuRemark::Replace;
    bool codeByNameToo = true;      // the item code falls back to a lookup by name
    bool addOnCodes = true;         // add-on names replaced by their item codes
    double rowSize = 0;             // the item row's font size; 0: KPItemFontSize
    bool titleShowsTable = false;   // the long title names the table whatever HideTimeMark says
    bool tableLineShowsOrder = false;  // the long table line names the order, not the table
};

// What the paper changes in a strip: the item row's columns and the time lines.
struct StripPaper {
    // Read only by TimeForm::Default, where it forces separate order-time and guests lines.
    bool timeOnTwoLines;        // order time and guests on two lines of their own
    // Column specs handed to PrintTable; the row body supplies one cell per '|'-separated part and
    // ends with ';'.
    const char* rowFormat;      // name | quantity
    const char* qtyFirstFormat; // quantity | name (KPAlertQty)
    const char* addOnFormat;    // the add-ons under the row
};

// Paper used by every strip, except PrintKPortShortSize when its 58-mm flag is on.
const StripPaper kStrip80 = {
    .timeOnTwoLines = false,
    .rowFormat = "<2750|^900;",
    .qtyFirstFormat = "^900|<2750;",
    .addOnFormat = "150|3500;",
};
// The narrower columns, picked only when the 58-mm flag is on and the edition's strip80mmOn58 is
// false.
const StripPaper kStrip58 = {
    .timeOnTwoLines = true,
    .rowFormat = "<2000|^700;",
    .qtyFirstFormat = "<700|^2000;",
    .addOnFormat = "150|2550;",
};

// Every field at its default: head red only when chkPrintKPItemRED is on, item codes looked up by
// name too, add-on names replaced by codes.
const StripPolicy kDefault = {
    .proc = "PrintKPortShortSize",
};

// Always opens red in the head and never closes it through redBlankOff. Its endRed only resets the
// colour. The table line reprints the title. The row uses size 18 and shows a price only for a 時價
// caption.
const StripPolicy kRed = {
    .proc = "PrintKPortRed",
    .head = HeadForm::AlwaysRed,
    .label = LabelForm::Rules,
    .title = TitleForm::RedDash,
    .zeroRed = ZeroRed::None,
    .time = TimeForm::Plain,
    .row = RowForm::Red,
    .addOns = AddOnForm::Red,
    .footer = FooterForm::Red,
    .closeRed = false,
    .bellEvents = false,
    .menuRemark = MenuRemark::None,
    .addOnCodes = false,
    .rowSize = 18,
};

// Closes red before a positive row and rewinds the record set after its add-ons, so each unit
// strip of a split line lists them again.
const StripPolicy kA1PS = {
    .proc = "PrintKPortItem_A1PS",
    .label = LabelForm::TblOrPid,
    .title = TitleForm::Dash,
    .zeroRed = ZeroRed::FontOnly,
    .time = TimeForm::A1PS,
    .redEndsBeforeRow = true,
    .row = RowForm::A1PS,
    .addOns = AddOnForm::A1PS,
    .closeRed = false,
    .menuRemark = MenuRemark::Append,
    .codeByNameToo = false,
    .addOnCodes = false,
};

// Its job name carries no serial. Add-ons are always gathered and marked with the caller's markOK
// rather than the serial. In the row, 餐後上 in the remark becomes 請出餐.
const StripPolicy kWait = {
    .proc = "PrintItem_Wait20m",
    .job = JobForm::Wait,
    .label = LabelForm::Rules,
    .title = TitleForm::Wait,
    .time = TimeForm::Wait,
    .row = RowForm::Wait,
    .addOns = AddOnForm::Wait,
    .footer = FooterForm::Wait,
    .menuRemark = MenuRemark::Append,
    .codeByNameToo = false,
    .addOnCodes = false,
};

// No title or label: the table name alone is printed in red. The footer runs after red is closed.
const StripPolicy k2018 = {
    .proc = "PrintKPortItem_2018",
    .head = HeadForm::Y2018,
    .label = LabelForm::None,
    .title = TitleForm::None,
    .zeroRed = ZeroRed::None,
    .time = TimeForm::Y2018,
    .row = RowForm::Y2018,
    .addOns = AddOnForm::Y2018,
    .menuRemark = MenuRemark::Append,
    .codeByNameToo = false,
    .addOnCodes = false,
};

// Prints the table in colour 255 and the port and serial below it. Remarks get a row of their own,
// and there is no order label.
const StripPolicy kVQ = {
    .proc = "PrintKPortItem_VQ",
    .head = HeadForm::VQ,
    .label = LabelForm::None,
    .title = TitleForm::VQ,
    .zeroRed = ZeroRed::None,
    .time = TimeForm::VQ,
    .row = RowForm::VQ,
    .addOns = AddOnForm::VQ,
    .closeRed = false,
    .menuRemark = MenuRemark::Append,
    .codeByNameToo = false,
    .addOnCodes = false,
};

// No table line. The footer prints the line's remark in large type, one part per line.
const StripPolicy kFOQ = {
    .proc = "PrintKPortItem_FOQ",
    .label = LabelForm::TblOrPid,
    .title = TitleForm::FoqDash,
    .zeroRed = ZeroRed::FontOnly,
    .time = TimeForm::FOQ,
    .redEndsBeforeRow = true,
    .row = RowForm::FOQ,
    .addOns = AddOnForm::FOQ,
    .footer = FooterForm::FOQ,
    .tableLine = false,
    .closeRed = false,
    .menuRemark = MenuRemark::Append,
    .codeByNameToo = false,
    .addOnCodes = false,
};

// No table line and no menu remark. The footer adds a two-cell box of TKSlipRemark.
const StripPolicy kTK = {
    .proc = "frmTMSlip_PrintKPortTKSlip",
    .label = LabelForm::TblOrPid,
    .title = TitleForm::Dash,
    .zeroRed = ZeroRed::FontOnly,
    .time = TimeForm::TK,
    .redEndsBeforeRow = true,
    .row = RowForm::TK,
    .addOns = AddOnForm::TK,
    .footer = FooterForm::TK,
    .tableLine = false,
    .closeRed = false,
    .menuRemark = MenuRemark::None,
    .codeByNameToo = false,
    .addOnCodes = false,
};

// Used by PrintKPortItem. The head resets to black, the time lines show the server and the item's
// position, and add-ons are listed only under set heads (S1, SN).
const StripPolicy kLong = {
    .proc = "PrintKPortItem",
    .job = JobForm::Long,
    .head = HeadForm::Long,
    .label = LabelForm::None,
    .title = TitleForm::Long,
    .zeroRed = ZeroRed::None,
    .time = TimeForm::Long,
    .row = RowForm::Long,
    .addOns = AddOnForm::SetHeads,
    .footer = FooterForm::Long,
    .closeRed = false,
    .menuRemark = MenuRemark::None,
    .codeByNameToo = false,
    .addOnCodes = false,
};

// The sorted long strip: the long strip without add-ons or printer log.
const StripPolicy kSort = [] {
    // A copy of the long row, so every long-strip choice not overridden here carries over.
    StripPolicy p = kLong;
    p.proc = "PrintSortItem";
    p.addOns = AddOnForm::None;
    p.printerLog = false;
    p.rowSize = 18;
    p.titleShowsTable = true;
    p.tableLineShowsOrder = true;
    return p;
}();

// The line a strip prints, read once.
struct StripLine {
    // Kept so the A1PS add-on rewind can find this line again by RNo.
    qint64 rno = 0;
    QString orderPID, tblName, orderTime, itemName, itemType, priceCap, remark, typeNo, delMark, refKPType, orderUserID;
    double qty = 0, amt = 0, price = 0;
};

// A missing column reads as empty, so readLine also works on record sets that lack some of these
// fields.
QString field(const RecordSet& rs, const QString& name) { return rs.hasField(name) ? rs.text(name) : QString(); }

StripLine readLine(const RecordSet& rs) {
    StripLine l;
    l.rno = truncToInt64(Val(field(rs, QStringLiteral("RNo"))));
    l.orderPID = field(rs, QStringLiteral("OrderPID"));
    l.tblName = field(rs, QStringLiteral("TblName"));
    l.orderTime = field(rs, QStringLiteral("OrderTime"));
    l.itemName = field(rs, QStringLiteral("ItemName"));
    l.itemType = field(rs, QStringLiteral("ItemType"));
    l.qty = Val(field(rs, QStringLiteral("Qty")));
    l.priceCap = field(rs, QStringLiteral("PriceCap"));
    l.remark = field(rs, QStringLiteral("Remark"));
    l.amt = Val(field(rs, QStringLiteral("Amt")));
    l.typeNo = field(rs, QStringLiteral("TypeNo"));
    l.delMark = field(rs, QStringLiteral("DelMark"));
    l.price = Val(field(rs, QStringLiteral("Price")));
    l.refKPType = field(rs, QStringLiteral("RefKPType"));
    l.orderUserID = field(rs, QStringLiteral("OrderUserID"));
    return l;
}

// Reads the clock on every call, so lines printed at different moments of one strip can differ.
QString timeNow() { return Now().toString(QStringLiteral("HH:mm:ss")); }

// Prints exactly one strip. It holds references to the policy, record set and args, so these must
// outlive it. Construct it, set the public fields the layout reads, then call run once.
class StripWriter {
public:
    // form_ and pv_ bind to the shared kitchen slip form and its view. Device, font and colour
    // state therefore carries over from whatever printed last, which is why several heads reset
    // it.
    StripWriter(const StripPolicy& p, RecordSet& rs, const StripArgs& a, const StripPaper& paper = kStrip80)
        : p_(p), rs_(rs), a_(a), paper_(paper), form_(kitchenSlipForm()), pv_(form_.view()) {}

    // Long strips: the line's position, the total, the server.
    int itemSeq = 0;
    // Printed by the long footer as the total item count, while itemSeq is this line's position.
    // Both are set by PrintKPortItem and PrintSortItem only.
    qint64 itemTotal = 0;
    QString servID;
    // Serve-later strip: the add-ons' mark.
    QString markOK;

    bool run();

private:
    // A failing step is recorded under the strip's name and the strip goes on.
    template <typename Fn>
    void step(Fn&& fn) {
        trappedLogged(QString::fromLatin1(p_.proc), std::forward<Fn>(fn));
    }
    void itemName();
    void document();
    void head();
    QString label();
    void title();
    void zeroRed();
    void timeLine();
    void orderRemark();
    void itemRow();
    void addOns();
    void footer();
    void tableLine();
    void endRed();
    bool finish();
    // redBlankOn and redBlankOff keep red_ in step with the view, so later steps neither open nor
    // close red twice.
    void redBlankOn() {
        redOn(pv_, 8, QStringLiteral(" "), 200);
        pv_.setFontName(kArial);
        red_ = true;
    }
    void redBlankOff() {
        redOff(pv_, 8, QStringLiteral(" "), 200);
        pv_.setFontName(kArial);
        red_ = false;
    }
    bool takesAddOns() const;

    const StripPolicy& p_;
    RecordSet& rs_;
    const StripArgs& a_;
    const StripPaper& paper_;
    // Edition switches that pick per-edition variants inside the default branches.
    const KitchenEdition& ed_ = kitchenEdition();
    KitchenSlipForm& form_;
    PrintView& pv_;
    StripLine l_;
    // The item name as printed, after menu-remark and item-code substitution.
    QString name_;
    QString menuRemark_;   // appended after the price
    // Kept after the document ends for the per-printer job log.
    QString jobName_;
    // Set only by the RedDash title, and reprinted by the Red table line.
    QString titleText_;
    bool red_ = false;
};

bool StripWriter::run() {
    // Read once, outside any step, because addOns moves the cursor off this line and every later
    // step must still see its values.
    l_ = readLine(rs_);
    step([&] { itemName(); });
    step([&] { document(); });
    step([&] { head(); });
    step([&] { title(); });
    step([&] { zeroRed(); });
    step([&] { timeLine(); });
    step([&] { orderRemark(); });
    // For A1PS, FOQ and TK, a head opened in red by chkPrintKPItemRED is closed before a positive
    // row, so the row prints in black.
    if (p_.redEndsBeforeRow && flagOn(form_.chkPrintKPItemRED) && l_.qty > 0 && red_) step([&] { redBlankOff(); });
    step([&] { itemRow(); });
    if (takesAddOns()) step([&] { addOns(); });
    // 2018 ends red before the footer. Every other row ends it after the table line, so any red
    // still open covers the footer and table line.
    if (p_.row == RowForm::Y2018) step([&] { endRed(); });
    step([&] { footer(); });
    if (p_.tableLine) step([&] { tableLine(); });
    if (p_.row != RowForm::Y2018) step([&] { endRed(); });
    return finish();
}

void StripWriter::itemName() {
    name_ = l_.itemName;
    // A name already ending in ')' drops a 例 or 小 caption, so itemRow appends no '-caption' to it.
    if (name_.endsWith(QLatin1Char(')')) && (l_.priceCap == QStringLiteral("例") || l_.priceCap == QStringLiteral("小")))
        l_.priceCap.clear();
    if (p_.menuRemark != MenuRemark::None && flagOn(form_.KPPrintMenuRemark)) {
        const QString r = menuRemarkOfLine(l_.itemType, l_.typeNo, l_.itemName, p_.menuRemark == MenuRemark::Replace);
        if (p_.menuRemark == MenuRemark::Replace) {
            QString taken = r;
            // Some editions cut the remark at the first '@', e.g. "Soup@B" gives "Soup". An empty
            // result keeps the item name.
            if (ed_.menuRemarkEndsAtAt && taken.contains(QLatin1Char('@')))
                taken = taken.left(taken.indexOf(QLatin1Char('@')));
            if (!taken.isEmpty()) name_ = taken;
        } else {
            menuRemark_ = r;
        }
    }
    // For a Replace row, the code lookup uses the remark-substituted name. A code found replaces
    // the name outright.
    if (p_.job != JobForm::Long && p_.job != JobForm::Wait && flagOn(KPPrintItemCode)) {
        const QString code = menuItemCodeOf(l_.typeNo, p_.menuRemark == MenuRemark::Replace ? name_ : l_.itemName, p_.codeByNameToo);
        if (!code.isEmpty()) name_ = code;
    }
}

void StripWriter::document() {
    pv_.setPreview(false);
    if (p_.job == JobForm::Long)
        jobName_ = QStringLiteral(".出菜條號: ") + a_.printSNo;
    else if (p_.job == JobForm::Wait)
        jobName_ = QStringLiteral("[出單機_") + pv_.DeviceName() + QStringLiteral("][桌次_") + l_.orderPID + QStringLiteral("] 後上菜條 ");
    else
        jobName_ = QStringLiteral("[出單機_") + pv_.DeviceName() + QStringLiteral("][部門_") + a_.kpName + QStringLiteral("][桌次_") +
                   l_.orderPID + QStringLiteral("] 菜條號: ") + a_.printSNo;
    pv_.setJobName(jobName_);
    pv_.BeginDocument();
    // Long strips get wider spacing. The AlwaysRed head leaves whatever spacing the view already
    // had.
    if (p_.head == HeadForm::Long) {
        pv_.setSpacingValue(50);
        pv_.setLineSpacing(110);
    } else if (p_.head != HeadForm::AlwaysRed) {
        pv_.setSpacingValue(30);
        pv_.setLineSpacing(110);
    }
}

// Sets the starting colour, font and position. A red head writes a "<RED>" marker line in the red
// driver font before the text size is set, and records red_ so later steps know red is open.
void StripWriter::head() {
    switch (p_.head) {
    case HeadForm::AlwaysRed:
        pv_.setTextAlign(0);
        pv_.setFontBold(false);
        pv_.setTextColor(255);
        pv_.setFontName(kRedDriverFont);
        pv_.setFontSize(9);
        pv_.WriteLine(QStringLiteral("<RED>"));
        pv_.setFontSize(17);
        pv_.setCurrentX(0);
        red_ = true;
        return;
    case HeadForm::Long:
        // Black text whatever the last slip left in the control.
        pv_.setFontName(kArial);
        pv_.setTextColor(0);
        pv_.setTextAlign(0);
        pv_.setFontBold(true);
        pv_.setFontSize(16);
        pv_.setCurrentX(300);
        return;
    case HeadForm::VQ:
        pv_.setTextAlign(6);
        pv_.setFontName(kArial);
        pv_.setFontSize(20);
        return;
    case HeadForm::Default:
    case HeadForm::Y2018:
        if (p_.head == HeadForm::Y2018) pv_.setTextAlign(6);
        if (flagOn(form_.chkPrintKPItemRED)) {
            if (p_.head == HeadForm::Default) pv_.setTextAlign(0);
            pv_.setTextColor(255);
            pv_.setFontBold(false);
            pv_.setFontName(kRedDriverFont);
            pv_.setFontSize(7);
            pv_.WriteLine(QStringLiteral("<RED>"));
            pv_.setFontName(kArial);
            pv_.setFontSize(16);
            pv_.setCurrentX(0);
            red_ = true;
        } else {
            pv_.setFontName(kArial);
            if (p_.head == HeadForm::Default) pv_.setTextAlign(0);
            pv_.setFontBold(false);
            pv_.setFontSize(p_.head == HeadForm::Y2018 ? 20 : 16);
            pv_.setCurrentX(0);
            // Only the non-red head moves to the form's top margin. A red head starts below its
            // marker line.
            pv_.setCurrentY(form_.lblSlipTopMargin);
        }
        return;
    }
}

// Picks the table name or the order number to show. It returns the table when HideTimeMark is Y or
// P, or when chkNoSeqNo is on. With KPItemNoSeqIN, a table named with the 外帶 prefix shows the
// order number instead. The Default label alone has two edition variants, and both clear
// form_.TblNoTitle.
QString StripWriter::label() {
    const bool hide = HideTimeMark == QLatin1String("Y") || HideTimeMark == QLatin1String("P");
    if (p_.label == LabelForm::TblOrPid) return hide || flagOn(form_.chkNoSeqNo) ? l_.tblName : l_.orderPID;
    QString lbl;
    if (hide || flagOn(form_.chkNoSeqNo))
        lbl = l_.tblName;
    else if (flagOn(form_.KPItemNoSeqIN))
        lbl = l_.tblName.startsWith(QStringLiteral("外帶")) ? l_.orderPID : l_.tblName;
    else
        lbl = l_.orderPID;
    if (p_.label != LabelForm::Default) return lbl;
    if (ed_.stripHeadTableNo) {
        pv_.setFontBold(true);
        pv_.setFontSize(form_.KPItemFontSize);
        // This edition writes the table line itself and returns an empty label, so the title ends
        // in nothing.
        pv_.WriteLine(QStringLiteral("桌號: ") + l_.orderPID);
        pv_.setCurrentX(0);
        form_.TblNoTitle.clear();
        return QString();
    }
    if (ed_.stripLabelTableAndOrderNo) {
        form_.TblNoTitle.clear();
        const qsizetype dash = l_.orderPID.indexOf(QLatin1Char('-'));
        // E.g. table "A3" and order "12-345" give "桌號:A3 單號:345". An order number with no '-'
        // leaves the 單號 part empty.
        return QStringLiteral("桌號:") + l_.tblName + QStringLiteral(" 單號:") + (dash >= 0 ? l_.orderPID.mid(dash + 1) : QString());
    }
    return lbl;
}

void StripWriter::title() {
    const QString split = QString::number(a_.splitCount);
    auto afterTitle = [&] {
        pv_.setFontBold(false);
        pv_.setTextAlign(6);
        pv_.setCurrentX(0);
        // Moves down a fixed 420 below the title before the time lines.
        pv_.setCurrentY(pv_.CurrentY() + 420);
    };
    switch (p_.title) {
    // The long title returns without afterTitle, so the time lines follow straight after it.
    case TitleForm::Long: {
        const bool hide = HideTimeMark == QLatin1String("Y") || HideTimeMark == QLatin1String("P");
        // The sorted strip always names the table. The plain long strip names it only when
        // HideTimeMark hides order numbers.
        const QString where = (p_.titleShowsTable || hide) ? l_.tblName : l_.orderPID;
        pv_.WriteText(a_.printSNo + QStringLiteral("  桌號: ") + where + QStringLiteral("\r\n"));
        return;
    }
    case TitleForm::VQ:
        pv_.setFontBold(true);
        pv_.setTextColor(255);
        pv_.WriteLine(l_.tblName);
        pv_.setFontBold(false);
        pv_.setTextAlign(6);
        pv_.setFontSize(10);
        pv_.WriteLine(a_.kpName + QLatin1Char('-') + a_.printSNo);
        pv_.setTextColor(0);
        return;
    case TitleForm::None:
        // The table line alone: red while it prints, black again for a
        // positive line.
        if (!red_) redBlankOn();
        pv_.setFontSize(20);
        pv_.setFontBold(true);
        pv_.WriteLine(l_.tblName);
        if (l_.qty > 0) redBlankOff();
        afterTitle();
        return;
    default:
        break;
    }
    // label runs before TblNoTitle is read, because it may clear that title.
    const QString lbl = label();
    const QString noTitle = form_.TblNoTitle;
    if (p_.title != TitleForm::RedDash) {
        pv_.setFontBold(false);
        pv_.setFontSize(16);
    }
    QString t;
    switch (p_.title) {
    case TitleForm::Default:
        // E.g. port "熱炒", serial "0012", table label "A3": a split strip of 2 gives "熱炒 0012-2
        // A3", and an unsplit one gives "熱炒 0012 <TblNoTitle> A3". The port named 菜口 prints only
        // the order number, bold at 18.
        if (a_.kpName == QStringLiteral("菜口")) {
            pv_.setFontBold(true);
            pv_.setFontSize(18);
            t = QLatin1Char(' ') + l_.orderPID;
        } else if (a_.splitCount > 0) {
            t = a_.kpName + QLatin1Char(' ') + a_.printSNo + QLatin1Char('-') + split + QStringLiteral("  ") + lbl;
        } else {
            t = a_.kpName + QLatin1Char(' ') + a_.printSNo + QLatin1Char(' ') + noTitle + QLatin1Char(' ') + lbl;
        }
        break;
    case TitleForm::RedDash:
        // E.g. "熱炒-0012-2  A3". It is kept in titleText_ so the Red table line can print it again.
        t = a_.kpName + QLatin1Char('-') + a_.printSNo + (a_.splitCount > 0 ? QLatin1Char('-') + split : QString()) +
            QStringLiteral("  ") + lbl;
        pv_.setFontSize(17);
        titleText_ = t;
        break;
    case TitleForm::FoqDash:
        // FOQ leaves 600 extra space above the title, then uses the Dash text.
        pv_.setCurrentX(0);
        pv_.setCurrentY(pv_.CurrentY() + 600);
        [[fallthrough]];
    case TitleForm::Dash:
        t = a_.splitCount > 0 ? a_.kpName + QLatin1Char('-') + a_.printSNo + QLatin1Char('-') + split + QStringLiteral("  ") + lbl
                              : a_.kpName + QLatin1Char('-') + a_.printSNo + QLatin1Char(' ') + noTitle + QLatin1Char(' ') + lbl;
        break;
    case TitleForm::Wait:
        // The serve-later title has no serial.
        t = a_.kpName + QStringLiteral("  ") + noTitle + QLatin1Char(' ') + lbl;
        break;
    default:
        break;
    }
    pv_.WriteText(t);
    afterTitle();
}

// Positive lines skip this step. Zero (rush) and negative (return) lines are marked as the ZeroRed
// mode says.
void StripWriter::zeroRed() {
    if (l_.qty > 0) return;
    if (p_.zeroRed == ZeroRed::Blank && !red_) {
        redBlankOn();
    } else if (p_.zeroRed == ZeroRed::FontOnly && !flagOn(form_.chkPrintKPItemRED)) {
        pv_.setTextColor(255);
        pv_.setFontName(kRedDriverFont);
    }
}

// Prints the time lines. plain gives the order user and the current print time. weplo gives the
// order time and the serve time. guests gives the first five characters of the order time, plus
// the guest count when it is numeric and above zero.
void StripWriter::timeLine() {
    const QString plain = AlignLeft(QStringLiteral(" 點單: ") + l_.orderUserID, 20) + QStringLiteral("印單時間:") + timeNow() +
                          QStringLiteral("\r\n");
    auto plainAt = [&](double size) {
        pv_.setFontSize(size);
        pv_.WriteText(plain);
    };
    auto weplo = [&] {
        pv_.setFontSize(12);
        pv_.WriteLine(QStringLiteral("點餐時間: ") + l_.orderTime);
        if (l_.refKPType != QLatin1String("K3")) {
            // The serve time is 15 minutes after the order time. The code parses a full
            // "yyyy-MM-dd HH:mm:ss" from the first 19 characters, or else the last eight
            // characters as a time, so "...12:50:00" gives 13:05:00. If both fail, the serve time
            // is blank, and K3 lines omit the line entirely.
            const QDateTime t = QDateTime::fromString(l_.orderTime.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            const QTime tt = t.isValid() ? t.time() : QTime::fromString(l_.orderTime.right(8), QStringLiteral("HH:mm:ss"));
            pv_.WriteLine(QStringLiteral("出餐時間: ") + (tt.isValid() ? tt.addSecs(15 * 60).toString(QStringLiteral("HH:mm:ss")) : QString()));
        }
    };
    auto guests = [&] {
        pv_.setFontSize(14);
        QString t = QStringLiteral("點單: ") + l_.orderTime.left(5);
        if (IsNumeric(a_.custTotal) && Val(a_.custTotal) > 0) t += QStringLiteral("           客數: ") + a_.custTotal;
        pv_.WriteText(t + QStringLiteral("\r\n"));
    };
    switch (p_.time) {
    case TimeForm::Default:
        if (ed_.stripServeTimes) return weplo();
        // On 58 mm, or in editions with large time lines, the order time and guests each get a
        // line of their own, at size 14 or 16.
        if (ed_.stripTimeLinesLarge || paper_.timeOnTwoLines) {
            pv_.setFontSize(ed_.stripTimeLinesLarge ? 16 : 14);
            pv_.WriteText(QStringLiteral("點單: ") + l_.orderTime + QStringLiteral("\r\n"));
            pv_.WriteText(QStringLiteral("客數: ") + a_.custTotal + QStringLiteral("\r\n"));
            return;
        }
        if (flagOn(form_.chkKPortItemTime)) return guests();
        return plainAt(9);
    case TimeForm::A1PS:
        if (ed_.stripServeTimes) return weplo();
        if (flagOn(form_.chkKPortItemTime)) return guests();
        return plainAt(9);
    case TimeForm::TK:
        if (flagOn(form_.chkKPortItemTime)) return guests();
        return plainAt(9);
    case TimeForm::Wait:
        if (flagOn(form_.chkKPortItemTime)) {
            pv_.setFontSize(14);
            pv_.WriteText(QStringLiteral("點單: ") + l_.orderTime.left(5) + QStringLiteral("\r\n"));
            return;
        }
        return plainAt(9);
    case TimeForm::Plain:
        return plainAt(9);
    case TimeForm::VQ:
        return plainAt(10);
    case TimeForm::Y2018:
        if (ed_.stripServeTimes && flagOn(form_.chkKPortItemTime)) return weplo();
        pv_.setFontSize(10);
        pv_.WriteText(AlignLeft(QStringLiteral(" 點單: ") + l_.orderUserID, 20) + QStringLiteral("  印單:") + timeNow() +
                      QStringLiteral("\r\n"));
        return;
    case TimeForm::FOQ:
        plainAt(9);
        // FOQ adds a table line because its strip has no table line at the end.
        pv_.WriteText(QStringLiteral("   桌: ") + l_.tblName +
                      (IsNumeric(a_.custTotal) && Val(a_.custTotal) > 0 ? QStringLiteral("    客數: ") + a_.custTotal : QString()) +
                      QStringLiteral("\r\n"));
        return;
    case TimeForm::Long:
        pv_.setFontBold(false);
        pv_.setFontSize(10);
        pv_.setTextAlign(6);
        pv_.WriteText(QStringLiteral(" 點單時間:") + l_.orderTime.left(5) + QStringLiteral("    印單時間:") + timeNow() +
                      QStringLiteral("\r\n"));
        pv_.setCurrentY(pv_.CurrentY() + 50);
        // From here, return and rush strips print the server, the item number and the row in
        // colour 255 with the red driver font.
        if (l_.qty <= 0) {
            pv_.setTextColor(255);
            pv_.setFontName(kRedDriverFont);
        }
        pv_.WriteText(QStringLiteral(" 服務員: ") + servID + QStringLiteral("\r\n"));
        pv_.setCurrentY(pv_.CurrentY() + 50);
        pv_.setFontBold(true);
        pv_.setFontSize(14);
        // E.g. itemSeq 3 prints "第3項". It is 0 unless the caller set it.
        pv_.WriteText(QStringLiteral("  第") + QString::number(itemSeq) + QStringLiteral("項\r\n"));
        return;
    }
}

void StripWriter::orderRemark() {
    // Long strips never print the order-level remark.
    if (p_.job == JobForm::Long) return;
    if (flagOn(form_.chkPrintKPremark) && !form_.OrderHRemark.isEmpty()) {
        pv_.setFontSize(10);
        pv_.setCurrentY(pv_.CurrentY() + 30);
        pv_.WriteLine(QStringLiteral("   [") + form_.OrderHRemark + QStringLiteral("]"));
    }
}

void StripWriter::itemRow() {
    const bool long_ = p_.row == RowForm::Long;
    if (!long_) pv_.setCurrentY(pv_.CurrentY() + 20);
    QString remark = l_.remark;
    if (p_.row == RowForm::Wait) remark.replace(QStringLiteral("餐後上"), QStringLiteral("請出餐"));
    const QString remarkText = remark.isEmpty() ? QString() : QStringLiteral(" <") + remark + QLatin1Char('>');
    if (long_) pv_.setFontName(kArial);
    pv_.setFontBold(true);
    pv_.setFontSize(p_.rowSize > 0 ? p_.rowSize : form_.KPItemFontSize);
    pv_.setTextAlign(6);
    pv_.setTableBorder(3);
    pv_.setSpacingValue(long_ ? 50 : 30);
    pv_.setLineSpacing(110);

    // Name with caption, price, menu remark and the free mark.
    const bool capTail = flagOn(form_.KPPriceCapTail) && (p_.row == RowForm::Default || p_.row == RowForm::Wait ||
                                                      p_.row == RowForm::A1PS || p_.row == RowForm::Y2018 ||
                                                      p_.row == RowForm::VQ || p_.row == RowForm::FOQ || p_.row == RowForm::TK);
    QString unit;
    QString name = name_;
    if (capTail && !l_.priceCap.isEmpty())
        unit = l_.priceCap;
    else if (!l_.priceCap.isEmpty())
        name += QLatin1Char('-') + l_.priceCap;
    // The Red row shows a price only for a 時價 caption. Other rows also show it whenever
    // KPPrintPrice is on, e.g. "Fish-時價(350)".
    const bool priceShown = p_.row == RowForm::Red ? l_.priceCap == QStringLiteral("時價")
                                                   : (flagOn(KPPrintPrice) || l_.priceCap == QStringLiteral("時價"));
    if (priceShown) name += QLatin1Char('(') + num(l_.price) + QLatin1Char(')');
    if (!menuRemark_.isEmpty()) name += menuRemark_;
    // A line marked F with zero amount is tagged [招待]. Long strips skip this tag.
    if (!long_ && l_.delMark.toUpper() == QLatin1String("F") && l_.amt == 0) name += QStringLiteral("[招待]");

    QString fmt = QString::fromLatin1(paper_.rowFormat);
    const QString qtyFirst = QString::fromLatin1(paper_.qtyFirstFormat);
    const bool alertRows = flagOn(form_.KPAlertQty) &&
                           (p_.row == RowForm::Default || p_.row == RowForm::A1PS || p_.row == RowForm::Y2018 || p_.row == RowForm::VQ);
    // 2018, VQ and FOQ keep the remark out of a positive line's row.
    const QString posRemark = (p_.row == RowForm::Y2018 || p_.row == RowForm::VQ || p_.row == RowForm::FOQ) ? QString() : remarkText;
    // FOQ and 2018 put the bare remark, without angle brackets, in return and rush rows.
    const QString negRemark = p_.row == RowForm::FOQ || p_.row == RowForm::Y2018 ? remark : remarkText;
    QString body;
    // A return shows the signed quantity, e.g. -2. A rush (zero) line reads 快上. A split strip
    // prints 1, because each unit gets a strip of its own.
    if (p_.row == RowForm::Red) {
        fmt = QStringLiteral("<2800|^850;");
        if (l_.qty < 0)
            body = QStringLiteral("[退]") + name + QLatin1Char(' ') + remarkText + QLatin1Char(' ') + num(l_.qty) + QStringLiteral("|[退]");
        else if (l_.qty == 0)
            body = QStringLiteral("[快]") + name + remarkText + QStringLiteral("|快上");
        else
            body = name + remarkText + QLatin1Char('|') + (a_.splitCount > 0 ? QStringLiteral("1") : num(l_.qty));
    } else if (long_) {
        fmt = QStringLiteral("<2800|^850;");
        // The rush form needs both quantity and amount at zero. A return shows the count as
        // positive, e.g. -2 gives "2份". KPAlertQty marks quantities above 1 with (*).
        if (l_.qty == 0 && l_.amt == 0)
            body = QStringLiteral("[快]") + name + remarkText + QStringLiteral("|快上");
        else if (l_.qty < 0)
            body = QStringLiteral("[退]") + name + QLatin1Char(' ') + num(-l_.qty) + QStringLiteral("份|[退]");
        else
            body = name + remarkText + (l_.qty > 1 && flagOn(form_.KPAlertQty) ? QStringLiteral("(*)") : QString()) + QLatin1Char('|') +
                   num(l_.qty);
    } else if (p_.row == RowForm::Wait) {
        // With KPAlertQty, the quantity goes first, so a larger count stands out at the left.
        if (flagOn(form_.KPAlertQty)) {
            fmt = QStringLiteral("^900|<2750;");
            body = num(l_.qty) + unit + QLatin1Char('|') + name + remarkText;
        } else {
            body = name + QLatin1Char(' ') + remarkText + QLatin1Char('|') + num(l_.qty) + unit;
        }
    } else {
        // TK picks its columns by KPPriceCapTail and drops the unit on returns.
        if (p_.row == RowForm::TK) fmt = flagOn(form_.KPPriceCapTail) ? QStringLiteral("<2750|^900;") : QStringLiteral("<2800|^850;");
        if (l_.qty < 0) {
            const QString tail = p_.row == RowForm::TK ? QString() : unit;
            // This edition prints a return across one wide column with no [退] cell.
            if (p_.row == RowForm::Default && ed_.stripReturnOneColumn) {
                fmt = QStringLiteral("<3600;");
                body = QStringLiteral("[退]") + name + QLatin1Char(' ') + remarkText + QLatin1Char(' ') + num(l_.qty) + unit;
            } else {
                body = QStringLiteral("[退]") + name + QLatin1Char(' ') + negRemark + QLatin1Char(' ') + num(l_.qty) + tail +
                       QStringLiteral("|[退]");
            }
        } else if (l_.qty == 0) {
            body = QStringLiteral("[快]") + name + negRemark + QStringLiteral("|快上");
        } else {
            // A split strip prints quantity 1, whatever the line's total.
            const QString q = (a_.splitCount > 0 ? QStringLiteral("1") : num(l_.qty)) + unit;
            if (alertRows) {
                fmt = qtyFirst;
                body = q + QLatin1Char('|') + name + posRemark;
            } else {
                body = name + posRemark + QLatin1Char('|') + q;
            }
        }
    }
    pv_.PrintTable(fmt, QString(), body + QLatin1Char(';'));

    // A remark on a row of its own.
    if (l_.qty > 0 && !l_.remark.isEmpty()) {
        if (p_.row == RowForm::Y2018) {
            if (!red_) {
                redOn(pv_, 8, QStringLiteral(" "), 200);
                pv_.setFontSize(form_.KPItemFontSize);
                red_ = true;
            }
            pv_.PrintTable(QStringLiteral("^300|<3300;"), QString(), QLatin1Char('|') + l_.remark + QLatin1Char(';'));
        } else if (p_.row == RowForm::VQ) {
            pv_.setTextColor(255);
            pv_.PrintTable(QStringLiteral("3650;"), QString(), remarkText + QLatin1Char(';'));
        }
    }
}

// An add-on line never gathers add-ons of its own. Red, VQ, FOQ and TK skip add-ons on split
// strips, Red also skips them for non-positive lines, and most others skip zero lines.
bool StripWriter::takesAddOns() const {
    if (isStripAddOnType(l_.itemType)) return false;
    switch (p_.addOns) {
    case AddOnForm::None:
        return false;
    case AddOnForm::Wait:
        return true;
    case AddOnForm::SetHeads:
        return l_.itemType == QLatin1String("S1") || l_.itemType == QLatin1String("SN");
    case AddOnForm::Red:
        return l_.qty > 0 && a_.splitCount == 0;
    case AddOnForm::VQ:
    case AddOnForm::FOQ:
    case AddOnForm::TK:
        return l_.qty != 0 && a_.splitCount == 0;
    default:
        return l_.qty != 0;
    }
}

void StripWriter::addOns() {
    // Red always joins add-ons on one line with '/'. The others join them only when KPSlipA1Line
    // is off, and otherwise put each on a line of its own.
    const bool oneLine = p_.addOns == AddOnForm::Red || !flagOn(form_.KPSlipA1Line);
    // Add-ons are marked with the serial unless it starts with 補. The serve-later strip always
    // marks them, using markOK.
    const bool mark = p_.addOns == AddOnForm::Wait || !a_.printSNo.startsWith(QStringLiteral("補"));
    const QString markValue = p_.addOns == AddOnForm::Wait ? markOK : a_.printSNo;
    QString text;
    int read = 0;
    while (true) {
        rs_.moveNext();
        // At the end, the cursor goes back to the last record. At the next non-add-on line, it
        // steps back one. Either way it rests on the last add-on read, or on the line itself if
        // none followed.
        if (rs_.eof()) {
            rs_.moveLast();
            break;
        }
        if (!isStripAddOnType(field(rs_, QStringLiteral("ItemType")))) {
            rs_.movePrevious();
            break;
        }
        ++read;
        const qint64 rno = truncToInt64(Val(field(rs_, QStringLiteral("RNo"))));
        const double qty = Val(field(rs_, QStringLiteral("Qty")));
        QString name = field(rs_, QStringLiteral("ItemName"));
        const QString addRemark = field(rs_, QStringLiteral("Remark"));
        // Set heads list each add-on as a plain text line, with no code, count, remark or mark.
        if (p_.addOns == AddOnForm::SetHeads) {
            pv_.WriteText(QStringLiteral("    -(") + name + QStringLiteral(")\r\n"));
            continue;
        }
        if (p_.addOnCodes && flagOn(KPPrintItemCode)) {
            const QString code = menuItemCodeOf(field(rs_, QStringLiteral("TypeNo")), name, true);
            if (!code.isEmpty()) name = code;
        }
        const QString rpart = addRemark.isEmpty() ? QString() : QLatin1Char('-') + addRemark;
        const QString count = QLatin1Char('*') + num(qty);
        if (!oneLine) {
            if (!text.isEmpty()) text += QStringLiteral("\r\n");
            // E.g. "Egg*2 -soft" on its own line, with a '-' prefix for TK.
            text += (p_.addOns == AddOnForm::TK ? QStringLiteral("-") : QString()) + name + (qty > 1 ? count : QString()) +
                    QLatin1Char(' ') + rpart;
        } else if (p_.addOns == AddOnForm::Red) {
            // The Red count appears when the absolute quantity is above 1, so returned add-ons
            // also show their count.
            text += QLatin1Char('/') + name + (std::abs(qty) > 1 ? count : QString()) + rpart;
        } else if ((p_.addOns == AddOnForm::A1PS || p_.addOns == AddOnForm::Y2018) && qty > 1 && qty == l_.qty) {
            text += QLatin1Char('/') + name + QLatin1Char(' ') + rpart;
        } else {
            text += QLatin1Char('/') + name + (qty > 1 ? count : QString()) + rpart;
        }
        // Each add-on is marked in its own trapped step, so one failed mark neither stops the list
        // nor the strip.
        if (mark) step([&] { markAddOnLine(rno, markValue); });
    }
    if (p_.addOns == AddOnForm::A1PS && read > 0) {
        // Back to the line, so each unit strip finds the same add-ons.
        while (!rs_.bof()) {
            if (truncToInt64(Val(field(rs_, QStringLiteral("RNo")))) <= l_.rno) break;
            rs_.movePrevious();
        }
        // If the walk passes the first record, the cursor is put back on it, so it never rests at
        // BOF.
        if (rs_.bof()) rs_.moveFirst();
    }
    if (text.isEmpty()) {
        // With no add-ons, VQ still resets the colour 255 its remark row may have set.
        if (p_.addOns == AddOnForm::VQ) pv_.setTextColor(0);
        return;
    }
    if (p_.addOns == AddOnForm::Y2018) {
        // 2018 reopens red for its add-ons if its row closed it.
        if (!red_) {
            redOn(pv_, 8, QStringLiteral(" "), 200);
            pv_.setFontSize(form_.KPItemFontSize);
            red_ = true;
        }
        pv_.PrintTable(QStringLiteral("300|3300;"), QString(), QLatin1Char('|') + text + QLatin1Char(';'));
    } else if (p_.addOns == AddOnForm::VQ) {
        pv_.PrintTable(QStringLiteral("3650;"), QString(), text + QLatin1Char(';'));
        pv_.setTextColor(0);
    } else {
        pv_.PrintTable(QString::fromLatin1(paper_.addOnFormat), QString(),
                       QLatin1Char('|') + text + QLatin1Char(';'));
    }
}

void StripWriter::footer() {
    // Pads the strip to KPSlipMinLen, so short strips still feed a minimum length. FOQ and Red
    // skip this padding.
    auto minLen = [&] {
        if (pv_.CurrentY() <= form_.KPSlipMinLen) pv_.setCurrentY(form_.KPSlipMinLen);
    };
    switch (p_.footer) {
    case FooterForm::Red:
        pv_.setFontBold(false);
        pv_.setFontSize(10);
        pv_.setCurrentY(pv_.CurrentY() + 50);
        pv_.WriteLine(QStringLiteral("  <") + CurOPDate + QStringLiteral(">  [客數: ") + a_.custTotal + QStringLiteral("]"));
        return;
    case FooterForm::Long:
        pv_.setCurrentY(pv_.CurrentY() + 50);
        pv_.setFontSize(12);
        minLen();
        // E.g. itemTotal 5 prints "共5項" after the business date.
        pv_.WriteText(QStringLiteral("  <") + CurOPDate + QStringLiteral("> 共") + QString::number(itemTotal) + QStringLiteral("項"));
        return;
    case FooterForm::FOQ: {
        pv_.setFontName(kArial);
        pv_.setFontBold(false);
        if (l_.remark.isEmpty()) return;
        // Splits the remark on '.' into parts. Numeric parts print at size 64. Other parts print
        // at size 48, one '、' piece per line. E.g. "2.少辣、去冰" prints "2", then "少辣、" and "去冰".
        for (QString part : l_.remark.split(QLatin1Char('.'))) {
            part = part.trimmed();
            if (IsNumeric(part)) {
                pv_.setFontSize(64);
                pv_.WriteText(part + QStringLiteral("\r\n"));
                continue;
            }
            pv_.setFontSize(48);
            pv_.setFontBold(false);
            const QStringList pieces = part.split(QStringLiteral("、"));
            for (int i = 0; i < pieces.size(); ++i)
                pv_.WriteText(pieces[i] + (i + 1 < pieces.size() ? QStringLiteral("、") : QString()) + QStringLiteral("\r\n"));
            pv_.setCurrentY(pv_.CurrentY() + 300);
        }
        return;
    }
    case FooterForm::TK:
    case FooterForm::Default:
    case FooterForm::Wait:
        pv_.setFontName(kArial);
        pv_.setFontBold(false);
        minLen();
        pv_.setFontSize(10);
        // The serve-later strip, or chkKPortItemTime, shows the order user. Otherwise the guest
        // count is shown.
        if (p_.footer == FooterForm::Wait || flagOn(form_.chkKPortItemTime))
            pv_.WriteText(QStringLiteral(" (") + CurOPDate + QStringLiteral(")  [人員: ") + l_.orderUserID + QStringLiteral("]"));
        else
            pv_.WriteText(QStringLiteral(" (") + CurOPDate + QStringLiteral(")  [客數: ") + a_.custTotal + QStringLiteral("]"));
        if (p_.footer == FooterForm::TK) {
            pv_.setFontSize(form_.KPItemFontSize - 2);
            pv_.WriteLine(QString());
            pv_.setCurrentY(pv_.CurrentY() + 300);
            pv_.setTableBorder(7);
            pv_.PrintTable(QStringLiteral("^1900|^1900;"), QString(),
                           form_.TKSlipRemark + QLatin1Char('|') + form_.TKSlipRemark + QLatin1Char(';'));
        }
        return;
    }
}

void StripWriter::tableLine() {
    // With KPAddTblName off, only VQ adds two blank lines at the foot.
    if (!flagOn(form_.KPAddTblName)) {
        if (p_.head == HeadForm::VQ) {
            pv_.WriteLine(QString());
            pv_.WriteLine(QString());
        }
        return;
    }
    // The Red strip repeats its saved title text instead of the table.
    if (p_.row == RowForm::Red) {
        pv_.setFontSize(16);
        pv_.setFontBold(true);
        pv_.WriteLine(QString());
        pv_.setCurrentY(pv_.CurrentY() + 300);
        pv_.WriteLine(titleText_);
        return;
    }
    if (p_.job == JobForm::Long) {
        pv_.setFontSize(14);
        pv_.setFontBold(true);
        pv_.WriteLine(QString());
        // The sorted strip names the order here, since its title already names the table.
        pv_.WriteLine(p_.tableLineShowsOrder ? l_.orderPID : l_.tblName);
        return;
    }
    pv_.setFontSize(form_.KPItemFontSize + 2);
    pv_.setFontBold(true);
    pv_.WriteLine(QString());
    pv_.setCurrentY(pv_.CurrentY() + 300);
    pv_.WriteLine(QStringLiteral("   桌: ") + l_.tblName);
}

void StripWriter::endRed() {
    // The Red row only sets the colour back to 0. Its red mode stays open.
    if (p_.row == RowForm::Red) {
        pv_.setTextColor(0);
        return;
    }
    if (p_.closeRed && red_) redBlankOff();
}

// Rings the bell, then ends the document. The strip counts as printed only when EndDocument
// succeeds and the view's error count did not grow. A failure is logged with the view's error
// code, or ErrDeviceIO when that code is 0.
bool StripWriter::finish() {
    step([&] {
        ringBellOnce(pv_, form_);
        if (p_.bellEvents) DoEvents();
    });
    bool printed = false;
    step([&] {
        const int errorsBefore = pv_.errorsInDocument();
        printed = pv_.EndDocument() && pv_.errorsInDocument() == errorsBefore;
        if (!printed)
            LogError(QString::fromLatin1(p_.proc), RunError{pv_.Error() ? pv_.Error() : ErrDeviceIO, pv_.ErrorText()});
    });
    if (p_.printerLog && flagOn(form_.LogMode)) logPrinterJob(pv_.DeviceName(), jobName_, QString::fromLatin1(p_.proc));
    // The job name is set back, so later jobs on the shared view do not carry this strip's name.
    pv_.setJobName(programId());
    return printed;
}

// A line that the edition sends to the TK strip.
bool onTKSlip(const RecordSet& rs) {
    return kitchenEdition().tkLinesOnTKSlip && field(rs, QStringLiteral("RefKPType")) == QLatin1String("TK");
}

// A temporary writer per call. Nothing carries over between strips except the state of the shared
// form and view.
bool runStrip(const StripPolicy& p, RecordSet& rs, const StripArgs& a, const StripPaper& paper = kStrip80) {
    return StripWriter(p, rs, a, paper).run();
}

} // namespace

// These types mark add-on lines. They stop an add-on from gathering add-ons of its own, and they
// end the forward walk in addOns.
bool isStripAddOnType(const QString& t) {
    return t == QLatin1String("A1") || t == QLatin1String("T1") || t == QLatin1String("AN") || t == QLatin1String("TN");
}

// Picks the layout in order: the edition's 2018 or VQ default, the FOQ style, the KP_A1PS flag, a
// TK line, then the plain default strip on 58- or 80-mm paper.
bool PrintKPortShortSize(RecordSet& rs, const StripArgs& a, const QString& pv58mm) {
    KitchenSlipForm& form = kitchenSlipForm();
    const KitchenEdition& ed = kitchenEdition();
    if (ed.defaultStrip == DefaultStrip::Y2018) return PrintKPortItem_2018(rs, a);
    if (ed.defaultStrip == DefaultStrip::VQ) return PrintKPortItem_VQ(rs, a);
    if (form.KPCustStyle == QLatin1String("FOQ")) return PrintKPortItem_FOQ(rs, a);
    if (flagOn(form.KP_A1PS)) return PrintKPortItem_A1PS(rs, a);
    if (onTKSlip(rs)) {
        // A line sent to the TK strip reports success whatever that strip returns.
        PrintKPortTKSlip(rs, a);
        return true;
    }
    // Some editions keep the 80-mm form of the strip on 58 mm.
    const bool mm58 = flagOn(pv58mm) && !ed.strip80mmOn58;
    return runStrip(kDefault, rs, a, mm58 ? kStrip58 : kStrip80);
}

bool PrintKPortRed(RecordSet& rs, const StripArgs& a) { return runStrip(kRed, rs, a); }

bool PrintKPortItem_A1PS(RecordSet& rs, const StripArgs& a) {
    if (onTKSlip(rs)) {
        PrintKPortTKSlip(rs, a);
        return true;
    }
    return runStrip(kA1PS, rs, a);
}

bool PrintKPortItem_2018(RecordSet& rs, const StripArgs& a) {
    if (onTKSlip(rs)) {
        PrintKPortTKSlip(rs, a);
        return true;
    }
    return runStrip(k2018, rs, a);
}

bool PrintKPortItem_VQ(RecordSet& rs, const StripArgs& a) { return runStrip(kVQ, rs, a); }
bool PrintKPortItem_FOQ(RecordSet& rs, const StripArgs& a) { return runStrip(kFOQ, rs, a); }
bool PrintKPortTKSlip(RecordSet& rs, const StripArgs& a) { return runStrip(kTK, rs, a); }

// Only the serial is set in the args. The port name, split count and guest count stay at their
// StripArgs defaults.
bool PrintKPortItem(RecordSet& rs, const QString& printSNo, int itemSeq, qint64 itemTotal, const QString& servID) {
    StripArgs a;
    a.printSNo = printSNo;
    StripWriter w(kLong, rs, a);
    w.itemSeq = itemSeq;
    w.itemTotal = itemTotal;
    w.servID = servID;
    return w.run();
}

bool PrintSortItem(RecordSet& rs, const QString& printSNo, int itemSeq, qint64 itemTotal, const QString& servID) {
    StripArgs a;
    a.printSNo = printSNo;
    StripWriter w(kSort, rs, a);
    w.itemSeq = itemSeq;
    w.itemTotal = itemTotal;
    w.servID = servID;
    return w.run();
}

bool PrintItem_Wait20m(const QString& printer, RecordSet& rs, const QString& kpName, const QString& markOK) {
    KitchenSlipForm& form = kitchenSlipForm();
    // An uninstalled printer is logged and reported as a failure before any document starts.
    if (!form.IsPrinterInstalled(printer)) {
        MsgText = QStringLiteral("PrintItem_Wait20m=>出單機未安裝: ") + printer;
        WriteLog(MsgText);
        return false;
    }
    // The device is set on the shared view before the writer runs, so the job name includes this
    // printer.
    form.view().setDeviceName(printer);
    StripArgs a;
    a.kpName = kpName;
    StripWriter w(kWait, rs, a);
    w.markOK = markOK;
    return w.run();
}

} // namespace qdx
