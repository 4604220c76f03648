// What a network receipt printer would receive: a TCP listener on loopback
// that stores the bytes of each connection as one job. A CUPS queue
// (socket://127.0.0.1:PORT, raw) in front of it makes a real system printer
// for tests.
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qdxtest {

class CapturePrinter {
public:
    // `keepBytes` false: only the size of each job is kept (a long job a
    // test does not read).
    explicit CapturePrinter(bool keepBytes = true);
    ~CapturePrinter();
    quint16 port() const { return port_; }
    QString uri() const { return QStringLiteral("socket://127.0.0.1:%1").arg(port_); }

    // Waits until at least `count` jobs have arrived whole; false on time-out.
    bool waitForJobs(int count, int timeoutMs = 20000);
    QList<QByteArray> jobs();
    QList<qint64> jobSizes();
    // Stops taking connections (the printer is "off"): a connection is
    // refused.
    void stop();

private:
    void run();
    int listenFd_ = -1;
    quint16 port_ = 0;
    const bool keepBytes_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    QList<QByteArray> jobs_;
    QList<qint64> sizes_;
};

// A raw CUPS queue named `name` (made unique per process when it ends in
// "-") that prints to `uri`; removed again by the destructor. With `model`
// (an lpadmin -m name such as a PDF driver) the queue has that driver.
class CupsQueue {
public:
    CupsQueue(const QString& name, const QString& uri, const QString& model = QStringLiteral("raw"));
    // A raw queue gets drawn documents as ESC/POS raster; a test that reads
    // them back as PDF sets the queue's per-user setting [PRINTERS] NAME=PDF
    // (QDX6) in the current settings folder: call it after the TestHome.
    void drawnAsPdf() const;
    ~CupsQueue();
    const QString& name() const { return name_; }
    bool ok() const { return ok_; }
    // Stop and start the queue (cupsdisable/cupsenable), reject and accept
    // jobs (cupsreject/cupsaccept).
    void disable();
    void enable();
    void reject();
    void accept();
    // Waits until CUPS reports no pending job on the queue.
    bool waitIdle(int timeoutMs = 20000);

private:
    QString name_;
    bool ok_ = false;
};

// Prints the slip at `slip` drawn through qdxprintslip-qt on `queue`, so
// that the faces it needs are recorded and the plain drawn program draws
// such a slip itself from then on; true once `printer` holds `jobsAfter`
// jobs, this one included.
bool learnSlipFaces(const QString& slip, const CupsQueue& queue, CapturePrinter& printer, const QProcessEnvironment& env,
                    int jobsAfter);

// Runs a system command by argument vector; exit code (or -1).
int runCommand(const QString& program, const QStringList& args, QByteArray* out = nullptr);
// pdftotext of PDF bytes (layout kept).
QString pdfText(const QByteArray& pdf);

} // namespace qdxtest
