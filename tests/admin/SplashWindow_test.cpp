// The splash window: its size and place, and the ways it goes.
#include "admin/SplashWindow.h"
#include "tests/admin/support/Xvfb.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace std::chrono_literals;

namespace {
// Another window of the program, where presses land.
struct Elsewhere {
    // Presses are delivered to this field and not to the splash, so a splash that closes must be
    // watching input for the whole application.
    QLineEdit edit;
    // EXPECT is used because a fatal ASSERT returns from the function, which GoogleTest does not
    // allow in a constructor.
    Elsewhere()
    {
        edit.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&edit));
    }
};

// Waits up to 2 s for the splash to be destroyed, not just hidden: a QPointer turns null when its
// object is deleted.
bool Gone(const QPointer<CSplashWindow>& splash)
{
    return QTest::qWaitFor(
        [&] {
            // The tests run outside exec(), where deleteLater requests are not carried out by
            // plain event processing, so they are flushed before each look at the pointer.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return splash.isNull();
        },
        2000);
}
}  // namespace

TEST(SplashWindow, IsCentredAtItsSize)
{
    // Nothing here calls show() or delete: the splash shows itself and deletes itself once closed,
    // hence the QPointer instead of an owning pointer.
    QPointer<CSplashWindow> splash = new CSplashWindow;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(splash.data()));
    EXPECT_EQ(splash->size(), QSize(470, 275));
    EXPECT_TRUE(splash->isVisible());
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    // Integer centres are rounded, so each axis may be off by one pixel, 2 in all.
    EXPECT_LE((splash->geometry().center() - centre).manhattanLength(), 2);
    // The picture is drawn, not left blank.
    const QImage picture = splash->grab().toImage();
    EXPECT_NE(picture.pixelColor(10, 10), picture.pixelColor(235, 100));
    splash->close();
    EXPECT_TRUE(Gone(splash));
}

TEST(SplashWindow, FirstPressAnywhereClosesIt)
{
    // The right button is pressed and never released, so the press alone has to be enough.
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
        // Lets events left over from showing the windows run first; a splash closed by one of
        // those is caught by the next line and not credited to the press.
        QTest::qWait(50);
        ASSERT_FALSE(splash.isNull()) << "closed before any press";
        press(other.edit);
        EXPECT_TRUE(Gone(splash));
    }
}

TEST(SplashWindow, ClosesWhenItsTimeIsUp)
{
    // Gone waits 2 s, less than the default five seconds, so a splash that ignored the 300 ms
    // would fail here.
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
    // With the 4.5 s already waited, this bounds the end at about 6 s after the splash appeared.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return splash.isNull();
        },
        1500));
}

// Run under X11 with no window manager, the test checks the stacking itself; anywhere else it
// starts a private X server and runs itself again there.
TEST(SplashWindow, StaysAboveTheMainWindowWithoutAWindowManager)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        const std::optional<int> status = RunCurrentTestUnderX11("splash-on-x11", 30);
        if (!status)
            GTEST_SKIP() << "no Xvfb to start";
        EXPECT_EQ(*status, 0) << "the run under X11 failed";
        return;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    auto query = X11Function<int (*)(void*, unsigned long, unsigned long*, unsigned long*, unsigned long**, unsigned*)>(
        "XQueryTree");
    auto release = X11Function<int (*)(void*)>("XFree");
    auto root = X11Function<unsigned long (*)(void*)>("XDefaultRootWindow");
    auto sync = X11Function<int (*)(void*, int)>("XSync");
    ASSERT_TRUE(x11 && query && release && root && sync);

    QPointer<CSplashWindow> splash = new CSplashWindow(nullptr, std::chrono::seconds(20));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(splash.data()));
    QWidget main;  // shown after the splash, as the main window is
    main.resize(800, 560);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QTest::qWait(200);
    sync(x11->display(), 0);
    // The root's children, bottom to top.
    unsigned long rootOut = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(query(x11->display(), root(x11->display()), &rootOut, &parent, &children, &count));
    const std::vector<unsigned long> stack(children, children + count);
    release(children);
    const auto at = [&](const QWidget* w) {
        return std::find(stack.begin(), stack.end(), static_cast<unsigned long>(w->winId())) - stack.begin();
    };
    if (at(&main) == static_cast<long>(stack.size()))
        GTEST_SKIP() << "a window manager has framed the windows";
    EXPECT_GT(at(splash), at(&main)) << "the splash is below the main window";
    splash->close();
}
