// Raw bytes as one CUPS job on a destination, passed to the printer
// unfiltered (the spooler's RAW data type). Steps pair like libcups':
// open creates the job and starts its document, write adds bytes, finish
// ends the document and checks the job was accepted (a job of no bytes is
// withdrawn and counts as done); close without finish cancels the job.
#pragma once

#include "platform/channel.h"

namespace qdx {

class CupsRawChannel : public Channel {
public:
    // `format` empty means raw; a PDF is sent with "application/pdf". The
    // destination is a queue name, or "ipp://host[:port]/printers/NAME" for
    // a queue of another print server.
    CupsRawChannel(QString destination, QString jobName, QString format = QString());
    ~CupsRawChannel() override;

    bool open() override;
    bool write(QByteArrayView bytes) override;
    bool finish() override;
    void close() override;
    bool isOpen() const override { return jobId_ > 0; }
    QString name() const override { return destination_; }
    int jobId() const { return jobId_; }

private:
    void release();
    QString destination_, jobName_, format_;
    struct State;
    State* state_ = nullptr;
    int jobId_ = 0;
};

// True when CUPS knows the destination and it is accepting jobs; the
// reason otherwise.
bool cupsDestinationUsable(const QString& destination, QString* why = nullptr);

} // namespace qdx
