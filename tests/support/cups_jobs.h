// What CUPS kept of the jobs of a queue.
#pragma once

#include <QString>

#include <optional>

namespace qdxtest {

// The title of the newest job of a queue (completed jobs included), or empty.
QString newestJobTitle(const QString& queue);

// What CUPS kept of job `id` of a queue: its state (IPP job-state: 7
// cancelled, 9 printed) and the size of the documents it took, in kilobytes.
struct KeptJob {
    int state = 0;
    int kiloBytes = 0;
};
std::optional<KeptJob> keptJob(const QString& queue, int id);

} // namespace qdxtest
