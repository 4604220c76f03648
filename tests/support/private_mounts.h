// One run of a program in a mount namespace of its own, where the test's
// files stand in place of others (a capture file at /dev/ttyS0): a program
// that goes wrong writes into the test's file, never into a real port.
// Mounting needs root (CAP_SYS_ADMIN); where it is refused the run says why,
// for a GTEST_SKIP.
#pragma once

#include "support/test_home.h"

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace qdxtest {

struct BindMount {
    QString source;   // the test's file
    QString target;   // the path it is shown at (which must exist)
};

// Runs `command` (a program path and its arguments) with `binds` in place;
// the exit code is -1 when it did not end within `timeoutMs` (it is killed
// then). When the namespace cannot be made nothing runs: false, with the
// reason in `whyNot`.
bool runWithPrivateMounts(const QStringList& command, const QProcessEnvironment& env, const QList<BindMount>& binds,
                          int timeoutMs, RunResult* result, QString* whyNot);

// Whether programs can be run with bind mounts of their own here;
// otherwise false with the reason in `whyNot`, for a GTEST_SKIP.
bool canMountPrivately(QString* whyNot = nullptr);

enum class RunAs { Self, OtherUser };

// runProgram (or runProgramAsOtherUser) with the binds in place for the
// program alone; exit code -1 when it did not end in time or the namespace
// could not be made.
RunResult runProgramWithBinds(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                              const QList<BindMount>& binds, RunAs who = RunAs::Self, int timeoutMs = 60000);

} // namespace qdxtest
