// Server errors of PostgreSQL as Oracle errors, from the server's own fields (SQLSTATE,
// constraint, table and column names, statement position) rather than its words, which
// depend on the server's language. The server's message stays visible on the last line.

#include "db/postgres/PostgresError.h"

#include "db/OracleMessages.h"

#include <QRegularExpression>

#include <libpq-fe.h>

namespace kalmor::db::postgres {

namespace {

// Every constraint and table name in the Oracle messages below is written behind this one owner,
// for example KALMOR.PK_ORDERS, because the server's schema field is never read.
const QString kOwner = QStringLiteral("KALMOR");

// Gives empty text when there is no result or the server left that field out, so callers can
// compare and upper-case without null checks; a missing statement position comes back as "" and
// toInt() turns it into 0.
QString field(const PGresult* result, int code)
{
    const char* value = result ? PQresultErrorField(result, code) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

// The first "quoted" name of a message (column "siglax" does not exist), without a
// table qualifier.
QString quotedName(const QString& message)
{
    // The static pattern is built once on first use. For column "t.siglax" does not exist it
    // captures t.siglax, and section(-1) keeps siglax; a message without quotes gives an empty
    // name.
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    const QString name = quoted.match(message).captured(1);
    return name.section(QLatin1Char('.'), -1);
}

// "function rpad(unknown) does not exist" -> "rpad".
QString functionName(const QString& message)
{
    // Matches the first word followed by an opening parenthesis. For "function rpad(unknown)" the
    // match at "function" fails on the r after the space, so it finds rpad. A message without "("
    // gives an empty name.
    static const QRegularExpression call(QStringLiteral("(\\w+)\\s*\\("));
    return call.match(message).captured(1);
}

} // namespace

// The base error always gets the Automation kind, with the context in front of the message, so
// "Creating database" and "permission denied" give "Creating database: permission denied".
// m_message keeps the bare words for message().
PostgresError::PostgresError(const QString& sqlState, const QString& message, const QString& context)
    : VbError(VbErr::Automation, context.isEmpty() ? message : QStringLiteral("%1: %2").arg(context, message))
    , m_sqlState(sqlState)
    , m_message(message)
{
}

// With a null result the SQLSTATE is empty, because field() checks for null, and the text comes
// from the connection. trimmed() drops the line break that libpq ends its messages with.
PostgresError PostgresError::of(pg_conn* connection, const pg_result* result, const QString& context)
{
    const char* message = result ? PQresultErrorMessage(result) : PQerrorMessage(connection);
    return PostgresError(field(result, PG_DIAG_SQLSTATE), QString::fromUtf8(message).trimmed(), context);
}

// A failed connection has no result and so no SQLSTATE, so only the lower-cased words are tested.
// Any message that is not about a password or an unknown role is reported as 1034.
ServerError mapConnectError(const QString& message)
{
    const QString lower = message.toLower();
    ServerError error;
    if (lower.contains(QLatin1String("authentication failed")) || lower.contains(QLatin1String("no password supplied"))
        || (lower.contains(QLatin1String("role")) && lower.contains(QLatin1String("does not exist"))))
        error = ServerError::oracle(1017);
    else
        error = ServerError::oracle(1034);
    // simplified() joins libpq's multi-line message into a single line.
    error.addLine(QStringLiteral("PostgreSQL: %1").arg(message.simplified()));
    return error;
}

ServerError mapPostgresError(PGresult* result, bool dml, const QString& verb,
                             const std::function<bool(const QString&)>& functionExists, bool* compile)
{
    const QString state = field(result, PG_DIAG_SQLSTATE);
    const QString message = result ? field(result, PG_DIAG_MESSAGE_PRIMARY) : QString();
    const QString constraint = field(result, PG_DIAG_CONSTRAINT_NAME).toUpper();
    // A position of 8 becomes engine offset 7 at the end of this function.
    const int position = field(result, PG_DIAG_STATEMENT_POSITION).toInt();   // 1-based, 0 when none
    *compile = state.startsWith(QLatin1String("42"));

    ServerError error;
    // Errors raised by the schema's own code in the Oracle form are taken as they are.
    static const QRegularExpression oracleForm(QStringLiteral("^ORA-(\\d{5}): "));
    // For "ORA-20001: stock too low" the number is 20001 and the whole message is the text. This
    // path returns before the PostgreSQL line is added and before a position is set.
    if (auto match = oracleForm.match(message); match.hasMatch()) {
        error.number = match.captured(1).toInt();
        error.text = message;
        // Only in a writing statement are the application numbers from 20000 to 20999 put behind
        // the 604 line, with 604 as the number. The original line stays below it.
        if (dml && error.number >= 20000 && error.number <= 20999) {
            error.text.prepend(oracleLine(604) + QLatin1Char('\n'));
            error.number = 604;
        }
        return error;
    }

    // The constraint name was upper-cased above, so it matches the case Oracle names take.
    if (state == QLatin1String("23505")) {
        error = ServerError::oracle(1, oracleMessage(1).arg(kOwner, constraint));
    } else if (state == QLatin1String("23503")) {
        // The referenced side was changed (delete, or update of the parent key) or the
        // referencing side names a missing parent. The server's words name the side.
        const bool childFound = verb == QLatin1String("DELETE")
            || (verb != QLatin1String("INSERT") && message.startsWith(QLatin1String("update or delete")));
        // A DELETE always counts as the child side and an INSERT always as the parent side. Any
        // other verb, such as UPDATE, is judged by the message prefix: "update or delete on table
        // …" gives 2292, anything else gives 2291.
        error = childFound
            ? ServerError::oracle(2292, oracleMessage(2292).arg(kOwner, constraint))
            : ServerError::oracle(2291, oracleMessage(2291).arg(kOwner, constraint));
    } else if (state == QLatin1String("23502")) {
        error = ServerError::oracle(1400, oracleMessage(1400)
                                              .arg(kOwner, field(result, PG_DIAG_TABLE_NAME).toUpper(),
                                                   field(result, PG_DIAG_COLUMN_NAME).toUpper()));
    } else if (state == QLatin1String("23514")) {
        error = ServerError::oracle(2290, oracleMessage(2290).arg(kOwner, constraint));
    } else if (state == QLatin1String("42P01")) {
        error = ServerError::oracle(942);
    } else if (state == QLatin1String("42703")) {
        error = ServerError::oracle(904, oracleMessage(904).arg(quotedName(message).toUpper()));
    } else if (state == QLatin1String("42883")) {
        // Operator messages are reported as 932. A name that functionExists knows means a wrong
        // argument list, 909. Otherwise the name is taken as unknown, 904. An empty functionExists
        // is never called.
        const QString name = functionName(message);
        if (message.startsWith(QLatin1String("operator")))
            error = ServerError::oracle(932);
        else if (!name.isEmpty() && functionExists && functionExists(name))
            error = ServerError::oracle(909);
        else
            error = ServerError::oracle(904, oracleMessage(904).arg(name.toUpper()));
    } else if (state == QLatin1String("42601")) {
        // When there is no position, or it is 1 (the error is at the first character), the
        // statement itself is not understood and gives 900. A later position means the start was
        // read and what follows does not fit, which gives 933.
        if (message.contains(QLatin1String("multiple commands")))
            error = ServerError::oracle(911);
        else if (message.contains(QLatin1String("end of input")))
            error = ServerError::oracle(921);
        else
            error = position <= 1 ? ServerError::oracle(900)
                                  : ServerError::oracle(933);
    } else if (state == QLatin1String("42702")) {
        error = ServerError::oracle(918);
    } else if (state == QLatin1String("42804") || state == QLatin1String("42P18") || state == QLatin1String("42846")) {
        error = ServerError::oracle(932);
    } else if (state == QLatin1String("42501")) {
        error = ServerError::oracle(1031);
    } else if (state == QLatin1String("22P02")) {
        error = ServerError::oracle(1722);
    } else if (state == QLatin1String("22001")) {
        // This and the next before the 2200x date errors below, which would take them for
        // theirs.
        error = ServerError::oracle(12899);
    } else if (state == QLatin1String("22003")) {
        error = ServerError::oracle(1438);
    } else if (state.startsWith(QLatin1String("2200"))) {
        error = ServerError::oracle(1861);
    } else if (state == QLatin1String("22012")) {
        error = ServerError::oracle(1476);
    } else if (state == QLatin1String("55P03")) {
        error = ServerError::oracle(54);
    } else if (state == QLatin1String("40P01")) {
        error = ServerError::oracle(60);
    } else if (state == QLatin1String("40001")) {
        error = ServerError::oracle(8177);
    } else if (state == QLatin1String("57014")) {
        error = ServerError::oracle(1013);
    } else if (state.startsWith(QLatin1String("57P")) || state.startsWith(QLatin1String("08"))) {
        error = ServerError::oracle(3113);
    } else if (state == QLatin1String("28P01") || state == QLatin1String("28000")) {
        error = ServerError::oracle(1017);
    } else if (state == QLatin1String("3D000")) {
        error = ServerError::oracle(1034);
    } else if (state == QLatin1String("25006")) {
        error = ServerError::oracle(16000);
    } else {
        // Any state not matched above becomes 600, with "postgresql" and the state as its two
        // arguments.
        error = ServerError::oracle(600, oracleMessage(600).arg(QStringLiteral("postgresql")).arg(state));
    }
    error.addLine(QStringLiteral("PostgreSQL: %1: %2").arg(state, message));
    // Both "no position" and the first character become 0.
    error.position = position > 0 ? position - 1 : 0;
    return error;
}

} // namespace kalmor::db::postgres
