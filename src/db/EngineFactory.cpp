/*
 * Picks the connection class from the address's engine and opens it with the address's target, the
 * credentials and the session context; the caller owns the returned connection.
 */
#include "db/EngineFactory.h"

#include "db/postgres/PostgresConnection.h"
#include "db/sqlite/SqliteConnection.h"

namespace kalmor::db {

std::unique_ptr<EngineConnection> openEngineConnection(const DatabaseAddress& address, const QString& user,
                                                       const QString& password, SessionContext* context)
{
    // Any engine value other than PostgreSQL, SQLite included, leaves the switch and gets the
    // SQLite connection.
    switch (address.engine) {
    case DatabaseAddress::Engine::PostgreSQL:
        return std::make_unique<postgres::PostgresConnection>(address.target, user, password, context);
    case DatabaseAddress::Engine::SQLite:
        break;
    }
    return std::make_unique<sqlite::SqliteConnection>(address.target, user, password, context);
}

} // namespace kalmor::db
