#include "platform/MessageThread.h"

#include "platform/MessageTarget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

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

// How many finished threads wait for the next run, and for how long. A thread that ends and
// another that starts for the next connection cost the process a stack unmapped (every other
// thread's address translations flushed with it) and a stack mapped under the C library's
// lock; a waiting thread costs neither.
constexpr std::size_t kMostWaiting = 256;
constexpr auto kWaitingFor = std::chrono::seconds(30);
// The system's thread names: at most 15 characters.
constexpr char kRunningName[] = "connection";
constexpr char kWaitingName[] = "connection idle";

class Worker;

struct Park {
    std::mutex lock;
    std::vector<Worker*> waiting;  // idle, newest last
    std::vector<Worker*> all;      // started or reserved, until reaped
    ~Park();
    // A worker for one run: a waiting one, or a new one not yet started.
    Worker* Reserve();
    // Back to waiting, unused (the run was never started).
    void Unreserve(Worker* w);
    bool Start(Worker* w, std::function<void()> run);
    // Ends the waiting workers and frees those that have ended.
    void EndWaiting();

private:
    void ReapLocked(std::vector<Worker*>& ended);
};

Park& ThePark()
{
    static Park park;
    return park;
}

class Worker : public QThread {
public:
    // Guarded by the park's lock.
    std::function<void()> next;
    std::condition_variable wake;
    bool ending = false;
    bool over = false;  // its loop has returned, or will without another run

protected:
    void run() override
    {
        Park& park = ThePark();
        std::unique_lock g(park.lock);
        for (;;) {
            while (!next && !ending) {
                if (wake.wait_for(g, kWaitingFor) == std::cv_status::timeout && !next) {
                    auto at = std::find(park.waiting.begin(), park.waiting.end(), this);
                    if (at != park.waiting.end()) {  // still waiting, not reserved: it goes
                        park.waiting.erase(at);
                        over = true;
                        return;
                    }
                }
            }
            if (!next) {
                over = true;
                return;
            }
            std::function<void()> job = std::move(next);
            next = nullptr;
            g.unlock();
            pthread_setname_np(pthread_self(), kRunningName);
            job();
            job = nullptr;
            pthread_setname_np(pthread_self(), kWaitingName);
            g.lock();
            if (ending || park.waiting.size() >= kMostWaiting) {
                over = true;
                return;
            }
            park.waiting.push_back(this);
        }
    }
};

Park::~Park()
{
    EndWaiting();
    std::lock_guard g(lock);
    // Whatever still runs at the very end is left to the process's exit.
    for (Worker* w : all)
        if (w->isFinished() || !w->isRunning())
            delete w;
    all.clear();
}

void Park::ReapLocked(std::vector<Worker*>& ended)
{
    auto gone = std::stable_partition(all.begin(), all.end(), [](Worker* w) { return !w->over; });
    ended.assign(gone, all.end());
    all.erase(gone, all.end());
}

Worker* Park::Reserve()
{
    std::vector<Worker*> ended;
    Worker* w = nullptr;
    {
        std::lock_guard g(lock);
        ReapLocked(ended);
        if (!waiting.empty()) {
            w = waiting.back();
            waiting.pop_back();
        } else {
            w = new Worker;
            all.push_back(w);
        }
    }
    for (Worker* e : ended) {
        e->wait();
        delete e;
    }
    return w;
}

void Park::Unreserve(Worker* w)
{
    std::lock_guard g(lock);
    if (w->isRunning() && !w->over)
        waiting.push_back(w);
    else if (!w->isRunning())
        w->over = true;  // never started: reaped at the next reservation
}

bool Park::Start(Worker* w, std::function<void()> run)
{
    std::unique_lock g(lock);
    w->next = std::move(run);
    if (w->isRunning()) {
        w->wake.notify_one();
        return true;
    }
    g.unlock();
    w->start();
    if (w->isRunning() || w->isFinished())
        return true;
    g.lock();
    w->next = nullptr;
    w->over = true;
    return false;
}

void Park::EndWaiting()
{
    std::vector<Worker*> ending;
    {
        std::lock_guard g(lock);
        for (Worker* w : waiting) {
            w->ending = true;
            w->wake.notify_one();
        }
        ending.swap(waiting);
    }
    for (Worker* w : ending)
        w->wait();
    std::vector<Worker*> ended;
    {
        std::lock_guard g(lock);
        for (Worker* w : ending)
            w->over = true;
        ReapLocked(ended);
    }
    for (Worker* e : ended) {
        e->wait();
        delete e;
    }
}

}  // namespace

struct CMessageThread::Impl {
    std::unique_ptr<ThreadTarget> target;
    Worker* worker = nullptr;  // reserved until the run starts, then the run's own
    bool started = false;
    QEventLoop* loop = nullptr;
    bool quitEarly = false;
    Handle id = 0;
    // True while this object is included in undeleted, so the destructor of one that was never
    // started leaves the counter alone.
    bool counted = false;
};

CMessageThread::CMessageThread() : d(std::make_unique<Impl>())
{
    d->target = std::make_unique<ThreadTarget>([this](Message& m) { OnThreadMessage(m); });
    d->id = d->target->handle();
    d->worker = ThePark().Reserve();
    // Messages may be posted from now on: they wait in the thread that will run us.
    d->target->moveToThread(d->worker);
}

CMessageThread::~CMessageThread()
{
    if (!d->started && d->worker) {
        d->target.reset();
        ThePark().Unreserve(d->worker);
    }
    if (d->counted) {
        std::lock_guard g(Live().lock);
        --Live().undeleted;
    }
}

bool CMessageThread::CreateThread()
{
    {
        std::lock_guard g(Live().lock);
        ++Live().running;
        ++Live().undeleted;
        d->counted = true;
    }
    auto* self = this;
    d->started = true;
    Worker* worker = d->worker;
    const bool started = ThePark().Start(worker, [self] {
        Impl& d = *self->d;
        if (self->InitInstance() && !d.quitEarly) {
            QEventLoop loop;
            d.loop = &loop;
            loop.exec();
            d.loop = nullptr;
        }
        self->ExitInstance();
        // Drop what is still queued for us while still in our own thread, and what our objects
        // left to be deleted later: the next run of this thread starts clean.
        d.target.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        d.worker = nullptr;
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [self] { delete self; }, Qt::QueuedConnection);
        std::lock_guard g(Live().lock);
        --Live().running;
        Live().changed.notify_all();
    });
    if (!started) {
        d->started = false;
        d->worker = nullptr;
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
    if (d->loop)
        d->loop->quit();
    else
        d->quitEarly = true;
}

void CMessageThread::WaitForAll()
{
    {
        std::unique_lock g(Live().lock);
        Live().changed.wait(g, [] { return Live().running == 0; });
    }
    ThePark().EndWaiting();
    // Let the queued self-deletions run, waiting for those not queued yet (boundedly).
    QElapsedTimer waited;
    waited.start();
    for (;;) {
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
