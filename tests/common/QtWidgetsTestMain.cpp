// GoogleTest main for tests that need widgets; run with QT_QPA_PLATFORM=offscreen. Built with
// BORVANE_TEST_DATABASES it also prepares the test databases of the engine suite.
#include "platform/EventDispatcher.h"
#ifdef BORVANE_TEST_DATABASES
#include "tests/db/DbTestEnvironment.h"
#endif

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // Test discovery runs the binary without the test's environment.
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    UsePollEventDispatcher();  // as the server does
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
#ifdef BORVANE_TEST_DATABASES
    // Listing the tests needs no database.
    if (!::testing::GTEST_FLAG(list_tests))
        ::testing::AddGlobalTestEnvironment(new CDbTestEnvironment);
#endif
    return RUN_ALL_TESTS();
}
