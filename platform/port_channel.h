// Ports named COM1..COM999 and LPT1..LPT9 (an optional ":" after the name).
// ports.ini in the program folder, section [PORTS], maps a name to a device
// path, a plain file (created or truncated on open) or socket://HOST:PORT.
// Without an entry COMn is /dev/ttyS(n-1) and LPTn is /dev/lp(n-1).
#pragma once

#include "platform/channel.h"

#include <chrono>
#include <optional>

namespace qdx {

// The normalised port name ("COM1", "LPT2") of a port word, or nothing when
// the word is not a port. Letters are compared in capitals.
std::optional<QString> normalisePortName(const QString& word);

struct PortTarget {
    enum class Kind { Device, File, Socket };
    Kind kind = Kind::Device;
    QString path;   // device or file path
    QString host;   // socket
    quint16 port = 0;
};

// Where a port name leads, from ports.ini or the default mapping. Nothing
// when the word is not a port or its ports.ini value is unusable.
std::optional<PortTarget> resolvePort(const QString& word, QString* error = nullptr);

class PortChannel : public Channel {
public:
    explicit PortChannel(QString word);
    ~PortChannel() override;

    bool open() override;
    bool write(QByteArrayView bytes) override;
    QByteArray read(qsizetype maxBytes, int timeoutMs) override;
    void close() override;
    bool isOpen() const override { return fd_ >= 0; }
    QString name() const override { return word_; }

    // A file standing in for the port is emptied when opened, unless this
    // is set (a readiness test must not lose the last job's bytes).
    void setKeepFileContents(bool keep) { keepFile_ = keep; }

    // How long one write may wait for a stalled device or peer.
    void setWriteTimeout(std::chrono::milliseconds t) { writeTimeout_ = t; }
    static constexpr std::chrono::milliseconds kDefaultWriteTimeout{10000};
    static constexpr std::chrono::milliseconds kConnectTimeout{5000};

private:
    bool openSocket(const PortTarget& t);
    QString word_;
    int fd_ = -1;
    bool isSocket_ = false;
    bool keepFile_ = false;
    std::chrono::milliseconds writeTimeout_ = kDefaultWriteTimeout;
};

} // namespace qdx
