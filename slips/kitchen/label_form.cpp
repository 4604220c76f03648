/*
 * Builds the label form. Its constructor sets the printing control to one label a page and then
 * runs the load event. That event reads the margin and a first group of settings, picks the font,
 * and then reads the remaining settings. Each setting is a table row naming its parameter, how its
 * text is shaped, the member it fills and its default, so loading, reading by name and listing
 * names all walk the same table. The form is one session object, built on first request and
 * dropped only by unload.
 */
#include "slips/kitchen/label_form.h"

#include "common/format.h"
#include "core/session_form.h"
#include "core/trap.h"
#include "core/val.h"
#include "data/params.h"
#include "platform/settings_store.h"
#include "slips/orders/print_form.h"

#include <variant>

namespace qdx {
namespace {

// How loadRow shapes a found text; number members take the numeric path whatever their rule says.
enum class LabelRule {
    Upper,     // upper-cased; not found: the default
    Trimmed,   // trimmed; not found: the default
    Size,      // its number; not found or below `low`: the default
};

using TextMember = QString LabelForm::*;
using NumberMember = double LabelForm::*;

struct LabelSettingRow {
    const char* name;
    LabelRule rule;
    std::variant<TextMember, NumberMember> member;
    const char* def;
    double low = 0;
    // formLoad reads the rows with this flag before it sets the font name, and the rest after.
    bool beforeFont = false;   // read before the control's font is chosen
};

using L = LabelForm;

// The settings in the order the load event reads them.
const LabelSettingRow kLabelSettings[] = {
    {"KPLabelFontSKT", LabelRule::Upper, &L::KPLabelFontSKT, "", 0, true},
    {"KPPrintMenuRemark", LabelRule::Upper, &L::KPPrintMenuRemark, "N", 0, true},
    {"PrintLabelFontSize", LabelRule::Size, &L::PrintLabelFontSize, "11", 5},
    {"PrintLabelMenuRemark", LabelRule::Upper, &L::PrintLabelMenuRemark, "N"},
    {"KPLabelHRemark", LabelRule::Upper, &L::KPLabelHRemark, "N"},
    {"KPLabelNoPrice", LabelRule::Upper, &L::KPLabelNoPrice, "N"},
    {"PrintLabelTakeOut", LabelRule::Upper, &L::PrintLabelTakeOut, "N"},
    {"SlipRemark1", LabelRule::Trimmed, &L::SlipRemark1, ""},
    {"KPLabelFontSize", LabelRule::Size, &L::KPLabelFontSize, "12", 5},
};

void loadRow(LabelForm& form, const LabelSettingRow& row) {
    QString text;
    const bool found = getParamValue(QString::fromLatin1(row.name), text);
    const QString def = QString::fromLatin1(row.def);
    // A number member takes the found text's value, or the default's when the parameter is absent,
    // and falls back to the default below `low`: a PrintLabelFontSize of "3" gives 3, which is
    // under 5, so the member gets 11.
    if (const auto* m = std::get_if<NumberMember>(&row.member)) {
        const double v = found ? Val(text) : Val(def);
        form.*(*m) = v < row.low ? Val(def) : v;
        return;
    }
    QString& target = form.*std::get<TextMember>(row.member);
    // A missing text keeps its default exactly as written, without upper-casing or trimming.
    if (!found) target = def;
    else target = row.rule == LabelRule::Trimmed ? text.trimmed() : text.toUpper();
}

const LabelSettingRow* findRow(const QString& name) {
    for (const LabelSettingRow& r : kLabelSettings)
        if (name == QLatin1String(r.name)) return &r;
    return nullptr;
}

// One statement of the load event; a failure is shown and loading goes on.
template <typename Fn>
void loadStep(Fn&& fn) {
    trapped(QStringLiteral("Form_Load"), std::forward<Fn>(fn));
}

// Loaded on first use; see core/session_form.h for why it is never destroyed
// at exit.
constinit SessionForm<LabelForm> g_form;

} // namespace

// Any value flagOn accepts, or "1", picks the first font; every other value, empty included, picks
// the second.
QString labelFontName(const QString& fontSKT) {
    return flagOn(fontSKT) || fontSKT == QLatin1String("1") ? QStringLiteral("標楷體") : QStringLiteral("細明體");
}

// Reads the parameter afresh, so after the parameter changes without a reload it can differ from
// the form's SlipRemark1; an absent parameter gives empty, as the row's default does.
QString labelSlipRemark() {
    QString text;
    return getParamValue(QStringLiteral("SlipRemark1"), text) ? text.trimmed() : QString();
}

LabelForm::LabelForm() {
    // One label a page: on a receipt roll each is cut to the roll's label length.
    vsp_.setPaperUse(PrintView::PaperUse::Labels);
    formLoad();
}

// Step order matters: LeftOffset is read before the control takes it as its left margin, and the
// font is chosen only after KPLabelFontSKT is loaded.
void LabelForm::formLoad() {
    loadStep([this] {
        LeftOffset = leftOffsetFromSetting(GetSetting(QStringLiteral("QDX6"), QStringLiteral("TM"), QStringLiteral("TMXLT")));
    });
    loadStep([this] {
        vsp_.setSetupFlagA(true);
        vsp_.setOrientation(0);
        vsp_.setTableBorder(10);
        vsp_.setMarginLeft(LeftOffset);
        vsp_.setPreview(false);
        vsp_.setSetupFlagB(false);
    });
    for (const LabelSettingRow& row : kLabelSettings)
        if (row.beforeFont) loadStep([&] { loadRow(*this, row); });
    loadStep([this] { vsp_.setFontName(labelFontName(KPLabelFontSKT)); });
    loadStep([this] {
        vsp_.setSetupFlagA(false);
        vsp_.setMarginRight(0);
        vsp_.setMarginTop(0);
        vsp_.setMarginBottom(0);
    });
    // The remaining rows keep the table's relative order.
    for (const LabelSettingRow& row : kLabelSettings)
        if (!row.beforeFont) loadStep([&] { loadRow(*this, row); });
}

bool LabelForm::IsPrinterInstalled(const QString& printer) { return printerInstalledOn(vsp_, printer); }

QStringList LabelForm::valueNames() {
    QStringList names{QStringLiteral("LeftOffset")};
    for (const LabelSettingRow& r : kLabelSettings) names << QString::fromLatin1(r.name);
    names << QStringLiteral("FontName") << QStringLiteral("KPortSlipNo");
    return names;
}

std::optional<QString> LabelForm::value(const QString& name) const {
    if (const LabelSettingRow* row = findRow(name)) {
        // Numbers come back through plainNumber, text members as stored.
        if (const auto* m = std::get_if<NumberMember>(&row->member)) return plainNumber(this->*(*m));
        return this->*std::get<TextMember>(row->member);
    }
    if (name == QLatin1String("LeftOffset")) return QString::number(LeftOffset);
    if (name == QLatin1String("FontName")) return vsp_.FontName();
    if (name == QLatin1String("KPortSlipNo")) return QString::number(KPortSlipNo);
    return std::nullopt;
}

bool LabelForm::setPublic(const QString& name, const QString& text) {
    if (name != QLatin1String("KPortSlipNo")) return false;
    // The text goes through Val and is truncated to a whole number.
    KPortSlipNo = truncToInt64(Val(text));
    return true;
}

// Loads the form, running its load event, the first time it is asked for.
LabelForm& labelForm() { return g_form.get(); }

bool labelFormLoaded() { return g_form.loaded(); }

void unloadLabelForm() { g_form.unload(); }

} // namespace qdx
