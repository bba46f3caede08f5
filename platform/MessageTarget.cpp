#include "platform/MessageTarget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSemaphore>
#include <QThread>

#include <mutex>
#include <unordered_map>

namespace {

const QEvent::Type kPostedType = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kSentType = static_cast<QEvent::Type>(QEvent::registerEventType());

// The table of live targets stands in for the system's window and thread tables.
struct TargetTable {
    std::mutex lock;
    std::unordered_map<Handle, CMessageTarget*> targets;
    Handle next = 1;
};

TargetTable& Table()
{
    static TargetTable table;
    return table;
}

class PostedEvent : public QEvent {
public:
    explicit PostedEvent(Message m) : QEvent(kPostedType), msg(std::move(m)) {}
    Message msg;
};

// Released whether the event is handled or discarded with its target,
// so a sender never waits for a target that has been destroyed.
class SentEvent : public QEvent {
public:
    SentEvent(Message& m, QSemaphore& done) : QEvent(kSentType), msg(m), done(done) {}
    ~SentEvent() override { done.release(); }
    Message& msg;
    QSemaphore& done;
};

}  // namespace

CMessageTarget::CMessageTarget()
{
    auto& t = Table();
    std::lock_guard g(t.lock);
    do {
        m_handle = t.next++;
    } while (m_handle == 0 || t.targets.count(m_handle));
    t.targets.emplace(m_handle, this);
}

CMessageTarget::~CMessageTarget()
{
    auto& t = Table();
    std::lock_guard g(t.lock);
    t.targets.erase(m_handle);
    // QObject's destructor then drops the events still queued for us, texts included.
}

bool CMessageTarget::Post(Handle to, Message msg)
{
    auto& t = Table();
    std::lock_guard g(t.lock);
    auto it = t.targets.find(to);
    if (it == t.targets.end())
        return false;
    QCoreApplication::postEvent(it->second, new PostedEvent(std::move(msg)));
    return true;
}

bool CMessageTarget::Send(Handle to, Message& msg)
{
    QSemaphore done;
    CMessageTarget* local = nullptr;
    {
        auto& t = Table();
        std::lock_guard g(t.lock);
        auto it = t.targets.find(to);
        if (it == t.targets.end())
            return false;
        if (it->second->thread() == QThread::currentThread())
            local = it->second;
        else
            QCoreApplication::postEvent(it->second, new SentEvent(msg, done), Qt::HighEventPriority);
    }
    if (local) {
        // Same thread: the target cannot go away under us, so call it outside the lock.
        local->OnMessage(msg);
        return true;
    }
    done.acquire();
    return true;
}

bool CMessageTarget::event(QEvent* e)
{
    if (e->type() == kPostedType) {
        OnMessage(static_cast<PostedEvent*>(e)->msg);
        return true;
    }
    if (e->type() == kSentType) {
        OnMessage(static_cast<SentEvent*>(e)->msg);
        return true;
    }
    return QObject::event(e);
}
