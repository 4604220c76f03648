/*
 * Runs the relay its header describes: the constructor binds a Unix socket in a temporary folder
 * and starts an acceptor thread, which starts one carry thread per client, and each carry thread
 * opens its own connection to the print service and copies bytes both ways until either side ends.
 * The stop pipe is the shared shutdown signal: every poll watches its read end, so closing the
 * write end in the destructor ends the acceptor and each carry loop before they are joined.
 * stalled_ under mutex_ tells waitStalled that a connection passed stallAfter_, while the carry
 * threads read released_.
 */
#include "support/cups_relay.h"

#include <cups/cups.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qdxtest {
namespace {

// Connects to a Unix socket path; -1 when the path and its terminating NUL do not fit sun_path, or
// when socket or connect fails.
int connectUnix(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return -1;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The print service this process uses: its socket, or its host and port.
int connectService() {
    // cupsServer() gives either a socket path, recognised by its leading '/', or a host name; a
    // host is reached on the port ippPort() reports.
    const std::string server = cupsServer();
    if (!server.empty() && server.front() == '/') return connectUnix(server);
    addrinfo hints{}, *found = nullptr;
    hints.ai_socktype = SOCK_STREAM;
    if (::getaddrinfo(server.c_str(), std::to_string(ippPort()).c_str(), &hints, &found) != 0) return -1;
    int fd = -1;
    // Tries each address getaddrinfo returned, in order, until one connects; a failed socket is
    // closed and fd set back to -1 so the loop goes on to the next.
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    return fd;
}

// Loops over short writes until all n bytes are out; false on an error or a write of nothing, and
// the caller then drops the connection.
bool writeAll(int fd, const char* data, ssize_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, data, static_cast<size_t>(n));
        if (w <= 0) return false;
        data += w;
        n -= w;
    }
    return true;
}

} // namespace

CupsRelay::CupsRelay(long long stallAfter, Hold hold) : stallAfter_(stallAfter), hold_(hold) {
    // Any file already at the path would make bind fail, hence the unlink first.
    path_ = dir_.filePath(QStringLiteral("cups.sock"));
    const std::string path = path_.toStdString();
    ::unlink(path.c_str());
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), std::min(path.size() + 1, sizeof addr.sun_path - 1));
    // Without the stop pipe nothing could wake the threads, so the relay stays not ok() with
    // listenFd_ at -1 and no thread starts.
    if (::pipe2(stop_, O_CLOEXEC) != 0) return;
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 16) != 0) {
        if (listenFd_ >= 0) ::close(listenFd_);
        listenFd_ = -1;
        return;
    }
    // Started last, once listenFd_ and stop_ are set, since the thread reads both.
    acceptor_ = std::thread([this] { accept(); });
}

CupsRelay::~CupsRelay() {
    if (stop_[1] >= 0) ::close(stop_[1]);   // every poll below wakes
    // The acceptor is joined before threads_ is walked because only the acceptor appends to
    // threads_; the listening socket is closed only after every thread is done.
    if (acceptor_.joinable()) acceptor_.join();
    for (std::thread& t : threads_) t.join();
    if (listenFd_ >= 0) ::close(listenFd_);
    if (stop_[0] >= 0) ::close(stop_[0]);
}

bool CupsRelay::waitStalled(int timeoutMs) {
    std::unique_lock lock(mutex_);
    // Returns at once when a connection stalled earlier; the predicate also covers spurious
    // wake-ups.
    return stalledCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return stalled_; });
}

void CupsRelay::accept() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        // An interrupted poll is simply retried.
        if (::poll(fds, 2, -1) < 0) continue;
        // Once the stop pipe is readable no waiting client is accepted any more.
        if (fds[1].revents) return;
        const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        // A failed accept is skipped rather than ending the loop.
        if (client < 0) continue;
        threads_.emplace_back([this, client] { carry(client); });
    }
}

// Copies one client connection to a service connection of its own; when the service cannot be
// reached the client is closed at once.
void CupsRelay::carry(int client) {
    const int service = connectService();
    // towards counts client-to-service bytes of this connection only. Example: with stallAfter
    // 1000 and reads of 600 and 600, the second read brings towards to 1200 and stalls; those 1200
    // bytes were already forwarded.
    long long towards = 0;
    bool stalled = false;
    char buf[16384];
    while (service >= 0) {
        // Once released_ is set, held stays false and both directions flow again.
        const bool held = stalled && !released_;
        const bool requestsHeld = held && hold_ == Hold::Requests, answersHeld = held && hold_ == Hold::Answers;
        // A held side polls with no events, so its data stays unread in the socket; poll still
        // reports POLLHUP and POLLERR for it, which the check below uses.
        pollfd fds[3] = {{client, short(requestsHeld ? 0 : POLLIN), 0}, {service, short(answersHeld ? 0 : POLLIN), 0},
                         {stop_[0], POLLIN, 0}};
        // Woken now and then to see whether the test let go.
        if (::poll(fds, 3, held ? 20 : -1) < 0) continue;
        if (fds[2].revents) break;
        // A client gone while held up: the service sees its connection end
        // half way, as when nothing stands between them.
        if (requestsHeld && (fds[0].revents & (POLLHUP | POLLERR))) break;
        if (!requestsHeld && fds[0].revents) {
            const ssize_t n = ::read(client, buf, sizeof buf);
            if (n <= 0 || !writeAll(service, buf, n)) break;
            towards += n;
            if (towards > stallAfter_) {
                stalled = true;
                std::lock_guard lock(mutex_);
                stalled_ = true;
                stalledCv_.notify_all();
            }
        }
        // With answers held the service's data stays unread, so the client goes on waiting for it.
        if (!answersHeld && fds[1].revents) {
            const ssize_t n = ::read(service, buf, sizeof buf);
            if (n <= 0 || !writeAll(client, buf, n)) break;
        }
    }
    // Guarded because the service connection may never have opened.
    if (service >= 0) ::close(service);
    ::close(client);
}

} // namespace qdxtest
