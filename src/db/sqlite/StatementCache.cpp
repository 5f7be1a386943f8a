/*
 * A cache of prepared statements keyed by their SQL text, lent out through Lease objects. find and
 * keep mark an Entry as in use, stamp it from m_clock and give the lease a pointer to it;
 * Lease::release resets the statement, clears its bindings and frees the entry again. A statement
 * that is not kept in the cache travels in the lease's m_own and is finalized when the lease ends.
 * Eviction and clear skip entries in use, and unordered_map keeps element addresses across
 * inserts, so a lease's Entry pointer stays valid while it is out.
 */
#include "db/sqlite/StatementCache.h"

#include <sqlite3.h>

namespace kalmor::db::sqlite {

// The members start empty, so the release inside the assignment does nothing here.
StatementCache::Lease::Lease(Lease&& other) noexcept
{
    *this = std::move(other);
}

StatementCache::Lease& StatementCache::Lease::operator=(Lease&& other) noexcept
{
    if (this != &other) {
        release();
        // The members are exchanged to null, so the moved-from lease releases nothing when it is
        // destroyed.
        m_cache = std::exchange(other.m_cache, nullptr);
        m_entry = std::exchange(other.m_entry, nullptr);
        m_statement = std::exchange(other.m_statement, nullptr);
        m_own = std::move(other.m_own);
        m_names = std::move(other.m_names);
        m_key = std::move(other.m_key);
        m_reused = other.m_reused;
    }
    return *this;
}

StatementCache::Lease::~Lease()
{
    release();
}

void StatementCache::Lease::discard()
{
    if (!m_cache)
        return;
    auto found = m_cache->m_entries.find(m_key);
    if (found != m_cache->m_entries.end()) {
        // The handle moves into m_own and the entry is erased, so release finalizes the statement
        // instead of returning it to the cache.
        m_own = std::move(found->second.statement);
        m_cache->m_entries.erase(found);
    }
    m_cache = nullptr;
    m_entry = nullptr;
}

const std::vector<EngineColumn>* StatementCache::Lease::columns(int compiled) const
{
    // A statement that SQLite recompiled has a higher reprepare count than describedAt, so the
    // result is null and the columns must be described again; -1 never matches.
    return m_entry && m_entry->describedAt == compiled ? &m_entry->columns : nullptr;
}

const std::vector<QString>& StatementCache::Lease::parameterNames()
{
    std::vector<QString>& names = m_entry ? m_entry->parameterNames : m_names;
    if (m_entry && m_entry->named)
        return names;
    // SQLite's names keep their mark, which name + 1 drops, so ':id' becomes 'ID'; a nameless '?'
    // has no name and gives an empty string.
    names.clear();
    const int count = sqlite3_bind_parameter_count(m_statement);
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(m_statement, i);
        names.push_back(name ? QString::fromUtf8(name + 1).toUpper() : QString());
    }
    if (m_entry)
        m_entry->named = true;
    return names;
}

const std::vector<char>& StatementCache::Lease::columnFlags() const
{
    static const std::vector<char> none;
    return m_entry ? m_entry->columnFlags : none;
}

void StatementCache::Lease::keepColumns(const std::vector<EngineColumn>& columns, const std::vector<char>& flags,
                                        int compiled)
{
    if (!m_entry)
        return;
    m_entry->columns = columns;
    m_entry->columnFlags = flags;
    m_entry->describedAt = compiled;
}

void StatementCache::Lease::release()
{
    if (!m_statement)
        return;
    if (m_cache) {
        // Reset and cleared before the entry is freed, so the next lease never sees this run's
        // state or values.
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        m_entry->inUse = false;
    }
    m_own.reset();
    m_cache = nullptr;
    m_entry = nullptr;
    m_statement = nullptr;
}

StatementCache::Lease StatementCache::find(const QByteArray& sql)
{
    Lease lease;
    auto found = m_entries.find(sql);
    // A statement already lent out is not shared; the empty lease tells the caller to prepare its
    // own.
    if (found == m_entries.end() || found->second.inUse)
        return lease;
    found->second.inUse = true;
    found->second.lastUse = ++m_clock;
    lease.m_cache = this;
    lease.m_entry = &found->second;
    lease.m_statement = found->second.statement.get();
    lease.m_key = sql;
    lease.m_reused = true;
    return lease;
}

StatementCache::Lease StatementCache::keep(const QByteArray& sql, StatementHandle statement)
{
    Lease lease;
    lease.m_statement = statement.get();
    // The text is already cached, so the new statement is lent as owned and finalized at release;
    // m_reused stays false.
    if (m_entries.count(sql) != 0) {
        lease.m_own = std::move(statement);
        return lease;
    }
    // When every entry is in use, evictOne erases nothing and the map grows past its capacity.
    if (m_entries.size() >= m_capacity)
        evictOne();
    Entry& entry = m_entries[sql];
    entry.statement = std::move(statement);
    entry.inUse = true;
    entry.lastUse = ++m_clock;
    lease.m_cache = this;
    lease.m_entry = &entry;
    lease.m_key = sql;
    return lease;
}

void StatementCache::evictOne()
{
    auto oldest = m_entries.end();
    // A linear scan for the free entry with the smallest lastUse, which is the least recently
    // lent.
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (!it->second.inUse && (oldest == m_entries.end() || it->second.lastUse < oldest->second.lastUse))
            oldest = it;
    if (oldest != m_entries.end())
        m_entries.erase(oldest);
}

void StatementCache::clear()
{
    // Entries in use survive, because leases still point at them.
    for (auto it = m_entries.begin(); it != m_entries.end();)
        it = it->second.inUse ? std::next(it) : m_entries.erase(it);
}

} // namespace kalmor::db::sqlite
