#pragma once
// The process-wide list of live sessions, newest first, under one lock held by every
// operation for its whole run. Connection ids are 16-bit and wrap: 65535 is followed by 0.

#include "platform/Message.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

class CFtpSession;

class CSessionRegistry {
public:
    static CSessionRegistry& Instance();

    std::uint16_t Register(CFtpSession* session);
    // Under an id chosen elsewhere (a cluster's, unique among all its instances).
    void RegisterAs(CFtpSession* session, std::uint16_t connectionId);
    void Unregister(std::uint16_t connectionId);
    // The visitor runs under the lock; it may read the fields other threads may read.
    void ForEach(const std::function<void(const CFtpSession&)>& visitor) const;
    // What a kick needs of its target; none when no session has that id.
    struct Target {
        Handle thread = 0;
        int userId = 0;
    };
    std::optional<Target> Find(std::uint16_t connectionId) const;
    // Hands the text to that session for its next reply.
    bool SendTo(std::uint16_t connectionId, const std::string& text);

    // Held by whoever changes a session's fields that other threads read through it.
    std::mutex& Lock() const { return m_lock; }

    // Starts the id counter elsewhere: for tests of the wrap.
    void SetNextIdForTest(std::uint16_t next);

private:
    struct Entry {
        std::uint16_t id;
        CFtpSession* session;
        Entry* next;
    };
    mutable std::mutex m_lock;
    Entry* m_head = nullptr;
    std::uint16_t m_nextId = 1;
};
