#include "admin/ConnectionList.h"

#include "ftp/Messages.h"
#include "platform/LocalTime.h"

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
    return nullptr;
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
    default:
        return false;
    }
}
