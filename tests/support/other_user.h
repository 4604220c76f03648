// A second user of the machine for the tests where a file is another
// user's: a test that runs as root reads every file, so a till user who
// cannot read one is only seen by running the program as somebody else.
// The other user is "nobody" (its group "nogroup"); the programs run under
// it through setpriv with an argument vector.
#pragma once

#include "support/test_home.h"

#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace qdxtest {

// Whether programs can be run as the other user here: the tests run as
// root, setpriv is there and the other user can reach the built programs.
// Otherwise false with the reason in `whyNot`, for a GTEST_SKIP.
bool canRunAsOtherUser(QString* whyNot = nullptr);

uid_t otherUserId();
gid_t otherGroupId();

// Gives a folder and everything below it to the other user (a test home's
// root, so that its programs can write their folders); the test then makes
// the files that stay root's.
bool giveTreeToOtherUser(const QString& folder);

// Makes the file at `path` one the other user cannot read: the test's own
// (root's), mode 0600, in a tree given to the other user.
bool keepFromOtherUser(const QString& path);

// The words that run a program as the other user: setpriv and its
// options, to be followed by the program's path and arguments.
QStringList otherUserLauncher();

// A command (a program path and its arguments) as the other user runs it,
// for runners of their own (runWithPrivateMounts): the
// launcher's words, then the command.
QStringList otherUserCommand(const QStringList& command);

// runProgram as the other user: the same environment, input and time-out.
RunResult runProgramAsOtherUser(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                                const QByteArray& input = {}, int timeoutMs = 60000);

} // namespace qdxtest
