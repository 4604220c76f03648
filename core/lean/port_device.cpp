#include "core/lean/port_device.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace qdx {

using Clock = std::chrono::steady_clock;

PortDevice::Open PortDevice::open(const char* path, const Options& o, int* err) {
    close();
    const auto deadline = Clock::now() + o.lockWait;
    bool throughLink = false;
    for (;;) {
        if (o.device) {
            // Never wait for carrier; speed and framing stay as they are set.
            // Read-write when allowed, so a device's answers can be read back.
            // A link is followed (udev names ports by links), but only to a
            // device: that is checked once it is open.
            const auto openDevice = [&](int follow) {
                fd_ = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | follow);
                if (fd_ < 0 && (errno == EACCES || errno == EROFS))
                    fd_ = ::open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | follow);
            };
            openDevice(O_NOFOLLOW);
            throughLink = fd_ < 0 && errno == ELOOP;
            if (throughLink) openDevice(0);
        } else {
            // Not emptied yet: the bytes belong to the job that holds it.
            // A plain file is never reached through a link.
            fd_ = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
            if (fd_ < 0 && errno == ELOOP) return Open::LinkToFile;
        }
        // A terminal held exclusively by another job refuses to open.
        if (fd_ < 0 && errno == EBUSY && !o.probeOnly) {
            if (Clock::now() >= deadline) return Open::Busy;
            std::this_thread::sleep_for(kLockPoll);
            continue;
        }
        break;
    }
    if (fd_ < 0) {
        // A probe only asks whether the port is there: one held by a job is.
        if (o.probeOnly && errno == EBUSY) return Open::Ok;
        *err = errno;
        return Open::Failed;
    }
    if (throughLink) {
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
            close();
            return Open::LinkToFile;
        }
    }
    if (o.probeOnly) return Open::Ok;

    // One job at a time on a port: its bytes never mix with another's.
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) break;   // no locks on this file system
        if (Clock::now() >= deadline) {
            close();
            return Open::Busy;
        }
        std::this_thread::sleep_for(kLockPoll);
    }
    if (::isatty(fd_)) {
        // Other programs cannot open the terminal while the job runs.
        exclusive_ = ::ioctl(fd_, TIOCEXCL) == 0;
        // Printer bytes go out as they are: a terminal's output processing
        // would turn every 0A inside a command into 0D 0A.
        termios tio{};
        if (::tcgetattr(fd_, &tio) == 0 && (tio.c_oflag & OPOST)) {
            tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
            ::tcsetattr(fd_, TCSANOW, &tio);
        }
    }
    // Old bytes never follow new ones.
    if (!o.device && !o.keepFile && ::ftruncate(fd_, 0) != 0) {
        *err = errno;
        close();
        return Open::Failed;
    }
    return Open::Ok;
}

PortDevice::Write PortDevice::write(std::string_view bytes, std::chrono::milliseconds timeout, int* err) {
    const auto deadline = Clock::now() + timeout;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t len = bytes.size() - done;
        // A peer that went away must give an error, not SIGPIPE.
        const ssize_t n = socket_ ? ::send(fd_, bytes.data() + done, len, MSG_NOSIGNAL) : ::write(fd_, bytes.data() + done, len);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            *err = errno;
            return Write::Failed;
        }
        // The device is busy: wait for room, but never past the deadline.
        pollfd pfd{fd_, POLLOUT, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || ::poll(&pfd, 1, static_cast<int>(left)) <= 0) return Write::TimedOut;
        if (pfd.revents & (POLLERR | POLLHUP)) {
            *err = EIO;
            return Write::Failed;
        }
    }
    return Write::Ok;
}

void PortDevice::adoptSocket(int fd) {
    close();
    fd_ = fd;
    socket_ = true;
}

void PortDevice::close() {
    if (fd_ >= 0) {
        if (exclusive_) ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
        fd_ = -1;
    }
    exclusive_ = false;
    socket_ = false;
}

} // namespace qdx
