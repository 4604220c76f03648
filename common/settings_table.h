// Settings tables: one row per process-wide setting, saying where its text
// is stored, how that text becomes the value and what a missing text gives.
// A loader walks its rows in order, so one table is at once the list of its
// settings, their loading order and the listing qdxcall prints. Loader steps
// that do more than read one value (repairs, messages, values made from
// several others) sit between the rows, where they run.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <span>
#include <variant>

namespace qdx {

// Where a setting's text is stored.
struct SettingSource {
    enum Kind { Param, Registry, Ini, Fixed, Step };
    Kind kind = Step;
    const char* application = nullptr;   // registry only
    const char* section = nullptr;       // registry only
    const char* key = nullptr;           // parameter id, INI key or registry key
};
// A row of the parameter table xxPARAM.
constexpr SettingSource fromParam(const char* id) { return {SettingSource::Param, nullptr, nullptr, id}; }
// A per-user registry value (application, section, key).
constexpr SettingSource fromRegistry(const char* application, const char* section, const char* key) {
    return {SettingSource::Registry, application, section, key};
}
// A key of the loader's INI file.
constexpr SettingSource fromIni(const char* key) { return {SettingSource::Ini, nullptr, nullptr, key}; }
// Always the row's default.
inline constexpr SettingSource fixedValue{SettingSource::Fixed};
// Set by a loader step of the table, listed where the row stands.
inline constexpr SettingSource setByStep{SettingSource::Step};

// The stored text; nothing when it is missing or empty.
using StoredText = std::optional<QString>;

// How a stored text becomes the value; `fallback` is the row's default.
using SettingRule = QVariant (*)(const StoredText& stored, const QVariant& fallback);
QVariant ruleFlag(const StoredText& stored, const QVariant& fallback);     // upper-cased; "N" when missing
QVariant ruleUpper(const StoredText& stored, const QVariant& fallback);    // upper-cased; empty when missing
QVariant ruleNumber(const StoredText& stored, const QVariant& fallback);   // its leading number; the default when missing
QVariant ruleText(const StoredText& stored, const QVariant& fallback);     // as stored; the default when missing
QVariant ruleTrimmed(const StoredText& stored, const QVariant& fallback);  // as ruleText, trimmed

// Secrets are listed as "***" when set, never as their text.
enum SettingListing { Listed, Masked };

struct SettingRow {
    const char* name = nullptr;                      // nullptr: a loader step
    std::variant<QString*, double*> value;
    SettingSource source;
    SettingRule rule = nullptr;
    QVariant (*fallback)() = nullptr;                // the default, read when the row is loaded
    SettingListing listing = Listed;
    void (*step)() = nullptr;
};

inline SettingRow stepRow(void (*step)()) {
    SettingRow r;
    r.step = step;
    return r;
}
// A setting of another loader that one of this table's steps may change.
template <class T>
SettingRow shownRow(const char* name, T* value) {
    SettingRow r;
    r.name = name;
    r.value = value;
    return r;
}

// Reads the text of a Param, Registry or Ini source.
using SettingReader = std::function<StoredText(const SettingSource&)>;
// The registry read every loader shares (a missing value reads as nothing).
StoredText readRegistrySetting(const SettingSource& source);

// Loads the rows in order and runs the steps between them.
void loadSettingRows(std::span<const SettingRow> rows, const SettingReader& read);

struct SettingValue {
    QString name;
    QString value;
};
// Every named row in table order, numbers as up to 15 significant digits.
QList<SettingValue> settingListing(std::span<const SettingRow> rows);

} // namespace qdx

// Expands one line of a settings list into a row; the list passes the type,
// name, source, rule, default and listing of each setting.
#define QDX_SETTING_ROW(type, name, source, rule, def, listing)                                            \
    ::qdx::SettingRow{#name, &name, source, rule, +[]() -> QVariant { return QVariant::fromValue(type(def)); }, \
                      ::qdx::listing, nullptr},
#define QDX_SETTING_STEP_ROW(step) ::qdx::stepRow(step),
#define QDX_SETTING_SHOWN_ROW(name) ::qdx::shownRow(#name, &name),
#define QDX_SETTING_DECLARE(type, name, ...) extern type name;
#define QDX_SETTING_DEFINE(type, name, ...) type name{};
#define QDX_SETTING_NONE(...)
