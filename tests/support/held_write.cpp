/*
 * Starts the database's own command-line client as a second writer and feeds it a script that
 * opens a transaction, runs the given write and then prints a marker; seeing the marker on
 * standard output is taken as proof that the write holds its locks. release() commits through the
 * still-open standard input and waits for the client to end, and the destructor kills the client
 * when that does not end cleanly. callWhileAnotherStationWrites holds such a write, runs qdxcall
 * against it, requires the call to be still running after holdMs, then lets the writer go and
 * collects what the call printed.
 */
#include "support/held_write.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace qdxtest {

namespace {

QString env(const char* name) { return qEnvironmentVariable(name); }

} // namespace

HeldWrite::HeldWrite(const TestDatabase& db, const QString& writeSql) {
    QByteArray script;
    if (db.isPostgres()) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("PGPASSWORD"), db.password());
        client_.setProcessEnvironment(e);
        client_.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                                               QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"),
                                               env("QDX_TEST_PG_HOST"), QStringLiteral("-p"), env("QDX_TEST_PG_PORT"),
                                               QStringLiteral("-U"), env("QDX_TEST_PG_USER"), QStringLiteral("-d"), env("QDX_TEST_PG_DB")});
        // BEGIN leaves the transaction open after the write, so its row locks stay held until
        // release() sends COMMIT; search_path points the write at the test's own schema.
        script = "SET search_path TO \"" + db.schema().toUtf8() + "\";\nBEGIN;\n";
    } else {
        // Takes the file path out of the connection string: "Data Source=a.db;" gives a.db, and a
        // string that does not match gives an empty argument.
        static const QRegularExpression file(QStringLiteral("Data Source=([^;]+);"));
        client_.start(QStringLiteral("sqlite3"), {file.match(db.connStringWithoutPassword()).captured(1)});
        // BEGIN IMMEDIATE takes SQLite's write lock at once, not at the first write, so the file
        // is locked from here until COMMIT.
        script = "BEGIN IMMEDIATE;\n";
    }
    if (!client_.waitForStarted(10000)) {
        why_ = QStringLiteral("the database client did not start: ") + client_.errorString();
        return;
    }
    // With psql, ON_ERROR_STOP ends the script at a failing write, so the marker is printed only
    // after the write went through.
    client_.write(script + writeSql.toUtf8() + ";\nSELECT 'held';\n");
    QByteArray said;
    // Reads until the marker shows, the client exits, or ten seconds pass with no output.
    while (!said.contains("held") && client_.state() == QProcess::Running && client_.waitForReadyRead(10000))
        said += client_.readAllStandardOutput();
    held_ = said.contains("held");
    if (!held_) why_ = QString::fromUtf8(said + client_.readAllStandardError());
}

bool HeldWrite::release() {
    if (client_.state() != QProcess::Running) return false;
    held_ = false;
    client_.write("COMMIT;\n");
    // Closing standard input ends the client's script after COMMIT; without it the client keeps
    // waiting and waitForFinished times out.
    client_.closeWriteChannel();
    return client_.waitForFinished(10000) && client_.exitStatus() == QProcess::NormalExit && client_.exitCode() == 0;
}

HeldWrite::~HeldWrite() {
    // When the commit or the exit fails, the client is killed so its transaction cannot outlive
    // the test.
    if (client_.state() == QProcess::Running && !release()) {
        client_.kill();
        client_.waitForFinished();
    }
}

QByteArray callWhileAnotherStationWrites(const TestDatabase& db, const QProcessEnvironment& env, const QString& writeSql,
                                         const QByteArray& script, int holdMs) {
    HeldWrite writer(db, writeSql);
    EXPECT_TRUE(writer.held()) << qPrintable(writer.whyNot());
    // Without a held writer the call would meet nothing to wait for, so nothing after this would
    // show anything.
    if (!writer.held()) return {};
    QProcess station;
    station.setProcessEnvironment(env);
    station.start(QStringLiteral(QDX_BIN_DIR "/qdxcall"), {QStringLiteral("-")});
    EXPECT_TRUE(station.waitForStarted(10000));
    station.write(script);
    station.closeWriteChannel();
    // A call that does not wait for the other writer ends here, refused.
    EXPECT_FALSE(station.waitForFinished(holdMs)) << "ended while the other station still wrote: "
                                                  << station.readAllStandardOutput().constData()
                                                  << station.readAllStandardError().constData();
    // After the writer lets go, the call gets a minute to end, and its error output must not
    // report a lock.
    EXPECT_TRUE(writer.release());
    EXPECT_TRUE(station.waitForFinished(60000));
    EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
    const QByteArray err = station.readAllStandardError();
    EXPECT_FALSE(err.contains("locked")) << err.constData();
    return station.readAllStandardOutput();
}

} // namespace qdxtest
