#pragma once
// The prepared statements of one SQLite connection, kept by their text so that a
// statement run again is not compiled again (with its triggers). A statement is lent out
// while it runs and comes back reset, its bound values cleared, so nothing of one use is
// seen by the next. A statement already lent out (the same text run again from inside a
// function of the first) is never shared: the caller prepares one of its own.
//
// SQLite itself compiles a kept statement again when the schema has changed under it
// (sqlite3_step); a failure of that compilation reads like a failure of running it, so
// the connection drops a statement that failed and prepares its text afresh to tell the
// two apart. Only statements that compiled whole (one statement, nothing after it) are
// kept; the cache holds at most `capacity` of them and forgets the least recently used.

#include "db/EngineConnection.h"
#include "db/sqlite/SqliteHandles.h"

#include <QByteArray>
#include <QString>
#include <QHashFunctions>

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kalmor::db::sqlite {

class StatementCache {
    struct Entry;

public:
    // A statement in use: reset and its values cleared when the lease ends (or finalized,
    // when it is not kept in the cache).
    class Lease {
    public:
        Lease() = default;
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&& other) noexcept;
        ~Lease();
        sqlite3_stmt* get() const { return m_statement; }
        explicit operator bool() const { return m_statement != nullptr; }
        // Whether the statement was run before (it may have been compiled for an older schema).
        bool reused() const { return m_reused; }
        // Takes the statement out of the cache: it is finalized when the lease ends.
        void discard();
        // The description of the statement's columns kept with it, when it was made for
        // the same compilation (`compiled`: SQLite's count of compilations of the
        // statement, SQLITE_STMTSTATUS_REPREPARE); null otherwise.
        const std::vector<EngineColumn>* columns(int compiled) const;
        // What the connection derived from that description, one byte per column, kept
        // beside it (valid when columns() gives the description).
        const std::vector<char>& columnFlags() const;
        void keepColumns(const std::vector<EngineColumn>& columns, const std::vector<char>& flags, int compiled);
        // The names of the statement's parameters (upper case, without their mark), read
        // once for a kept statement.
        const std::vector<QString>& parameterNames();

    private:
        friend class StatementCache;
        void release();
        StatementCache* m_cache = nullptr;
        Entry* m_entry = nullptr;   // while kept in the cache
        sqlite3_stmt* m_statement = nullptr;
        StatementHandle m_own;   // set when the statement is not kept in the cache
        std::vector<QString> m_names;   // of a statement not kept
        QByteArray m_key;
        bool m_reused = false;
    };

    explicit StatementCache(std::size_t capacity = 64) : m_capacity(capacity) {}
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The kept statement of this text, when there is one not in use; else an empty lease.
    Lease find(const QByteArray& sql);
    // Keeps a statement just prepared from `sql` (complete, one statement) and lends it
    // out; when that text's statement is in use, the new one is lent out without being kept.
    Lease keep(const QByteArray& sql, StatementHandle statement);
    // Finalizes every statement not in use (before the connection closes, or to let go of
    // the schema).
    void clear();

private:
    struct Entry {
        StatementHandle statement;
        std::uint64_t lastUse = 0;
        bool inUse = false;
        std::vector<EngineColumn> columns;
        std::vector<char> columnFlags;
        int describedAt = -1;
        std::vector<QString> parameterNames;
        bool named = false;
    };
    struct TextHash {
        std::size_t operator()(const QByteArray& text) const noexcept { return qHash(text); }
    };
    void evictOne();

    std::unordered_map<QByteArray, Entry, TextHash> m_entries;
    std::size_t m_capacity;
    std::uint64_t m_clock = 0;
};

} // namespace kalmor::db::sqlite
