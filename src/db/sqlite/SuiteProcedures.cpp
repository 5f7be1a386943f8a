#include "db/sqlite/SuiteProcedures.h"

#include <sqlite3.h>

namespace kalmor::db::sqlite {

// Filled by the schema work in progress; registers nothing yet.
int registerSuiteProcedures(sqlite3*)
{
    return SQLITE_OK;
}

} // namespace kalmor::db::sqlite
