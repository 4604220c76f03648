// Settings tables: the rules that turn a stored text into a value, rows read
// in order with their steps between them, and the listing with its secrets.
#include "common/settings_table.h"

#include <gtest/gtest.h>

#include <QHash>

using namespace qdx;

namespace {

TEST(SettingRules, StoredAndMissingTexts) {
    // A default-constructed StoredText is the "missing" case that each rule must handle.
    const StoredText none;
    const struct {
        const char* rule;
        SettingRule fn;
        StoredText stored;
        QVariant fallback;
        QVariant want;
    } rows[] = {
        {"flag found", ruleFlag, QStringLiteral("y"), QString(), QStringLiteral("Y")},
        {"flag missing", ruleFlag, none, QString(), QStringLiteral("N")},
        {"upper found", ruleUpper, QStringLiteral("to"), QString(), QStringLiteral("TO")},
        {"upper missing", ruleUpper, none, QStringLiteral("x"), QString()},
        {"number leading digits", ruleNumber, QStringLiteral("1.5x"), 0.0, 1.5},
        {"number no digits", ruleNumber, QStringLiteral("abc"), 14.0, 0.0},
        {"number missing takes default", ruleNumber, none, 14.0, 14.0},
        {"text as stored", ruleText, QStringLiteral(" a "), QStringLiteral("d"), QStringLiteral(" a ")},
        {"text missing takes default", ruleText, none, QStringLiteral("好味"), QStringLiteral("好味")},
        {"trimmed", ruleTrimmed, QStringLiteral(" pw "), QString(), QStringLiteral("pw")},
    };
    // Each rule gets the stored text and the row's fallback. A flag that is found is uppercased,
    // and a missing flag becomes "N". A missing upper value becomes empty, not its fallback "x". A
    // number reads its leading digits ("1.5x" gives 1.5) or gives 0 when there are none. Only a
    // missing number or text takes the fallback. The rule name is streamed so a failure names its
    // row.
    for (const auto& r : rows) EXPECT_EQ(r.fn(r.stored, r.fallback), r.want) << r.rule;
}

// These are globals because the setting rows bind to variables by name, and the step and the
// listing read them back after loading.
QString gText, gSecret, gFixed, gDerived, gShown;
double gNumber = 0;
QStringList gTrace;

// Runs between rows, so gText has already been read and passed through its rule. The trace proves
// the order.
void stepAfterText() {
    gTrace << QStringLiteral("step saw ") + gText;
    gDerived = gText + QStringLiteral("!");
}

// An X-macro table, expanded with three row macros. Each SETTING gives the type, the variable,
// where its text comes from, the rule, the default and how it is listed. Rows that come from a
// step or a fixed value have no rule.
#define TEST_SETTINGS(SETTING, STEP, SHOWN)                                             \
    SETTING(QString, gText, fromParam("Text"), ruleUpper, "", Listed)                  \
    STEP(stepAfterText)                                                                \
    SETTING(QString, gDerived, setByStep, nullptr, "", Listed)                         \
    SETTING(double, gNumber, fromRegistry("APP", "SEC", "Number"), ruleNumber, 14, Listed) \
    SETTING(QString, gSecret, fromIni("Secret"), ruleText, "", Masked)                 \
    SETTING(QString, gFixed, fixedValue, nullptr, "C:\\X", Listed)                     \
    SHOWN(gShown)

// The same table, expanded into SettingRow entries in written order.
const SettingRow kRows[] = {TEST_SETTINGS(QDX_SETTING_ROW, QDX_SETTING_STEP_ROW, QDX_SETTING_SHOWN_ROW)};

TEST(SettingsTable, LoadsInOrderAndListsWithSecretsMasked) {
    // gShown is set before loading. The listing still shows "kept", because a SHOWN row is listed
    // but never loaded.
    gShown = QStringLiteral("kept");
    QStringList asked;
    // The reader returns text for Text and Secret and nothing for Number. So Number falls back to
    // its default of 14, while the stored "on" is uppercased to "ON" before the step runs.
    loadSettingRows(kRows, [&](const SettingSource& s) -> StoredText {
        asked << QString::fromLatin1(s.key);
        if (QLatin1String(s.key) == QLatin1String("Text")) return QStringLiteral("on");
        if (QLatin1String(s.key) == QLatin1String("Secret")) return QStringLiteral("pw");
        return {};
    });
    // Fixed and step rows are never read; the step sees the row above it.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Text"), QStringLiteral("Number"), QStringLiteral("Secret")}));
    EXPECT_EQ(gTrace, QStringList{QStringLiteral("step saw ON")});
    EXPECT_EQ(gDerived, QStringLiteral("ON!"));
    EXPECT_EQ(gNumber, 14);
    EXPECT_EQ(gFixed, QStringLiteral("C:\\X"));

    // The listing follows row order and uses the variable names. The step row has no entry. The
    // number is printed as 14, and the Masked secret "pw" is shown as ***.
    const QList<SettingValue> list = settingListing(kRows);
    QStringList shown;
    for (const SettingValue& v : list) shown << v.name + QLatin1Char('=') + v.value;
    EXPECT_EQ(shown, (QStringList{QStringLiteral("gText=ON"), QStringLiteral("gDerived=ON!"), QStringLiteral("gNumber=14"),
                                  QStringLiteral("gSecret=***"), QStringLiteral("gFixed=C:\\X"), QStringLiteral("gShown=kept")}));

    gSecret.clear();
    // Index 3 is gSecret, because the step row takes no place in the listing.
    EXPECT_EQ(settingListing(kRows)[3].value, QString()) << "an empty secret is listed empty";
}

} // namespace
