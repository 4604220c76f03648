// Golden files of the back-up tests: tests/golden/backups/NAME holds the
// exact bytes a writer must produce. QDX_UPDATE_GOLDEN=1 rewrites them from
// the run instead of comparing (review the diff like code).
#pragma once

#include "support/golden.h"

namespace qdxtest {

inline ::testing::AssertionResult matchesGolden(const QString& name, const QByteArray& actual) {
    return matchesGoldenRaw(QStringLiteral("backups"), name, actual);
}

} // namespace qdxtest
