/*
 * Supplies the value rules that settings tables name, and walks those tables. loadSettingRows goes
 * through the rows in table order: it runs each step, and for every other row it reads, converts
 * and stores the value. settingListing turns the named rows into name and text pairs.
 */
#include "common/settings_table.h"

#include "core/val.h"
#include "platform/settings_store.h"

namespace qdx {

QVariant ruleFlag(const StoredText& stored, const QVariant&) {
    // A missing flag reads as "N", and a stored "y" gives "Y". The default is not used.
    return stored ? stored->toUpper() : QStringLiteral("N");
}

QVariant ruleUpper(const StoredText& stored, const QVariant&) {
    return stored ? stored->toUpper() : QString();
}

QVariant ruleNumber(const StoredText& stored, const QVariant& fallback) {
    // Val takes the stored text's number. Missing text falls back to the default read as a double.
    return stored ? Val(*stored) : fallback.toDouble();
}

QVariant ruleText(const StoredText& stored, const QVariant& fallback) {
    return stored ? *stored : fallback.toString();
}

QVariant ruleTrimmed(const StoredText& stored, const QVariant& fallback) {
    return ruleText(stored, fallback).toString().trimmed();
}

StoredText readRegistrySetting(const SettingSource& source) {
    const QString v = GetSetting(QLatin1String(source.application), QLatin1String(source.section), QLatin1String(source.key));
    // An empty registry value counts as missing, so the row's rule gives its default.
    return v.isEmpty() ? StoredText() : StoredText(v);
}

void loadSettingRows(std::span<const SettingRow> rows, const SettingReader& read) {
    for (const SettingRow& row : rows) {
        // A step runs in place of loading. Its place among the rows is the point at which it runs.
        if (row.step) {
            row.step();
            continue;
        }
        // A shown row has neither a step nor its own source, so it keeps whatever another loader
        // put there.
        if (row.source.kind == SettingSource::Step) continue;
        const QVariant fallback = row.fallback ? row.fallback() : QVariant();
        // Fixed rows skip both the reader and the rule. The rule is called only for Param,
        // Registry and Ini rows, so those rows need one.
        const QVariant value = row.source.kind == SettingSource::Fixed ? fallback : row.rule(read(row.source), fallback);
        if (QString* const* text = std::get_if<QString*>(&row.value)) **text = value.toString();
        else *std::get<double*>(row.value) = value.toDouble();
    }
}

QList<SettingValue> settingListing(std::span<const SettingRow> rows) {
    QList<SettingValue> out;
    for (const SettingRow& row : rows) {
        if (!row.name) continue;
        QString text;
        if (QString* const* s = std::get_if<QString*>(&row.value)) text = **s;
        else text = QString::number(*std::get<double*>(row.value), 'g', 15);
        // An empty secret still lists as empty, so it shows as unset rather than as "***".
        if (row.listing == Masked && !text.isEmpty()) text = QStringLiteral("***");
        out.append({QLatin1String(row.name), text});
    }
    return out;
}

} // namespace qdx
