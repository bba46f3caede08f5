#pragma once
// The status bar's CAP, NUM and SCRL panes. Qt has no call for the state of the lock
// keys, so it comes from the platform where the platform tells it: under X11 the
// keyboard's indicators are read (at start, after every key and once a second, so that
// a change made in another program shows too); without the indicators, the modifier
// state of key events still tells Caps Lock (Lock) and Num Lock (Mod2). A key the
// platform can never tell about has no pane at all.

#include <cstdint>
#include <memory>
#include <optional>

#include <QLabel>
#include <QPointer>
#include <QTimer>

class QStatusBar;

enum class LockKey { Caps, Num, Scroll };

// Where the lock keys' states are read; nullopt for a key it cannot tell about.
class ILockState {
public:
    virtual ~ILockState() = default;
    virtual std::optional<bool> State(LockKey which) = 0;
};

// The keyboard indicators of the running X11 display; null on other platforms, or
// when the X11 library cannot be used.
std::unique_ptr<ILockState> PlatformLockState();
// The same for an open X11 display (a Display*); null when the X11 library cannot be used.
std::unique_ptr<ILockState> OpenX11LockState(void* display);

// What an X11 key event with modifier state `state` tells of one lock key; nullopt
// when it tells nothing. The state is the one before the key acted, so a press of
// the lock key itself turns it over, and its release is ignored.
std::optional<bool> LockStateFromX11(LockKey which, std::uint32_t state, int qtKey, bool press);

class CLockIndicators {
public:
    // Adds the panes this platform can fill to the right of what `bar` holds.
    explicit CLockIndicators(QStatusBar& bar);
    // The same with the states read from `source` (none: no panes at all).
    CLockIndicators(QStatusBar& bar, std::unique_ptr<ILockState> source);
    ~CLockIndicators();
    CLockIndicators(const CLockIndicators&) = delete;
    CLockIndicators& operator=(const CLockIndicators&) = delete;

    // Null for a key that has no pane here.
    QLabel* Pane(LockKey which) const;
    // Shows or blanks one pane.
    void Show(LockKey which, bool on);
    // Reads every state from the source again.
    void Refresh();

private:
    class Filter;
    void AddPane(QStatusBar& bar, LockKey which);

    std::unique_ptr<ILockState> m_source;
    QPointer<QLabel> m_panes[3];
    std::unique_ptr<Filter> m_filter;
    QTimer m_poll;
};
