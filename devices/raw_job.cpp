/*
 * Keeps RAW print jobs in a process-wide table keyed by handle, with one mutex guarding both the
 * table and the next handle. EscP_Open opens a channel and files it under a new handle. EscP_Text
 * and EscP_Bytes go through writeJob, which logs any failure and marks the job. EscP_Close takes
 * the job out of the table and either finishes it or, after a failed write, closes it and reports
 * a device error.
 */
#include "devices/raw_job.h"

#include "core/cp950.h"
#include "core/log.h"
#include "devices/channel_factory.h"

#include <map>
#include <memory>
#include <mutex>

namespace qdx {
namespace {

struct Job {
    std::unique_ptr<Channel> channel;
    // Set by the first failed write and kept, so EscP_Close treats the whole job as failed.
    bool writeFailed = false;
};

struct JobTable {
    std::mutex mutex;
    std::map<qint32, Job> jobs;
    // Next handle to give out; handles start at 1.
    qint32 next = 1;
};

JobTable& table() {
    static JobTable t;
    return t;
}

bool writeJob(const QString& procedure, qint32 handle, QByteArrayView bytes) {
    JobTable& t = table();
    // The lock is held through the write, so writes to any jobs run one at a time.
    std::lock_guard lock(t.mutex);
    const auto it = t.jobs.find(handle);
    if (it == t.jobs.end()) {
        LogError(procedure, RunError{ErrBadFileName, QStringLiteral("Bad file name or number (no open job %1)").arg(handle)});
        return false;
    }
    if (it->second.channel->write(bytes)) return true;
    it->second.writeFailed = true;
    LogError(procedure, it->second.channel->lastError());
    return false;
}

} // namespace

bool EscP_Open(const QString& printer, qint32& handle) {
    std::unique_ptr<Channel> channel = makeRawJobChannel(printer, kEscPrintJobName);
    // The channel opens before the lock is taken, so a slow open does not hold up other jobs. A
    // failure logs nothing here and leaves handle as it was.
    if (!channel->open()) return false;
    JobTable& t = table();
    std::lock_guard lock(t.mutex);
    const qint32 h = t.next++;
    if (t.next <= 0) t.next = 1;
    t.jobs[h] = Job{std::move(channel), false};
    handle = h;
    return true;
}

bool EscP_Text(qint32 handle, const QString& text) {
    return writeJob(QStringLiteral("EscP_Text"), handle, toCp950(text).view());
}

bool EscP_Bytes(qint32 handle, const QByteArray& bytes) {
    return writeJob(QStringLiteral("EscP_Bytes"), handle, bytes);
}

bool EscP_Close(qint32 handle) {
    Job job;
    {
        JobTable& t = table();
        std::lock_guard lock(t.mutex);
        const auto it = t.jobs.find(handle);
        if (it == t.jobs.end()) return false;
        // The job is taken out under the lock and ended outside it. A second close of the same
        // handle finds nothing and returns false without a record.
        job = std::move(it->second);
        t.jobs.erase(it);
    }
    const QString procedure = QStringLiteral("EscP_Close");
    if (job.writeFailed) {
        // A job with a failed write is closed without finish and reported as a device error naming
        // the channel.
        job.channel->close();
        LogError(procedure, RunError{ErrDeviceIO, QStringLiteral("Device I/O error (job on %1 cancelled after a failed write)")
                                                      .arg(job.channel->name())});
        return false;
    }
    if (job.channel->finish()) return true;
    LogError(procedure, job.channel->lastError());
    return false;
}

int openRawJobCount() {
    JobTable& t = table();
    std::lock_guard lock(t.mutex);
    return static_cast<int>(t.jobs.size());
}

} // namespace qdx
