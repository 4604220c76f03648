// The drawn item labels of the label form frmL90: one label per unit of an
// order line, each a page of a document the caller has begun (all margins
// 0) and will end. The thirteen layouts are one engine; what differs is a
// row of drawnLabelLayouts(): how the footer text is read, the page rule,
// the font set once per call, the error text and the label body.
//
// A layout that fails stops at once: the error box/record names the layout
// and its step marker, the labels drawn so far stay in the caller's open
// document, and the result is false.
#pragma once

#include "data/recordset.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace qdx {

class LabelForm;

// The arguments of the drawn layouts. `count` keeps the caller's value: the
// copies loop rounds it half to even into a 16-bit integer, the set-item
// label prints it as given.
struct DrawnLabelArgs {
    QVariant count;
    QString itemName;       // WIN_30S: the item code
    QString price;
    QString priceCap;
    QString itemNote;       // WIN_FERMOT_P35: the line under the name
    QString checkNo;
    double totalCount = 0;
    double printCount = 0;
    QString tblName;        // RIMB40: the order id
    QString extra;          // WINP50A/DORIR40 item remark, QLNP40 order remark, RIMB40 menu remark
};

enum class LabelPages {
    DocumentFirst,   // a new page before every label but the document's first
    CallFirst,       // a new page before every label but the call's first
    OneLabel,        // one label only, a new page when the document holds one
};

struct DrawnLabelLayout {
    const char* name = "";         // the public routine
    const char* errorText = "";    // what the error box records, before the step marker
    LabelPages pages = LabelPages::DocumentFirst;
    bool rereadSlipRemark = false; // SlipRemark1 read again at each call
    bool newMingFont = false;      // 新細明體 set once per call before the first label
    void (*drawLabel)(class DrawnLabel& d, int n) = nullptr;
};

const std::vector<DrawnLabelLayout>& drawnLabelLayouts();
const DrawnLabelLayout* drawnLabelLayout(const QString& name);

// Draws a layout into the form's open document. False when a step failed.
bool drawLabels(const DrawnLabelLayout& layout, LabelForm& form, const DrawnLabelArgs& args);
bool drawLabels(const QString& layout, LabelForm& form, const DrawnLabelArgs& args);

// The count of labels the copies loop draws: rounded half to even, as a
// 16-bit integer; QdxError (overflow, type mismatch) when it is not one.
int labelCopies(const QVariant& count);

// KDSItemOut_P35: one document of its own for the line the record set is
// on. A failure ends and discards that document (no half label set is
// printed), is recorded and gives false.
bool KDSItemOut_P35(LabelForm& form, RecordSet& rs);

// The state one label is drawn from; the layouts' bodies use it.
class DrawnLabel {
public:
    DrawnLabel(LabelForm& f, const DrawnLabelArgs& a, const DrawnLabelLayout& l);
    LabelForm& form;
    const DrawnLabelArgs& args;
    class PrintView& pv;
    const DrawnLabelLayout& layout;
    QString step;           // step marker, added to the error text
    QString itemText;       // name, "-" caption
    QString menuName;       // RIMB40: the name after the "@" rule, with the caption tag
    QStringList menuLines;  // RIMB40: seven remark lines; QLNP40: the menu remark in [0]

    QString counter(int n) const;
    QString checkCounter(int n) const;   // check number, "-", counter
    void at(double x, double y);
    void write(double size, const QString& text);
    bool bold() const;                   // KPLabelFontSKT on
    void page(int n);                    // a new page when the layout's page rule says so
};

} // namespace qdx
