// GoogleTest main for tests that need Qt's event machinery (threads, socket notifiers).
#include "platform/EventDispatcher.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    UsePollEventDispatcher();  // as the server does
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
