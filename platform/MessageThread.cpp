/*
 * Runs each CMessageThread on a QThread of its own: the thread body calls InitInstance, the event
 * loop and then ExitInstance, while messages posted to the object's handle reach OnThreadMessage
 * through a target moved to that thread. When the run ends, a queued call in the application's
 * thread deletes the object. The counters in LiveThreads follow both stages under one lock, and
 * WaitForAll blocks on the first, then pumps events for the second.
 */
#include "platform/MessageThread.h"

#include "platform/MessageTarget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace {

struct LiveThreads {
    std::mutex lock;
    std::condition_variable changed;
    int running = 0;
    int undeleted = 0;  // started, and not yet deleted by their queued self-deletion
};

LiveThreads& Live()
{
    static LiveThreads live;
    return live;
}

class ThreadTarget : public CMessageTarget {
public:
    explicit ThreadTarget(std::function<void(Message&)> handler) : m_handler(std::move(handler)) {}

protected:
    void OnMessage(Message& msg) override { m_handler(msg); }

private:
    std::function<void(Message&)> m_handler;
};

class LoopThread : public QThread {
public:
    explicit LoopThread(std::function<void()> body) : m_body(std::move(body)) {}
    int Loop() { return exec(); }

protected:
    void run() override { m_body(); }

private:
    std::function<void()> m_body;
};

}  // namespace

struct CMessageThread::Impl {
    std::unique_ptr<ThreadTarget> target;
    std::unique_ptr<LoopThread> thread;
    Handle id = 0;
    // True while this object is included in undeleted, so the destructor of one that was never
    // started leaves the counter alone.
    bool counted = false;
};

CMessageThread::CMessageThread() : d(std::make_unique<Impl>())
{
    d->target = std::make_unique<ThreadTarget>([this](Message& m) { OnThreadMessage(m); });
    // The order matters: the target dies in the thread it belongs to, and running drops last, so a
    // waiter that sees 0 knows every ExitInstance has returned.
    d->thread = std::make_unique<LoopThread>([this] {
        if (InitInstance())
            d->thread->Loop();
        ExitInstance();
        // Drop what is still queued for us while still in our own thread.
        d->target.reset();
        std::lock_guard g(Live().lock);
        --Live().running;
        Live().changed.notify_all();
    });
    // Copied because the thread destroys the target at the end of its run, while ThreadId may
    // still be called until the object is deleted.
    d->id = d->target->handle();
    d->target->moveToThread(d->thread.get());
}

CMessageThread::~CMessageThread()
{
    // The finished signal is emitted from the ending thread itself, so it may still be winding
    // down here, and destroying a running QThread aborts the process.
    if (d->thread->isRunning())
        d->thread->wait();
    if (d->counted) {
        std::lock_guard g(Live().lock);
        --Live().undeleted;
    }
}

bool CMessageThread::CreateThread()
{
    {
        // Counted before the start, since a short run could otherwise decrement running before it
        // was incremented.
        std::lock_guard g(Live().lock);
        ++Live().running;
        ++Live().undeleted;
        d->counted = true;
    }
    auto* self = this;
    QObject::connect(d->thread.get(), &QThread::finished, QCoreApplication::instance(),
                     [self] { delete self; }, Qt::QueuedConnection);
    d->thread->start();
    if (!d->thread->isRunning() && d->thread->isFinished() == false) {
        std::lock_guard g(Live().lock);
        --Live().running;
        --Live().undeleted;
        d->counted = false;
        return false;
    }
    return true;
}

Handle CMessageThread::ThreadId() const
{
    return d->id;
}

bool CMessageThread::PostThreadMessage(Handle thread, Message msg)
{
    return CMessageTarget::Post(thread, std::move(msg));
}

void CMessageThread::QuitLoop()
{
    d->thread->exit(0);
}

void CMessageThread::WaitForAll()
{
    {
        std::unique_lock g(Live().lock);
        Live().changed.wait(g, [] { return Live().running == 0; });
    }
    // Let the queued self-deletions run. A thread signals that it has finished only after its
    // run has counted itself out, so its deletion may not be queued yet: wait for it (boundedly).
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // Runs only the calling thread's events, so the deletions proceed only if this is the
        // application object's thread.
        QCoreApplication::processEvents();
        {
            std::lock_guard g(Live().lock);
            if (Live().undeleted == 0)
                return;
        }
        if (waited.elapsed() > 5000)
            return;
        QThread::msleep(1);
    }
}
