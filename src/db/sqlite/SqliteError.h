#pragma once
// The one kind of failure raised by code that talks to SQLite: the engine connection, the
// administration of database files, the suite's procedures and the admin command. It is
// the run-time error 440 whose description is SQLite's message (after what was being
// done, when the raiser names it), and it keeps SQLite's extended result code for the
// mapping to the Oracle error users see.

#include "db/ServerError.h"
#include "util/VbError.h"

#include <QString>

struct sqlite3;

namespace kalmor::db::sqlite {

class SqliteError : public VbError {
public:
    // `context`, when given, is written before the message: "<context>: <message>".
    SqliteError(int code, const QString& message, const QString& context = QString());

    // The last failure on the connection (its extended code and message); a connection
    // that could not even be allocated reads as "out of memory".
    static SqliteError lastOn(sqlite3* db, const QString& context = QString());
    // A result code without a connection to ask (the open calls' own failures).
    static SqliteError ofCode(int rc, const QString& context = QString());

    int code() const noexcept { return m_code; }
    int primaryCode() const noexcept { return m_code & 0xff; }
    // SQLite's own words, without the context.
    const QString& message() const noexcept { return m_message; }

private:
    int m_code;
    QString m_message;
};

// Maps an SQLite failure to an Oracle error (the text keeps SQLite's words on a last
// line). `db` is asked for the unique index behind a violated key; offset: the
// engine-text character position SQLite reported, or -1.
ServerError mapSqliteError(sqlite3* db, const SqliteError& failure, int offset, bool dml, bool deleting,
                           bool compile);

} // namespace kalmor::db::sqlite
