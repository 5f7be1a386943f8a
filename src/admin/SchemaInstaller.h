#pragma once
// Creating a suite database: a new SQLite file with the engine's own tables (accounts,
// sequences), the suite's schema and its defaults (security on, one active password policy).

#include <QString>
#include <QStringList>

namespace kalmor::admin {

// The schema scripts in the order they run (resource paths ":/schema/sqlite/NN-name.sql").
QStringList schemaScripts();

// Creates PATH with the whole schema, in WAL mode (the user connection procedure writes
// through a second connection while the caller reads). Throws VbError 440 when PATH exists
// or anything fails; a half-made file is removed.
void createSuiteDatabase(const QString& path);

} // namespace kalmor::admin
