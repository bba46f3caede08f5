// The splash window: its size and place, and the ways it goes.
#include "admin/SplashWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace {
// Another window of the program, where presses land.
struct Elsewhere {
    QLineEdit edit;
    Elsewhere()
    {
        edit.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&edit));
    }
};

bool Gone(const QPointer<CSplashWindow>& splash)
{
    return QTest::qWaitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return splash.isNull();
        },
        2000);
}
}  // namespace

TEST(SplashWindow, IsCentredAtItsSize)
{
    QPointer<CSplashWindow> splash = new CSplashWindow;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(splash.data()));
    EXPECT_EQ(splash->size(), QSize(470, 275));
    EXPECT_TRUE(splash->isVisible());
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    EXPECT_LE((splash->geometry().center() - centre).manhattanLength(), 2);
    // The picture is drawn, not left blank.
    const QImage picture = splash->grab().toImage();
    EXPECT_NE(picture.pixelColor(10, 10), picture.pixelColor(235, 100));
    splash->close();
    EXPECT_TRUE(Gone(splash));
}

TEST(SplashWindow, FirstPressAnywhereClosesIt)
{
    const std::pair<const char*, std::function<void(QWidget&)>> presses[] = {
        {"key", [](QWidget& w) { QTest::keyClick(&w, Qt::Key_A); }},
        {"mouse", [](QWidget& w) { QTest::mouseClick(&w, Qt::LeftButton); }},
        {"right mouse", [](QWidget& w) { QTest::mousePress(&w, Qt::RightButton); }},
    };
    for (const auto& [name, press] : presses) {
        SCOPED_TRACE(name);
        Elsewhere other;
        QWidget repaint;
        QPointer<CSplashWindow> splash = new CSplashWindow(&repaint);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(splash.data()));
        QTest::qWait(50);
        ASSERT_FALSE(splash.isNull()) << "closed before any press";
        press(other.edit);
        EXPECT_TRUE(Gone(splash));
    }
}

TEST(SplashWindow, ClosesWhenItsTimeIsUp)
{
    QPointer<CSplashWindow> splash = new CSplashWindow(nullptr, 300ms);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(splash.data()));
    EXPECT_FALSE(splash.isNull());
    EXPECT_TRUE(Gone(splash));
}

TEST(SplashWindow, DefaultTimeIsFiveSeconds)
{
    QPointer<CSplashWindow> splash = new CSplashWindow;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(splash.data()));
    QTest::qWait(4500);
    EXPECT_FALSE(splash.isNull()) << "gone before five seconds";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return splash.isNull();
        },
        1500));
}
