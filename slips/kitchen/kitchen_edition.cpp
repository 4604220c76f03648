/*
 * Maps an edition code to its fixed set of kitchen-print differences by a linear search of a
 * table. Each row uses designated initialisers, so it names only the fields that differ from the
 * KitchenEdition defaults. Codes without a row share one default-constructed instance, and every
 * returned reference points into static storage, so callers may keep it.
 */
#include "slips/kitchen/kitchen_edition.h"

#include "data/qdx6_settings.h"

namespace qdx {
namespace {

struct EditionRow {
    const char* code;
    KitchenEdition edition;
};

// clang-format off
const EditionRow kEditions[] = {
    {"KRIMBO", {.setPartRemarkFrom5000 = true, .menuRemarkEndsAtAt = true}},
    {"MORAV",  {.defaultStrip = DefaultStrip::Y2018, .remarkLine = true, .pass2018List = true}},
    {"VQ",     {.defaultStrip = DefaultStrip::VQ, .passTitleAtMargin = true}},
    {"QV",     {.tkLinesOnTKSlip = true}},
    {"UW",     {.stripHeadTableNo = true, .stripTimeLinesLarge = true, .stripReturnOneColumn = true, .strip80mmOn58 = true}},
    {"WEPLO",  {.stripLabelTableAndOrderNo = true, .stripServeTimes = true, .strip80mmOn58 = true, .splitEveryLine = true,
                .passServeTimes = true}},
    {"UZ",     {.kitchenDeptCopies = true, .noFreeRemark = true}},
    {"QUNO",   {.listTableCheckNo = true}},
    {"VESKA",  {.guestCountsLine = true, .numberedRows = true}},
    {"NUV",    {.remarkNotInRow = true, .remarkLine = true, .checkNoTitle = true}},
    {"ZW_QE",  {.alwaysA1PS = true}},
};
// clang-format on

const KitchenEdition kStandard{};

} // namespace

// The comparison is exact and case-sensitive: "krimbo" or "KRIMBO " falls through to kStandard.
const KitchenEdition& kitchenEditionOf(const QString& custApp) {
    for (const EditionRow& row : kEditions)
        if (custApp == QLatin1String(row.code)) return row.edition;
    return kStandard;
}

// CustApp is read on each call, so a change to it takes effect at the next call.
const KitchenEdition& kitchenEdition() { return kitchenEditionOf(CustApp); }

} // namespace qdx
