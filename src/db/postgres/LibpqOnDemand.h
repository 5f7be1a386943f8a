#pragma once
// libpq, the PostgreSQL client library, is loaded when the program first opens a
// PostgreSQL connection (platform/LibraryOnDemand.h): a program that works on SQLite
// never loads it or the TLS and Kerberos libraries it brings. The code calls libpq's
// functions as declared in libpq-fe.h.

#include <QString>

namespace kalmor::db::postgres {

// True when libpq is loaded; otherwise false with why, in the loader's words. Whatever
// may be the program's first use of libpq (opening a connection, reading a connection
// string) asks first.
bool loadLibpq(QString* why);

// The same for the administration of servers: a PostgresError with why when libpq does
// not load.
void requireLibpq();

} // namespace kalmor::db::postgres
