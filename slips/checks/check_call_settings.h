// What the qdxcall registrations of the guest checks share: the settings a
// check needs before it runs, and how a preview argument reads.
#pragma once

#include <QString>

namespace qdx {

// The common initialisation, the shared connection and the loaded settings;
// a script that loaded them itself (qdxcall -) keeps what it loaded.
void ensureCheckCallSettings();

// Only a true value previews: "True" (any case), "-1" or "1"; a text such as
// "Y" does not.
bool previewArg(const QString& arg);

} // namespace qdx
