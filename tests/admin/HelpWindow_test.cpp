// The help topics window: one at a time, with its topics, gone when closed.
#include "admin/HelpWindow.h"

#include <QApplication>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

TEST(HelpWindow, OneWindowWithTheTopicsUntilClosed)
{
    QWidget frame;
    // The window is looked up through a function without arguments, so this holds if nothing run
    // earlier in the process has left one open.
    ASSERT_EQ(HelpTopicsWindow(), nullptr);
    ShowHelpTopics(&frame);
    QWidget* help = HelpTopicsWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    auto* text = help->findChild<QTextBrowser*>();
    ASSERT_NE(text, nullptr);
    for (const char* topic : {"Help Topics", "System", "Reports", "Add", "Directories", "Adding, moving and linking",
                              "Add Shared Directory", "Create a link?", "Users and groups", "Window"})
        EXPECT_TRUE(text->toPlainText().contains(topic)) << topic;

    ShowHelpTopics(&frame);
    EXPECT_EQ(HelpTopicsWindow(), help) << "a second call brings the same window forward";

    help->close();
    // close() leaves the deletion to a posted event, and no event loop runs here to deliver it, so
    // it is sent by hand before the window can be expected gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(HelpTopicsWindow(), nullptr);
    ShowHelpTopics(&frame);
    EXPECT_NE(HelpTopicsWindow(), nullptr);
}
