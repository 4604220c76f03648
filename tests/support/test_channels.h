// Channels for tests: CaptureChannel keeps every byte it is given and what
// was done with it; FaultyChannel fails its open, or its Nth write (once, or
// from then on), so every error road can be walked. The scopes put such
// channels in place of the real ports and spooler jobs for one test, and
// RecordingUi keeps the message boxes shown.
#pragma once

#include "core/ui.h"
#include "devices/channel_factory.h"

#include <QList>

#include <memory>

namespace qdxtest {

// What happened to one channel; shared, so a test can look after the device
// routine has dropped the channel.
struct ChannelRecord {
    QString name;
    QString jobName;
    QByteArray bytes;          // everything written successfully
    QList<QByteArray> writes;  // one entry per successful write
    int opens = 0;
    int writeCalls = 0;
    bool isOpen = false;
    bool finished = false;     // ended with finish()
    bool cancelled = false;    // closed while open, without finish()
};

class CaptureChannel : public qdx::Channel {
public:
    explicit CaptureChannel(std::shared_ptr<ChannelRecord> record = std::make_shared<ChannelRecord>());
    ~CaptureChannel() override;
    bool open() override;
    bool write(QByteArrayView bytes) override;
    bool finish() override;
    void close() override;
    bool isOpen() const override { return record_->isOpen; }
    QString name() const override { return record_->name; }
    const std::shared_ptr<ChannelRecord>& record() const { return record_; }

protected:
    std::shared_ptr<ChannelRecord> record_;
};

class FaultyChannel : public CaptureChannel {
public:
    // failAt 0: open fails. failAt n > 0: the nth write fails, and every
    // later one too when `persistent`.
    FaultyChannel(int failAt, bool persistent, std::shared_ptr<ChannelRecord> record = std::make_shared<ChannelRecord>());
    bool open() override;
    bool write(QByteArrayView bytes) override;

private:
    int failAt_;
    bool persistent_;
};

// Makes one channel per request, keeping every record in `records`.
class ScopedChannels {
public:
    // failAt < 0: capture channels; otherwise faulty channels.
    explicit ScopedChannels(int failAt = -1, bool persistent = false);
    ~ScopedChannels();
    ScopedChannels(const ScopedChannels&) = delete;
    ScopedChannels& operator=(const ScopedChannels&) = delete;
    QList<std::shared_ptr<ChannelRecord>> records() const { return *records_; }
    std::shared_ptr<ChannelRecord> last() const { return records_->isEmpty() ? nullptr : records_->last(); }

private:
    std::unique_ptr<qdx::Channel> make(const QString& name, const QString& jobName);
    std::shared_ptr<QList<std::shared_ptr<ChannelRecord>>> records_;
    int failAt_;
    bool persistent_;
    qdx::PortChannelFactory oldPorts_;
    qdx::JobChannelFactory oldJobs_;
};

// Points the log and error files at files of their own for one test.
class ScopedLogFiles {
public:
    explicit ScopedLogFiles(const QString& folder);
    ~ScopedLogFiles();
    QString errText() const;   // the error file, decoded
    QString logText() const;

private:
    QString folder_;
};

// Keeps each message box ("caption: text") and answers OK; the headless
// host comes back when it goes.
class RecordingUi {
public:
    RecordingUi();
    ~RecordingUi();
    QStringList boxes() const { return *boxes_; }

private:
    std::shared_ptr<QStringList> boxes_;
};

} // namespace qdxtest
