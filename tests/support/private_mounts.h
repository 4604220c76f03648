// A built program run in a mount namespace of its own, with files bound over
// paths of the machine (a capture file over /dev/ttyS0): what it writes
// there lands in the file and never reaches the real device. Mounting needs
// the right to (root in the test machines); where it is refused the test
// skips and says why.
#pragma once

#include "support/test_home.h"

#include <QList>
#include <QString>

namespace qdxtest {

struct BindMount {
    QString source;   // an existing file or folder
    QString target;   // the path it stands over inside the namespace
};

// Whether programs can be run with bind mounts of their own here;
// otherwise false with the reason in `whyNot`, for a GTEST_SKIP.
bool canMountPrivately(QString* whyNot = nullptr);

enum class RunAs { Self, OtherUser };

// runProgram (or runProgramAsOtherUser) with the binds in place for the
// program alone.
RunResult runProgramWithBinds(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                              const QList<BindMount>& binds, RunAs who = RunAs::Self, int timeoutMs = 60000);

} // namespace qdxtest
