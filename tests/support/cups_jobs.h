// What CUPS kept of the jobs of a queue.
#pragma once

#include <QString>

namespace qdxtest {

// The title of the newest job of a queue (completed jobs included), or empty.
QString newestJobTitle(const QString& queue);

} // namespace qdxtest
