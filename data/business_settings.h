// The few process-wide values that the order look-ups and the sales sums
// read: the open business day, this store, this station and the user, the
// parameter reader, and the confirmation box. They belong to the settings
// loader, the common initialisation and the dialogs; this is the one place
// the look-ups reach them through, so that each can be pointed at its owner.
#pragma once

#include <QString>

#include <optional>

namespace qdx {

struct BusinessSettings {
    QString curOPDate;    // open business day, "YYYY/MM/DD"; empty before the loader runs
    QString curStoreID;
    QString curPOSID;
    QString curUserID;
};

// The values as the look-ups see them now.
BusinessSettings businessSettings();
// Sets them (the settings loader's road; tests and scripted runs).
void setBusinessSettings(const BusinessSettings& s);

// The value of a row of the parameter table: the text when the row exists
// and its value is not empty, nullopt otherwise (as the parameter reader
// reports found). Runs on the shared connection.
std::optional<QString> businessParam(const QString& key);

// The confirmation box with the buttons OK and Cancel and no title.
void showConfirmation(const QString& text);

} // namespace qdx
