#include "admin/ConnectionList.h"

#include "ftp/Messages.h"
#include "platform/LocalTime.h"

#include <algorithm>
#include <ctime>

std::string ConnectionTimeNow()
{
    return FormatLocalTime("%X %x", std::time(nullptr));
}

void CConnectionList::Add(Handle thread, const std::string& domain, const std::string& when)
{
    ConnectionEntry e;
    e.thread = thread;
    e.when = when;
    e.domain = domain;
    m_entries.push_front(std::move(e));
    if (m_onAdd)
        m_onAdd(m_entries.front());
}

std::vector<Handle> CConnectionList::Threads() const
{
    std::vector<Handle> out;
    for (const auto& e : m_entries)
        out.push_back(e.thread);
    return out;
}

const ConnectionEntry* CConnectionList::Find(Handle thread) const
{
    for (const auto& e : m_entries)
        if (e.thread == thread)
            return &e;
    for (const auto& e : m_remote)
        if (e.thread == thread)
            return &e;
    return nullptr;
}

std::vector<Handle> CConnectionList::AllHandles() const
{
    std::vector<Handle> out = Threads();
    for (const auto& e : m_remote)
        out.push_back(e.thread);
    return out;
}

void CConnectionList::SyncRemote(const std::vector<RemoteConnection>& now)
{
    auto same = [](const ConnectionEntry& e, const RemoteConnection& r) {
        return e.instance == r.instance && e.remoteId == r.connectionId;
    };
    for (auto it = m_remote.begin(); it != m_remote.end();) {
        auto found = std::find_if(now.begin(), now.end(), [&](const RemoteConnection& r) { return same(*it, r); });
        if (found == now.end()) {
            const Handle gone = it->thread;
            it = m_remote.erase(it);
            if (m_onRemove)
                m_onRemove(gone);
            continue;
        }
        if (it->userName != found->userName) {
            it->userName = found->userName;
            if (m_onChange)
                m_onChange(*it, Column::Name);
        }
        ++it;
    }
    // Oldest first, so that each new one lands in front of those before it.
    for (auto r = now.rbegin(); r != now.rend(); ++r) {
        if (std::any_of(m_remote.begin(), m_remote.end(), [&](const ConnectionEntry& e) { return same(e, *r); }))
            continue;
        ConnectionEntry e;
        e.thread = m_nextRemote++;
        if (m_nextRemote < kFirstRemoteHandle)
            m_nextRemote = kFirstRemoteHandle;
        e.userName = r->userName;
        e.when = r->when;
        e.domain = r->domain;
        e.instance = r->instance;
        e.remoteId = r->connectionId;
        m_remote.push_front(std::move(e));
        if (m_onAdd)
            m_onAdd(m_remote.front());
    }
}

ConnectionEntry* CConnectionList::FindMutable(Handle thread)
{
    for (auto& e : m_entries)
        if (e.thread == thread)
            return &e;
    return nullptr;
}

bool CConnectionList::Apply(const Message& msg)
{
    if (msg.id == WM_CONNECTION_CLOSED) {
        Handle thread = static_cast<Handle>(msg.lParam);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->thread == thread) {
                m_entries.erase(it);
                if (m_onRemove)
                    m_onRemove(thread);
                return true;
            }
        }
        return false;
    }
    ConnectionEntry* e = FindMutable(static_cast<Handle>(msg.wParam));
    if (!e)
        return false;  // the message (and its text) is dropped by the caller
    auto changed = [this, e](Column c) {
        if (m_onChange)
            m_onChange(*e, c);
    };
    switch (msg.id) {
    case WM_CONNECTION_USER:
        e->userName = msg.text.value_or("");
        changed(Column::Name);
        return true;
    case WM_CONNECTION_DOWNLOAD:
        ++e->downloads;
        e->activity = "RETR " + msg.text.value_or("");
        changed(Column::Downloads);
        changed(Column::Activity);
        return true;
    case WM_CONNECTION_UPLOAD:
        ++e->uploads;
        changed(Column::Uploads);
        return true;
    case WM_CONNECTION_ACTION:
        e->activity = msg.text.value_or("");
        changed(Column::Activity);
        return true;
    default: return false;
    }
}
