#pragma once
// The status bar's CAP, NUM and SCRL panes. Qt has no call for the state of the
// lock keys, so it is read from key events where the platform puts it there:
// under X11 the event's modifier state carries Caps Lock (Lock) and Num Lock (Mod2).
// Scroll Lock is not a modifier, and other platforms tell nothing: those panes stay
// blank, as they do until the first key event.

#include <cstdint>
#include <memory>
#include <optional>

#include <QLabel>
#include <QPointer>

class QStatusBar;

enum class LockKey { Caps, Num, Scroll };

// What an X11 key event with modifier state `state` tells of one lock key; nullopt
// when it tells nothing. The state is the one before the key acted, so a press of
// the lock key itself turns it over, and its release is ignored.
std::optional<bool> LockStateFromX11(LockKey which, std::uint32_t state, int qtKey, bool press);

class CLockIndicators {
public:
    // Adds the three panes to the right of what `bar` holds.
    explicit CLockIndicators(QStatusBar& bar);
    ~CLockIndicators();
    CLockIndicators(const CLockIndicators&) = delete;
    CLockIndicators& operator=(const CLockIndicators&) = delete;

    QLabel* Pane(LockKey which) const;
    // Shows or blanks one pane.
    void Show(LockKey which, bool on);

private:
    class Filter;
    QPointer<QLabel> m_panes[3];
    std::unique_ptr<Filter> m_filter;
};
