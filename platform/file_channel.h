// A channel to a file a caller names by its path (a check written to a file
// instead of a port). The file is created 0644 when new and emptied when
// opened, so old bytes never follow the new ones; a file with other names
// (hard links) is replaced by a new file instead, so they keep their bytes.
// A symbolic link is not followed, and only a regular file or a character
// device (a printer device node) is written. A regular file is held by one
// job from open to close, as a port's file is: another job on it (a file
// path or a port mapped to the same file) waits for it, so two checks
// written at once never mix their bytes.
#pragma once

#include "core/lean/port_device.h"
#include "platform/channel.h"

namespace qdx {

class FileChannel : public Channel {
public:
    explicit FileChannel(QString path);
    ~FileChannel() override;

    bool open() override;
    bool write(QByteArrayView bytes) override;
    void close() override;
    bool isOpen() const override { return file_.isOpen() || device_ >= 0; }
    QString name() const override { return path_; }

private:
    QString path_;
    PortDevice file_;   // a regular file
    int device_ = -1;   // a character device
};

} // namespace qdx
