#pragma once
// Where a database is: turning the database name of OpenDatabase into an engine address.
//
//   "sqlite:PATH"                      -> SQLite file PATH (as it is)
//   "postgresql://..." "postgres://..." -> PostgreSQL connection string (as it is)
//   "demo"                             -> "sqlite:" + demoDatabasePath()
//   other names                        -> looked up, ignoring case, in the aliases file
//                                         (profile folder, aliasesFileName(), section
//                                         "Aliases", key = alias, value = an address)
//
// The demo database is $KALMOR_DEMO_DATABASE when set, else
// $XDG_DATA_HOME/kalmor/demo.sqlite (~/.local/share/kalmor/demo.sqlite).

#include <QString>

#include <optional>

namespace kalmor::db {

struct DatabaseAddress {
    enum class Engine { SQLite, PostgreSQL };
    Engine engine = Engine::SQLite;
    QString target;   // file path for SQLite, connection string for PostgreSQL
};

namespace DatabaseLocation {

QString aliasesFileName();     // "kalmor-aliases.ini"
QString demoDatabasePath();

// std::nullopt when the name is neither an address nor a known alias.
std::optional<DatabaseAddress> resolve(const QString& databaseName);

} // namespace DatabaseLocation

} // namespace kalmor::db
