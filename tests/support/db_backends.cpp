/*
 * Names each parameterised test after its backend string, such as SQLite.
 */
#include "support/db_backends.h"

namespace qdxtest {

std::string backendTestName(const ::testing::TestParamInfo<QString>& info) { return info.param.toStdString(); }

} // namespace qdxtest
