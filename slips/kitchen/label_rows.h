// The port label rows of the label form: one label for one order line (or
// one unit of it) drawn on the current page of the document the caller has
// begun. The five rows (WINL35, WINP35, P35, P40, RIMB40) are one engine;
// what differs between them is a row of labelRowPolicies(): the head, the
// rule, the item-line wording, the note and price rules, the footer, the
// add-on line with its marks, and the menu-remark lines.
//
// A row never moves the record set: it is left on the line it was given.
#pragma once

#include "data/recordset.h"

#include <QString>

#include <vector>

namespace qdx {

class LabelForm;

// What the kitchen-port labels hand a row besides the record set.
struct LabelRowArgs {
    QString printSNo;        // "0000" form of a new number, or "補" + the old mark
    double splitCount = 0;   // unit index, 0 for a whole line
    QString custTotal;       // guest count
    QString kpName;          // the kitchen port
    double totalQty = 0;     // labels of the round
    double printQty = 0;     // this label's number, from 1
    QString kportType;       // the port's label type
    QString hRemark;         // order remark (P40)
    QString a1t1;            // add-on text built by the caller
    double a1Amt = 0;        // add-on amount built by the caller
};

enum class LabelHead {
    TimeSeqCount,   // "hh:mm-000 數.n/N" at 8 points (WIN rows)
    PortStrip,      // port-strip[-unit] and time, then "桌: " order (P35; the WINP35 type gets table and number line)
    TableSeqDate,   // " table N0000", date and "Q:n/N" (P40)
    StoreOrder,     // store id, date, "[order]", counter (RIMB40)
};

enum class LabelItem {
    WinP35,    // unit: name, blank, note; whole: "x" quantity over 1, two blanks otherwise; unit price
    WinL35,    // unit: name, note; whole: always "x" quantity and the line amount
    P35,       // name-length limits 7 (unit) and 6 (whole) split name and remark lines
    P40,       // unit: name, remark, " $" price; whole: "x" quantity over 1 or two blanks, " $" amount
    NameBox,   // the name in a one-column table, then the remark table (RIMB40)
};

enum class LabelFooter {
    None,
    FromPageHeight,   // table (and SlipRemark1) measured up from the page height
    UnderItem,        // "[table-000]" right under the item line
};

struct LabelRowPolicy {
    const char* name = "";     // the public routine, also the error record's text
    LabelHead head = LabelHead::TimeSeqCount;
    double ruleLength = 0;     // 0: no rule
    double gapAfterRule = 0;
    double rightMargin = -1;   // < 0: unchanged
    LabelItem item = LabelItem::WinP35;
    LabelFooter footer = LabelFooter::None;
    bool addOnPass = false;        // the add-ons that follow go on one line and are marked
    bool menuRemarkLines = false;  // up to seven lines from the menu item's remark
};

// The rows; a layout added later appends its own.
std::vector<LabelRowPolicy>& labelRowPolicies();
const LabelRowPolicy* labelRowPolicy(const QString& name);

// Port type -> row name, compared exactly; a type without a row draws
// nothing (its pages stay empty). Later port types append their pair.
struct LabelPortType {
    QString portType;
    QString row;
};
std::vector<LabelPortType>& labelPortTypes();
const LabelRowPolicy* labelRowForPortType(const QString& portType);

// Draws one label by a row's policy. False when a step failed (recorded
// in the error file under the row's name); what was drawn stays.
bool drawLabelRow(const LabelRowPolicy& policy, LabelForm& form, RecordSet& rs, const LabelRowArgs& args);

// The public rows by name.
bool PrintItem_WINL35(LabelForm& form, RecordSet& rs, const LabelRowArgs& args);
bool PrintItem_WINP35(LabelForm& form, RecordSet& rs, const LabelRowArgs& args);
bool PrintItem_P35(LabelForm& form, RecordSet& rs, const LabelRowArgs& args);
bool PrintItem_P40(LabelForm& form, RecordSet& rs, const LabelRowArgs& args);
bool PrintItem_RIMB40(LabelForm& form, RecordSet& rs, const LabelRowArgs& args);

// Reads the add-on lines after the item: "/" name, "*" quantity above 1,
// "-" remark, each stamped with `printSNo` unless it begins "補". The record
// set is left on the last add-on read; `steps` counts the lines moved over,
// kept up to date so that a failure can move back too.
QString collectAddOns(RecordSet& rs, const QString& printSNo, int& steps);

// Item types folded into the label of the item they follow.
bool isLabelAddOnType(const QString& itemType);

// The table sequence as the labels print it: with HideTimeMark "A" its
// whole value modulo 60, 0 becoming 60.
double labelTableSeq(double tblSeq);

// Splits a menu remark into up to seven lines and applies the "@" rule to
// the name (menu remark in use and line 1 not empty): the name becomes the
// text before the first "@" and line 1 the rest, or, without "@", line 1
// becomes the name.
struct MenuRemarkLines {
    QString name;
    QStringList lines;   // seven, missing ones empty
};
MenuRemarkLines menuRemarkLines(const QString& itemName, const QString& menuRemark, bool useMenuRemark);

} // namespace qdx
