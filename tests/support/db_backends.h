// One test suite run once per database: a suite of a BackendTest fixture
// (SchemaDbTest, LayoutTest, or one of its own) gets GetParam() == "SQLite",
// then "PostgreSQL", and the tests are named after it (".../SQLite").
//
//   class Lookups : public qdxtest::SchemaDbTest {};
//   TEST_P(Lookups, ...) { ... }
//   QDX_DB_BACKENDS(Lookups);
#pragma once

#include "support/test_database.h"

#include <QString>
#include <gtest/gtest.h>

#include <string>

namespace qdxtest {

class BackendTest : public ::testing::TestWithParam<QString> {};

// The name a backend gives its tests.
std::string backendTestName(const ::testing::TestParamInfo<QString>& info);

#define QDX_DB_BACKENDS(suite) \
    INSTANTIATE_TEST_SUITE_P(Backends, suite, ::testing::ValuesIn(qdxtest::backendNames()), qdxtest::backendTestName)

} // namespace qdxtest
