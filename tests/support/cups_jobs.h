// What CUPS kept of the jobs of a queue.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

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

struct QueueJob {
    int id = 0;
    int state = 0;          // ipp_jstate_t
    QStringList reasons;    // job-state-reasons
};
// Every job of a queue, completed ones included, oldest first.
QList<QueueJob> queueJobs(const QString& queue);
// The job `id` of the queue (state 0 when CUPS does not know it).
QueueJob queueJob(const QString& queue, int id);
// Waits until the queue holds a job whose data is still arriving (held,
// "job-incoming"); its id, or 0 on time-out.
int waitForArrivingJob(const QString& queue, int timeoutMs = 30000);

} // namespace qdxtest
