// One state of the database for a reader that runs several queries (the
// back-ups and transfer files): every query between the start and the end
// sees the same committed rows, whatever other stations or a restore write
// meanwhile. SQLite reads one snapshot of its WAL; PostgreSQL runs the
// queries in one REPEATABLE READ, READ ONLY transaction. Inside a
// transaction the caller already holds, nothing is started or ended: the
// reader then sees what that transaction sees, its own changes included.
//
// A failed statement spoils a PostgreSQL transaction for every later one, so
// a reader that goes on after a failure runs each step between beginStep()
// and endStep(), and calls undoStep() after a failure inside it.
#pragma once

namespace qdx {

class DbConnection;

class ReadSnapshot {
public:
    explicit ReadSnapshot(DbConnection& conn);
    ~ReadSnapshot();   // ends the transaction it began, never raises
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

    void beginStep();
    void undoStep();
    void endStep();

private:
    bool run(const char* sql);

    DbConnection& conn_;
    bool began_ = false;     // the transaction is this reader's own
    bool steps_ = false;     // steps are savepoints (PostgreSQL)
    bool inStep_ = false;
};

} // namespace qdx
