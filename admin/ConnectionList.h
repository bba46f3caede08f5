#pragma once
// The main window's record of live connections, newest first, and what the
// connection threads' messages do to it. No widgets: views read it and are told of changes.

#include "platform/Message.h"

#include <functional>
#include <list>
#include <string>
#include <vector>

struct ConnectionEntry {
    Handle thread = 0;
    std::string userName = "<unknown>";
    std::string when;  // "%X %x" at accept
    std::string domain;
    std::string activity;
    int uploads = 0;
    int downloads = 0;
    // Another instance's session, in a cluster: that instance and its connection id there.
    std::string instance;
    int remoteId = -1;
};

// A session of another instance of the cluster, as its row shows it.
struct RemoteConnection {
    std::string instance;
    int connectionId = 0;
    std::string userName;
    std::string domain;
    std::string when;
};

class CConnectionList {
public:
    enum class Column { Name, Downloads, Uploads, Activity };
    using ChangeListener = std::function<void(const ConnectionEntry&, Column)>;

    void Add(Handle thread, const std::string& domain, const std::string& when);
    // Applies a connection thread's message. Returns true when it changed an entry
    // (for WM_CONNECTION_CLOSED: removed one). Unknown threads change nothing.
    bool Apply(const Message& msg);

    const std::list<ConnectionEntry>& Entries() const { return m_entries; }
    std::vector<Handle> Threads() const;
    bool Empty() const { return m_entries.empty(); }
    std::size_t Size() const { return m_entries.size(); }
    const ConnectionEntry* Find(Handle thread) const;

    // Other instances' sessions are kept apart from this process's own: no thread of ours
    // serves them, and the exit waits only for ours. Each has a handle of its own, above every
    // thread's, for the views. Sync makes them the rows given (newest first): gone ones are
    // removed, new ones added, changed names updated, through the same listeners.
    void SyncRemote(const std::vector<RemoteConnection>& now);
    const std::list<ConnectionEntry>& RemoteEntries() const { return m_remote; }
    // Ours and the others'.
    std::vector<Handle> AllHandles() const;
    static constexpr Handle kFirstRemoteHandle = 0x80000000u;

    void SetAddListener(std::function<void(const ConnectionEntry&)> l) { m_onAdd = std::move(l); }
    void SetChangeListener(ChangeListener l) { m_onChange = std::move(l); }
    void SetRemoveListener(std::function<void(Handle)> l) { m_onRemove = std::move(l); }

private:
    ConnectionEntry* FindMutable(Handle thread);
    std::list<ConnectionEntry> m_entries;
    std::list<ConnectionEntry> m_remote;
    Handle m_nextRemote = kFirstRemoteHandle;
    std::function<void(const ConnectionEntry&)> m_onAdd;
    ChangeListener m_onChange;
    std::function<void(Handle)> m_onRemove;
};

// Local time in the "%X %x" form the list shows.
std::string ConnectionTimeNow();
