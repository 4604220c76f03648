#include "core/lean/port_device.h"

#include "core/lean/lock_wait.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace qdx {

using Clock = std::chrono::steady_clock;

namespace {

// A write to a FIFO whose reader went away fails with EPIPE instead of
// ending the process by SIGPIPE: the signal is held back for the write and
// taken off again when the write raised it.
ssize_t writeWithoutSigpipe(int fd, const char* data, std::size_t len) {
    sigset_t pipe, old, pending;
    ::sigemptyset(&pipe);
    ::sigaddset(&pipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe, &old);
    ::sigpending(&pending);
    const bool wasPending = ::sigismember(&pending, SIGPIPE);
    const ssize_t n = ::write(fd, data, len);
    const int e = errno;
    if (n < 0 && e == EPIPE && !wasPending) {
        const timespec none{};
        while (::sigtimedwait(&pipe, nullptr, &none) < 0 && errno == EINTR) {}
    }
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = e;
    return n;
}

} // namespace

int replaceWithEmptyFile(const char* path, unsigned mode, int* err) {
    const std::string_view whole(path);
    const std::size_t slash = whole.rfind('/');
    std::string temp = slash == std::string_view::npos ? std::string() : std::string(whole.substr(0, slash + 1));
    temp += ".qdx-new-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        *err = errno;
        return -1;
    }
    // Taken before the name leads to it: a job that opens it next waits.
    ::flock(fd, LOCK_EX | LOCK_NB);
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0 || ::rename(temp.c_str(), path) != 0) {
        *err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return -1;
    }
    return fd;
}

PortDevice::Open PortDevice::open(const char* path, const Options& o, int* err) {
    close();
    const auto deadline = Clock::now() + o.lockWait;
    for (;;) {
        bool throughLink = false;
        if (o.device) {
            // A FIFO is opened write-only: read-write it opens with nobody at
            // the other end and its bytes are thrown away. Without a reader
            // the open fails (ENXIO): the port is not there.
            struct stat at {};
            fifo_ = ::stat(path, &at) == 0 && S_ISFIFO(at.st_mode);
            // Never wait for carrier; speed and framing stay as they are set.
            // Read-write when allowed, so a device's answers can be read back.
            // A link is followed (udev names ports by links), but only to a
            // device: that is checked once it is open.
            const auto openDevice = [&](int follow) {
                const int common = O_NOCTTY | O_NONBLOCK | O_CLOEXEC | follow;
                fd_ = ::open(path, (fifo_ ? O_WRONLY : O_RDWR) | common);
                if (fd_ < 0 && !fifo_ && (errno == EACCES || errno == EROFS)) fd_ = ::open(path, O_WRONLY | common);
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
        if (fd_ < 0) {
            // A probe only asks whether the port is there: one held by a job is.
            if (o.probeOnly && errno == EBUSY) return Open::Ok;
            *err = errno;
            return Open::Failed;
        }
        struct stat st {};
        if (::fstat(fd_, &st) != 0) {
            *err = errno;
            close();
            return Open::Failed;
        }
        if (throughLink && !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
            close();
            return Open::LinkToFile;
        }
        // Put in place between the look and the open: opened the wrong way.
        if (o.device && static_cast<bool>(S_ISFIFO(st.st_mode)) != fifo_) {
            close();
            if (Clock::now() >= deadline) {
                *err = EAGAIN;
                return Open::Failed;
            }
            continue;
        }
        if (o.probeOnly) return Open::Ok;

        // One job at a time on a port: its bytes never mix with another's.
        // A file system without locks leaves the port unlocked.
        if (waitForExclusiveLockUntil(fd_, deadline) == LockWait::Busy) {
            close();
            return Open::Busy;
        }
        if (!o.device) {
            // The job before may have put a new file in the name's place
            // (below) while this one waited: the name's file is the port.
            struct stat now {};
            if (::lstat(path, &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
                close();
                if (Clock::now() >= deadline) return Open::Busy;
                continue;
            }
            if (!o.keepFile) {
                // Old bytes never follow new ones. A file with other names
                // (hard links) is not emptied in place, which would empty
                // them too: a new empty file takes this name alone.
                if (S_ISREG(now.st_mode) && now.st_nlink > 1) {
                    const int fresh = replaceWithEmptyFile(path, now.st_mode & 07777, err);
                    close();
                    if (fresh < 0) return Open::Failed;
                    fd_ = fresh;
                } else if (::ftruncate(fd_, 0) != 0) {
                    *err = errno;
                    close();
                    return Open::Failed;
                }
            }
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
        return Open::Ok;
    }
}

PortDevice::Write PortDevice::write(std::string_view bytes, std::chrono::milliseconds timeout, int* err) {
    const auto deadline = Clock::now() + timeout;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t len = bytes.size() - done;
        // A peer that went away must give an error, not SIGPIPE.
        const ssize_t n = socket_ ? ::send(fd_, bytes.data() + done, len, MSG_NOSIGNAL)
                          : fifo_ ? writeWithoutSigpipe(fd_, bytes.data() + done, len)
                                  : ::write(fd_, bytes.data() + done, len);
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
    fifo_ = false;
}

} // namespace qdx
