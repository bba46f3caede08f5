/*
 * Keeps found rows beside the write counters read before their lookup ran, and hands them back
 * while those counters stand unchanged and the rows are young. A write raises counters and touches
 * no kept entry, so outdated rows sit in their shard until they are replaced or dropped for space.
 * The caller takes StampOf, runs its lookup, then calls Store; Forget follows the write.
 */
#include "db/LookupCache.h"

#include "db/SchemaCatalogue.h"

#include <iterator>
#include <mutex>

CLookupCache::CLookupCache() : m_tables(std::make_unique<std::atomic<std::uint64_t>[]>(Catalogue().size()))
{
    for (std::size_t i = 0; i < Catalogue().size(); ++i)
        m_tables[i].store(1, std::memory_order_relaxed);
}

std::size_t CLookupCache::TableIndex(const CatalogueSource& table)
{
    // The argument must be an element of Catalogue() itself; the address of a copy would give a
    // meaningless index.
    return static_cast<std::size_t>(&table - Catalogue().data());
}

CLookupCache::Stamp CLookupCache::StampOf(const CatalogueSource& source) const
{
    // A view reads several tables: any write may change it.
    if (source.isView)
        return {m_anyWrite.load(std::memory_order_acquire), 0};
    return {m_statements.load(std::memory_order_acquire), m_tables[TableIndex(source)].load(std::memory_order_acquire)};
}

void CLookupCache::Forget(const CatalogueSource* table)
{
    // The table at index 5 sets bit 5, value 32. One at index 63 or beyond has no bit of its own
    // and marks kEverything, so the other side forgets too much rather than too little.
    if (m_sharing.load(std::memory_order_acquire))
        m_shared.fetch_or(table && TableIndex(*table) < 63 ? std::uint64_t{1} << TableIndex(*table) : kEverything,
                          std::memory_order_acq_rel);
    if (table)
        m_tables[TableIndex(*table)].fetch_add(1, std::memory_order_acq_rel);
    else
        m_statements.fetch_add(1, std::memory_order_acq_rel);
    m_anyWrite.fetch_add(1, std::memory_order_acq_rel);
}

void CLookupCache::ForgetShared(std::uint64_t mask)
{
    if (mask == 0)
        return;
    // Raising m_statements outdates the stamps of all tables, so the single bits need no look.
    if (mask & kEverything) {
        m_statements.fetch_add(1, std::memory_order_acq_rel);
    } else {
        for (std::size_t i = 0; i < Catalogue().size() && i < 63; ++i)
            if (mask & (std::uint64_t{1} << i))
                m_tables[i].fetch_add(1, std::memory_order_acq_rel);
    }
    m_anyWrite.fetch_add(1, std::memory_order_acq_rel);
}

std::shared_ptr<const CLookupCache::Rows> CLookupCache::Find(const std::string& key,
                                                             const CatalogueSource& source) const
{
    const Stamp stamp = StampOf(source);
    Shard& shard = ShardOf(key);
    std::lock_guard<std::mutex> hold(shard.lock);
    auto it = shard.entries.find(key);
    if (it == shard.entries.end() || it->second.stamp != stamp ||
        std::chrono::steady_clock::now() - it->second.stored >= kLookupLifetime)
        return nullptr;
    return it->second.rows;
}

void CLookupCache::Store(const std::string& key, const Stamp& stamp, const CatalogueSource& source,
                         std::shared_ptr<const Rows> rows)
{
    // If a write raised the counter from 7 to 8 during the lookup, the stamp still says 7 and the
    // rows are dropped. A write ending after this check is caught by Find, as the entry keeps its
    // old stamp.
    if (!rows || rows->empty() || stamp != StampOf(source))
        return;
    const auto now = std::chrono::steady_clock::now();
    Shard& shard = ShardOf(key);
    std::lock_guard<std::mutex> hold(shard.lock);
    if (shard.entries.size() >= kMaxEntriesPerShard) {
        // Drop what has expired; if that frees nothing, start over. Stale entries of other
        // sources cannot be told here, and go with their age.
        for (auto it = shard.entries.begin(); it != shard.entries.end();)
            it = now - it->second.stored >= kLookupLifetime ? shard.entries.erase(it) : std::next(it);
        if (shard.entries.size() >= kMaxEntriesPerShard)
            shard.entries.clear();
    }
    shard.entries.insert_or_assign(key, Entry{stamp, now, std::move(rows)});
}
