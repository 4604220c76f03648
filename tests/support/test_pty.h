// A pseudo-terminal standing in for a serial receipt printer. The test keeps
// the slave side open too, so the terminal lives on between the jobs of the
// programs it runs.
#pragma once

#include <QByteArray>
#include <QString>

namespace qdxtest {

struct TestPty {
    struct Options {
        bool nonBlockingMaster = false;   // drain() reads what is there and returns
        bool outputProcessing = false;    // OPOST|ONLCR left on: the programs must switch it off
    };
    TestPty() : TestPty(Options{}) {}
    explicit TestPty(Options options);
    ~TestPty();
    TestPty(const TestPty&) = delete;
    TestPty& operator=(const TestPty&) = delete;

    bool ok() const { return keep >= 0; }
    // What the programs wrote so far (with a non-blocking master).
    QByteArray drain() const;

    int master = -1, keep = -1;
    QString slave;
};

} // namespace qdxtest
