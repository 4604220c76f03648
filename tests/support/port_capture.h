// A slip run on COM1 that writes no real port: the program runs in a
// private mount namespace of its own, in which a capture file stands at
// /dev/ttyS0 (COM1 without a ports.ini entry). Mounting needs the right to
// (root in the test machines); where it is refused the test skips and says
// why.
#pragma once

#include "support/private_mounts.h"
#include "support/test_home.h"

#include <QString>
#include <QStringList>

namespace qdxtest {

inline constexpr char kCapturedPortDevice[] = "/dev/ttyS0";

// Whether a program can be run with a captured port here; otherwise false
// with the reason in `whyNot`, for a GTEST_SKIP.
bool canCapturePort(QString* whyNot = nullptr);

// Runs one of the built programs as runProgram does (environment, time-out),
// with `capture` (an existing file the program's user may write) at
// /dev/ttyS0; as the other user of other_user.h when asked.
RunResult runWithCapturedPort(const QString& capture, RunAs who, const QString& program, const QStringList& args,
                              const QProcessEnvironment& env, int timeoutMs = 60000);

} // namespace qdxtest
