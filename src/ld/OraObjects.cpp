#include "ld/OraObjects.h"

#include "util/VbError.h"

namespace kalmor {

namespace {

// The database is declared after the session so that, at the end of the program, it is
// destroyed first.
std::unique_ptr<db::Session> g_session;
std::unique_ptr<db::Database> g_database;

[[noreturn]] void objectNotSet()
{
    throw VbError(VbErr::ObjectNotSet);
}

} // namespace

db::Session* OraSession() { return g_session.get(); }
db::Database* OraDatabase() { return g_database.get(); }

db::Session& ldSession()
{
    if (!g_session)
        objectNotSet();
    return *g_session;
}

db::Database& ldDatabase()
{
    if (!g_database)
        objectNotSet();
    return *g_database;
}

void setOraSession(std::unique_ptr<db::Session> session)
{
    g_database.reset();
    g_session = std::move(session);
}

void setOraDatabase(std::unique_ptr<db::Database> database) { g_database = std::move(database); }

void releaseOraDatabase() { g_database.reset(); }

void releaseOraSession()
{
    g_database.reset();
    g_session.reset();
}

} // namespace kalmor
