/*
 * Draws one label page for a kitchen port line in one of five layouts, picked from a table of row
 * policies keyed by port type. A policy names a head, an optional rule, an item layout, an
 * optional add-on pass and a footer. RowDrawer reads the current line once and draws these parts
 * in that order onto the form's PrintView. Add-on collection moves the record set forward and then
 * restores it, so drawing leaves the caller on the same line. The PrintItem_* functions draw by
 * policy name.
 */
#include "slips/kitchen/label_rows.h"

#include "common/fixed_width.h"
#include "common/format.h"
#include "core/clock.h"
#include "core/flag.h"
#include "core/log.h"
#include "core/trap.h"
#include "core/ui.h"
#include "core/val.h"
#include "data/qdx6_settings.h"
#include "platform/print_view.h"
#include "slips/kitchen/label_form.h"
#include "slips/kitchen/label_marks.h"
#include "slips/kitchen/label_reader.h"

#include <cmath>

namespace qdx {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
// One column format shared by the name box, the item remark and the menu lines.
const QString kBoxFormat = QStringLiteral("<2230;");

QString num(double v) { return plainNumber(v); }

QString nowText(const char* code) { return Format(QVariant(Now()), QString::fromLatin1(code)); }

// The WIN rows' note: the remark without a leading "/", the caller's
// add-on text after a blank, trimmed, in brackets when not empty.
QString winNote(const LabelLine& l, const QString& a1t1) {
    // Example: remark "/less salt" with add-ons "egg " gives "[less salt egg]"; an empty remark
    // with no add-ons gives "".
    QString note = l.remark.startsWith(QLatin1Char('/')) ? l.remark.mid(1) : l.remark;
    if (!a1t1.isEmpty()) note += QLatin1Char(' ') + a1t1;
    note = note.trimmed();
    return note.isEmpty() ? QString() : QLatin1Char('[') + note + QLatin1Char(']');
}

// The P rows' name: caption, market price and the free-item tag.
QString pName(const LabelLine& l) {
    // Example: "Fish" with caption "時價" and price 380 gives "Fish-時價(380)". A line with DelMark
    // "F" or "f" and amount 0 also gets "[招待]".
    QString name = l.itemName;
    if (!l.priceCap.isEmpty()) {
        name += QLatin1Char('-') + l.priceCap;
        if (l.priceCap == QStringLiteral("時價")) name += QLatin1Char('(') + num(l.price) + QLatin1Char(')');
    }
    if (l.delMark.toUpper() == QLatin1String("F") && l.amt == 0) name += QStringLiteral("[招待]");
    return name;
}

QString pRemark(const LabelLine& l) { return l.remark.isEmpty() ? QString() : QLatin1Char('[') + l.remark + QLatin1Char(']'); }

// The add-ons that follow the line, on one line; the record set goes back
// to the line whatever happens.
QString addOnPass(RecordSet& rs, const QString& printSNo) {
    // Back's destructor undoes every step collectAddOns counted, so the set returns to the line
    // even when collection throws. Example: two add-ons leave the set on the second with steps 2,
    // and two movePrevious calls land on the line.
    int steps = 0;
    struct Back {
        RecordSet& rs;
        int& steps;
        ~Back() {
            for (int i = 0; i < steps; ++i) rs.movePrevious();
        }
    } back{rs, steps};
    return collectAddOns(rs, printSNo, steps);
}

class RowDrawer {
public:
    RowDrawer(const LabelRowPolicy& p, LabelForm& form, RecordSet& rs, const LabelRowArgs& a)
        : p_(p), form_(form), pv_(form.view()), rs_(rs), a_(a), l_(labelLineOf(rs)) {}

    void run() {
        // Runs before the head so name_ and the menu lines are ready for the name box and the
        // footer.
        if (p_.menuRemarkLines) prepareMenuRemark();
        // A negative right margin keeps the margin beginLabelDocument set.
        if (p_.rightMargin >= 0) pv_.setMarginRight(p_.rightMargin);
        head();
        if (p_.ruleLength > 0) {
            // The rule runs ruleLength units right from where the head left the pen; the gap then
            // moves the pen below it.
            pv_.DrawLine(pv_.CurrentX(), pv_.CurrentY(), pv_.CurrentX() + p_.ruleLength, pv_.CurrentY());
            pv_.setCurrentY(pv_.CurrentY() + p_.gapAfterRule);
        }
        const bool more = item();
        // Skipped when the item layout ends the label or the line is itself an add-on. The pass
        // marks the add-ons with the strip number unless it begins with 補.
        if (more && p_.addOnPass && !isLabelAddOnType(l_.itemType)) {
            const QString addOns = addOnPass(rs_, a_.printSNo);
            if (!addOns.isEmpty()) pv_.WriteLine(addOns);
        }
        footer();
    }

private:
    bool noPrice() const { return form_.noPrice(); }
    // The sequence goes through labelTableSeq, so with the A time mark it wraps at 60.
    QString seq(const char* code) const { return Format(QVariant(labelTableSeq(l_.tblSeq)), QString::fromLatin1(code)); }
    // Example: the 2nd label of 5 reads "2/5".
    QString counter() const { return num(a_.printQty) + QLatin1Char('/') + num(a_.totalQty); }
    void write(double size, const QString& text) {
        pv_.setFontSize(size);
        pv_.WriteText(text);
    }
    void at(double x, double y) {
        pv_.setCurrentX(x);
        pv_.setCurrentY(y);
    }

    void prepareMenuRemark() {
        form_.SlipRemark1 = labelSlipRemark();
        const bool use = form_.portMenuRemark();
        // With port menu remarks off, the menu text is empty, so all seven lines are empty and the
        // line keeps its own name.
        const MenuRemarkLines m = menuRemarkLines(l_.itemName, use ? labelLineMenuRemark(l_) : QString(), use);
        name_ = m.name;
        if (!l_.priceCap.isEmpty()) name_ += QLatin1Char('[') + l_.priceCap + QLatin1Char(']');
        menuLines_ = m.lines;
        // The lighter font is set only when bold is off.
        if (!form_.boldFont()) pv_.setFontName(QStringLiteral("新細明體"));
    }

    void head() {
        switch (p_.head) {
        case LabelHead::TimeSeqCount:
            at(0, 0);
            pv_.setFontBold(false);
            DoEvents();
            // Example: 12:05, table sequence 7, label 2 of 5 gives "12:05-007 數.2/5".
            write(8, nowText("hh:mm") + QLatin1Char('-') + Format(QVariant(l_.tblSeq), QStringLiteral("000")) + QStringLiteral(" 數.") +
                         counter() + kCrLf);
            break;
        case LabelHead::PortStrip:
            pv_.setTextAlign(6);
            pv_.setFontBold(form_.boldFont());
            // The WINP35 port type prints the table name and time, or the slip remark when one is
            // set, above a number line; any other port type prints the strip line and the order
            // number.
            if (a_.kportType == QLatin1String("WINP35")) {
                if (form_.SlipRemark1.isEmpty())
                    write(form_.KPLabelFontSize, QLatin1Char('[') + l_.tblName + QStringLiteral("] ") + nowText("hh:mm") + kCrLf);
                else
                    write(8, AlignLeft(form_.SlipRemark1, 20) + kCrLf);
                pv_.setCurrentY(pv_.CurrentY() + 20);
                // With HideCheckNo, the number is the order time as hhmm plus the order number's
                // last character; otherwise it is the table sequence padded to four digits.
                const QString line = flagOn(HideCheckNo)
                                         ? QStringLiteral("號:") + Format(l_.orderTime, QStringLiteral("hhmm")) + l_.orderPID.right(1) +
                                               QStringLiteral("  數.") + counter()
                                         : QStringLiteral("番號:") + seq("0000") + QStringLiteral(" 數.") + counter();
                write(10, line + kCrLf);
            } else {
                // Example: a per-unit label of port "K1", strip "123", unit 2 reads "K1-123-2
                // 12:05"; a whole-line label reads "K1-123 [12:05]".
                const QString text = a_.splitCount > 0
                                         ? a_.kpName + QLatin1Char('-') + a_.printSNo + QLatin1Char('-') + num(a_.splitCount) +
                                               QLatin1Char(' ') + nowText("hh:mm")
                                         : a_.kpName + QLatin1Char('-') + a_.printSNo + QStringLiteral(" [") + nowText("hh:mm") +
                                               QLatin1Char(']');
                write(8, text + kCrLf);
                pv_.setCurrentY(pv_.CurrentY() + 20);
                write(form_.KPLabelFontSize, QStringLiteral("桌: ") + l_.orderPID + kCrLf);
            }
            break;
        case LabelHead::TableSeqDate:
            pv_.setTextAlign(6);
            pv_.setFontBold(true);
            pv_.setMarginLeft(0);
            pv_.setCurrentX(0);
            // The margin and X are reset so the table name starts at the left edge.
            write(form_.KPLabelFontSize, QLatin1Char(' ') + l_.tblName + QStringLiteral(" N") + seq("0000") + kCrLf);
            pv_.setCurrentY(pv_.CurrentY() + 10);
            write(10, nowText("MM/DD hh:mm") + QStringLiteral("  Q:") + counter() + kCrLf);
            break;
        case LabelHead::StoreOrder:
            pv_.setTextAlign(6);
            // This head places text at fixed positions rather than line by line: store and time at
            // the top, the order number below, the counter to the right.
            at(20, 10);
            DoEvents();
            write(6, CurStoreID);
            pv_.setFontBold(true);
            pv_.setCurrentX(1580);
            pv_.WriteText(nowText("MM/DD hh:mm"));
            at(30, 130);
            pv_.setFontBold(true);
            write(12, QLatin1Char('[') + l_.orderPID + QLatin1Char(']'));
            at(1700, 150);
            write(9, counter());
            break;
        }
    }

    // The item line(s); false when the label ends here (no add-on line).
    bool item() {
        // name_ is drawn in a bordered table, then the remark without a border; this layout always
        // lets the label go on.
        if (p_.item == LabelItem::NameBox) {
            at(30, 430);
            pv_.setFontSize(10);
            pv_.setFontBold(true);
            pv_.PrintTable(kBoxFormat, QString(), name_);
            pv_.setFontSize(6);
            pv_.setTableBorder(0);
            if (!l_.remark.isEmpty()) pv_.PrintTable(kBoxFormat, QString(), l_.remark + QLatin1Char(';'));
            return true;
        }
        if (p_.item == LabelItem::P40) {
            // When the form asks for the order remark, the party size (unless 0) and the header
            // remark are written before the item.
            if (form_.orderRemark()) {
                if (Val(a_.custTotal) != 0) pv_.WriteText(QLatin1Char('*') + a_.custTotal + QStringLiteral("位"));
                pv_.WriteText(QLatin1Char('*') + a_.hRemark + QLatin1Char('*'));
            }
            pv_.setCurrentY(pv_.CurrentY() + 30);
        }
        pv_.setFontSize(form_.KPLabelFontSize);
        const bool win = p_.item == LabelItem::WinP35 || p_.item == LabelItem::WinL35;
        const QString name = win ? l_.itemName + l_.priceCap : pName(l_);
        const QString note = win ? winNote(l_, a_.a1t1) : pRemark(l_);
        // A returned line prints "[退]" with the quantity made positive and still allows the add-on
        // pass.
        if (l_.qty < 0) {
            pv_.WriteLine(QStringLiteral("[退]") + name + QLatin1Char(' ') + num(-l_.qty) + QStringLiteral("份") + note);
            return true;
        }
        // A zero-quantity line prints "[快]" and ends the label, so its add-ons are not listed.
        if (l_.qty == 0) {
            pv_.WriteLine(QStringLiteral("[快]") + name + note);
            return false;
        }
        // The WIN unit price includes the folded add-on amount. Example: price 60 with 15 of
        // add-ons prints " $75". With the no-price setting, both price texts are empty.
        const QString unitPrice = noPrice() ? QString() : QStringLiteral(" $") + num(win ? l_.price + a_.a1Amt : l_.price);
        const QString amount = noPrice() ? QString() : QStringLiteral(" $") + num(l_.amt);
        // A splitCount above 0 means one label per unit, so layouts show the unit price rather
        // than the line amount.
        const bool unit = a_.splitCount > 0;
        switch (p_.item) {
        case LabelItem::WinP35:
            if (unit) pv_.WriteLine(name + QLatin1Char(' ') + note + unitPrice);
            else if (l_.qty > 1) pv_.WriteLine(name + QLatin1Char('x') + num(l_.qty) + note + unitPrice);
            else pv_.WriteLine(name + QStringLiteral("  ") + note + unitPrice);
            return true;
        case LabelItem::WinL35:
            if (unit) pv_.WriteLine(name + note + unitPrice);
            else pv_.WriteLine(name + QLatin1Char('x') + num(l_.qty) + note + amount);
            return true;
        case LabelItem::P35: {
            // "$" without the blank: the blank goes between remark and price.
            const QString unitText = noPrice() ? QString() : QLatin1Char('$') + num(l_.price);
            const QString amtText = noPrice() ? QString() : QLatin1Char('$') + num(l_.amt);
            if (unit) {
                // Short names (at most 7 characters on a unit label, 6 on a whole-line label) get
                // a line of their own, with the note and price below.
                if (name.size() <= 7) {
                    pv_.WriteLine(name);
                    pv_.WriteLine(note + QLatin1Char(' ') + unitText);
                } else {
                    pv_.WriteLine(name + note + QLatin1Char(' ') + unitText);
                }
                // A unit label ends after the item here, so add-ons are listed only on whole-line
                // labels.
                return false;
            }
            if (name.size() <= 6) {
                pv_.WriteLine(name + QLatin1Char('x') + num(l_.qty));
                // The second line is left out only when both the note and the amount are empty.
                if (!note.isEmpty() || !amtText.isEmpty()) pv_.WriteLine(note + QLatin1Char(' ') + amtText);
            } else {
                pv_.WriteLine(name + QLatin1Char('x') + num(l_.qty) + note + QLatin1Char(' ') + amtText);
            }
            return true;
        }
        case LabelItem::P40:
            if (unit) {
                pv_.WriteLine(name + note + unitPrice);
                return false;
            }
            pv_.WriteLine((l_.qty > 1 ? name + QLatin1Char('x') + num(l_.qty) : name + QStringLiteral("  ")) + note + amount);
            return true;
        case LabelItem::NameBox: break;
        }
        return true;
    }

    void footer() {
        if (p_.menuRemarkLines) {
            at(10, 1050);
            pv_.setFontSize(5);
            pv_.setFontBold(true);
            pv_.setTextAlign(6);
            // Empty entries are skipped, so a remark "a//b" prints two lines.
            for (const QString& line : menuLines_)
                if (!line.isEmpty()) pv_.PrintTable(kBoxFormat, QString(), line + QLatin1Char(';'));
        }
        // Example: sequence 7 gives "007"; unlike the heads, this value is not wrapped by
        // labelTableSeq.
        const QString table = Format(QVariant(l_.tblSeq), QStringLiteral("000"));
        switch (p_.footer) {
        case LabelFooter::None: break;
        case LabelFooter::UnderItem:
            pv_.setCurrentX(50);
            pv_.setCurrentY(pv_.CurrentY() + 20);
            write(12, QLatin1Char('[') + l_.tblName + QLatin1Char('-') + table + QLatin1Char(']'));
            break;
        case LabelFooter::FromPageHeight:
            pv_.setCurrentX(50);
            if (form_.SlipRemark1.isEmpty()) {
                // Measured up from the page bottom, so the footer lands in the same place however
                // many item lines were written.
                pv_.setCurrentY(pv_.PageHeight() - 300);
                write(10, QLatin1Char('[') + l_.tblName + QLatin1Char('-') + table + QLatin1Char(']'));
            } else {
                // With a slip remark, the table name moves up and the remark takes the lowest
                // line.
                pv_.setCurrentY(pv_.PageHeight() - 450);
                write(8, QLatin1Char('[') + l_.tblName + QLatin1Char(']') + kCrLf);
                pv_.setCurrentY(pv_.PageHeight() - 220);
                write(8, AlignLeft(form_.SlipRemark1, 20));
            }
            break;
        }
    }

    const LabelRowPolicy& p_;
    LabelForm& form_;
    PrintView& pv_;
    RecordSet& rs_;
    const LabelRowArgs& a_;
    LabelLine l_;
    QString name_;
    QStringList menuLines_;
};

} // namespace

std::vector<LabelRowPolicy>& labelRowPolicies() {
    using H = LabelHead;
    using I = LabelItem;
    using F = LabelFooter;
    // Built once on first use. The PrintItem_* wrappers and the port-type table look up rows by
    // these names.
    static std::vector<LabelRowPolicy> rows = {
        {.name = "PrintItem_WINP35", .head = H::TimeSeqCount, .ruleLength = 1600, .gapAfterRule = 50, .rightMargin = 30, .item = I::WinP35,
         .footer = F::FromPageHeight},
        {.name = "PrintItem_WINL35", .head = H::TimeSeqCount, .ruleLength = 1600, .gapAfterRule = 50, .item = I::WinL35, .footer = F::UnderItem},
        {.name = "PrintItem_P35", .head = H::PortStrip, .ruleLength = 1600, .gapAfterRule = 30, .item = I::P35, .addOnPass = true},
        {.name = "PrintItem_P40", .head = H::TableSeqDate, .ruleLength = 2000, .item = I::P40, .addOnPass = true},
        {.name = "PrintItem_RIMB40", .head = H::StoreOrder, .item = I::NameBox, .menuRemarkLines = true},
    };
    return rows;
}

const LabelRowPolicy* labelRowPolicy(const QString& name) {
    for (const LabelRowPolicy& p : labelRowPolicies())
        if (name == QLatin1String(p.name)) return &p;
    return nullptr;
}

std::vector<LabelPortType>& labelPortTypes() {
    // Each port type ending in X shares the layout of the type without the X.
    static std::vector<LabelPortType> types = {
        {QStringLiteral("WINL35"), QStringLiteral("PrintItem_WINL35")},
        {QStringLiteral("WINL35X"), QStringLiteral("PrintItem_WINL35")},
        {QStringLiteral("WINP35"), QStringLiteral("PrintItem_WINP35")},
        {QStringLiteral("WINP35X"), QStringLiteral("PrintItem_WINP35")},
        {QStringLiteral("L90P35"), QStringLiteral("PrintItem_P35")},
        {QStringLiteral("WINP40"), QStringLiteral("PrintItem_P40")},
        {QStringLiteral("RIMB40"), QStringLiteral("PrintItem_RIMB40")},
    };
    return types;
}

// An unlisted port type, or a row name missing from the policy table, gives nullptr.
const LabelRowPolicy* labelRowForPortType(const QString& portType) {
    for (const LabelPortType& t : labelPortTypes())
        if (t.portType == portType) return labelRowPolicy(t.row);
    return nullptr;
}

bool drawLabelRow(const LabelRowPolicy& policy, LabelForm& form, RecordSet& rs, const LabelRowArgs& args) {
    // A failure while drawing is trapped and logged under the policy's name.
    return trappedLogged(QString::fromLatin1(policy.name), [&] {
        RowDrawer(policy, form, rs, args).run();
        return true;
    });
}

namespace {
// Each wrapper passes a name present in the policy table, so the lookup finds a row.
bool byName(const char* name, LabelForm& form, RecordSet& rs, const LabelRowArgs& args) {
    return drawLabelRow(*labelRowPolicy(QString::fromLatin1(name)), form, rs, args);
}
} // namespace

bool PrintItem_WINL35(LabelForm& f, RecordSet& rs, const LabelRowArgs& a) { return byName("PrintItem_WINL35", f, rs, a); }
bool PrintItem_WINP35(LabelForm& f, RecordSet& rs, const LabelRowArgs& a) { return byName("PrintItem_WINP35", f, rs, a); }
bool PrintItem_P35(LabelForm& f, RecordSet& rs, const LabelRowArgs& a) { return byName("PrintItem_P35", f, rs, a); }
bool PrintItem_P40(LabelForm& f, RecordSet& rs, const LabelRowArgs& a) { return byName("PrintItem_P40", f, rs, a); }
bool PrintItem_RIMB40(LabelForm& f, RecordSet& rs, const LabelRowArgs& a) { return byName("PrintItem_RIMB40", f, rs, a); }

// Walks forward over consecutive add-on rows, appending "/name*qty-remark" and marking each with
// printSNo unless it begins with 補. On the first other row or the end, it steps back once, leaving
// the set on the last add-on, or on the item when there is none. steps counts only add-ons, which
// is what a caller needs to step back.
QString collectAddOns(RecordSet& rs, const QString& printSNo, int& steps) {
    QString list;
    for (;;) {
        rs.moveNext();
        if (rs.eof() || !isLabelAddOnType(rs.text(QStringLiteral("ItemType")))) {
            rs.movePrevious();
            return list;
        }
        ++steps;
        const double qty = Val(rs.text(QStringLiteral("Qty")));
        const QString remark = rs.text(QStringLiteral("Remark"));
        list += QLatin1Char('/') + rs.text(QStringLiteral("ItemName"));
        if (qty > 1) list += QLatin1Char('*') + num(qty);
        if (!remark.isEmpty()) list += QLatin1Char('-') + remark;
        if (!printSNo.startsWith(QStringLiteral("補")))
            markLabelAddOn(truncToInt64(Val(rs.text(QStringLiteral("RNo")))), printSNo);
    }
}

bool isLabelAddOnType(const QString& t) {
    return t == QLatin1String("A1") || t == QLatin1String("T1") || t == QLatin1String("AN") || t == QLatin1String("TN");
}

// With the A time mark, the value is truncated and wraps at 60, with multiples shown as 60: 125
// gives 5, 120 gives 60.
double labelTableSeq(double tblSeq) {
    if (HideTimeMark != QLatin1String("A")) return tblSeq;
    const qint64 m = truncToInt64(tblSeq) % 60;
    return m == 0 ? 60 : double(m);
}

// Splits the menu remark at "/" into at most seven lines, padded with empty ones. With menu
// remarks on, an "@" in the first line splits it into name and first line: "Beef@spicy/no onion"
// gives name "Beef" and lines "spicy" and "no onion". Without an "@", the whole first line becomes
// the name.
MenuRemarkLines menuRemarkLines(const QString& itemName, const QString& menuRemark, bool useMenuRemark) {
    MenuRemarkLines m{itemName, QStringList(7, QString())};
    if (!menuRemark.isEmpty()) {
        const QStringList parts = menuRemark.split(QLatin1Char('/'));
        for (int i = 0; i < 7 && i < parts.size(); ++i) m.lines[i] = parts[i];
    }
    if (useMenuRemark && !m.lines[0].isEmpty()) {
        const qsizetype at = m.lines[0].indexOf(QLatin1Char('@'));
        if (at >= 0) {
            m.name = m.lines[0].left(at);
            m.lines[0] = m.lines[0].mid(at + 1);
        } else {
            m.name = m.lines[0];
            m.lines[0].clear();
        }
    }
    return m;
}

} // namespace qdx
