#include "slips/checks/check_layouts.h"

#include <array>

namespace qdx {
namespace {

const std::array<CheckLayoutPolicy, 2>& layoutTable() {
    static const std::array<CheckLayoutPolicy, 2> rows{{
        {QStringLiteral("S1"), QStringLiteral("－"), QStringLiteral("*"), QStringLiteral(" ("), QStringLiteral(") "),
         DepositRule::NameBegins, true, SetHeadCount::ByEdition, true, true, 0, 13, true, true},
        {QStringLiteral("VSPDC"), QStringLiteral(" -"), QStringLiteral("*ND"), QStringLiteral(" ("), QStringLiteral(")"),
         DepositRule::None, false, SetHeadCount::Never, false, true, 0, 16, false, false, true, true, true, true},
    }};
    return rows;
}

} // namespace

const CheckLayoutPolicy& checkLayout(const QString& name) {
    for (const CheckLayoutPolicy& row : layoutTable())
        if (row.name.compare(name, Qt::CaseInsensitive) == 0) return row;
    return layoutTable().front();
}

const CheckLayoutPolicy& s1Layout() { return layoutTable().front(); }
const CheckLayoutPolicy& vspdcLayout() { return layoutTable().at(1); }

} // namespace qdx
