// What the editions (CustApp) change in the label prints, one row each. The
// label layouts and the reader ask the row of the running edition for a
// field and never compare the edition code themselves; a new edition that
// differs adds a row.
#pragma once

#include <QString>

namespace qdx {

enum class LabelStampOrder {
    ListNo,            // the round's lines in ListNO order
    CaptionCodeRemark, // by caption, item code and remark
};

struct LabelEdition {
    const char* custApp = "";   // the edition code; "" is the standard edition
    // The order in which PrintP35 stamps a round's lines (and a row call finds its line).
    LabelStampOrder stampOrder = LabelStampOrder::ListNo;
    // A set item's menu remark comes from type numbers 5000 to 5100 (else below 900).
    bool setRemarkFromHighTypes = false;
    // The WINP35/FU40 head ends with the first two characters of the table.
    bool tableTagInItemHead = false;
};

// The row of an edition code, compared exactly; the standard row for any
// code without a row of its own.
const LabelEdition& labelEdition(const QString& custApp);
// The row of the running edition (CustApp).
const LabelEdition& labelEdition();

} // namespace qdx
