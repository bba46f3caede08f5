// The lock-key panes: what an X11 key event's modifier state tells of them, which panes
// a platform gets, how they follow the states read, and the indicators of a real X server.
#include "admin/LockIndicators.h"

#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/admin/support/Xvfb.h"

#include <map>
#include <memory>
#include <string>

namespace {
// Modifier bits of an X11 key event. Lock stands for Caps Lock and Mod2, by common custom, for Num
// Lock; Scroll Lock has no bit among them.
constexpr std::uint32_t Shift = 0x01, Lock = 0x02, Mod2 = 0x10;

// States as a test sets them; a key missing from the map is one the platform cannot tell.
class CScriptedLocks : public ILockState {
public:
    // The map is shared, so a test can change a state after the reader has been moved into the
    // indicators.
    explicit CScriptedLocks(std::shared_ptr<std::map<LockKey, bool>> states) : m_states(std::move(states)) {}
    // No value and false differ: a key without a value gets no pane, while a lock that is off gets
    // a blank one.
    std::optional<bool> State(LockKey which) override
    {
        auto it = m_states->find(which);
        return it == m_states->end() ? std::nullopt : std::optional<bool>(it->second);
    }

private:
    std::shared_ptr<std::map<LockKey, bool>> m_states;
};

// Listed in their order from left to right, which the position check relies on.
const std::pair<LockKey, const char*> kPanes[] = {
    {LockKey::Caps, "CAP"}, {LockKey::Num, "NUM"}, {LockKey::Scroll, "SCRL"}};
}  // namespace

TEST(LockIndicators, X11StateTellsCapsAndNumLockButNotScrollLock)
{
    struct Case {
        LockKey which;
        std::uint32_t state;
        int key;
        bool press;
        std::optional<bool> expected;
    };
    // expected has three outcomes; nullopt means the event tells nothing. For a lock key's own
    // press the bit is inverted: state 0 with Caps Lock pressed gives on, Lock set gives off. Its
    // release gives no answer.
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
    auto states = std::make_shared<std::map<LockKey, bool>>(
        std::map<LockKey, bool>{{LockKey::Caps, false}, {LockKey::Num, false}, {LockKey::Scroll, false}});
    QStatusBar bar;
    CLockIndicators locks(bar, std::make_unique<CScriptedLocks>(states));
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // -1 lets the first pane stand at x = 0.
    int lastX = -1;
    for (const auto& [which, name] : kPanes) {
        QLabel* pane = locks.Pane(which);
        ASSERT_NE(pane, nullptr) << name;
        EXPECT_GT(pane->x(), lastX) << name << ": CAP, NUM, SCRL from left to right";
        lastX = pane->x();
        EXPECT_EQ(pane->text(), "");
        // Measured while the pane is blank: the room for the name is there before the name is.
        EXPECT_GE(pane->width(), pane->fontMetrics().horizontalAdvance(name)) << name;
        locks.Show(which, true);
        EXPECT_EQ(pane->text(), name);
        locks.Show(which, false);
        EXPECT_EQ(pane->text(), "");
    }
}

TEST(LockIndicators, PanesFollowTheStatesReadAtStartAndAfterAKey)
{
    auto states = std::make_shared<std::map<LockKey, bool>>(
        std::map<LockKey, bool>{{LockKey::Caps, true}, {LockKey::Num, false}, {LockKey::Scroll, true}});
    QStatusBar bar;
    CLockIndicators locks(bar, std::make_unique<CScriptedLocks>(states));
    // No event has been sent yet: these come from the reading the constructor makes.
    EXPECT_EQ(locks.Pane(LockKey::Caps)->text(), "CAP");
    EXPECT_EQ(locks.Pane(LockKey::Num)->text(), "");
    EXPECT_EQ(locks.Pane(LockKey::Scroll)->text(), "SCRL");
    (*states)[LockKey::Caps] = false;
    (*states)[LockKey::Num] = true;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_NumLock, Qt::NoModifier);
    // Num Lock is pressed but Caps must change too, so a key makes the panes read the states again
    // instead of flipping its own. The event carries no modifiers; the values come from the map.
    QCoreApplication::sendEvent(&bar, &press);
    EXPECT_EQ(locks.Pane(LockKey::Caps)->text(), "");
    EXPECT_EQ(locks.Pane(LockKey::Num)->text(), "NUM");
    // A change made while another program has the keyboard: the next reading shows it.
    (*states)[LockKey::Scroll] = false;
    locks.Refresh();
    EXPECT_EQ(locks.Pane(LockKey::Scroll)->text(), "");
}

TEST(LockIndicators, OnlyTheKeysThePlatformTellsGetAPane)
{
    QStatusBar bar;
    CLockIndicators locks(bar, std::make_unique<CScriptedLocks>(std::make_shared<std::map<LockKey, bool>>(
                                   std::map<LockKey, bool>{{LockKey::Caps, false}, {LockKey::Num, true}})));
    EXPECT_NE(locks.Pane(LockKey::Caps), nullptr);
    EXPECT_NE(locks.Pane(LockKey::Num), nullptr);
    EXPECT_EQ(locks.Pane(LockKey::Scroll), nullptr);
    // Counting labels also rules out a third pane that exists but is hidden.
    EXPECT_EQ(bar.findChildren<QLabel*>().size(), 2);
}

TEST(LockIndicators, APlatformThatTellsNothingHasNoPanes)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "X11 tells the lock states";
    QStatusBar bar;
    // Without a reader passed in, the indicators use what the platform offers.
    CLockIndicators locks(bar);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // An event that claims Lock and Mod2 in its native state must not be believed here.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 0, 0, Lock | Mod2, "a");
    QCoreApplication::sendEvent(&bar, &press);
    for (const auto& [which, name] : kPanes)
        EXPECT_EQ(locks.Pane(which), nullptr) << name;
    EXPECT_TRUE(bar.findChildren<QLabel*>().isEmpty());
}

TEST(LockIndicators, X11IndicatorsOfARealServer)
{
    CXvfb server;
    // An empty display name means the server did not start; the test is skipped then, not failed.
    if (server.Display().empty())
        GTEST_SKIP() << "no Xvfb to start";
    // The functions are fetched by name and called through the types written here, so these must
    // match Xlib's own signatures; the compiler cannot check them.
    auto open = X11Function<void* (*)(const char*)>("XOpenDisplay");
    auto close = X11Function<int (*)(void*)>("XCloseDisplay");
    auto lock = X11Function<int (*)(void*, unsigned, unsigned, unsigned)>("XkbLockModifiers");
    ASSERT_TRUE(open && close && lock);
    void* display = open(server.Display().c_str());
    ASSERT_NE(display, nullptr) << server.Display();
    {
        // The inner scope ends the reader's life before the display it was opened on is closed.
        std::unique_ptr<ILockState> states = OpenX11LockState(display);
        ASSERT_NE(states, nullptr);
        for (const auto& [which, name] : kPanes)
            EXPECT_EQ(states->State(which), false) << name;
        constexpr unsigned kCoreKeyboard = 0x100, kLockMask = 0x02, kMod2Mask = 0x10;
        // The third argument selects the bits to change and the fourth gives their values: here
        // both are set. Further down, kLockMask with 0 clears Caps Lock and leaves Num Lock alone.
        lock(display, kCoreKeyboard, kLockMask | kMod2Mask, kLockMask | kMod2Mask);
        EXPECT_EQ(states->State(LockKey::Caps), true);
        EXPECT_EQ(states->State(LockKey::Num), true);
        EXPECT_EQ(states->State(LockKey::Scroll), false);
        lock(display, kCoreKeyboard, kLockMask, 0);
        EXPECT_EQ(states->State(LockKey::Caps), false);
    }
    close(display);
}
