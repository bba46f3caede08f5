/*
 * Runs all tests with one CDbTestEnvironment, which GoogleTest owns and deletes.
 */
#include "tests/db/DbTestEnvironment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new CDbTestEnvironment);
    return RUN_ALL_TESTS();
}
