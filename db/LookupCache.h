#pragma once
// Rows of lookups that every transfer repeats (a name under its folder, a folder's path),
// kept for a moment so that a busy server does not ask the database the same question
// hundreds of times a second. Every write this process makes through its records or
// ExecuteSql forgets them all at once; a change made by another program is seen after at most
// kLookupLifetime. Only lookups that found rows are kept, so a row another program adds is
// seen at once.

#include "db/OdbcConnection.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

constexpr auto kLookupLifetime = std::chrono::milliseconds(200);

class CLookupCache {
public:
    using Rows = std::vector<std::vector<DbValue>>;

    // Taken before a lookup runs and handed to Store with its rows: a write that ends while the
    // lookup runs makes them stale at once.
    std::uint64_t Generation() const { return m_generation.load(std::memory_order_acquire); }
    // After every write (the statement done, its transaction committed).
    void Forget() { m_generation.fetch_add(1, std::memory_order_acq_rel); }

    // Forgets when a write is over, whether or not it succeeded.
    class ForgetAfter {
    public:
        explicit ForgetAfter(CLookupCache& cache) : m_cache(cache) {}
        ~ForgetAfter() { m_cache.Forget(); }
        ForgetAfter(const ForgetAfter&) = delete;
        ForgetAfter& operator=(const ForgetAfter&) = delete;

    private:
        CLookupCache& m_cache;
    };

    // The rows kept for `key`, if they are of the current generation and young enough; null
    // otherwise. They are shared, never to be changed.
    std::shared_ptr<const Rows> Find(const std::string& key) const;
    void Store(const std::string& key, std::uint64_t generation, std::shared_ptr<const Rows> rows);


private:
    struct Entry {
        std::uint64_t generation;
        std::chrono::steady_clock::time_point stored;
        std::shared_ptr<const Rows> rows;  // shared with the records that found them
    };
    // A hundred sessions look up at once: each key's shard has a lock of its own, held only
    // to find an entry.
    struct Shard {
        std::mutex lock;
        std::unordered_map<std::string, Entry> entries;
    };
    static constexpr std::size_t kShards = 16;
    static constexpr std::size_t kMaxEntriesPerShard = 64;

    Shard& ShardOf(const std::string& key) const { return m_shards[std::hash<std::string>{}(key) % kShards]; }

    std::atomic<std::uint64_t> m_generation{1};
    mutable std::array<Shard, kShards> m_shards;
};
