/*
 * Reads the job state of a CUPS queue for tests. newestJobTitle and keptJob call cupsGetJobs over
 * all jobs, completed ones included, and free the list afterwards. queueJobs sends its own IPP
 * Get-Jobs request so it also gets state reasons; queueJob and waitForArrivingJob are built on it.
 */
#include "support/cups_jobs.h"

#include "support/test_home.h"


#include <cups/cups.h>

#include <algorithm>
#include <cstring>

namespace qdxtest {

QString newestJobTitle(const QString& queue) {
    cups_job_t* jobs = nullptr;
    const QByteArray name = queue.toUtf8();
    const int n = cupsGetJobs(&jobs, name.constData(), 0, CUPS_WHICHJOBS_ALL);
    QString title;
    // CUPS assigns increasing job ids, so the highest id is the newest. An empty queue leaves the
    // title empty.
    int newest = 0;
    for (int i = 0; i < n; ++i) {
        if (jobs[i].id > newest) {
            newest = jobs[i].id;
            title = QString::fromUtf8(jobs[i].title);
        }
    }
    cupsFreeJobs(n, jobs);
    return title;
}

std::optional<KeptJob> keptJob(const QString& queue, int id) {
    cups_job_t* jobs = nullptr;
    const QByteArray name = queue.toUtf8();
    const int n = cupsGetJobs(&jobs, name.constData(), 0, CUPS_WHICHJOBS_ALL);
    std::optional<KeptJob> kept;
    for (int i = 0; i < n; ++i)
        if (jobs[i].id == id) kept = KeptJob{int(jobs[i].state), jobs[i].size};
    cupsFreeJobs(n, jobs);
    return kept;
}

QList<QueueJob> queueJobs(const QString& queue) {
    // cupsGetJobs leaves out the reasons: the request is made here.
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     queue.toUtf8().constData());
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    static const char* const attrs[] = {"job-id", "job-state", "job-state-reasons"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, attrs);
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    QList<QueueJob> jobs;
    QueueJob job;
    // A nameless attribute separates one attribute group from the next and closes the current job.
    // A null response leaves the list empty.
    for (ipp_attribute_t* a = response ? ippFirstAttribute(response) : nullptr; a; a = ippNextAttribute(response)) {
        const char* name = ippGetName(a);
        if (!name) {
            // Groups without a positive job-id, such as the operation attributes that open a
            // response, are dropped.
            if (job.id > 0) jobs.append(job);
            job = QueueJob{};
        } else if (!std::strcmp(name, "job-id")) {
            job.id = ippGetInteger(a, 0);
        } else if (!std::strcmp(name, "job-state")) {
            job.state = ippGetInteger(a, 0);
        } else if (!std::strcmp(name, "job-state-reasons")) {
            for (int i = 0; i < ippGetCount(a); ++i) job.reasons.append(QString::fromUtf8(ippGetString(a, i, nullptr)));
        }
    }
    // The last group has no separator after it, so it is appended here.
    if (job.id > 0) jobs.append(job);
    ippDelete(response);
    // Sorted by id, so the oldest job comes first.
    std::sort(jobs.begin(), jobs.end(), [](const QueueJob& x, const QueueJob& y) { return x.id < y.id; });
    return jobs;
}

QueueJob queueJob(const QString& queue, int id) {
    for (const QueueJob& j : queueJobs(queue))
        if (j.id == id) return j;
    // A default QueueJob, with id 0, when no job matches.
    return {};
}

int waitForArrivingJob(const QString& queue, int timeoutMs) {
    int id = 0;
    waitUntil([&] {
        for (const QueueJob& j : queueJobs(queue))
            if (j.state == IPP_JSTATE_HELD && j.reasons.contains(QLatin1String("job-incoming"))) id = j.id;
        return id > 0;
    }, timeoutMs);
    // 0 when no such job appears before the timeout.
    return id;
}

} // namespace qdxtest
