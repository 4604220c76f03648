// A go-between for the print service: a program given its socket as
// CUPS_SERVER talks to the real cupsd through it. A connection that has
// carried more than `stallAfter` bytes towards the service is no longer
// read: a document held up on its way, so a test can act while the job is
// open and CUPS still waits for its data. Everything is let go when the
// relay goes.
#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace qdxtest {

class CupsRelay {
public:
    explicit CupsRelay(long long stallAfter);
    ~CupsRelay();
    CupsRelay(const CupsRelay&) = delete;
    CupsRelay& operator=(const CupsRelay&) = delete;

    bool ok() const { return listenFd_ >= 0; }
    // The relay's socket, for CUPS_SERVER.
    const QString& server() const { return path_; }
    // Waits until a connection stalled; false on time-out.
    bool waitStalled(int timeoutMs = 30000);

private:
    void accept();
    void carry(int client);
    QString dir_, path_;
    int listenFd_ = -1;
    int stop_[2] = {-1, -1};
    const long long stallAfter_;
    std::mutex mutex_;
    std::condition_variable stalledCv_;
    bool stalled_ = false;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

} // namespace qdxtest
