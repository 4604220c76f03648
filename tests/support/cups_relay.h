// A go-between for the print service: a program given its socket as
// CUPS_SERVER talks to the real cupsd through it. Once a connection has
// carried more than `stallAfter` bytes towards the service, one way of it
// is held up: the rest of the request (a document held up on its way, so a
// test can act while the job is open and CUPS still waits for its data),
// or the service's answers (the job is complete, but the program still
// waits to hear so). Everything is let go by release() or when the relay
// goes.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace qdxtest {

class CupsRelay {
public:
    enum class Hold { Requests, Answers };
    explicit CupsRelay(long long stallAfter, Hold hold = Hold::Requests);
    ~CupsRelay();
    CupsRelay(const CupsRelay&) = delete;
    CupsRelay& operator=(const CupsRelay&) = delete;

    bool ok() const { return listenFd_ >= 0; }
    // The relay's socket, for CUPS_SERVER.
    const QString& server() const { return path_; }
    // Waits until a connection stalled; false on time-out.
    bool waitStalled(int timeoutMs = 30000);
    void release() { released_ = true; }

private:
    void accept();
    void carry(int client);
    QTemporaryDir dir_;
    QString path_;
    int listenFd_ = -1;
    int stop_[2] = {-1, -1};
    const long long stallAfter_;
    const Hold hold_;
    std::atomic<bool> released_{false};
    std::mutex mutex_;
    std::condition_variable stalledCv_;
    bool stalled_ = false;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

} // namespace qdxtest
