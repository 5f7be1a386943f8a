/*
 * Implements the deleters and the three wrappers declared in SqliteHandles.h. Each wrapper lets
 * SQLite fill a raw pointer and then hands it to the owning handle before returning the result
 * code, on success and on failure alike. The caller therefore never holds a bare SQLite object,
 * and a reused handle releases whatever it held before.
 */
#include "db/sqlite/SqliteHandles.h"

#include <sqlite3.h>

namespace kalmor::db::sqlite {

void ConnectionCloser::operator()(sqlite3* connection) const noexcept
{
    sqlite3_close_v2(connection);
}

void StatementFinalizer::operator()(sqlite3_stmt* statement) const noexcept
{
    sqlite3_finalize(statement);
}

void SqliteFree::operator()(char* text) const noexcept
{
    sqlite3_free(text);
}

int openConnection(const QByteArray& path, int flags, ConnectionHandle& connection)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.constData(), &raw, flags, nullptr);
    // Reset even when rc reports a failure, so the failed connection stays readable for
    // sqlite3_errmsg and is closed by the handle.
    connection.reset(raw);
    return rc;
}

int prepareStatement(sqlite3* connection, const char* sql, int bytes, StatementHandle& statement,
                     const char** tail)
{
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(connection, sql, bytes, &raw, tail);
    statement.reset(raw);   // SQLite leaves it null on a failure; finalizing null is harmless
    return rc;
}

int execute(sqlite3* connection, const char* sql, SqliteText& message)
{
    char* raw = nullptr;
    const int rc = sqlite3_exec(connection, sql, nullptr, nullptr, &raw);
    // SQLite leaves raw null when there is no message; the handle is then simply emptied.
    message.reset(raw);
    return rc;
}

} // namespace kalmor::db::sqlite
