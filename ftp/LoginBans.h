#pragma once
// Addresses that guessed passwords too often: the process-wide table of their recent failed
// logins, under its own lock. An address with `failures` failed logins within `minutes` is
// refused at the listener for `minutes` after the last of them.

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

class CLoginBans {
public:
    static CLoginBans& Instance();

    // Records one failed login at `now` (seconds). True when it bans the address. Nothing is
    // kept while banning is off (failures or minutes 0 or less).
    bool Failed(const std::string& address, std::int64_t now, int failures, int minutes);
    // Whether connections from the address are refused at `now`.
    bool IsBanned(const std::string& address, std::int64_t now, int failures, int minutes);
    std::size_t Size() const;
    void Clear();

    // Seconds of a steady clock, which no change of the system time moves.
    static std::int64_t Now();

private:
    struct Entry {
        std::deque<std::int64_t> failures;  // oldest first, never more than the ban's count
        std::int64_t bannedUntil = 0;
    };
    void Sweep(std::int64_t now, std::int64_t window);

    mutable std::mutex m_lock;
    std::unordered_map<std::string, Entry> m_entries;
    std::size_t m_sweepAt = 1024;
};
