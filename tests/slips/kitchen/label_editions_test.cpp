// The label editions: which edition code takes which row, compared exactly,
// and what each row changes.
#include "slips/kitchen/label_editions.h"

#include <gtest/gtest.h>

using namespace qdx;

namespace {

// Checks the label edition lookup: each case gives an edition code and the three settings its row
// must carry. Only the exact codes 硯嵐, KRIMBO and QUNO select their own rows; lower case, a
// leading blank or an unknown code fall back to the standard row, which has ListNo stamp order and
// both flags off.
struct EditionCase {
    const char* what;
    const char* custApp;
    LabelStampOrder stampOrder;
    bool highSetTypes;
    bool tableTag;
};

TEST(LabelEditions, CodesTakeTheirRowExactlyAndOthersTheStandardOne) {
    const EditionCase cases[] = {
        {"standard", "", LabelStampOrder::ListNo, false, false},
        {"stamps by caption, code, remark", "硯嵐", LabelStampOrder::CaptionCodeRemark, false, false},
        {"set remarks from types 5000-5100", "KRIMBO", LabelStampOrder::ListNo, true, false},
        {"table tag in the item head", "QUNO", LabelStampOrder::ListNo, false, true},
        {"lower case is another code", "quno", LabelStampOrder::ListNo, false, false},
        {"blank around is another code", " KRIMBO", LabelStampOrder::ListNo, false, false},
        {"unknown code", "QDX", LabelStampOrder::ListNo, false, false},
    };
    for (const EditionCase& c : cases) {
        // Names the case in every failure reported inside the loop.
        SCOPED_TRACE(c.what);
        const LabelEdition& e = labelEdition(QString::fromUtf8(c.custApp));
        EXPECT_EQ(e.stampOrder, c.stampOrder);
        EXPECT_EQ(e.setRemarkFromHighTypes, c.highSetTypes);
        EXPECT_EQ(e.tableTagInItemHead, c.tableTag);
    }
}

} // namespace
