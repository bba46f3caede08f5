#include "ftp/LoginBans.h"

#include <algorithm>
#include <chrono>

CLoginBans& CLoginBans::Instance()
{
    static CLoginBans bans;
    return bans;
}

std::int64_t CLoginBans::Now()
{
    using namespace std::chrono;
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}

bool CLoginBans::Failed(const std::string& address, std::int64_t now, int failures, int minutes)
{
    if (failures <= 0 || minutes <= 0)
        return false;
    const std::int64_t window = static_cast<std::int64_t>(minutes) * 60;
    std::lock_guard g(m_lock);
    if (m_entries.size() >= m_sweepAt)
        Sweep(now, window);
    Entry& e = m_entries[address];
    while (!e.failures.empty() &&
           (e.failures.front() <= now - window || e.failures.size() >= static_cast<std::size_t>(failures)))
        e.failures.pop_front();
    e.failures.push_back(now);
    if (e.failures.size() < static_cast<std::size_t>(failures))
        return false;
    e.failures.clear();
    e.bannedUntil = now + window;
    return true;
}

bool CLoginBans::IsBanned(const std::string& address, std::int64_t now, int failures, int minutes)
{
    // Switching banning off lifts every ban at once.
    if (failures <= 0 || minutes <= 0)
        return false;
    std::lock_guard g(m_lock);
    auto found = m_entries.find(address);
    // The end itself is no longer banned: a ban of 10 minutes set at 100 refuses at 699 but not at
    // 700.
    return found != m_entries.end() && now < found->second.bannedUntil;
}

void CLoginBans::Sweep(std::int64_t now, std::int64_t window)
{
    // Addresses whose failures have all aged out and whose ban has ended are forgotten, so
    // the table holds only the guessers of the last window.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        Entry& e = it->second;
        while (!e.failures.empty() && e.failures.front() <= now - window)
            e.failures.pop_front();
        if (e.failures.empty() && e.bannedUntil <= now)
            it = m_entries.erase(it);
        else
            ++it;
    }
    // The next full walk waits until the table has doubled, so a large table is not walked on each
    // failure: 3000 entries left means a sweep at 6000.
    m_sweepAt = std::max<std::size_t>(1024, m_entries.size() * 2);
}

std::size_t CLoginBans::Size() const
{
    std::lock_guard g(m_lock);
    return m_entries.size();
}

void CLoginBans::Clear()
{
    std::lock_guard g(m_lock);
    m_entries.clear();
    m_sweepAt = 1024;
}
