/*
 * Loads the kitchen slip form's settings from a table. Each KitchenSettingRow names a setting,
 * where it is read (a program parameter, the QDX6/KP registry key or the store name), the member
 * it fills and how its text is converted. formLoad runs in a fixed order: fixed offsets, the first
 * block, LeftOffset, the print control's defaults, then the second block. Each step is trapped, so
 * one failing setting leaves the others loading. The same tables drive findRow, value and
 * valueNames, so a new row becomes both loadable and readable by name; the form itself lives in
 * one SessionForm, reached through kitchenSlipForm.
 */
#include "slips/kitchen/kitchen_form.h"

#include "common/format.h"
#include "common/globals.h"
#include "core/flag.h"
#include "core/session_form.h"
#include "core/trap.h"
#include "core/val.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "platform/settings_store.h"
#include "slips/kitchen/kitchen_edition.h"
#include "slips/orders/print_form.h"

#include <variant>

namespace qdx {
namespace {

// Where a setting comes from and how its stored text becomes its value.
enum class Rule {
    ParamUpper,       // parameter, upper-cased; missing: the default
    ParamUpperTrim,   // parameter, trimmed and upper-cased; missing: the default
    ParamAsStored,    // parameter as stored; missing: the default
    ParamNumber,      // parameter, its number; missing: the default
    ParamUpperKeep,   // parameter, upper-cased; missing: the value stays as it was
    ParamFireFlag,    // parameter, upper-cased, and a stored "N" counts as off (empty)
    RegFlag,          // QDX6/KP: "Y" when exactly "Y", else "N"
    RegAsStored,      // QDX6/KP as stored; missing: ""
    RegNumber,        // QDX6/KP, its number; missing: 0
    RegListForm,      // QDX6/KP/KPortFORM: "Y" chooses "ORDER"; otherwise unchanged
    StoreNameWord,    // "桌號" for one store name, else unchanged
};

using TextMember = QString KitchenSlipForm::*;
using NumberMember = double KitchenSlipForm::*;

// member points to either a text or a number member of the form. def is the text default as
// written and, through Val, the number default.
struct KitchenSettingRow {
    const char* name;
    Rule rule;
    std::variant<TextMember, NumberMember> member;
    const char* def = "";
    // Numbers: a value below `low` or above `high` (when set) takes the default.
    double low = -1e300;
    double high = 1e300;
};

using F = KitchenSlipForm;

// The settings in the order the load event reads them. KPortLP ends the
// first block; LeftOffset and the control defaults come between.
const KitchenSettingRow kFirstBlock[] = {
    {"KPRemarkLine", Rule::ParamUpper, &F::KPRemarkLine},
    {"KPScanWait20m", Rule::ParamUpper, &F::KPScanWait20m},
    {"PrintKListTotal", Rule::ParamUpper, &F::PrintKListTotal},
    {"PrintKListAddLine", Rule::ParamUpper, &F::PrintKListAddLine},
    {"PrintKListFontSizeHR", Rule::ParamNumber, &F::PrintKListFontSizeHR, "11", 1},
    {"KPFontBold", Rule::ParamUpper, &F::KPFontBold},
    {"KPUseKO", Rule::ParamUpper, &F::KPUseKO},
    {"PrintOrderAddNo", Rule::ParamUpper, &F::PrintOrderAddNo},
    {"KPItemNoSeqIN", Rule::ParamUpper, &F::KPItemNoSeqIN, "N"},
    {"KP_A1PS", Rule::ParamUpper, &F::KP_A1PS, "N"},
    {"KPPrintMenuRemark", Rule::ParamUpper, &F::KPPrintMenuRemark, "N"},
    {"PrintKListENG", Rule::ParamUpperTrim, &F::PrintKListENG, "N"},
    {"TKSlipRemark", Rule::ParamAsStored, &F::TKSlipRemark},
    {"KListRemark", Rule::ParamAsStored, &F::KListRemark},
    {"KPESC_CUT", Rule::ParamUpper, &F::KPESC_CUT},
    {"chkNoSeqNo", Rule::RegFlag, &F::chkNoSeqNo},
    {"chkPrintKPortCust", Rule::RegFlag, &F::chkPrintKPortCust},
    {"chkKPortItemTime", Rule::RegFlag, &F::chkKPortItemTime},
    {"chkPrintKPItemRED", Rule::RegFlag, &F::chkPrintKPItemRED},
    {"chkKListNoAmt", Rule::RegFlag, &F::chkKListNoAmt},
    {"KPPrintESC", Rule::ParamUpper, &F::KPPrintESC, "N"},
    {"KPPriceCapTail", Rule::ParamUpper, &F::KPPriceCapTail, "N"},
    {"LogMode", Rule::ParamUpper, &F::LogMode, "N"},
    {"KPSlipA1Line", Rule::ParamUpper, &F::KPSlipA1Line, "N"},
    {"KPReturnNoSlip", Rule::ParamUpper, &F::KPReturnNoSlip, "N"},
    {"KPNoTakeOut", Rule::ParamUpper, &F::KPNoTakeOut, "N"},
    {"TakeOutNoSlip", Rule::ParamUpper, &F::TakeOutNoSlip, "N"},
    {"KPTakeOutSplit", Rule::ParamUpper, &F::KPTakeOutSplit, "N"},
    {"KPListFontBold", Rule::ParamUpper, &F::KPListFontBold, "N"},
    {"KPListFontSizeH", Rule::ParamNumber, &F::KPListFontSizeH, "17"},
    // Its default follows chkKListNoAmt (read above): see listFontSizeDefault.
    {"KPListFontSize", Rule::ParamNumber, &F::KPListFontSize, "12"},
    {"KPItemFontSize", Rule::ParamNumber, &F::KPItemFontSize, "18", 9},
    {"chkPrintKPremark", Rule::RegAsStored, &F::chkPrintKPremark},
    {"KPortLP", Rule::RegNumber, &F::KPortLP, "110", 100, 200},
};

// KPortFORM is read first in this block, so the KPAlertQty override applied in formLoad, which
// follows it here, wins over the registry's value.
const KitchenSettingRow kSecondBlock[] = {
    {"KPortFORM", Rule::RegListForm, &F::KPortFORM},
    {"KPAddTblName", Rule::ParamUpper, &F::KPAddTblName},
    {"KPNoNo", Rule::ParamUpper, &F::KPNoNo},
    {"KPSortByType", Rule::ParamUpperKeep, &F::KPSortByType},
    {"KPAlertQty", Rule::ParamUpper, &F::KPAlertQty},
    {"KPLongSize", Rule::ParamUpper, &F::KPLongSize, "N"},
    {"KPSlipMinLen", Rule::ParamNumber, &F::KPSlipMinLen, "0"},
    {"KPListMinLen", Rule::ParamNumber, &F::KPListMinLen, "0"},
    {"PrintCheckSkip", Rule::ParamUpper, &F::PrintCheckSkip, "N"},
    {"TblNoTitle", Rule::StoreNameWord, &F::TblNoTitle},
    {"KPItemRed2", Rule::ParamUpper, &F::KPItemRed2, "N"},
    {"KPChangeItemRed", Rule::ParamUpper, &F::KPChangeItemRed, "N"},
    {"KPTakeOutRED", Rule::ParamUpper, &F::KPTakeOutRED, "N"},
    {"lblKPortTopMargin", Rule::RegNumber, &F::lblKPortTopMargin, "0"},
    {"lblSlipTopMargin", Rule::RegNumber, &F::lblSlipTopMargin, "0"},
    {"lblTopMarginKP2", Rule::RegNumber, &F::lblTopMarginKP2, "0"},
    {"KPCustStyle", Rule::ParamUpper, &F::KPCustStyle},
    {"KPFire", Rule::ParamFireFlag, &F::KPFire},
    {"KPBELL_ALL", Rule::ParamUpper, &F::KPBELL_ALL},
};

// Parameter rules read through getParamValue, which reports whether the parameter exists; registry
// rules always count as found.
bool isParamRule(Rule r) {
    return r == Rule::ParamUpper || r == Rule::ParamUpperTrim || r == Rule::ParamAsStored || r == Rule::ParamNumber ||
           r == Rule::ParamUpperKeep || r == Rule::ParamFireFlag;
}

// The number a setting takes from its text: the default when missing, or
// when it falls outside the row's range.
double numberSetting(const KitchenSettingRow& row, bool found, const QString& text, double def) {
    if (!found) return def;
    const double v = Val(text);
    // Example: KPortLP "250" is above 200, so it takes 110. PrintKListFontSizeHR "0.5" is below 1,
    // so it takes 11.
    return (v < row.low || v > row.high) ? def : v;
}

void loadRow(KitchenSlipForm& form, const KitchenSettingRow& row) {
    const QString name = QString::fromLatin1(row.name);
    QString text;
    bool found = false;
    // StoreNameWord rows read nothing: text stays empty, found stays false, and only ShopName
    // decides.
    if (isParamRule(row.rule)) {
        found = getParamValue(name, text);
    } else if (row.rule != Rule::StoreNameWord) {
        // RegListForm always reads the KPortFORM key, whatever the row is called.
        const QString key = row.rule == Rule::RegListForm ? QStringLiteral("KPortFORM") : name;
        text = kitchenRegistryValue(key);
        found = true;   // a missing value reads as ""
    }
    // A number default is computed for every row, but only number rows use it.
    double numberDefault = Val(QString::fromLatin1(row.def));
    // The default is 13 with chkKListNoAmt on and 12 otherwise; the row's own "12" is never used.
    if (name == QLatin1String("KPListFontSize")) numberDefault = flagOn(form.chkKListNoAmt) ? 13 : 12;

    if (const auto* m = std::get_if<NumberMember>(&row.member)) {
        // A registry number counts as found only when its text is non-empty, so a missing or blank
        // value takes the row's default; for example, KPortLP becomes 110.
        if (row.rule == Rule::RegNumber) found = !text.isEmpty();
        form.*(*m) = numberSetting(row, found, text, numberDefault);
        return;
    }
    QString& target = form.*std::get<TextMember>(row.member);
    const QString def = QString::fromLatin1(row.def);
    switch (row.rule) {
    case Rule::ParamUpper: target = found ? text.toUpper() : def; break;
    case Rule::ParamUpperTrim: target = found ? text.trimmed().toUpper() : def; break;
    case Rule::ParamAsStored: target = found ? text : def; break;
    // When the parameter is missing, the member keeps its current value instead of taking a
    // default.
    case Rule::ParamUpperKeep:
        if (found) target = text.toUpper();
        break;
    // Example: a stored "n" becomes "N" and then empty, "y" becomes "Y", and a missing parameter
    // gives empty.
    case Rule::ParamFireFlag: {
        const QString v = found ? text.toUpper() : QString();
        target = v == QLatin1String("N") ? QString() : v;
        break;
    }
    case Rule::RegFlag: target = flagOn(text) ? QStringLiteral("Y") : QStringLiteral("N"); break;
    case Rule::RegAsStored: target = text; break;
    case Rule::RegListForm:
        // Any other text leaves KPortFORM as it was.
        if (flagOn(text)) target = QStringLiteral("ORDER");
        break;
    case Rule::StoreNameWord:
        if (ShopName == QStringLiteral("琥珀霧港")) target = QStringLiteral("桌號");
        break;
    default: break;
    }
}

// Runs one statement of the load event; a failure is shown and loading goes
// on with the next one.
template <typename Fn>
void loadStep(Fn&& fn) {
    trapped(QStringLiteral("Form_Load"), std::forward<Fn>(fn));
}

// Loaded on first use; see core/session_form.h for why it is never destroyed
// at exit.
constinit SessionForm<KitchenSlipForm> g_form;

// The first block is searched before the second, and the first match is returned.
const KitchenSettingRow* findRow(const QString& name) {
    for (const KitchenSettingRow& r : kFirstBlock)
        if (name == QLatin1String(r.name)) return &r;
    for (const KitchenSettingRow& r : kSecondBlock)
        if (name == QLatin1String(r.name)) return &r;
    return nullptr;
}

} // namespace

// All kitchen registry settings are read from section QDX6, key KP.
QString kitchenRegistryValue(const QString& key) { return GetSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), key); }

// Settings are loaded in the constructor, so they are read once per form instance.
KitchenSlipForm::KitchenSlipForm() { formLoad(); }

void KitchenSlipForm::formLoad() {
    loadStep([this] {
        // These fixed layout values are set first, so they hold even if a later step fails.
        TopOffset = 100;
        LineWidth = 3680;
        PageFootY = 8000;
    });
    for (const KitchenSettingRow& row : kFirstBlock) {
        loadStep([&] { loadRow(*this, row); });
        // The edition override runs outside loadStep, right after KP_A1PS is loaded. For an
        // edition with alwaysA1PS, it overwrites the stored setting with "Y".
        if (row.member == decltype(row.member)(&F::KP_A1PS) && kitchenEdition().alwaysA1PS)
            KP_A1PS = QStringLiteral("Y");
    }
    loadStep([this] {
        // LeftOffset comes from the TM key TMXLT, not the KP key, and is converted by
        // leftOffsetFromSetting.
        LeftOffset = leftOffsetFromSetting(GetSetting(QStringLiteral("QDX6"), QStringLiteral("TM"), QStringLiteral("TMXLT")));
    });
    loadStep([this] {
        vsp_.setOrientation(0);
        vsp_.setSetupFlagA(false);
        vsp_.setTableBorder(10);
        vsp_.setMarginLeft(0);
        vsp_.setMarginRight(0);
        vsp_.setMarginTop(0);
        vsp_.setMarginBottom(0);
        vsp_.setFontName(QStringLiteral("Arial"));
        vsp_.setPreview(false);
        vsp_.setSetupFlagB(false);
    });
    for (const KitchenSettingRow& row : kSecondBlock) {
        loadStep([&] { loadRow(*this, row); });
        // Quantity-first rows win over the registry's order form.
        if (row.member == decltype(row.member)(&F::KPAlertQty) && flagOn(KPAlertQty))
            KPortFORM = QStringLiteral("KPAlertQty");
    }
}

bool KitchenSlipForm::IsPrinterInstalled(const QString& printer) { return printerInstalledOn(vsp_, printer); }

// Names come in load order: the four offsets sit where LeftOffset is loaded, and the runtime
// fields come last. value answers every name listed here.
QStringList KitchenSlipForm::valueNames() {
    QStringList names;
    for (const KitchenSettingRow& r : kFirstBlock) names << QString::fromLatin1(r.name);
    names << QStringLiteral("LeftOffset") << QStringLiteral("TopOffset") << QStringLiteral("LineWidth")
          << QStringLiteral("PageFootY");
    for (const KitchenSettingRow& r : kSecondBlock) names << QString::fromLatin1(r.name);
    names << QStringLiteral("KPortItemFORM") << QStringLiteral("KPortSlipNo") << QStringLiteral("ListTitle")
          << QStringLiteral("OrderHRemark") << QStringLiteral("BellDone");
    return names;
}

// Number settings are rendered with plainNumber, while the offsets and KPortSlipNo use
// QString::number. BellDone reads as "True" or "False", and an unknown name gives nullopt.
std::optional<QString> KitchenSlipForm::value(const QString& name) const {
    if (const KitchenSettingRow* row = findRow(name)) {
        if (const auto* m = std::get_if<NumberMember>(&row->member)) return plainNumber(this->*(*m));
        return this->*std::get<TextMember>(row->member);
    }
    if (name == QLatin1String("LeftOffset")) return QString::number(LeftOffset);
    if (name == QLatin1String("TopOffset")) return QString::number(TopOffset);
    if (name == QLatin1String("LineWidth")) return QString::number(LineWidth);
    if (name == QLatin1String("PageFootY")) return QString::number(PageFootY);
    if (name == QLatin1String("KPortItemFORM")) return KPortItemFORM;
    if (name == QLatin1String("KPortSlipNo")) return QString::number(KPortSlipNo);
    if (name == QLatin1String("ListTitle")) return ListTitle;
    if (name == QLatin1String("OrderHRemark")) return OrderHRemark;
    if (name == QLatin1String("BellDone")) return BellDone ? QStringLiteral("True") : QStringLiteral("False");
    return std::nullopt;
}

// Only these three members can be written by name; any other name returns false and changes
// nothing. KPortSlipNo takes the integer part of Val(text), so "12.9" gives 12.
bool KitchenSlipForm::setPublic(const QString& name, const QString& text) {
    if (name == QLatin1String("KPortFORM")) KPortFORM = text;
    else if (name == QLatin1String("KPortItemFORM")) KPortItemFORM = text;
    else if (name == QLatin1String("KPortSlipNo")) KPortSlipNo = truncToInt64(Val(text));
    else return false;
    return true;
}

// On first use this creates the form, which runs formLoad.
KitchenSlipForm& kitchenSlipForm() { return g_form.get(); }

bool kitchenSlipFormLoaded() { return g_form.loaded(); }

void unloadKitchenSlipForm() { g_form.unload(); }

} // namespace qdx
