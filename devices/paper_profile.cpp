#include "devices/paper_profile.h"

#include "core/roll_paper.h"
#include "core/run_error.h"

#include <QList>

#include <optional>

namespace qdx {
namespace {

using Columns = std::array<int, 4>;
using Ruled = std::array<int, 3>;
using Twips = std::array<int, 5>;

constexpr unsigned bit(Feature f) { return 1u << static_cast<unsigned>(f); }

// One row: what a profile changes from its parent. Unset fields inherit.
struct ProfileRow {
    const char16_t* name;
    const char16_t* parent = nullptr;
    std::optional<int> paperMm = {};
    std::optional<int> rasterDots = {};
    std::optional<Columns> columns = {};
    std::optional<Ruled> ruled = {};            // Paper, Check, MealList
    std::optional<Twips> twips = {};            // Rule, EditionRule, KitchenRule, CheckItemTable, CheckTotals
    std::optional<LineEnd> lineEnd = {};
    std::optional<CutForm> cut = {};
    const char16_t* codePage = nullptr;
    unsigned addFeatures = 0;
    unsigned dropFeatures = 0;
    std::optional<int> labelMm = {};
};

// Parents come before their children.
const ProfileRow kRows[] = {
    {.name = u"escpos",
     .lineEnd = LineEnd::CrLf,
     .cut = CutForm::EscI,
     .codePage = u"CP950",
     .addFeatures = bit(Feature::PartialCut) | bit(Feature::DrawerPulse) | bit(Feature::Bell) | bit(Feature::QrCode) |
                    bit(Feature::Barcode) | bit(Feature::StoredLogo) | bit(Feature::DoubleByteText),
     // A label printed on a roll is cut 30 mm long.
     .labelMm = 30},
    // 80-mm paper: 42 columns of font A; guest checks and the order slip on
    // a port rule 39 (their character spacing is wider), meal lists 34.
    // The raster prints 72 mm (576 dots) of the 80-mm roll, 48 mm (384 dots)
    // of the 58-mm one.
    {.name = u"80mm", .parent = u"escpos", .paperMm = 80, .rasterDots = 576, .columns = Columns{42, 21, 42, 21}, .ruled = Ruled{42, 39, 34},
     .twips = Twips{3680, 3800, 3680, 3680, 3500}},
    // Bytes handed to the printer driver inside a print job end their lines
    // in LF alone and are not cut unless the layout asks.
    {.name = u"80mm-driver", .parent = u"80mm", .lineEnd = LineEnd::Lf, .cut = CutForm::None},
    // Kitchen printers print red.
    {.name = u"80mm-kitchen", .parent = u"80mm-driver", .addFeatures = bit(Feature::RedPrint)},
    // 58-mm paper: 32 columns for every family; the drawn check's tables
    // and rules are narrower, the wide edition rule is passed on unchanged.
    {.name = u"58mm", .parent = u"escpos", .paperMm = 58, .rasterDots = 384, .columns = Columns{32, 16, 32, 16}, .ruled = Ruled{32, 32, 32},
     .twips = Twips{2800, 3800, 2700, 2760, 2650}},
    {.name = u"58mm-driver", .parent = u"58mm", .lineEnd = LineEnd::Lf, .cut = CutForm::None},
    // Labels on an ESC/POS label printer: the label feed moves to the next
    // label and ESC i alone cuts.
    {.name = u"label", .parent = u"escpos", .cut = CutForm::LabelEscI},
};

// The words of the per-printer setting QDX6/PRINTERS/<name> that name a
// receipt roll, and its profile.
struct RollWord {
    const char16_t* word;
    const char16_t* profile;
};
const RollWord kRollWords[] = {{u"ESCPOS", u"80mm"}, {u"ESCPOS58", u"58mm"}};

} // namespace

struct ProfileTable {
    QList<PaperProfile> profiles;

    ProfileTable() {
        for (const ProfileRow& row : kRows) {
            PaperProfile p;
            if (row.parent) p = find(QStringView(row.parent));
            p.name_ = QString::fromUtf16(row.name);
            p.parent_ = row.parent ? QString::fromUtf16(row.parent) : QString();
            if (row.paperMm) p.paperMm_ = *row.paperMm;
            if (row.rasterDots) p.rasterDots_ = *row.rasterDots;
            if (row.labelMm) p.labelMm_ = *row.labelMm;
            if (row.columns) p.columns_ = *row.columns;
            if (row.ruled) p.ruled_ = *row.ruled;
            if (row.twips) p.twips_ = *row.twips;
            if (row.lineEnd) p.lineEnd_ = *row.lineEnd;
            if (row.cut) p.cut_ = *row.cut;
            if (row.codePage) p.codePage_ = QString::fromUtf16(row.codePage);
            p.features_ = (p.features_ | row.addFeatures) & ~row.dropFeatures;
            profiles.append(p);
        }
    }

    const PaperProfile& find(QStringView name) const {
        for (const PaperProfile& p : profiles)
            if (p.name_ == name) return p;
        throw QdxError(ErrInvalidArgument,
                       QStringLiteral("Invalid procedure call or argument (no paper profile %1)").arg(name));
    }

    static const ProfileTable& instance() {
        static const ProfileTable table;
        return table;
    }
};

const PaperProfile& PaperProfile::byName(QStringView name) { return ProfileTable::instance().find(name); }

const PaperProfile* PaperProfile::forPrinterSetting(QStringView word) {
    const QStringView w = word.trimmed();
    for (const RollWord& r : kRollWords)
        if (w.compare(QStringView(r.word), Qt::CaseInsensitive) == 0) return &byName(QStringView(r.profile));
    return nullptr;
}

namespace {

// The printing control asks for a printer's roll through core/roll_paper.h.
std::optional<RollPaper> rollOfSetting(QStringView word) {
    const PaperProfile* p = PaperProfile::forPrinterSetting(word);
    if (!p || p->rasterDots() <= 0) return std::nullopt;
    RollPaper roll;
    roll.profile = p->name();
    roll.paperMm = p->paperMm();
    roll.printableDots = p->rasterDots();
    roll.labelMm = p->labelMm();
    return roll;
}

const bool kRollsFilled = (setRollPaperLookup(&rollOfSetting), true);

} // namespace

QStringList PaperProfile::names() {
    QStringList out;
    for (const PaperProfile& p : ProfileTable::instance().profiles) out << p.name_;
    return out;
}

} // namespace qdx
