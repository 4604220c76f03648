// Ports named COM1..COM999 and LPT1..LPT9 (an optional ":" after the name).
// ports.ini in the program folder, section [PORTS], maps a name to a device
// path, a plain file (created or truncated on open), socket://HOST:PORT or
// cups:QUEUE (a printer on USB behind a raw CUPS queue; such a port is
// reached through makePortChannel, which sends its bytes as one raw job).
// Without an entry COMn is /dev/ttyS(n-1) and LPTn is /dev/lp(n-1).
//
// A job holds its port alone from open to close: an advisory lock (flock)
// on the device or on the file standing in for it, and on a terminal also
// exclusive use (TIOCEXCL). Another job waits for the port up to
// portLockWait() and then fails as if the port could not be opened.
#pragma once

#include "core/lean/port_device.h"
#include "platform/channel.h"

#include <chrono>
#include <optional>

namespace qdx {

// The normalised port name ("COM1", "LPT2") of a port word, or nothing when
// the word is not a port. Letters are compared in capitals.
std::optional<QString> normalisePortName(const QString& word);

struct PortTarget {
    enum class Kind { Device, File, Socket, CupsQueue };
    Kind kind = Kind::Device;
    QString path;   // device or file path; the queue name of a CUPS queue
    QString host;   // socket
    quint16 port = 0;
};

// Where a port name leads, from ports.ini or the default mapping. Nothing
// when the word is not a port, its ports.ini value is unusable, or ports.ini
// is there but cannot be read (the default mapping is only for a port that
// a readable or missing ports.ini does not name).
std::optional<PortTarget> resolvePort(const QString& word, QString* error = nullptr);

// The failure of a port another job held past the wait, and of a write
// the device did not take in time (`word` as the caller named the port).
QdxError portBusyError(const QString& word, const QString& target);
QdxError portWriteTimeoutError(const QString& word);
// A port mapped to a symbolic link that does not end at a device: it is not
// written through ("連接埠無法使用:" and the port).
QdxError portLinkError(const QString& word, const QString& target);

// The wait for a held port: per-user setting [PORT] WaitSeconds of QDX6
// (whole seconds, 0 to 3600), 30 seconds when missing or not a number.
std::chrono::milliseconds portLockWait();

class PortChannel : public Channel {
public:
    explicit PortChannel(QString word);
    ~PortChannel() override;

    bool open() override;
    bool write(QByteArrayView bytes) override;
    QByteArray read(qsizetype maxBytes, int timeoutMs) override;
    void close() override;
    bool isOpen() const override { return port_.isOpen(); }
    QString name() const override { return word_; }

    // A file standing in for the port is emptied when opened, unless this
    // is set (a readiness test must not lose the last job's bytes).
    void setKeepFileContents(bool keep) { keepFile_ = keep; }

    // Only asks whether the port can be opened: takes no lock, waits for no
    // job and changes nothing on the device.
    void setProbeOnly(bool probe) { probeOnly_ = probe; }
    // How long open() waits for a port another job holds.
    void setLockWait(std::chrono::milliseconds t) { lockWait_ = t; }
    static constexpr std::chrono::milliseconds kDefaultLockWait = qdx::kDefaultLockWait;
    static constexpr std::chrono::milliseconds kLockPoll = PortDevice::kLockPoll;

    // How long one write may wait for a stalled device or peer.
    void setWriteTimeout(std::chrono::milliseconds t) { writeTimeout_ = t; }
    static constexpr std::chrono::milliseconds kDefaultWriteTimeout{10000};
    static constexpr std::chrono::milliseconds kConnectTimeout{5000};

private:
    bool openSocket(const PortTarget& t);
    QString word_;
    PortDevice port_;
    bool keepFile_ = false;
    bool probeOnly_ = false;
    std::chrono::milliseconds lockWait_;
    std::chrono::milliseconds writeTimeout_ = kDefaultWriteTimeout;
};

} // namespace qdx
