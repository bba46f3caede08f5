// Widgets on the offscreen platform, and the test databases of the engine suite.
#include "platform/EventDispatcher.h"
#include "tests/db/DbTestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    UsePollEventDispatcher();  // as the server does
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no database.
    if (!::testing::GTEST_FLAG(list_tests))
        ::testing::AddGlobalTestEnvironment(new CDbTestEnvironment);
    return RUN_ALL_TESTS();
}
