/*
 * Supplies the release calls behind the owning handle types: each deleter hands its pointer to
 * libpq's own release function (PQfinish, PQclear, PQfreemem) and throws nothing.
 */
#include "db/postgres/PostgresHandles.h"

#include <libpq-fe.h>

namespace kalmor::db::postgres {

void ConnectionFinisher::operator()(pg_conn* connection) const noexcept
{
    PQfinish(connection);
}

void ResultClearer::operator()(pg_result* result) const noexcept
{
    PQclear(result);
}

void PostgresFree::operator()(void* memory) const noexcept
{
    PQfreemem(memory);
}

} // namespace kalmor::db::postgres
