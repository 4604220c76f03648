#include "support/test_channels.h"

#include "core/cp950.h"
#include "core/log.h"

#include <QFile>

namespace qdxtest {

using qdx::QdxError;

CaptureChannel::CaptureChannel(std::shared_ptr<ChannelRecord> record) : record_(std::move(record)) {
    if (record_->name.isEmpty()) record_->name = QStringLiteral("capture");
}

// A channel dropped while open is marked cancelled. A channel that was finished or closed first
// stays as it was.
CaptureChannel::~CaptureChannel() { CaptureChannel::close(); }

bool CaptureChannel::open() {
    // Each open clears the previous error, so a failure before it does not make finish report
    // false.
    clearError();
    ++record_->opens;
    record_->isOpen = true;
    return true;
}

bool CaptureChannel::write(QByteArrayView bytes) {
    // Counted before the open check, so failed calls are counted too.
    ++record_->writeCalls;
    // A write on a closed channel is refused and keeps no bytes.
    if (!record_->isOpen) return fail(QdxError(qdx::ErrBadFileName, QStringLiteral("Bad file name or number (not open)")));
    record_->bytes.append(bytes);
    record_->writes.append(bytes.toByteArray());
    return true;
}

bool CaptureChannel::finish() {
    if (!record_->isOpen) return fail(QdxError(qdx::ErrBadFileName, QStringLiteral("Bad file name or number (not open)")));
    record_->isOpen = false;
    record_->finished = true;
    // The channel is closed even when it then reports false because an error number is still set.
    return lastError().number == 0;
}

void CaptureChannel::close() {
    // Closing a closed channel does nothing, so the destructor after finish does not set
    // cancelled.
    if (!record_->isOpen) return;
    record_->isOpen = false;
    record_->cancelled = true;
}

FaultyChannel::FaultyChannel(int failAt, bool persistent, std::shared_ptr<ChannelRecord> record)
    : CaptureChannel(std::move(record)), failAt_(failAt), persistent_(persistent) {}

bool FaultyChannel::open() {
    // The open is counted, but the record stays closed, so a later write fails as not open.
    if (failAt_ == 0) {
        ++record_->opens;
        return fail(QdxError(qdx::ErrDeviceUnavailable, QStringLiteral("Device unavailable (faulty channel)")));
    }
    return CaptureChannel::open();
}

bool FaultyChannel::write(QByteArrayView bytes) {
    // n is this write's 1-based number. With failAt 3, writes 1 and 2 pass, write 3 fails, and
    // write 4 fails again only when persistent.
    const int n = record_->writeCalls + 1;
    // On a closed channel the write goes to CaptureChannel, which fails it as not open.
    if (record_->isOpen && (n == failAt_ || (persistent_ && n > failAt_))) {
        // The failed write is still counted, so the numbering goes on for the next call.
        ++record_->writeCalls;
        return fail(QdxError(qdx::ErrDeviceIO, QStringLiteral("Device I/O error (faulty channel, write %1)").arg(n)));
    }
    return CaptureChannel::write(bytes);
}

ScopedChannels::ScopedChannels(int failAt, bool persistent)
    : records_(std::make_shared<QList<std::shared_ptr<ChannelRecord>>>()), failAt_(failAt), persistent_(persistent) {
    // The factories capture this, and the destructor puts the previous ones back, so the scope
    // must outlive every channel request made while it is in place.
    oldPorts_ = qdx::setPortChannelFactory([this](const QString& port) { return make(port, QString()); });
    oldJobs_ = qdx::setJobChannelFactory([this](const QString& printer, const QString& job) { return make(printer, job); });
}

ScopedChannels::~ScopedChannels() {
    qdx::setPortChannelFactory(std::move(oldPorts_));
    qdx::setJobChannelFactory(std::move(oldJobs_));
}

std::unique_ptr<qdx::Channel> ScopedChannels::make(const QString& name, const QString& jobName) {
    auto record = std::make_shared<ChannelRecord>();
    record->name = name;
    record->jobName = jobName;
    records_->append(record);
    // Any negative failAt gives plain capture channels.
    if (failAt_ < 0) return std::make_unique<CaptureChannel>(record);
    return std::make_unique<FaultyChannel>(failAt_, persistent_, record);
}

ScopedLogFiles::ScopedLogFiles(const QString& folder) : folder_(folder) {
    qdx::LogFilePath = folder + QStringLiteral("/test.log");
    qdx::ErrFilePath = folder + QStringLiteral("/test.err");
}

ScopedLogFiles::~ScopedLogFiles() {
    // The paths are cleared, not set back to whatever they held before.
    qdx::LogFilePath.clear();
    qdx::ErrFilePath.clear();
}

namespace {

QString decodedFile(const QString& path) {
    QFile f(path);
    // A missing or unreadable file gives an empty string.
    return f.open(QIODevice::ReadOnly) ? qdx::fromCp950(f.readAll()) : QString();
}

} // namespace

QString ScopedLogFiles::errText() const { return decodedFile(folder_ + QStringLiteral("/test.err")); }
QString ScopedLogFiles::logText() const { return decodedFile(folder_ + QStringLiteral("/test.log")); }

namespace {

class RecordingHost : public qdx::UiHost {
public:
    explicit RecordingHost(std::shared_ptr<QStringList> boxes) : boxes_(std::move(boxes)) {}
    // The buttons argument is ignored, and every box is answered OK.
    int messageBox(const QString& text, int, const QString& caption) override {
        boxes_->append(caption + QStringLiteral(": ") + text);
        return qdx::vbOK;
    }

private:
    std::shared_ptr<QStringList> boxes_;
};

} // namespace

RecordingUi::RecordingUi() : boxes_(std::make_shared<QStringList>()) {
    // The host shares boxes_, so boxes() still reads what it recorded while qdx owns the host.
    qdx::setUiHost(std::make_unique<RecordingHost>(boxes_));
}

RecordingUi::~RecordingUi() { qdx::setUiHost(nullptr); }

} // namespace qdxtest
