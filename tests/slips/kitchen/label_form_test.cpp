// The label form's load event (settings, font, left margin) and its printer
// test, on both databases.
#include "slips/kitchen/label_form.h"

#include "data/connection.h"
#include "platform/settings_store.h"
#include "support/kitchen_fixture.h"

using namespace qdx;
using namespace qdxtest;

namespace {

// Tests the label form's load and its printer check on each schema database backend. Each setting
// case empties xxPARAM and the TMXLT setting, stores the case's value if it has one, unloads the
// form and reads the loaded value back by name. The other tests check the print-view control set
// up at load, the public value setter of KPortSlipNo and that IsPrinterInstalled matches queue
// names exactly.
class LabelFormLoad : public KitchenDbTest {};

struct LabelSettingCase {
    const char* name;       // the value read back (FontName: the control's font)
    const char* key;        // parameter, or TMXLT (QDX6/TM)
    const char* stored;     // nullptr: no row / no value
    const char* expected;
};

// The rules, by example: KPLabelFontSKT "y" or "1" picks 標楷體 and anything else 細明體;
// PrintLabelFontSize 4, empty or absent gives 11 while 5 and 9.5 stay; KPLabelFontSize 4 gives 12
// and 14 stays; SlipRemark1 is trimmed; TMXLT 300 stays, 301, -1, empty or absent give 90, and
// "abc" gives 0.
const LabelSettingCase kCases[] = {
    {"FontName", "KPLabelFontSKT", "y", "標楷體"},
    {"KPLabelFontSKT", "KPLabelFontSKT", "y", "Y"},
    {"FontName", "KPLabelFontSKT", "1", "標楷體"},
    {"FontName", "KPLabelFontSKT", "N", "細明體"},
    {"FontName", "KPLabelFontSKT", "2", "細明體"},
    {"FontName", "KPLabelFontSKT", nullptr, "細明體"},
    {"KPLabelFontSKT", "KPLabelFontSKT", nullptr, ""},
    {"PrintLabelFontSize", "PrintLabelFontSize", "4", "11"},
    {"PrintLabelFontSize", "PrintLabelFontSize", "5", "5"},
    {"PrintLabelFontSize", "PrintLabelFontSize", "9.5", "9.5"},
    {"PrintLabelFontSize", "PrintLabelFontSize", "", "11"},
    {"PrintLabelFontSize", "PrintLabelFontSize", nullptr, "11"},
    {"KPLabelFontSize", "KPLabelFontSize", "4", "12"},
    {"KPLabelFontSize", "KPLabelFontSize", "14", "14"},
    {"KPLabelFontSize", "KPLabelFontSize", nullptr, "12"},
    {"KPPrintMenuRemark", "KPPrintMenuRemark", nullptr, "N"},
    {"KPPrintMenuRemark", "KPPrintMenuRemark", "y", "Y"},
    {"PrintLabelMenuRemark", "PrintLabelMenuRemark", nullptr, "N"},
    {"KPLabelHRemark", "KPLabelHRemark", "y", "Y"},
    {"KPLabelNoPrice", "KPLabelNoPrice", nullptr, "N"},
    {"KPLabelNoPrice", "KPLabelNoPrice", "y", "Y"},
    {"PrintLabelTakeOut", "PrintLabelTakeOut", "y", "Y"},
    {"SlipRemark1", "SlipRemark1", "  謝謝光臨 ", "謝謝光臨"},
    {"SlipRemark1", "SlipRemark1", nullptr, ""},
    {"LeftOffset", "TMXLT", nullptr, "90"},
    {"LeftOffset", "TMXLT", "", "90"},
    {"LeftOffset", "TMXLT", "300", "300"},
    {"LeftOffset", "TMXLT", "301", "90"},
    {"LeftOffset", "TMXLT", "-1", "90"},
    {"LeftOffset", "TMXLT", "abc", "0"},
    {"KPortSlipNo", "KPLabelFontSize", nullptr, "0"},
};

TEST_P(LabelFormLoad, SettingsTakeTheirRulesAndDefaults) {
    for (const LabelSettingCase& c : kCases) {
        const QString key = QString::fromUtf8(c.key);
        // Both stores are emptied on every case so the value of an earlier case cannot be read
        // back in this one.
        requireConnection().execute(QStringLiteral("DELETE FROM xxPARAM"));
        DeleteSetting(QStringLiteral("QDX6"), QStringLiteral("TM"), QStringLiteral("TMXLT"));
        if (c.stored) {
            // TMXLT is kept in the settings store under QDX6/TM; every other key is a row of
            // xxPARAM.
            if (key == QLatin1String("TMXLT")) setRegistry(key, QString::fromUtf8(c.stored), QStringLiteral("TM"));
            else setParam(key, QString::fromUtf8(c.stored));
        }
        // Unloading makes the next labelForm() call load again from what this case stored.
        unloadLabelForm();
        EXPECT_EQ(labelForm().value(QString::fromUtf8(c.name)).value_or(QStringLiteral("<none>")), QString::fromUtf8(c.expected))
            << c.name << " " << c.key << "=" << (c.stored ? c.stored : "-");
    }
}

TEST_P(LabelFormLoad, ControlSetUpAndPublicValue) {
    // A left offset of 120, inside the accepted range, becomes the view's left margin; the other
    // margins are 0.
    setRegistry(QStringLiteral("TMXLT"), QStringLiteral("120"), QStringLiteral("TM"));
    LabelForm& form = labelForm();
    PrintView& pv = form.view();
    EXPECT_EQ(pv.MarginLeft(), 120);
    EXPECT_EQ(pv.MarginRight(), 0);
    EXPECT_EQ(pv.MarginTop(), 0);
    EXPECT_EQ(pv.MarginBottom(), 0);
    EXPECT_EQ(pv.TableBorder(), 10);
    EXPECT_EQ(pv.Orientation(), 0);
    EXPECT_FALSE(pv.SetupFlagA());
    EXPECT_FALSE(pv.SetupFlagB());
    EXPECT_FALSE(pv.Preview());
    // Every name the form lists has a value, and an unlisted name has none.
    for (const QString& name : LabelForm::valueNames()) EXPECT_TRUE(form.value(name).has_value()) << name.toStdString();
    EXPECT_FALSE(form.value(QStringLiteral("NoSuch")).has_value());
    // KPortSlipNo accepts a public write and parses it to 12; SlipRemark1 refuses one.
    EXPECT_TRUE(form.setPublic(QStringLiteral("KPortSlipNo"), QStringLiteral("12")));
    EXPECT_EQ(form.KPortSlipNo, 12);
    EXPECT_FALSE(form.setPublic(QStringLiteral("SlipRemark1"), QStringLiteral("x")));
    // The number stays while the form is loaded.
    EXPECT_EQ(labelForm().KPortSlipNo, 12);
}

TEST_P(LabelFormLoad, IsPrinterInstalledComparesExactly) {
    const QString printer = printerName();
    // The test needs a CUPS queue and is skipped without one.
    if (printer.isEmpty()) GTEST_SKIP() << "no CUPS queue";
    LabelForm& form = labelForm();
    EXPECT_TRUE(form.IsPrinterInstalled(printer));
    // The same name in upper case does not match, so the check is case-sensitive.
    EXPECT_FALSE(form.IsPrinterInstalled(printer.toUpper()));
    EXPECT_FALSE(form.IsPrinterInstalled(QString()));
    EXPECT_FALSE(form.IsPrinterInstalled(QStringLiteral("qdx-no-such-printer")));
}

QDX_SCHEMA_DB_BACKENDS(LabelFormLoad);

} // namespace
