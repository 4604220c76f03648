/*
 * Turns a port word into the place its bytes go, and drives the PortChannel that writes there.
 * resolveOrThrow normalises the word and looks it up in the PORTS section of ports.ini in the
 * program folder. parseTarget turns a mapped value into a socket, CUPS queue, device or file
 * target, and unmapped words fall back to a /dev/ttyS or /dev/lp device. PortChannel::open
 * resolves again on every call. It connects sockets itself and hands devices and files to
 * PortDevice, using the lock wait read from settings when the channel was built. portLockWait is
 * also installed at static initialisation as the wait for the program's other locks.
 */
#include "platform/port_channel.h"

#include "core/file_lock.h"
#include "core/ini_file.h"
#include "core/lean/port_word.h"
#include "platform/program_paths.h"
#include "platform/settings_store.h"

#include <QFile>
#include <QUrl>

#include <cerrno>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qdx {
namespace {

std::optional<PortTarget> parseTarget(const QString& value, QString* error) {
    PortTarget t;
    if (value.startsWith(QLatin1String("socket://"), Qt::CaseInsensitive)) {
        const QString hostPort = value.mid(9);
        const qsizetype colon = hostPort.lastIndexOf(u':');
        bool ok = false;
        const uint port = colon > 0 ? hostPort.mid(colon + 1).toUInt(&ok) : 9100;
        // A port that is not a number, is 0 or is above 65535 is rejected.
        if ((colon > 0 && !ok) || port == 0 || port > 65535) {
            if (error) *error = QStringLiteral("bad socket address: ") + value;
            return std::nullopt;
        }
        t.kind = PortTarget::Kind::Socket;
        t.host = colon > 0 ? hostPort.left(colon) : hostPort;
        if (t.host.startsWith(u'[') && t.host.endsWith(u']')) t.host = t.host.mid(1, t.host.size() - 2);
        t.port = static_cast<quint16>(port);
        if (t.host.isEmpty()) {
            if (error) *error = QStringLiteral("bad socket address: ") + value;
            return std::nullopt;
        }
        return t;
    }
    if (value.startsWith(QLatin1String("cups:"), Qt::CaseInsensitive)) {
        t.kind = PortTarget::Kind::CupsQueue;
        t.path = value.mid(5).trimmed();
        if (t.path.isEmpty()) {
            if (error) *error = QStringLiteral("no queue named in ") + value;
            return std::nullopt;
        }
        return t;
    }
    if (value.isEmpty()) {
        if (error) *error = QStringLiteral("empty port mapping");
        return std::nullopt;
    }
    t.path = value;
    struct stat st {};
    const QByteArray p = QFile::encodeName(value);
    // A character device or a FIFO is written as a device; anything else
    // (an existing regular file or a new name) as a plain file.
    if (::stat(p.constData(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)))
        t.kind = PortTarget::Kind::Device;
    else if (value.startsWith(QLatin1String("/dev/")))
        t.kind = PortTarget::Kind::Device;
    else
        t.kind = PortTarget::Kind::File;
    return t;
}

} // namespace

// The result is the name parsePortWord gives back, not the word as typed. Characters at or above
// 0x80 are refused before toLatin1, which would otherwise turn them into other bytes.
std::optional<QString> normalisePortName(const QString& word) {
    // Port words are ASCII: anything else is no port.
    for (const QChar c : word)
        if (c.unicode() >= 0x80) return std::nullopt;
    const QByteArray ascii = word.toLatin1();
    const auto port = parsePortWord(std::string_view(ascii.constData(), static_cast<size_t>(ascii.size())));
    if (!port) return std::nullopt;
    return QString::fromStdString(port->name());
}

QdxError portBusyError(const QString& word, const QString& target) {
    return QdxError(ErrDeviceUnavailable, describeError(ErrDeviceUnavailable) + QStringLiteral(" (") + word +
                                              QStringLiteral(" is busy: another job holds ") + target + QLatin1Char(')'));
}

QdxError portWriteTimeoutError(const QString& word) {
    return QdxError(ErrDeviceIO, QStringLiteral("Device I/O error (") + word + QStringLiteral(": write timed out)"));
}

QdxError portLinkError(const QString& word, const QString& target) {
    return QdxError(ErrDeviceUnavailable, QStringLiteral("連接埠無法使用:") + word + QStringLiteral(" (") + target +
                                              QStringLiteral(" is a link that does not end at a device)"));
}

namespace {

// resolvePort, but a ports.ini that is there and cannot be read throws
// QdxError naming it: it maps no port, and the default device is only for
// a port that a readable or missing ports.ini does not name.
std::optional<PortTarget> resolveOrThrow(const QString& word, QString* error) {
    const auto name = normalisePortName(word);
    if (!name) {
        if (error) *error = QStringLiteral("not a port name: ") + word;
        return std::nullopt;
    }
    const QString ini = programFolder() + QStringLiteral("/ports.ini");
    // Both the bare name and the name with a trailing colon are looked up, e.g. "COM1" then
    // "COM1:". A read error throws out of here.
    auto mapped = readIniValueOrThrow(ini, QStringLiteral("PORTS"), *name);
    if (!mapped) mapped = readIniValueOrThrow(ini, QStringLiteral("PORTS"), *name + QLatin1Char(':'));
    if (mapped) return parseTarget(*mapped, error);
    PortTarget t;
    t.kind = PortTarget::Kind::Device;
    // The number after the first three characters, minus one, picks the device: COM3 gives
    // /dev/ttyS2, any other name N gives /dev/lp(N-1).
    const int n = name->mid(3).toInt();
    t.path = name->startsWith(QLatin1String("COM")) ? QStringLiteral("/dev/ttyS%1").arg(n - 1)
                                                    : QStringLiteral("/dev/lp%1").arg(n - 1);
    return t;
}

} // namespace

// The same lookup, with an unreadable ports.ini reported through *error as a plain failure instead
// of a throw.
std::optional<PortTarget> resolvePort(const QString& word, QString* error) {
    try {
        return resolveOrThrow(word, error);
    } catch (const QdxError& e) {
        if (error) *error = e.description();
        return std::nullopt;
    }
}

std::chrono::milliseconds portLockWait() {
    // Every wait needs a bound: while the settings cannot be read, the
    // default one, and the read that needed the settings files the record
    // (this one runs inside saves, log trims and locks).
    RunError unread;
    const std::optional<QString> setting =
        readSetting(QStringLiteral("QDX6"), QStringLiteral("PORT"), QStringLiteral("WaitSeconds"), QString(), &unread);
    if (!setting) return PortChannel::kDefaultLockWait;
    bool ok = false;
    const int seconds = setting->trimmed().toInt(&ok);
    // Only 0 to 3600 seconds is accepted. A non-number, a negative or anything over an hour falls
    // back to the default; " 30 " is trimmed to 30 seconds.
    if (!ok || seconds < 0 || seconds > 3600) return PortChannel::kDefaultLockWait;
    return std::chrono::seconds(seconds);
}

// Every other lock of the program (the edit locks of the settings and INI
// files, the folder lock of appends, program updates) waits as a port does.
namespace {
// The comma expression runs setLockWaitSource during this file's static initialisation, and the
// bool exists only to hold that call.
const bool lockWaitInstalled = (setLockWaitSource(&portLockWait), true);
} // namespace

// The wait is read once here, so later setting changes do not reach a channel already built.
PortChannel::PortChannel(QString word) : word_(std::move(word)), lockWait_(portLockWait()) {}

PortChannel::~PortChannel() { close(); }

bool PortChannel::open() {
    // Any earlier connection is closed and the error cleared first. The port is then resolved
    // afresh, so a ports.ini edit takes effect on the next open.
    close();
    clearError();
    QString why;
    std::optional<PortTarget> target;
    try {
        // resolveOrThrow is called rather than resolvePort, so an unreadable ports.ini fails with
        // its own QdxError rather than a bad-file-name one.
        target = resolveOrThrow(word_, &why);
    } catch (const QdxError& e) {
        return fail(e);
    }
    if (!target) return fail(QdxError(ErrBadFileName, describeError(ErrBadFileName) + QStringLiteral(" (") + why + QLatin1Char(')')));
    if (target->kind == PortTarget::Kind::Socket) return openSocket(*target);
    if (target->kind == PortTarget::Kind::CupsQueue)
        return fail(QdxError(ErrBadFileName, describeError(ErrBadFileName) + QStringLiteral(" (") + word_ +
                                                 QStringLiteral(" is the CUPS queue ") + target->path +
                                                 QStringLiteral(": open it as a raw job)")));
    const QByteArray p = QFile::encodeName(target->path);
    PortDevice::Options options;
    options.device = target->kind == PortTarget::Kind::Device;
    options.probeOnly = probeOnly_;
    options.keepFile = keepFile_;
    options.lockWait = lockWait_;
    int err = 0;
    // Busy and link-to-file get their own messages, and Failed falls through to errnoError with
    // the errno PortDevice reported.
    switch (port_.open(p.constData(), options, &err)) {
    case PortDevice::Open::Ok: return true;
    case PortDevice::Open::Busy: return fail(portBusyError(word_, target->path));
    case PortDevice::Open::LinkToFile: return fail(portLinkError(word_, target->path));
    case PortDevice::Open::Failed: break;
    }
    return fail(errnoError(err, target->path));
}

bool PortChannel::openSocket(const PortTarget& t) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    const QByteArray host = t.host.toUtf8();
    const QByteArray port = QByteArray::number(t.port);
    if (::getaddrinfo(host.constData(), port.constData(), &hints, &res) != 0 || !res)
        return fail(QdxError(ErrDeviceUnavailable, QStringLiteral("Device unavailable (cannot resolve ") + t.host + QLatin1Char(')')));
    // Addresses are tried in order and the last error seen is the one reported; ECONNREFUSED is
    // only the starting value.
    int lastErr = ECONNREFUSED;
    for (addrinfo* a = res; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) { lastErr = errno; continue; }
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) { port_.adoptSocket(fd); break; }
        // The socket is non-blocking, so connect returns EINPROGRESS and poll waits up to
        // kConnectTimeout for it to become writable. SO_ERROR then says whether the connect
        // succeeded.
        if (errno == EINPROGRESS) {
            pollfd pfd{fd, POLLOUT, 0};
            if (::poll(&pfd, 1, static_cast<int>(kConnectTimeout.count())) == 1) {
                int soErr = 0;
                socklen_t len = sizeof soErr;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soErr, &len);
                // On success the descriptor passes to port_ and the loop stops. Every descriptor
                // that failed is closed before the next address is tried.
                if (soErr == 0) { port_.adoptSocket(fd); break; }
                lastErr = soErr;
            } else {
                lastErr = ETIMEDOUT;
            }
        } else {
            lastErr = errno;
        }
        ::close(fd);
    }
    ::freeaddrinfo(res);
    if (!port_.isOpen()) return fail(errnoError(lastErr, QStringLiteral("socket://%1:%2").arg(t.host).arg(t.port)));
    return true;
}

bool PortChannel::write(QByteArrayView bytes) {
    if (!port_.isOpen()) return fail(QdxError(ErrBadFileName, QStringLiteral("Bad file name or number (") + word_ + QStringLiteral(" is not open)")));
    int err = 0;
    // The write waits at most writeTimeout_; a timeout has its own error, and other failures go
    // through errnoError.
    switch (port_.write(std::string_view(bytes.data(), static_cast<size_t>(bytes.size())), writeTimeout_, &err)) {
    case PortDevice::Write::Ok: return true;
    case PortDevice::Write::TimedOut: return fail(portWriteTimeoutError(word_));
    case PortDevice::Write::Failed: break;
    }
    return fail(errnoError(err, word_));
}

QByteArray PortChannel::read(qsizetype maxBytes, int timeoutMs) {
    if (!port_.isOpen() || maxBytes <= 0) return {};
    pollfd pfd{port_.fd(), POLLIN, 0};
    // A closed port, a non-positive maxBytes, no data within timeoutMs, a read error and end of
    // stream all return an empty array alike.
    if (::poll(&pfd, 1, timeoutMs) <= 0 || !(pfd.revents & POLLIN)) return {};
    QByteArray buf(maxBytes, Qt::Uninitialized);
    // There is a single read, so fewer than maxBytes may come back; the buffer is shrunk to what
    // arrived.
    const ssize_t n = ::read(port_.fd(), buf.data(), static_cast<size_t>(maxBytes));
    if (n <= 0) return {};
    buf.resize(n);
    return buf;
}

void PortChannel::close() { port_.close(); }

} // namespace qdx
