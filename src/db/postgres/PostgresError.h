#pragma once
// The one kind of failure raised by code that talks to a PostgreSQL server outside the
// program's sessions (the administration of servers and the admin command): the run-time
// error 440 whose description is the server's or libpq's message (after what was being
// done, when the raiser names it), with the SQLSTATE when the server gave one. The
// sessions' own failures are mapped to Oracle errors by mapPostgresError below.

#include "db/ServerError.h"
#include "util/VbError.h"

#include <QString>

#include <functional>

struct pg_conn;
struct pg_result;

namespace kalmor::db::postgres {

class PostgresError : public VbError {
public:
    // `context`, when given, is written before the message: "<context>: <message>".
    PostgresError(const QString& sqlState, const QString& message, const QString& context = QString());

    // The failure a result reports or, without a result, the connection's last message.
    static PostgresError of(pg_conn* connection, const pg_result* result, const QString& context = QString());

    // Five characters ("23505"); empty for failures of libpq or of the connection.
    const QString& sqlState() const noexcept { return m_sqlState; }
    // The server's or libpq's words, without the context.
    const QString& message() const noexcept { return m_message; }

private:
    QString m_sqlState;
    QString m_message;
};

// Maps a failed result to an Oracle error. `dml`: the statement writes (application
// errors then come behind ORA-00604, as from a trigger); `verb`: the first word of the
// statement, upper case; `functionExists` tells a wrong argument list from an unknown
// function. The position is left in the engine text (1-based server position - 1).
ServerError mapPostgresError(pg_result* result, bool dml, const QString& verb,
                             const std::function<bool(const QString&)>& functionExists, bool* compile);
// Maps a failed connection attempt (text of PQerrorMessage) to 1017 or 1034.
ServerError mapConnectError(const QString& message);

} // namespace kalmor::db::postgres
