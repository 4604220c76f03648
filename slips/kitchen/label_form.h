// The label form frmL90: hidden, it owns one printing control and the label
// settings every label print reads. Its load event reads them once, in a
// fixed order, from the parameter table (through getParamValue, as the
// kitchen form does) and QDX6/TM/TMXLT; a changed setting takes effect when
// the form is loaded again.
//
// The settings are rows of one table (labelSettingRows) so that later label
// layouts add a row instead of another load step.
#pragma once

#include "core/flag.h"
#include "platform/print_view.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace qdx {

class LabelForm {
public:
    // Runs the load event.
    LabelForm();

    PrintView& view() { return vsp_; }

    // True when the name is one of the control's devices, compared exactly.
    bool IsPrinterInstalled(const QString& printer);

    // A setting or state value by its name, as text; nullopt for a name the
    // form does not hold.
    std::optional<QString> value(const QString& name) const;
    // Sets the public KPortSlipNo; false for any other name.
    bool setPublic(const QString& name, const QString& text);
    // Every name value() knows, in load order, then the state values.
    static QStringList valueNames();

    // Left margin of the control at load, in twips (QDX6/TM/TMXLT).
    int LeftOffset = 0;

    // Settings, named after their parameter.
    QString KPLabelFontSKT, KPPrintMenuRemark;
    double PrintLabelFontSize = 0;
    QString PrintLabelMenuRemark, KPLabelHRemark, KPLabelNoPrice, PrintLabelTakeOut, SlipRemark1;
    double KPLabelFontSize = 0;

    // The switches among them: "Y" (after the upper-casing of the load) is on.
    bool boldFont() const { return flagOn(KPLabelFontSKT); }
    bool portMenuRemark() const { return flagOn(KPPrintMenuRemark); }
    bool labelMenuRemark() const { return flagOn(PrintLabelMenuRemark); }
    bool orderRemark() const { return flagOn(KPLabelHRemark); }
    bool noPrice() const { return flagOn(KPLabelNoPrice); }
    bool takeOutOnly() const { return flagOn(PrintLabelTakeOut); }

    // List-slip number of the kitchen-port labels last printed; kept
    // between calls.
    qint64 KPortSlipNo = 0;

private:
    void formLoad();
    PrintView vsp_;
};

// The font of the label documents: 標楷體 for KPLabelFontSKT "Y" or "1",
// else 細明體.
QString labelFontName(const QString& fontSKT);

// SlipRemark1 as the form holds it: trimmed when the parameter is found.
QString labelSlipRemark();

// The form, loaded on first use; it stays loaded until unloaded.
LabelForm& labelForm();
bool labelFormLoaded();
void unloadLabelForm();

} // namespace qdx
