// A plain file taking printer bytes, named by its path (a job written to a
// file instead of a port). The file is created when missing and emptied
// when opened, so a shorter job never leaves the bytes of a longer one
// behind it.
#pragma once

#include "platform/channel.h"

namespace qdx {

class FileChannel : public Channel {
public:
    explicit FileChannel(QString path);
    ~FileChannel() override;

    bool open() override;
    bool write(QByteArrayView bytes) override;
    void close() override;
    bool isOpen() const override { return fd_ >= 0; }
    QString name() const override { return path_; }

private:
    QString path_;
    int fd_ = -1;
};

} // namespace qdx
