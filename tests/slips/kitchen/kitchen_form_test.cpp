// The kitchen form's load event and printer test, on both databases.
#include "slips/kitchen/kitchen_form.h"

#include "common/globals.h"
#include "common/port_routines.h"
#include "data/connection.h"
#include "platform/settings_store.h"
#include "data/qdx6_settings.h"
#include "support/kitchen_fixture.h"

#include <QElapsedTimer>

using namespace qdx;
using namespace qdxtest;

namespace {

// Runs on the database fixture alone; only the printer test below needs a CUPS queue, and it skips
// without one.
class KitchenFormLoad : public KitchenDbTest {};

// Each row: what is stored (parameter, registry value or nothing), and the
// value the form holds after loading.
struct SettingCase {
    const char* name;
    const char* param;      // nullptr: no parameter row
    const char* registry;   // nullptr: no registry value (QDX6/KP, or TM for TMXLT)
    const char* expected;
};

// Per the rows, out-of-range numbers fall back to their default: KPItemFontSize 8 gives 18 while 9
// stays, KPortLP keeps 100 to 200 and otherwise gives 110, and LeftOffset keeps 0 to 300 and
// otherwise gives 90. chkNoSeqNo accepts only an upper-case Y, while chkPrintKPremark keeps y as
// stored. KPFire y gives Y and n gives empty, PrintKListENG " y " gives Y, and a registry
// KPortFORM of Y becomes ORDER.
const SettingCase kCases[] = {
    {"KPItemFontSize", "8", nullptr, "18"},
    {"KPItemFontSize", "9", nullptr, "9"},
    {"KPItemFontSize", nullptr, nullptr, "18"},
    {"PrintKListFontSizeHR", "0", nullptr, "11"},
    {"PrintKListFontSizeHR", "big", nullptr, "11"},
    {"PrintKListFontSizeHR", "15", nullptr, "15"},
    {"KPortLP", nullptr, "99", "110"},
    {"KPortLP", nullptr, "201", "110"},
    {"KPortLP", nullptr, "100", "100"},
    {"KPortLP", nullptr, "200", "200"},
    {"KPortLP", nullptr, nullptr, "110"},
    {"LeftOffset", nullptr, nullptr, "90"},
    {"LeftOffset", nullptr, "-1", "90"},
    {"LeftOffset", nullptr, "301", "90"},
    {"LeftOffset", nullptr, "0", "0"},
    {"LeftOffset", nullptr, "300", "300"},
    {"chkNoSeqNo", nullptr, "y", "N"},
    {"chkNoSeqNo", nullptr, "Y", "Y"},
    {"chkNoSeqNo", nullptr, nullptr, "N"},
    {"chkPrintKPremark", nullptr, "y", "y"},
    {"KPFire", "n", nullptr, ""},
    {"KPFire", "y", nullptr, "Y"},
    {"KPFire", nullptr, nullptr, ""},
    {"LogMode", nullptr, nullptr, "N"},
    {"LogMode", "y", nullptr, "Y"},
    {"KPRemarkLine", nullptr, nullptr, ""},
    {"KPListFontSizeH", nullptr, nullptr, "17"},
    {"KPListFontSize", nullptr, nullptr, "12"},
    {"PrintKListENG", " y ", nullptr, "Y"},
    {"TKSlipRemark", "謝謝 光臨", nullptr, "謝謝 光臨"},
    {"KPortFORM", nullptr, "Y", "ORDER"},
    {"KPortFORM", nullptr, "N", ""},
    {"TopOffset", nullptr, nullptr, "100"},
    {"LineWidth", nullptr, nullptr, "3680"},
    {"PageFootY", nullptr, nullptr, "8000"},
};

TEST_P(KitchenFormLoad, SettingsTakeTheirRulesAndDefaults) {
    for (const SettingCase& c : kCases) {
        const QString name = QString::fromUtf8(c.name);
        // Clear what an earlier row stored.
        requireConnection().execute(QStringLiteral("DELETE FROM xxPARAM"));
        // LeftOffset is the one name stored under another key: TMXLT in section TM.
        const bool tm = name == QLatin1String("LeftOffset");
        const QString key = tm ? QStringLiteral("TMXLT") : name;
        const QString section = tm ? QStringLiteral("TM") : QStringLiteral("KP");
        // The registry value is deleted under the same key and section the row would write.
        DeleteSetting(QStringLiteral("QDX6"), section, key);
        if (c.param) setParam(name, QString::fromUtf8(c.param));
        if (c.registry) setRegistry(key, QString::fromUtf8(c.registry), section);
        // Unloading makes the next kitchenSlipForm() call load afresh and read what this row
        // stored.
        unloadKitchenSlipForm();
        EXPECT_EQ(kitchenSlipForm().value(name).value_or(QStringLiteral("<none>")), QString::fromUtf8(c.expected))
            << c.name << " param=" << (c.param ? c.param : "-") << " registry=" << (c.registry ? c.registry : "-");
    }
}

TEST_P(KitchenFormLoad, SettingsThatDependOnOthers) {
    // KPListFontSize's default follows chkKListNoAmt.
    setRegistry(QStringLiteral("chkKListNoAmt"), QStringLiteral("Y"));
    // With chkKListNoAmt set to Y the default is 13 instead of the usual 12.
    EXPECT_EQ(kitchenSlipForm().KPListFontSize, 13);

    // Quantity-first rows win over the registry's order form.
    setRegistry(QStringLiteral("KPortFORM"), QStringLiteral("Y"));
    setParam(QStringLiteral("KPAlertQty"), QStringLiteral("y"));
    unloadKitchenSlipForm();
    // A registry KPortFORM of Y alone gives ORDER. With KPAlertQty set, the form holds the name
    // KPAlertQty instead, and KPAlertQty itself is upper-cased.
    EXPECT_EQ(kitchenSlipForm().KPortFORM, QStringLiteral("KPAlertQty"));
    EXPECT_EQ(kitchenSlipForm().KPAlertQty, QStringLiteral("Y"));

    // One edition forces the add-ons onto their line's strip.
    setParam(QStringLiteral("KP_A1PS"), QStringLiteral("N"));
    // CustApp is a global; it is cleared and the form reloaded so the N parameter shows through
    // again.
    CustApp = QStringLiteral("ZW_QE");
    unloadKitchenSlipForm();
    EXPECT_EQ(kitchenSlipForm().KP_A1PS, QStringLiteral("Y"));
    CustApp.clear();
    unloadKitchenSlipForm();
    EXPECT_EQ(kitchenSlipForm().KP_A1PS, QStringLiteral("N"));

    // One store name gives the strips' table word.
    ShopName = QStringLiteral("琥珀霧港");
    unloadKitchenSlipForm();
    EXPECT_EQ(kitchenSlipForm().TblNoTitle, QStringLiteral("桌號"));
}

TEST_P(KitchenFormLoad, ControlDefaultsAndPublicValues) {
    KitchenSlipForm& form = kitchenSlipForm();
    EXPECT_EQ(form.view().MarginLeft(), 0) << "the kitchen form draws from the paper's edge";
    EXPECT_EQ(form.view().TableBorder(), 10);
    EXPECT_EQ(form.view().FontName(), QStringLiteral("Arial"));
    EXPECT_FALSE(form.view().Preview());

    EXPECT_TRUE(form.setPublic(QStringLiteral("KPortFORM"), QStringLiteral("ORDER")));
    EXPECT_EQ(form.value(QStringLiteral("KPortFORM")), QStringLiteral("ORDER"));
    // Public values are set from text, so "12" becomes the number 12.
    EXPECT_TRUE(form.setPublic(QStringLiteral("KPortSlipNo"), QStringLiteral("12")));
    EXPECT_EQ(form.KPortSlipNo, 12);
    EXPECT_FALSE(form.setPublic(QStringLiteral("LogMode"), QStringLiteral("Y"))) << "settings are the load event's";
    EXPECT_EQ(form.LogMode, QStringLiteral("N"));
    EXPECT_FALSE(form.value(QStringLiteral("NoSuchValue")).has_value());
    // Every name the form lists as a value can be read through value().
    for (const QString& name : KitchenSlipForm::valueNames()) EXPECT_TRUE(form.value(name).has_value()) << name.toStdString();

    // A setting changed after loading takes effect at the next load.
    setParam(QStringLiteral("LogMode"), QStringLiteral("Y"));
    EXPECT_EQ(kitchenSlipForm().LogMode, QStringLiteral("N"));
    unloadKitchenSlipForm();
    EXPECT_EQ(kitchenSlipForm().LogMode, QStringLiteral("Y"));
}

TEST_P(KitchenFormLoad, IsPrinterInstalledComparesExactly) {
    const QString printer = printerName();
    if (printer.isEmpty()) GTEST_SKIP() << "no CUPS queue";
    KitchenSlipForm& form = kitchenSlipForm();
    EXPECT_TRUE(form.IsPrinterInstalled(printer));
    EXPECT_FALSE(form.IsPrinterInstalled(QString()));
    // The match is exact: there is no case folding and no trimming of the name.
    EXPECT_FALSE(form.IsPrinterInstalled(printer.toUpper()));
    EXPECT_FALSE(form.IsPrinterInstalled(printer + QLatin1Char(' ')));
    EXPECT_FALSE(form.IsPrinterInstalled(QStringLiteral("qdx-no-such-printer")));
}

// The kitchen fixture records waits instead of sleeping, so label and strip
// tests that pause between jobs run at once.
TEST_P(KitchenFormLoad, FixtureDelayIsRecordedNotSlept) {
    QElapsedTimer t;
    t.start();
    // 5 and 0.1 are seconds, recorded as 5000 and 100 milliseconds; an elapsed time under one
    // second shows no real wait happened.
    Delay(5);
    Delay(0.1);
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(delays(), (QList<qint64>{5000, 100}));
}

QDX_SCHEMA_DB_BACKENDS(KitchenFormLoad);

} // namespace
