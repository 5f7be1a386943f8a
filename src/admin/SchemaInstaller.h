#pragma once
// Creating a suite database: a PostgreSQL database on a server, or a new SQLite file with the engine's own tables (accounts,
// sequences), the suite's schema and its defaults (security on, one active password policy).

#include <QString>
#include <QStringList>

namespace kalmor::admin {

// The schema scripts in the order they run (resource paths ":/schema/<engine>/NN-name.sql",
// engine "sqlite" or "postgres").
QStringList schemaScripts(const QString& engine = QStringLiteral("sqlite"));

// Creates the suite's schema in the database a postgresql:// address names, creating the
// database first when the server has none of that name (the address's account must then
// be allowed to create databases). The whole schema is one transaction. Throws VbError 440
// when the database already holds the suite's tables or anything fails.
void createServerDatabase(const QString& address);

// Creates (or sets the password of) a login role and gives it the rights the program needs
// on the suite's objects of the database the address names.
void addServerAccount(const QString& address, const QString& account, const QString& password);

// Creates PATH with the whole schema, in WAL mode (the user connection procedure writes
// through a second connection while the caller reads). Throws VbError 440 when PATH exists
// or anything fails; a half-made file is removed.
void createSuiteDatabase(const QString& path);

} // namespace kalmor::admin
