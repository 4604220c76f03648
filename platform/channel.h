// A channel carries raw printer bytes to one destination (a port, a file, a
// socket, a spooler job). It takes bytes only: text reaches it as
// Cp950Bytes, never as QString. Every open has its close; the destructor
// closes what is still open.
#pragma once

#include "core/cp950.h"
#include "core/run_error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace qdx {

class Channel {
public:
    virtual ~Channel() = default;
    Channel() = default;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // False with lastError() set when the destination cannot be reached.
    virtual bool open() = 0;
    // Writes all bytes or fails with lastError() set.
    virtual bool write(QByteArrayView bytes) = 0;
    bool write(const Cp950Bytes& bytes) { return write(bytes.view()); }
    // Bytes the device sent back, when it can; empty by default.
    virtual QByteArray read(qsizetype maxBytes, int timeoutMs) { (void)maxBytes; (void)timeoutMs; return {}; }
    // Ends the output and says whether the destination took all of it (a
    // spooler job accepted, a device flushed). Closes in every case.
    virtual bool finish() { close(); return lastError().number == 0; }
    // Drops what was sent when it still can (a spooler job is cancelled),
    // and closes.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // A name for error records and logs (the port word or printer name).
    virtual QString name() const = 0;

    const RunError& lastError() const { return error_; }
    // The last error raised, for a writer inside an error trap.
    [[noreturn]] void throwLastError() const { throw QdxError(error_.number, error_.description); }

protected:
    bool fail(const QdxError& e) { error_ = e.error(); return false; }
    void clearError() { error_ = RunError{}; }
    RunError error_;
};

// One whole job on a channel not yet open: opens it, runs `write` and
// finishes it, so that what was written reaches the destination (a spooler
// job prints; a close alone would cancel it). A failed open or finish raises
// the channel's error. When `write` raises, the channel is closed before the
// error goes on: a spooler job is cancelled, so half a job never prints.
template <typename Write>
auto writeWholeJob(Channel& channel, Write&& write) -> decltype(write()) {
    if (!channel.open()) channel.throwLastError();
    try {
        auto result = write();
        if (!channel.finish()) channel.throwLastError();
        return result;
    } catch (...) {
        channel.close();
        throw;
    }
}

} // namespace qdx
