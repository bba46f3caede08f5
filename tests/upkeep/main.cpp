// The engine suite's main: the databases, and a QApplication for the status window and for
// the event loop a windowless run waits in.
#include "platform/EventDispatcher.h"
#include "tests/db/DbTestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    UsePollEventDispatcher();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new CDbTestEnvironment);
    return RUN_ALL_TESTS();
}
