/*
 * Draws the fixed-position label layouts into the label form's print view. A static table of
 * layout rows pairs each published layout description with an optional preparation step and a flag
 * for whether error texts carry the step marker. drawLabels resolves the row, rereads the slip
 * remark when the layout asks for it, and builds the item text. It then runs the preparation,
 * works out the copy count, and calls the layout's draw function once for each copy n = 1..copies.
 * DrawnLabel carries the form, arguments, view and a step marker that is updated while drawing; a
 * QdxError shows the layout's error text, with the marker for flagged rows, and gives false.
 * KDSItemOut_P35 instead begins and ends a document of its own for one line.
 */
#include "slips/kitchen/drawn_labels.h"

#include "common/fixed_width.h"
#include "common/format.h"
#include "common/globals.h"
#include "core/clock.h"
#include "core/flag.h"
#include "core/log.h"
#include "core/run_error.h"
#include "core/ui.h"
#include "core/val.h"
#include "data/qdx6_settings.h"
#include "platform/print_view.h"
#include "slips/kitchen/label_editions.h"
#include "slips/kitchen/label_form.h"
#include "slips/kitchen/label_reader.h"
#include "slips/kitchen/label_rows.h"

#include <cfenv>
#include <cmath>

namespace qdx {
namespace {

// CR LF ending for texts that finish a line of the label.
const QString kCrLf = QStringLiteral("\r\n");

// The current time formatted with the given format code.
QString nowText(const char* code) { return Format(QVariant(Now()), QString::fromLatin1(code)); }
QString orEmpty(const QString& text, const QString& fallback) { return text.isEmpty() ? fallback : text; }
// Month/day and time, used by the footers of several layouts.
QString dateTime() { return nowText("MM/DD hh:mm"); }

// Page, position and bold of a label start; the window system runs once.
void startLabel(DrawnLabel& d, int n, double x, double y) {
    d.page(n);
    d.at(x, y);
    DoEvents();
}

// ---- WINP35 and FU40: head line, rule, item line, footer from the page height

struct ItemLabelStyle {
    double top = 0;            // CurrentY of the label start
    double ruleGap = 0;        // CurrentY change after the rule
    int sizeDrop = -1;         // < 0: one point less over 22 characters; else always this many less
    bool prodAppRule = false;  // ProdAPP on with DateSep "-" keeps the price off
    int footerBytes = 20;      // width of the store footer text
};

// The step marker is set before each stage, so an error shown for WINP35 or FU40 names the last
// stage reached.
void itemLabel(DrawnLabel& d, int n, const ItemLabelStyle& s) {
    PrintView& pv = d.pv;
    d.step = QStringLiteral(".10");
    d.page(n);
    d.step = QStringLiteral(".11");
    d.at(0, s.top);
    pv.setFontBold(d.bold());
    DoEvents();
    d.step = QStringLiteral(".12");
    // The counter is the position in the whole set over the total: printCount 2, n 1, totalCount 5
    // gives "3/5".
    const QString counter = d.counter(n);
    d.step = QStringLiteral(".13");
    QString head = nowText("hh:mm") + QLatin1Char('-');
    // The check number and counter appear only when a check number was given.
    if (!d.args.checkNo.isEmpty()) head += d.args.checkNo + QStringLiteral(" 數.") + counter;
    if (labelEdition().tableTagInItemHead) head += d.args.tblName.left(2);
    d.step = QStringLiteral(".14");
    d.write(8, head + kCrLf);
    // A 1600-wide rule at the current text height.
    pv.DrawLine(pv.CurrentX(), pv.CurrentY(), pv.CurrentX() + 1600, pv.CurrentY());
    // WINP35 moves 50 down after the rule, while FU40 moves 50 back up.
    pv.setCurrentY(pv.CurrentY() + s.ruleGap);

    d.step = QStringLiteral(".15");
    QString note = d.args.itemNote;
    // Every "外帶" is removed from the note, then one leading slash.
    note.remove(QStringLiteral("外帶"));
    if (note.startsWith(QLatin1Char('/'))) note.remove(0, 1);
    QString line = note.isEmpty() ? d.itemText : d.itemText + QStringLiteral(" [") + note + QLatin1Char(']');
    const bool prodNoPrice = s.prodAppRule && flagOn(ProdAPP) && DateSep == QLatin1String("-");
    d.step = prodNoPrice ? QStringLiteral(".16") : QStringLiteral(".16A");
    const double base = d.form.PrintLabelFontSize;
    // The size is chosen before the price is appended, so the price never counts toward the 22.
    // For example, base 12 with a 23-character line gives 11 in WINP35, and FU40 always gives base
    // minus 2.
    pv.setFontSize(s.sizeDrop < 0 ? (line.size() > 22 ? base - 1 : base) : base - s.sizeDrop);
    // The price is added unless the ProdAPP rule or the form's noPrice keeps it off.
    if (!prodNoPrice && !d.form.noPrice()) line += QStringLiteral(" $") + d.args.price;
    pv.WriteText(line + kCrLf);
    d.step = prodNoPrice ? QStringLiteral(".17") : QStringLiteral(".17A");

    // With no slip remark, the footer is the table tag 300 above the page bottom; otherwise it is
    // the remark, 220 above the bottom.
    if (d.form.SlipRemark1.isEmpty()) {
        d.step = QStringLiteral(".18");
        pv.setCurrentY(pv.PageHeight() - 300);
        // With a check number, the tag is "[table-check]" and the check is formatted with "000".
        const QString table = d.args.checkNo.isEmpty()
                                  ? QLatin1Char('[') + d.args.tblName + QLatin1Char(']')
                                  : QLatin1Char('[') + d.args.tblName + QLatin1Char('-') +
                                        Format(QVariant(d.args.checkNo), QStringLiteral("000")) + QLatin1Char(']');
        d.write(11, table);
        d.step = QStringLiteral(".18A");
    } else {
        d.step = QStringLiteral(".19");
        pv.setCurrentY(pv.PageHeight() - 220);
        // The remark is aligned to the style's width: 20 for WINP35 and 22 for FU40.
        d.write(8, AlignLeft(d.form.SlipRemark1, s.footerBytes));
        d.step = QStringLiteral(".19A");
    }
}

void winp35(DrawnLabel& d, int n) { itemLabel(d, n, {.top = 0, .ruleGap = 50, .sizeDrop = -1, .prodAppRule = true, .footerBytes = 20}); }
// FU40 starts 300 down and always drops two points from the form's label size.
void fu40(DrawnLabel& d, int n) { itemLabel(d, n, {.top = 300, .ruleGap = -50, .sizeDrop = 2, .prodAppRule = false, .footerBytes = 22}); }

// ---- WINP35_NSP: the one label of a set part

void winp35Nsp(DrawnLabel& d, int) {
    PrintView& pv = d.pv;
    // Only one label is drawn per call and n is ignored; a page is added whenever earlier labels
    // were already counted.
    if (d.args.printCount >= 1) pv.NewPage();
    d.at(0, 0);
    pv.setFontBold(false);
    DoEvents();
    QString head = QLatin1Char('[') + nowText("hh:mm") + QStringLiteral("] ");
    // The counter is counter(1), because this is the single label of the call.
    if (!d.args.checkNo.isEmpty()) head += d.args.checkNo + QStringLiteral("  數.") + d.counter(1);
    d.write(8, head + kCrLf);
    pv.DrawLine(pv.CurrentX(), pv.CurrentY(), pv.CurrentX() + 1700, pv.CurrentY());
    pv.setCurrentY(pv.CurrentY() + 50);
    QString line = d.args.itemNote.isEmpty() ? d.itemText : d.itemText + QStringLiteral(" [") + d.args.itemNote + QLatin1Char(']');
    // The 22-character limit picks both the size and whether the price fits on the line.
    const bool longLine = line.size() > 22;
    // With ProdAPP on and DateSep "-", no price is ever printed.
    if (flagOn(ProdAPP) && DateSep == QLatin1String("-")) {
        d.write(longLine ? 10 : 11, line + kCrLf);
    } else if (longLine) {
        d.write(10, line + QStringLiteral(" $") + d.args.price + kCrLf);
    } else {
        d.write(11, line + kCrLf);
        // A short line prints no price; instead the portion count is written right-aligned at Y
        // 800.
        pv.setCurrentY(800);
        d.write(11, AlignRight(QStringLiteral("份數:") + d.args.count.toString(), 12) + kCrLf);
    }
    // The footer at Y 1100 is the table tag when there is no slip remark.
    pv.setCurrentY(1100);
    d.write(8, d.form.SlipRemark1.isEmpty() ? QLatin1Char('[') + d.args.tblName + QLatin1Char(']') : AlignLeft(d.form.SlipRemark1, 20));
}

// ---- WINP35A, WINP50A, DORIR40: store or table and a large counter on top

struct CounterLabelStyle {
    bool tableOnTop = false;      // " " + table in place of the store name (DORIR40)
    double ruleLength = 0;        // 0: no rule
    bool tableTag = false;        // "[table]" at the top right (WINP50A)
    // X of the price on the item line at Y 350.
    double priceX = 0;
    // Column format that PrintTable uses for the note row.
    const char* noteFormat = "";
    bool origin = false;          // "產地:" line (WINP50A)
    bool tableFallback = false;   // the footer text falls back to the table name
    double footerY = 0, footerSize = 0, dateX = 0, dateY = 0, dateSize = 0;
};

void counterLabel(DrawnLabel& d, int n, const CounterLabelStyle& s) {
    PrintView& pv = d.pv;
    d.page(n);
    pv.setTextAlign(6);
    DoEvents();
    // The store name, or for DORIR40 a space and the table, at Y 30.
    d.at(0, 30);
    d.write(10, s.tableOnTop ? QLatin1Char(' ') + d.args.tblName : ShopName);
    pv.setCurrentX(1000);
    pv.setFontBold(true);
    // The bold counter includes the check number when there is one; DORIR40 drops to size 12 once
    // the total is above 99.
    d.write(s.tableOnTop && d.args.totalCount > 99 ? 12 : 14, d.checkCounter(n));
    // Only WINP35A sets a rule length.
    if (s.ruleLength > 0) {
        pv.DrawLine(pv.CurrentX(), pv.CurrentY(), pv.CurrentX() + s.ruleLength, pv.CurrentY());
        pv.setCurrentY(pv.CurrentY() + 50);
    }
    pv.setFontBold(false);
    if (s.tableTag) {
        d.at(2200, 50);
        d.write(10, QLatin1Char('[') + d.args.tblName + QLatin1Char(']'));
    }
    d.at(0, 350);
    // The item text is cut to its first 8 characters.
    d.write(11, d.itemText.left(8));
    d.at(s.priceX, 350);
    d.write(12, QLatin1Char('$') + d.args.price);
    pv.setCurrentY(650);
    pv.setFontSize(10);
    pv.setTableBorder(0);
    // The note is one borderless table row; the ';' ends the row.
    pv.PrintTable(QString::fromLatin1(s.noteFormat), QString(), d.args.itemNote + QLatin1Char(';'));
    if (s.origin) {
        d.at(0, 1120);
        d.write(9, QStringLiteral("產地:") + d.args.extra);
    }
    d.at(0, s.footerY);
    // Only WINP35A falls back to the table name when the slip remark is empty.
    d.write(9, s.tableFallback ? orEmpty(d.form.SlipRemark1, d.args.tblName) : d.form.SlipRemark1);
    d.at(s.dateX, s.dateY);
    d.write(s.dateSize, dateTime());
}

void winp35a(DrawnLabel& d, int n) {
    // WINP35A: a 1950-wide rule under the counter, the note column 1950 wide, and the date at size
    // 7.
    counterLabel(d, n, {.ruleLength = 1950, .priceX = 1670, .noteFormat = "<1950;", .tableFallback = true,
                        .footerY = 1150, .footerSize = 9, .dateX = 1300, .dateY = 1180, .dateSize = 7});
}
void winp50a(DrawnLabel& d, int n) {
    // WINP50A: no rule, a table tag at the top right, the origin line from the tenth argument, and
    // footer and date both at Y 1336.
    counterLabel(d, n, {.tableTag = true, .priceX = 2050, .noteFormat = "<2050;", .origin = true,
                        .footerY = 1336, .footerSize = 9, .dateX = 1800, .dateY = 1336, .dateSize = 9});
}
// DORIR40: the table in place of the store name, no rule, and no footer fallback.
void dorir40(DrawnLabel& d, int n) {
    counterLabel(d, n, {.tableOnTop = true, .priceX = 1670, .noteFormat = "<2050;",
                        .footerY = 1150, .footerSize = 9, .dateX = 1300, .dateY = 1180, .dateSize = 7});
}

// ---- WINP40: table, time and counter head; note and price in a table

void winp40(DrawnLabel& d, int n) {
    PrintView& pv = d.pv;
    d.page(n);
    pv.setTextAlign(6);
    pv.setFontBold(d.bold());
    DoEvents();
    d.at(0, 50);
    // Table, date and time, then the check number and counter when a check number is given, at
    // size 7.
    QString head = d.args.tblName + QLatin1Char(' ') + dateTime() + QLatin1Char('-');
    if (!d.args.checkNo.isEmpty()) head += d.args.checkNo + QStringLiteral(" 數") + d.counter(n);
    d.write(7, head + kCrLf);
    pv.DrawLine(pv.CurrentX(), pv.CurrentY(), pv.CurrentX() + 2050, pv.CurrentY());
    pv.setCurrentY(pv.CurrentY() + 50);
    pv.setCurrentX(50);
    // The item text at the form's label size, cut to 8 characters.
    d.write(d.form.PrintLabelFontSize, d.itemText.left(8) + kCrLf);
    pv.setCurrentY(567);
    pv.setTableBorder(0);
    // Without a price, the note takes a 2000 column; otherwise it takes 1450 and the price is
    // right-aligned in 600, with '|' separating the cells.
    if (d.form.noPrice())
        pv.PrintTable(QStringLiteral("<2000|50;"), QString(), d.args.itemNote + QStringLiteral("|;"));
    else
        pv.PrintTable(QStringLiteral("<1450|>600;"), QString(), d.args.itemNote + QStringLiteral("|$") + d.args.price + QLatin1Char(';'));
    d.at(0, 1100);
    d.write(11, orEmpty(d.form.SlipRemark1, QLatin1Char('[') + d.args.tblName + QLatin1Char(']')));
}

// ---- WINP25D: order number, store, item, note and price, low on the label

void winp25d(DrawnLabel& d, int n) {
    PrintView& pv = d.pv;
    d.page(n);
    pv.setFontBold(false);
    DoEvents();
    // The text starts low on the label, at Y 780.
    d.at(20, 780);
    d.write(9, QStringLiteral("單號: "));
    d.write(8, Format(QVariant(d.args.checkNo), QStringLiteral("0000")) + kCrLf);
    pv.setCurrentX(20);
    d.write(9, CurStoreID + kCrLf);
    pv.setCurrentX(20);
    d.write(10, d.itemText + kCrLf);
    // One leading slash is dropped from the note.
    const QString note = d.args.itemNote.startsWith(QLatin1Char('/')) ? d.args.itemNote.mid(1) : d.args.itemNote;
    if (!note.isEmpty()) {
        // The note is raised 30 to sit closer to the item, and the 30 is given back afterwards.
        d.at(20, pv.CurrentY() - 30);
        d.write(7, note + kCrLf);
        pv.setCurrentY(pv.CurrentY() + 30);
    }
    pv.setCurrentX(20);
    d.write(9, QLatin1Char('$') + d.args.price + QStringLiteral("元"));
}

// ---- WIN_30S and WIN_FERMOT_P35: short labels, pages counted per call

void win30s(DrawnLabel& d, int n) {
    // CallFirst pages: a new page only for copies after the first of this call.
    startLabel(d, n, 0, 0);
    d.pv.setFontBold(false);
    d.pv.setFontSize(d.form.KPLabelFontSize);
    // itemName holds the second call argument, which this layout's usage calls itemCode.
    d.pv.WriteText(QLatin1Char(' ') + d.args.itemName + kCrLf);
    d.pv.WriteText(QStringLiteral("NT ") + d.args.price + QStringLiteral("元"));
}

void winFermotP35(DrawnLabel& d, int n) {
    PrintView& pv = d.pv;
    startLabel(d, n, 0, 0);
    pv.setFontBold(false);
    pv.setFontSize(10);
    pv.WriteLine(QLatin1Char(' ') + d.args.itemName);
    pv.DrawLine(pv.CurrentX(), pv.CurrentY(), pv.CurrentX() + 1700, pv.CurrentY());
    pv.setFontSize(12);
    pv.setCurrentY(pv.CurrentY() + 50);
    // The note is the third call argument, in a 1700 column.
    pv.PrintTable(QStringLiteral("<1700;"), QString(), d.args.itemNote);
}

// ---- QLNP40: store, large counter, table tag, name, note, price, menu remark

void qlnp40(DrawnLabel& d, int n) {
    PrintView& pv = d.pv;
    pv.setTextAlign(6);
    startLabel(d, n, 0, 30);
    pv.setFontBold(true);
    d.write(7, ShopName);
    const QString counter = d.args.checkNo.isEmpty() ? d.counter(n) : d.checkCounter(n);
    pv.setCurrentX(1000);
    pv.setFontSize(13);
    // The counter's length picks position and size: under 8 characters at X 1150 size 13, 8 to 9
    // at 1050 size 11, and longer at 1000 size 10. For example, "12-3/10" has 7 characters.
    if (counter.size() < 8) {
        pv.setCurrentX(1150);
    } else if (counter.size() <= 9) {
        pv.setCurrentX(1050);
        pv.setFontSize(11);
    } else {
        pv.setFontSize(10);
    }
    pv.WriteText(counter);
    pv.setFontSize(8);
    d.at(500, 160);
    // Bold when the form's KPLabelFontSKT is not empty.
    pv.setFontBold(!d.form.KPLabelFontSKT.isEmpty());
    pv.WriteText(QLatin1Char('[') + d.args.tblName.left(2) + QLatin1Char(']'));
    d.at(0, 350);
    const qsizetype len = d.args.itemName.size();
    // Names over 10 characters get size 9, names of 9 or 10 get size 10, and others get the form's
    // label size.
    d.write(len > 10 ? 9 : len >= 9 ? 10 : d.form.PrintLabelFontSize, d.args.itemName);
    pv.setTextAlign(6);
    pv.setCurrentY(650);
    pv.setFontSize(10);
    pv.setTableBorder(0);
    // The price cap is bracketed in front of the note, and nothing is printed when both are empty.
    const QString note = (d.args.priceCap.isEmpty() ? QString() : QLatin1Char('[') + d.args.priceCap + QLatin1Char(']')) + d.args.itemNote;
    if (!note.isEmpty()) pv.PrintTable(QStringLiteral("<2050;"), QString(), note + QLatin1Char(';'));
    d.at(1750, 900);
    pv.WriteText(QLatin1Char('$') + d.args.price);
    const QString footer = orEmpty(d.form.SlipRemark1, d.args.tblName);
    // With menu remarks, the first remark line goes at Y 1150 and the footer and date at 1350 in
    // size 7; otherwise the footer goes at 1180 and the tenth argument only on pages taller than
    // 1500.
    if (d.form.labelMenuRemark()) {
        pv.setFontSize(7);
        pv.setTextAlign(6);
        d.at(0, 1150);
        // value(0) gives an empty text when no remark line was read.
        pv.WriteText(d.menuLines.value(0));
        d.at(0, 1350);
        pv.WriteText(footer);
        d.at(1300, 1350);
        pv.WriteText(dateTime());
    } else {
        d.at(0, 1180);
        pv.setFontSize(9);
        pv.setTextAlign(6);
        pv.WriteText(footer);
        d.at(1300, 1200);
        d.write(7, dateTime());
        if (!d.args.extra.isEmpty() && pv.PageHeight() > 1500) {
            d.at(0, 1420);
            d.write(9, d.args.extra);
        }
    }
}

// The menu item's remark by name; no row gives "", a failed query fails
// the label.
void qlnp40Prepare(DrawnLabel& d) {
    if (!d.form.labelMenuRemark()) return;
    d.menuLines = {menuRemarkByName(d.args.itemName)};
}

// ---- RIMB40: the port row's label from a menu remark handed in

void rimb40Prepare(DrawnLabel& d) {
    d.step = QStringLiteral(".01");
    const QString tag = d.args.priceCap.isEmpty() ? QString() : QLatin1Char('[') + d.args.priceCap + QLatin1Char(']');
    d.step = QStringLiteral(".02");
    // The markers .12 and .19 are set only when a menu remark was passed, so a failure inside
    // menuRemarkLines is shown as .12 with a remark and .02 without.
    if (!d.args.extra.isEmpty()) d.step = QStringLiteral(".12");
    const MenuRemarkLines m = menuRemarkLines(d.args.itemName, d.args.extra, d.form.portMenuRemark());
    if (!d.args.extra.isEmpty()) d.step = QStringLiteral(".19");
    // The bracketed price cap follows the menu name.
    d.menuName = m.name + tag;
    d.menuLines = m.lines;
    d.step = QStringLiteral(".20");
    // The new Ming font is used only when the form is not bold.
    if (!d.form.boldFont()) d.pv.setFontName(QStringLiteral("新細明體"));
    d.step = QStringLiteral(".30");
}

void rimb40(DrawnLabel& d, int n) {
    PrintView& pv = d.pv;
    // One 2230 column is used for every table block of the label.
    const QString box = QStringLiteral("<2230;");
    d.step = QStringLiteral(".31");
    pv.setTextAlign(6);
    startLabel(d, n, 20, 10);
    const QString counter = d.counter(n);
    d.step = QStringLiteral(".32");
    d.write(6, CurStoreID);
    pv.setFontBold(true);
    pv.setCurrentX(1580);
    pv.WriteText(dateTime());
    d.step = QStringLiteral(".35");
    d.at(30, 130);
    pv.setFontBold(true);
    // "[table-check]", or "[table]" when there is no check number.
    d.write(12, QLatin1Char('[') + d.args.tblName + (d.args.checkNo.isEmpty() ? QString() : QLatin1Char('-') + d.args.checkNo) +
                    QLatin1Char(']'));
    d.at(1700, 150);
    d.write(9, counter);
    d.at(30, 430);
    pv.setFontSize(10);
    pv.setFontBold(true);
    pv.PrintTable(box, QString(), d.menuName);
    d.step = QStringLiteral(".37");
    const QString note = d.args.itemNote;
    d.step = QStringLiteral(".37A");
    pv.setFontSize(6);
    pv.setTableBorder(0);
    if (!note.isEmpty()) pv.PrintTable(box, QString(), note + QLatin1Char(';'));
    d.step = QStringLiteral(".38");
    d.at(10, 1050);
    pv.setFontSize(5);
    pv.setFontBold(true);
    pv.setTextAlign(6);
    // Each non-empty menu line is its own size-5 row from Y 1050; the marker is .39 for the first
    // line and .39A after it.
    for (int i = 0; i < d.menuLines.size(); ++i) {
        d.step = i == 0 ? QStringLiteral(".39") : QStringLiteral(".39A");
        if (!d.menuLines.at(i).isEmpty()) pv.PrintTable(box, QString(), d.menuLines.at(i) + QLatin1Char(';'));
    }
    d.step = QStringLiteral(".39Z");
}

struct LayoutRow {
    DrawnLabelLayout layout;
    // Runs once before any copy is drawn.
    void (*prepare)(DrawnLabel&) = nullptr;
    bool markers = false;   // the error text carries the step marker
};

// Built once on first use; it is never changed afterwards, so its entries keep their addresses for
// layoutRow.
const std::vector<LayoutRow>& layoutRows() {
    using P = LabelPages;
    static const std::vector<LayoutRow> rows = {
        {.layout = {.name = "WINP35", .errorText = "frmL90_WINP35", .pages = P::DocumentFirst, .rereadSlipRemark = true, .drawLabel = winp35}, .markers = true},
        {.layout = {.name = "WINP35_NSP", .errorText = "frmL90_WINP35_NSP", .pages = P::OneLabel, .rereadSlipRemark = true, .drawLabel = winp35Nsp}},
        {.layout = {.name = "FU40", .errorText = "frmL90_FU40", .pages = P::DocumentFirst, .rereadSlipRemark = true, .drawLabel = fu40}, .markers = true},
        {.layout = {.name = "WINP35A", .errorText = "frmL90_WINP35A", .pages = P::DocumentFirst, .rereadSlipRemark = true, .newMingFont = true, .drawLabel = winp35a}},
        {.layout = {.name = "WINP40", .errorText = "frmL90_WINP40", .pages = P::DocumentFirst, .rereadSlipRemark = true, .drawLabel = winp40}},
        {.layout = {.name = "WINP50A", .errorText = "frmL90_WINP50A", .pages = P::DocumentFirst, .newMingFont = true, .drawLabel = winp50a}},
        {.layout = {.name = "DORIR40", .errorText = "frmL90_DORIR40", .pages = P::DocumentFirst, .rereadSlipRemark = true, .newMingFont = true, .drawLabel = dorir40}},
        {.layout = {.name = "WINP25D", .errorText = "frmL90_WINP25D", .pages = P::DocumentFirst, .rereadSlipRemark = true, .drawLabel = winp25d}},
        {.layout = {.name = "WIN_30S", .errorText = "frmL90_WIN_30S", .pages = P::CallFirst, .drawLabel = win30s}},
        {.layout = {.name = "WIN_FERMOT_P35", .errorText = "frmL90_WIN_FERMOT_P35", .pages = P::CallFirst, .drawLabel = winFermotP35}},
        {.layout = {.name = "QLNP40", .errorText = "frmL90_QLNP40", .pages = P::DocumentFirst, .rereadSlipRemark = true, .drawLabel = qlnp40}, .prepare = qlnp40Prepare},
        {.layout = {.name = "RIMB40", .errorText = "frmL90_RIMB40:", .pages = P::DocumentFirst, .rereadSlipRemark = true, .drawLabel = rimb40}, .prepare = rimb40Prepare, .markers = true},
    };
    return rows;
}

// Matches by address, so only the layouts stored in this table are found; the copies that
// drawnLabelLayouts holds are not.
const LayoutRow* layoutRow(const DrawnLabelLayout& layout) {
    for (const LayoutRow& r : layoutRows())
        if (&r.layout == &layout) return &r;
    return nullptr;
}

} // namespace

DrawnLabel::DrawnLabel(LabelForm& f, const DrawnLabelArgs& a, const DrawnLabelLayout& l)
    : form(f), args(a), pv(f.view()), layout(l) {}

// printCount 4, n 2, totalCount 10 gives "6/10".
QString DrawnLabel::counter(int n) const { return plainNumber(args.printCount + n) + QLatin1Char('/') + plainNumber(args.totalCount); }
QString DrawnLabel::checkCounter(int n) const {
    // With check "12", the result is "12-6/10".
    return args.checkNo.isEmpty() ? counter(n) : args.checkNo + QLatin1Char('-') + counter(n);
}
void DrawnLabel::at(double x, double y) {
    pv.setCurrentX(x);
    pv.setCurrentY(y);
}
void DrawnLabel::write(double size, const QString& text) {
    pv.setFontSize(size);
    pv.WriteText(text);
}
bool DrawnLabel::bold() const { return form.boldFont(); }
void DrawnLabel::page(int n) {
    // CallFirst adds a page for every copy after the first of the call. Other layouts add one
    // unless this is the document's first label: printCount 0 with n 1 adds none, while printCount
    // 3 with n 1 adds one.
    const bool fresh = layout.pages == LabelPages::CallFirst ? n > 1 : args.printCount + n > 1;
    if (fresh) pv.NewPage();
}

const std::vector<DrawnLabelLayout>& drawnLabelLayouts() {
    // The layout parts are copied once; their addresses differ from the rows' own.
    static const std::vector<DrawnLabelLayout> all = [] {
        std::vector<DrawnLabelLayout> v;
        for (const LayoutRow& r : layoutRows()) v.push_back(r.layout);
        return v;
    }();
    return all;
}

// Returns an entry of the rows table, so layoutRow finds it by address; an unknown name gives
// nullptr.
const DrawnLabelLayout* drawnLabelLayout(const QString& name) {
    for (const LayoutRow& r : layoutRows())
        if (name == QLatin1String(r.layout.name)) return &r.layout;
    return nullptr;
}

// The trimmed count must be numeric, or error 13 is raised. It is rounded to nearest with ties to
// even ("2.5" gives 2, "3.5" gives 4), the caller's rounding mode is restored, and results outside
// the 16-bit signed range overflow.
int labelCopies(const QVariant& count) {
    const QString text = count.toString().trimmed();
    if (!IsNumeric(text)) throw QdxError(13);   // type mismatch
    const double v = Val(text);
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    std::fesetround(saved);
    if (r < -32768 || r > 32767) throw QdxError(ErrOverflow);
    return int(r);
}

bool drawLabels(const DrawnLabelLayout& given, LabelForm& form, const DrawnLabelArgs& args) {
    // The table's own row, so that its preparation and markers apply.
    const LayoutRow* row = layoutRow(given);
    // A copied layout is found again by its name, which must be one of the table's names.
    if (!row) row = layoutRow(*drawnLabelLayout(QString::fromLatin1(given.name)));
    const DrawnLabelLayout& layout = row->layout;
    DrawnLabel d(form, args, layout);
    try {
        // The slip remark is refreshed before anything is drawn, for the layouts that ask for it.
        if (layout.rereadSlipRemark) form.SlipRemark1 = labelSlipRemark();
        d.step = QStringLiteral(".00");
        // The item text is "name-cap" when a price cap is given.
        d.itemText = args.priceCap.isEmpty() ? args.itemName : args.itemName + QLatin1Char('-') + args.priceCap;
        d.step = QStringLiteral(".01");
        if (row->prepare) row->prepare(d);
        // OneLabel draws once and never reads the count; for other layouts, a count of zero or
        // below draws nothing and still gives true.
        const int copies = layout.pages == LabelPages::OneLabel ? 1 : labelCopies(args.count);
        // The font is set after preparation, so it applies to every copy.
        if (layout.newMingFont) d.pv.setFontName(QStringLiteral("新細明體"));
        for (int n = 1; n <= copies; ++n) layout.drawLabel(d, n);
        return true;
    } catch (const QdxError& e) {
        // Not the trap: the error text takes the step reached, known only now.
        ShowError(QString::fromLatin1(layout.errorText) + (row->markers ? d.step : QString()), e.error());
        return false;
    }
}

// An unknown name throws rather than giving false.
bool drawLabels(const QString& name, LabelForm& form, const DrawnLabelArgs& args) {
    const DrawnLabelLayout* layout = drawnLabelLayout(name);
    if (!layout) throw QdxError(ErrInvalidArgument, QStringLiteral("no drawn label layout named ") + name);
    return drawLabels(*layout, form, args);
}

bool KDSItemOut_P35(LabelForm& form, RecordSet& rs) {
    PrintView& pv = form.view();
    try {
        const LabelLine line = labelLineOf(rs);
        const QString &tblName = line.tblName, &itemName = line.itemName, &priceCap = line.priceCap, &remark = line.remark,
                      &delMark = line.delMark;
        const double qty = line.qty, amt = line.amt, price = line.price;
        // With zero margins, this layout begins its own document instead of drawing into the one
        // begun by BeginLabels.
        pv.setMarginBottom(0);
        pv.setMarginTop(0);
        pv.setMarginLeft(0);
        pv.setMarginRight(0);
        pv.BeginDocument();
        pv.setTextAlign(6);
        pv.setFontBold(false);
        pv.setFontSize(10);
        pv.WriteText(nowText("YYYY/MM/DD hh:mm") + kCrLf);
        pv.setFontSize(12);
        pv.WriteText(QLatin1Char('[') + tblName + QStringLiteral("] ") + kCrLf);
        pv.setCurrentY(pv.CurrentY() + 30);
        const QString note = remark.isEmpty() ? QString() : QLatin1Char('[') + remark + QLatin1Char(']');
        pv.setFontSize(form.KPLabelFontSize);
        QString name = itemName;
        if (!priceCap.isEmpty()) {
            name += QLatin1Char('-') + priceCap;
            // For the market-price cap "時價", the price follows in parentheses.
            if (priceCap == QStringLiteral("時價")) name += QLatin1Char('(') + plainNumber(price) + QLatin1Char(')');
        }
        // DelMark "F" in either case with a zero amount adds the 招待 tag.
        if (delMark.toUpper() == QLatin1String("F") && amt == 0) name += QStringLiteral("[招待]");
        // Quantities above 1 add " x" and the quantity.
        if (qty > 1) name += QStringLiteral(" x") + plainNumber(qty);
        pv.WriteLine(name);
        pv.setFontSize(10);
        // The note line is written even when the remark is empty.
        pv.WriteLine(note);
        return pv.EndDocument();
    } catch (const QdxError& e) {
        // Not the trap: never half a label set, the document this layout began goes.
        LogError(QStringLiteral("KDSItemOut_P35"), e.error());
        if (pv.isDocumentOpen()) pv.KillDocument();
        return false;
    }
}

} // namespace qdx
