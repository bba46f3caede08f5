#pragma once
// Concurrent logins per account: the process-wide slot table, under its own lock.

#include <mutex>

class CAccountSlots {
public:
    static CAccountSlots& Instance();

    // Refused when maxUsers is 0 or less, or when the account already has maxUsers sessions.
    bool Take(int userId, int maxUsers);
    void GiveBack(int userId);
    int Count(int userId) const;

private:
    struct Entry {
        int userId;
        int count;
        Entry* next;
    };
    mutable std::mutex m_lock;
    Entry* m_head = nullptr;
};
