/*
 * Keeps one look-up function set from outside; rollPaperFor trims the word before asking it.
 */
#include "core/roll_paper.h"

namespace qdx {
namespace {
RollPaperLookup g_lookup = nullptr;
}

void setRollPaperLookup(RollPaperLookup lookup) { g_lookup = lookup; }

std::optional<RollPaper> rollPaperFor(QStringView settingWord) {
    if (!g_lookup) return std::nullopt;
    return g_lookup(settingWord.trimmed());
}

} // namespace qdx
