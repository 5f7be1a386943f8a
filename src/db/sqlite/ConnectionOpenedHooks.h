#pragma once
// Code that must run on every SQLite connection, installed by the layers above the engine.
// SQLite keeps no stored code, so what a server keeps in its schema (the suite's
// procedures) is registered on each connection instead; the engine knows nothing of it
// and only calls what was installed, right after it has opened and numbered a connection.
//
// Installed once while the program is assembled (before the first connection opens) and
// likewise by the admin command and the tests; a hook installed twice runs once.

struct sqlite3;

namespace kalmor::db::sqlite {

// Returns SQLITE_OK, or an SQLite error code that fails the opening of the connection.
// sessionId is the number userenv('sessionid') answers on the connection (0 where the
// connection has no session, as the admin command's).
using ConnectionOpenedHook = int (*)(sqlite3* connection, long long sessionId);

void addConnectionOpenedHook(ConnectionOpenedHook hook);

// Runs every installed hook in the order of installation; stops at the first failure and
// returns its code.
int runConnectionOpenedHooks(sqlite3* connection, long long sessionId);

} // namespace kalmor::db::sqlite
