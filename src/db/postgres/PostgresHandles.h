#pragma once
// Owning handles of libpq's objects, the one way every user of libpq in the program (the
// engine, its administration, the admin command) holds them: a connection is finished and
// a result cleared when its handle goes, on every path out, a thrown error included.

#include <memory>

struct pg_conn;
struct pg_result;

namespace kalmor::db::postgres {

// PQfinish: the server rolls back whatever the connection left open.
struct ConnectionFinisher {
    void operator()(pg_conn* connection) const noexcept;
};
struct ResultClearer {
    void operator()(pg_result* result) const noexcept;
};
// Memory libpq allocated for the caller (PQescapeIdentifier, PQunescapeBytea and the
// like): PQfreemem.
struct PostgresFree {
    void operator()(void* memory) const noexcept;
};

using ConnectionHandle = std::unique_ptr<pg_conn, ConnectionFinisher>;
using ResultHandle = std::unique_ptr<pg_result, ResultClearer>;
template <typename T>
using PostgresMemory = std::unique_ptr<T, PostgresFree>;

} // namespace kalmor::db::postgres
