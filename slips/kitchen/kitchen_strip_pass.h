// The item-strip pass of a kitchen-port print: after the list, one
// numbered strip per line (per unit of a split line, per group of like
// lines under the "ITEM" and "VQ" sort modes, or a long strip with item
// counters under KPLongSize), each line marked with its number in
// ORDERI.KSMark so a second print of the round comes out as a reprint.
#pragma once

namespace qdx {

class KitchenSlipForm;
struct KitchenPortJob;

// The 80-mm pass (the kitchen-port print's strip route). False when a
// strip's print job failed; the pass still prints the other lines and the
// marks already written stay.
bool runStripPass(KitchenSlipForm& form, KitchenPortJob& job);

// The 58-mm pass: the default branch only, every strip the default strip
// in its 58-mm form (no grouped, long or red strips).
bool runStripPass58(KitchenSlipForm& form, KitchenPortJob& job);

} // namespace qdx
