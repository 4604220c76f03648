// Another station writing: the database's own command-line client (sqlite3,
// psql) in a process of its own opens a transaction, runs one write and
// holds it until the test lets it go, so a call of ours meets a writer that
// is really there (on SQLite the file's write lock, on PostgreSQL the row
// locks of the write).
#pragma once

#include "support/test_database.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace qdxtest {

class HeldWrite {
public:
    // Starts the client and waits until its write holds; held() says
    // whether it does.
    HeldWrite(const TestDatabase& db, const QString& writeSql);
    ~HeldWrite();
    HeldWrite(const HeldWrite&) = delete;
    HeldWrite& operator=(const HeldWrite&) = delete;

    bool held() const { return held_; }
    // What the client said when it did not come to hold.
    QString whyNot() const { return why_; }
    // Commits and waits for the client to end; true when it did.
    bool release();

private:
    QProcess client_;
    bool held_ = false;
    QString why_;
};

// Runs `script` through one `qdxcall -` (the other station) while `writeSql`
// holds its write: the call must still be waiting when the writer lets go
// after `holdMs`, and end afterwards. Gives what it printed.
QByteArray callWhileAnotherStationWrites(const TestDatabase& db, const QProcessEnvironment& env, const QString& writeSql,
                                         const QByteArray& script, int holdMs = 2000);

} // namespace qdxtest
