// A small tmpfs that a test mounts and fills, to run a writer onto a full
// (or a read-only) disk. Mounting needs the right to (root in the test machines); where it
// is refused the test skips and says why.
#pragma once

#include <QByteArray>
#include <QString>

namespace qdxtest {

class SmallTmpfs {
public:
    enum class Mode { Writable, ReadOnly };
    // Mounts a tmpfs of `bytes` at `folder` (made when missing); a
    // read-only one refuses every write, root's too.
    SmallTmpfs(const QString& folder, qint64 bytes, Mode mode = Mode::Writable);
    ~SmallTmpfs();   // unmounted, with whatever it holds
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    // Why it is not mounted.
    const QString& whyNot() const { return why_; }
    const QString& folder() const { return folder_; }
    QString path(const QString& rel) const { return folder_ + QLatin1Char('/') + rel; }

    // Takes every free block with a file of its own; true once the file
    // system has said it is full.
    bool fill();
    // Gives the blocks of fill() back.
    void free();

private:
    QString folder_;
    bool mounted_ = false;
    QString why_;
};

// CR LF lines of exactly `size` bytes, for a file whose last block keeps
// (block size - size) bytes free: an append longer than that fits only in
// part on a full tmpfs.
QByteArray linesOfSize(qsizetype size);

} // namespace qdxtest
