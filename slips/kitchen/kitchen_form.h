// The kitchen-slip form frmTMSlip: hidden, it owns one printing control and
// the form-level state every kitchen print reads. Its load event reads about
// fifty settings from the parameter table and the per-user store (QDX6/KP,
// QDX6/TM/TMXLT) once; a changed setting takes effect at the next load.
//
// The state a kitchen-port print leaves (KPortSlipNo, ListTitle,
// OrderHRemark, BellDone) and the public KPortFORM live here too, so the
// list slip, the strips and the caller all read one object.
#pragma once

#include "platform/print_view.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace qdx {

class KitchenSlipForm {
public:
    // Runs the load event.
    KitchenSlipForm();

    PrintView& view() { return vsp_; }

    // True when the name is one of the control's devices, compared exactly
    // (case counts, nothing trimmed).
    bool IsPrinterInstalled(const QString& printer);

    // Any loaded setting or state value by its name (LeftOffset included),
    // as text; nullopt for a name the form does not hold.
    std::optional<QString> value(const QString& name) const;
    // Sets a public form value (KPortFORM, KPortItemFORM, KPortSlipNo);
    // false for any other name.
    bool setPublic(const QString& name, const QString& text);
    // Every name value() knows, in load order, then the state values.
    static QStringList valueNames();

    // Layout offsets in twips.
    int LeftOffset = 0;
    int TopOffset = 0;
    int LineWidth = 0;
    int PageFootY = 0;

    // Settings, named after the parameter or registry key they come from.
    QString KPRemarkLine, KPScanWait20m, PrintKListTotal, PrintKListAddLine;
    double PrintKListFontSizeHR = 0;
    QString KPFontBold, KPUseKO, PrintOrderAddNo, KPItemNoSeqIN, KP_A1PS, KPPrintMenuRemark, PrintKListENG,
        TKSlipRemark, KListRemark, KPESC_CUT;
    QString chkNoSeqNo, chkPrintKPortCust, chkKPortItemTime, chkPrintKPItemRED, chkKListNoAmt;
    QString KPPrintESC, KPPriceCapTail, LogMode, KPSlipA1Line, KPReturnNoSlip, KPNoTakeOut, TakeOutNoSlip,
        KPTakeOutSplit, KPListFontBold;
    double KPListFontSizeH = 0, KPListFontSize = 0, KPItemFontSize = 0;
    QString chkPrintKPremark;
    double KPortLP = 0;
    QString KPAddTblName, KPNoNo, KPSortByType, KPAlertQty, KPLongSize;
    double KPSlipMinLen = 0, KPListMinLen = 0;
    QString PrintCheckSkip, TblNoTitle, KPItemRed2, KPChangeItemRed, KPTakeOutRED;
    double lblKPortTopMargin = 0, lblSlipTopMargin = 0, lblTopMarginKP2 = 0;
    QString KPCustStyle, KPFire, KPBELL_ALL;

    // Public values: the list's table form (the caller may set it) and its
    // companion of the strips, which nothing reads.
    QString KPortFORM;
    QString KPortItemFORM;

    // State of the current kitchen-port print.
    qint64 KPortSlipNo = 0;
    QString ListTitle;
    QString OrderHRemark;
    bool BellDone = false;

private:
    void formLoad();
    PrintView vsp_;
};

// The form, loaded on first use; it stays loaded until unloaded.
KitchenSlipForm& kitchenSlipForm();
bool kitchenSlipFormLoaded();
// Unloads the form; the next use loads it again and reads the settings anew.
void unloadKitchenSlipForm();

// The registry values of the kitchen form live in QDX6/KP.
QString kitchenRegistryValue(const QString& key);

} // namespace qdx
