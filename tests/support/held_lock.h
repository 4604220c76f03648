// Another program holding a file's lock and not going on: `flock -x PATH
// sleep 200` in a process of its own (flock creates PATH when missing), as
// a program stopped while it holds the lock, or one run by hand, would.
#pragma once

#include <QProcess>
#include <QString>

namespace qdxtest {

class HeldLock {
public:
    // Starts the holder and waits until /proc/locks shows its lock on PATH
    // (a file or a folder); held() says whether it does.
    explicit HeldLock(const QString& path);
    ~HeldLock() { release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    bool held() const { return held_; }
    // Kills the holder (flock and the sleep it runs), and with it the lock.
    void release();

private:
    QProcess holder_;
    bool held_ = false;
};

} // namespace qdxtest
