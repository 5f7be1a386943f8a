#pragma once
// Owning handles of SQLite's objects, the one way every user of SQLite in the program
// (the engine, its administration, the suite's procedures, the admin command) holds them:
// whatever is opened, prepared or allocated is released when its handle goes, on every
// path out, a thrown error included.

#include <QByteArray>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace kalmor::db::sqlite {

// sqlite3_close_v2: a connection closed while a statement of it is still alive is closed
// once that statement is finalized, never left half-closed nor refused.
struct ConnectionCloser {
    void operator()(sqlite3* connection) const noexcept;
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const noexcept;
};
// Text SQLite allocated for the caller (the message of sqlite3_exec): sqlite3_free.
struct SqliteFree {
    void operator()(char* text) const noexcept;
};

using ConnectionHandle = std::unique_ptr<sqlite3, ConnectionCloser>;
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;
using SqliteText = std::unique_ptr<char, SqliteFree>;

// sqlite3_open_v2 into `connection`. SQLite gives a connection even when the opening
// fails (to read its message from, sqlite3_errmsg); it is kept in the handle then too,
// and closed with it. Returns SQLite's result code.
int openConnection(const QByteArray& path, int flags, ConnectionHandle& connection);

// sqlite3_prepare_v2 into `statement` (empty for a text without a statement, and on a
// failure). `tail`, when given, receives where the first statement of `sql` ends.
// Returns SQLite's result code.
int prepareStatement(sqlite3* connection, const char* sql, int bytes, StatementHandle& statement,
                     const char** tail = nullptr);

// sqlite3_exec with its message, if any, in `message`. Returns SQLite's result code.
int execute(sqlite3* connection, const char* sql, SqliteText& message);

} // namespace kalmor::db::sqlite
