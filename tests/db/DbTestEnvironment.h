#pragma once
// The databases every engine test runs on: a SQLite file and a throwaway PostgreSQL server,
// both reached by DSN through unixODBC with driver entries of our own. The environment is
// set up once per test binary; each test opens the process database afresh on empty tables.

#include "db/Dialect.h"

#include <gtest/gtest.h>

#include <string>

class CDbTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

    static CDbTestEnvironment& Get();
    // "DSN=...;UID=...;PWD=..." of an engine's test database.
    std::string ConnectString(Engine engine) const;
    std::string Password(Engine engine) const;
    const std::string& Directory() const { return m_dir; }

private:
    void Start();

    std::string m_dir;
    std::string m_pgDir;
    std::string m_pgPort;
};

const char* EngineName(Engine engine);

// Empties the tables of an engine's test database; the fixed rows of Site Commands and
// Action List stay. The process database must be closed.
void EmptyTestDatabase(Engine engine);

// Opens the process database and the shared records on `engine`, on empty tables (the fixed
// rows of Site Commands and Action List stay); closes them again at the end of the test.
class EngineTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override;
    void TearDown() override;
    Engine engine() const { return GetParam(); }
};

// Case names for INSTANTIATE_TEST_SUITE_P.
std::string EngineCaseName(const ::testing::TestParamInfo<Engine>& info);

#define INSTANTIATE_ON_BOTH_ENGINES(Suite)                                                                             \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), EngineCaseName)
