/*
 * Maps an edition code to its row of label differences by exact match against a short table; any
 * code not listed gets the default-built standard row.
 */
#include "slips/kitchen/label_editions.h"

#include "data/qdx6_settings.h"

namespace qdx {
namespace {

const LabelEdition kStandard{};

const LabelEdition kEditions[] = {
    {.custApp = "硯嵐", .stampOrder = LabelStampOrder::CaptionCodeRemark},
    {.custApp = "KRIMBO", .setRemarkFromHighTypes = true},
    {.custApp = "QUNO", .tableTagInItemHead = true},
};

} // namespace

const LabelEdition& labelEdition(const QString& custApp) {
    for (const LabelEdition& e : kEditions)
        if (custApp == QString::fromUtf8(e.custApp)) return e;
    return kStandard;
}

const LabelEdition& labelEdition() { return labelEdition(CustApp); }

} // namespace qdx
