#pragma once
// The status bar's clock pane: the local time as "%X", renewed every second and
// sized to its text.

#include <ctime>
#include <memory>
#include <string>

#include <QLabel>
#include <QPointer>

class QStatusBar;
class QTimer;

// The local time `t` as strftime "%X" writes it.
std::string ClockText(std::time_t t);

class CStatusClock {
public:
    // Adds the pane at the right end of `bar` and starts its 1000 ms timer.
    explicit CStatusClock(QStatusBar& bar);
    ~CStatusClock();
    CStatusClock(const CStatusClock&) = delete;
    CStatusClock& operator=(const CStatusClock&) = delete;

    QLabel* Pane() const { return m_pane; }

private:
    void Tick();

    QPointer<QLabel> m_pane;
    std::unique_ptr<QTimer> m_timer;
};
