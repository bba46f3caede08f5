#pragma once
// Rows of lookups that every transfer repeats (a name under its folder, a folder's path),
// kept for a moment so that a busy server does not ask the database the same question
// hundreds of times a second. A write this process makes through a record forgets the rows
// kept from its table (and from every view); ExecuteSql, which may write any table, forgets
// them all. A change made by another program is seen after at most kLookupLifetime. Only
// lookups that found rows are kept, so a row another program adds is seen at once.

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

struct CatalogueSource;

constexpr auto kLookupLifetime = std::chrono::milliseconds(200);

class CLookupCache {
public:
    using Rows = std::vector<std::vector<DbValue>>;

    CLookupCache();

    // The writes a source's kept rows depend on. Taken before a lookup runs and handed to Store
    // with its rows: a write that ends while the lookup runs makes them stale at once.
    struct Stamp {
        std::uint64_t statements = 0;  // ExecuteSql, or for a view any write at all
        std::uint64_t table = 0;       // writes through records on the source's table
        bool operator==(const Stamp&) const = default;
    };
    Stamp StampOf(const CatalogueSource& source) const;

    // After every write (the statement done, its transaction committed): through a record on
    // `table`, or with none, a statement that may have written anything.
    void Forget(const CatalogueSource* table = nullptr);

    // In a cluster the other instances forget what this one wrote: each Forget also marks its
    // table (bit: catalogue index; kEverything: a statement) until TakeShared collects them.
    static constexpr std::uint64_t kEverything = std::uint64_t{1} << 63;
    void ShareForgets(bool on) { m_sharing.store(on, std::memory_order_release); }
    std::uint64_t TakeShared() { return m_shared.exchange(0, std::memory_order_acq_rel); }
    // What another instance wrote, in the same bits; not shared again.
    void ForgetShared(std::uint64_t mask);

    // Forgets when a write is over, whether or not it succeeded.
    class ForgetAfter {
    public:
        explicit ForgetAfter(CLookupCache& cache, const CatalogueSource* table = nullptr)
            : m_cache(cache), m_table(table)
        {}
        ~ForgetAfter() { m_cache.Forget(m_table); }
        ForgetAfter(const ForgetAfter&) = delete;
        ForgetAfter& operator=(const ForgetAfter&) = delete;

    private:
        CLookupCache& m_cache;
        const CatalogueSource* m_table;
    };

    // The rows kept for `key`, a lookup on `source`, if no write has made them stale and they
    // are young enough; null otherwise. They are shared, never to be changed.
    std::shared_ptr<const Rows> Find(const std::string& key, const CatalogueSource& source) const;
    void Store(const std::string& key, const Stamp& stamp, const CatalogueSource& source,
               std::shared_ptr<const Rows> rows);

private:
    struct Entry {
        Stamp stamp;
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

    // A source's place in the catalogue, which orders m_tables.
    static std::size_t TableIndex(const CatalogueSource& table);
    Shard& ShardOf(const std::string& key) const { return m_shards[std::hash<std::string>{}(key) % kShards]; }

    std::atomic<std::uint64_t> m_statements{1};
    std::atomic<std::uint64_t> m_anyWrite{1};
    // One per catalogue source, in catalogue order.
    std::unique_ptr<std::atomic<std::uint64_t>[]> m_tables;
    mutable std::array<Shard, kShards> m_shards;
    std::atomic<bool> m_sharing{false};
    std::atomic<std::uint64_t> m_shared{0};
};
