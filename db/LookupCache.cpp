#include "db/LookupCache.h"

#include <iterator>
#include <mutex>

std::shared_ptr<const CLookupCache::Rows> CLookupCache::Find(const std::string& key) const
{
    const std::uint64_t generation = Generation();
    Shard& shard = ShardOf(key);
    std::lock_guard<std::mutex> hold(shard.lock);
    auto it = shard.entries.find(key);
    if (it == shard.entries.end() || it->second.generation != generation ||
        std::chrono::steady_clock::now() - it->second.stored >= kLookupLifetime)
        return nullptr;
    return it->second.rows;
}

void CLookupCache::Store(const std::string& key, std::uint64_t generation, std::shared_ptr<const Rows> rows)
{
    if (!rows || rows->empty() || generation != Generation())
        return;
    const auto now = std::chrono::steady_clock::now();
    Shard& shard = ShardOf(key);
    std::lock_guard<std::mutex> hold(shard.lock);
    if (shard.entries.size() >= kMaxEntriesPerShard) {
        // Drop what has expired or is of an old generation; if that frees nothing, start over.
        for (auto it = shard.entries.begin(); it != shard.entries.end();)
            it = it->second.generation != generation || now - it->second.stored >= kLookupLifetime
                     ? shard.entries.erase(it)
                     : std::next(it);
        if (shard.entries.size() >= kMaxEntriesPerShard)
            shard.entries.clear();
    }
    shard.entries.insert_or_assign(key, Entry{generation, now, std::move(rows)});
}
