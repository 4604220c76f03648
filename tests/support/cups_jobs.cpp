#include "support/cups_jobs.h"

#include <cups/cups.h>

namespace qdxtest {

QString newestJobTitle(const QString& queue) {
    cups_job_t* jobs = nullptr;
    const QByteArray name = queue.toUtf8();
    const int n = cupsGetJobs(&jobs, name.constData(), 0, CUPS_WHICHJOBS_ALL);
    QString title;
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

} // namespace qdxtest
