#pragma once
// Runs the calling thread's events until `done` holds, or `ms` milliseconds have passed.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

inline bool PumpUntil(const std::function<bool()>& done, int ms = 8000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}
