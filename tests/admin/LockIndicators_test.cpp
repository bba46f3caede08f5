// The lock-key panes and what an X11 key event's modifier state tells of them.
#include "admin/LockIndicators.h"

#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {
constexpr std::uint32_t Shift = 0x01, Lock = 0x02, Mod2 = 0x10;
}

TEST(LockIndicators, X11StateTellsCapsAndNumLockButNotScrollLock)
{
    struct Case {
        LockKey which;
        std::uint32_t state;
        int key;
        bool press;
        std::optional<bool> expected;
    };
    const Case cases[] = {
        {LockKey::Caps, Lock, Qt::Key_A, true, true},
        {LockKey::Caps, Shift, Qt::Key_A, true, false},
        {LockKey::Caps, Lock | Mod2, Qt::Key_A, false, true},
        {LockKey::Num, Mod2, Qt::Key_5, true, true},
        {LockKey::Num, Lock, Qt::Key_5, true, false},
        // The lock key's own press carries the state from before it acted.
        {LockKey::Caps, 0, Qt::Key_CapsLock, true, true},
        {LockKey::Caps, Lock, Qt::Key_CapsLock, true, false},
        {LockKey::Caps, Lock, Qt::Key_CapsLock, false, std::nullopt},
        {LockKey::Num, Mod2, Qt::Key_NumLock, true, false},
        {LockKey::Num, 0, Qt::Key_NumLock, false, std::nullopt},
        // Another lock key's press says nothing new about this one.
        {LockKey::Caps, Lock, Qt::Key_NumLock, true, true},
        {LockKey::Scroll, 0xff, Qt::Key_A, true, std::nullopt},
        {LockKey::Scroll, 0, Qt::Key_ScrollLock, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "lock " << int(c.which) << " state " << c.state << " key " << c.key);
        EXPECT_EQ(LockStateFromX11(c.which, c.state, c.key, c.press), c.expected);
    }
}

TEST(LockIndicators, PanesStartBlankAndShowTheirNames)
{
    QStatusBar bar;
    CLockIndicators locks(bar);
    const std::pair<LockKey, const char*> panes[] = {
        {LockKey::Caps, "CAP"}, {LockKey::Num, "NUM"}, {LockKey::Scroll, "SCRL"}};
    for (const auto& [which, name] : panes) {
        QLabel* pane = locks.Pane(which);
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->text(), "");
        EXPECT_GE(pane->width(), pane->fontMetrics().horizontalAdvance(name)) << name;
        locks.Show(which, true);
        EXPECT_EQ(pane->text(), name);
        locks.Show(which, false);
        EXPECT_EQ(pane->text(), "");
    }
}

TEST(LockIndicators, KeysOnAPlatformThatTellsNothingLeaveThePanesBlank)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "X11 reports the lock state in key events";
    QStatusBar bar;
    CLockIndicators locks(bar);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // An event that claims Lock and Mod2 in its native state must not be believed here.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 0, 0, Lock | Mod2, "a");
    QCoreApplication::sendEvent(&bar, &press);
    EXPECT_EQ(locks.Pane(LockKey::Caps)->text(), "");
    EXPECT_EQ(locks.Pane(LockKey::Num)->text(), "");
}
