/*
 * Keeps the sessions in a singly linked list that other threads search by connection id or walk as
 * a whole. The registry owns the list entries but not the sessions, so a session must be
 * unregistered before it is destroyed.
 */
#include "ftp/SessionRegistry.h"

#include "ftp/FtpSession.h"
#include "ftp/Messages.h"
#include "platform/MessageThread.h"

CSessionRegistry& CSessionRegistry::Instance()
{
    static CSessionRegistry registry;
    return registry;
}

std::uint16_t CSessionRegistry::Register(CFtpSession* session)
{
    std::lock_guard g(m_lock);
    // Ids start at 1; the unsigned 16-bit counter wraps by itself.
    std::uint16_t id = m_nextId++;
    m_head = new Entry{id, session, m_head};
    return id;
}

void CSessionRegistry::RegisterAs(CFtpSession* session, std::uint16_t connectionId)
{
    std::lock_guard g(m_lock);
    m_head = new Entry{connectionId, session, m_head};
}

void CSessionRegistry::Unregister(std::uint16_t connectionId)
{
    std::lock_guard g(m_lock);
    // Walking the links rather than the entries lets the head be removed like any other entry. An
    // unknown id changes nothing.
    for (Entry** link = &m_head; *link; link = &(*link)->next) {
        if ((*link)->id == connectionId) {
            Entry* gone = *link;
            *link = gone->next;
            delete gone;
            return;
        }
    }
}

// The mutex is not recursive: a visitor that calls back into the registry would deadlock.
void CSessionRegistry::ForEach(const std::function<void(const CFtpSession&)>& visitor) const
{
    std::lock_guard g(m_lock);
    for (Entry* e = m_head; e; e = e->next)
        visitor(*e->session);
}

std::optional<CSessionRegistry::Target> CSessionRegistry::Find(std::uint16_t connectionId) const
{
    std::lock_guard g(m_lock);
    // The result holds copies, so it stays usable after the lock is released, even if the session
    // ends.
    for (Entry* e = m_head; e; e = e->next)
        if (e->id == connectionId)
            return Target{e->session->ThreadId(), e->session->UserId()};
    return std::nullopt;
}

bool CSessionRegistry::SendTo(std::uint16_t connectionId, const std::string& text)
{
    std::lock_guard g(m_lock);
    for (Entry* e = m_head; e; e = e->next) {
        if (e->id == connectionId) {
            Message m{WM_SESSION_MESSAGE};
            m.text = text;
            return CMessageThread::PostThreadMessage(e->session->ThreadId(), std::move(m));
        }
    }
    return false;
}

void CSessionRegistry::SetNextIdForTest(std::uint16_t next)
{
    std::lock_guard g(m_lock);
    m_nextId = next;
}
