// Server errors of PostgreSQL as Oracle errors, from the server's own fields (SQLSTATE,
// constraint, table and column names, statement position) rather than its words, which
// depend on the server's language. The server's message stays visible on the last line.

#include "db/postgres/PostgresConnection.h"

#include <QRegularExpression>

#include <libpq-fe.h>

namespace kalmor::db::postgres {

namespace {

// Every constraint and table name in the messages below is written behind this one owner, because
// the server's schema field is never read.
const QString kOwner = QStringLiteral("KALMOR");

// Gives empty text for a null result or a missing field, so a missing statement position becomes 0
// through toInt().
QString field(const PGresult* result, int code)
{
    const char* value = result ? PQresultErrorField(result, code) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

// The first "quoted" name of a message (column "siglax" does not exist), without a
// table qualifier.
QString quotedName(const QString& message)
{
    // The pattern is compiled once. "t.siglax" gives siglax, and a message without quotes gives an
    // empty name.
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    const QString name = quoted.match(message).captured(1);
    return name.section(QLatin1Char('.'), -1);
}

// "function rpad(unknown) does not exist" -> "rpad".
QString functionName(const QString& message)
{
    // Returns the word right before the first "(": rpad in "function rpad(unknown)". It is empty
    // when there is no parenthesis.
    static const QRegularExpression call(QStringLiteral("(\\w+)\\s*\\("));
    return call.match(message).captured(1);
}

} // namespace

// A failed connection has no SQLSTATE, so the lower-cased words decide. Only password failures and
// an unknown role give 1017; every other failure gives 1034.
ServerError mapConnectError(const QString& message)
{
    const QString lower = message.toLower();
    ServerError error;
    if (lower.contains(QLatin1String("authentication failed")) || lower.contains(QLatin1String("no password supplied"))
        || (lower.contains(QLatin1String("role")) && lower.contains(QLatin1String("does not exist"))))
        error = ServerError::oracle(1017, QStringLiteral("invalid username/password; logon denied"));
    else
        error = ServerError::oracle(1034, QStringLiteral("ORACLE not available"));
    // Folds libpq's multi-line text into one line under the Oracle line.
    error.addLine(QStringLiteral("PostgreSQL: %1").arg(message.simplified()));
    return error;
}

// *compile is set for every class 42 state, including messages that are then taken in Oracle form.
ServerError mapPostgresError(PGresult* result, bool dml, const QString& verb,
                             const std::function<bool(const QString&)>& functionExists, bool* compile)
{
    const QString state = field(result, PG_DIAG_SQLSTATE);
    const QString message = result ? field(result, PG_DIAG_MESSAGE_PRIMARY) : QString();
    const QString constraint = field(result, PG_DIAG_CONSTRAINT_NAME).toUpper();
    // A position of 8 becomes offset 7 when it is stored at the end.
    const int position = field(result, PG_DIAG_STATEMENT_POSITION).toInt();   // 1-based, 0 when none
    *compile = state.startsWith(QLatin1String("42"));

    ServerError error;
    // Errors raised by the schema's own code in the Oracle form are taken as they are.
    static const QRegularExpression oracleForm(QStringLiteral("^ORA-(\\d{5}): "));
    // "ORA-20001: stock too low" keeps 20001 and the whole message. The function returns here
    // without the PostgreSQL line and without a position.
    if (auto match = oracleForm.match(message); match.hasMatch()) {
        error.number = match.captured(1).toInt();
        error.text = message;
        // Only writing statements put an application number from 20000 to 20999 behind the
        // recursive SQL line, with 604 as the number. The original line follows it.
        if (dml && error.number >= 20000 && error.number <= 20999) {
            error.text.prepend(QStringLiteral("ORA-00604: error occurred at recursive SQL level 1\n"));
            error.number = 604;
        }
        return error;
    }

    if (state == QLatin1String("23505")) {
        // Both the owner and the upper-cased constraint fill the message, as in KALMOR.PK_ORDERS.
        error = ServerError::oracle(1, QStringLiteral("unique constraint (%1.%2) violated").arg(kOwner, constraint));
    } else if (state == QLatin1String("23503")) {
        // The referenced side was changed (delete, or update of the parent key) or the
        // referencing side names a missing parent. The server's words name the side.
        const bool childFound = verb == QLatin1String("DELETE")
            || (verb != QLatin1String("INSERT") && message.startsWith(QLatin1String("update or delete")));
        // DELETE always means child rows still point at the row, and INSERT always means a missing
        // parent. For other verbs, such as UPDATE, a message starting "update or delete" picks
        // 2292 and anything else picks 2291.
        error = childFound
            ? ServerError::oracle(2292, QStringLiteral("integrity constraint (%1.%2) violated - child record found").arg(kOwner, constraint))
            : ServerError::oracle(2291, QStringLiteral("integrity constraint (%1.%2) violated - parent key not found").arg(kOwner, constraint));
    } else if (state == QLatin1String("23502")) {
        // The table and column come from the server's own fields and are upper-cased. Empty fields
        // leave empty quoted names.
        error = ServerError::oracle(1400, QStringLiteral("cannot insert NULL into (\"%1\".\"%2\".\"%3\")")
                                              .arg(kOwner, field(result, PG_DIAG_TABLE_NAME).toUpper(),
                                                   field(result, PG_DIAG_COLUMN_NAME).toUpper()));
    } else if (state == QLatin1String("23514")) {
        error = ServerError::oracle(2290, QStringLiteral("check constraint (%1.%2) violated").arg(kOwner, constraint));
    } else if (state == QLatin1String("42P01")) {
        error = ServerError::oracle(942, QStringLiteral("table or view does not exist"));
    } else if (state == QLatin1String("42703")) {
        // Only the last part of a qualified name is shown, upper case.
        error = ServerError::oracle(904, QStringLiteral("\"%1\": invalid identifier").arg(quotedName(message).toUpper()));
    } else if (state == QLatin1String("42883")) {
        const QString name = functionName(message);
        // An operator is reported as 932. A function that functionExists knows is reported as 909,
        // for a wrong argument list. Anything else, including an empty name, is reported as 904.
        // An empty functionExists is never called.
        if (message.startsWith(QLatin1String("operator")))
            error = ServerError::oracle(932, QStringLiteral("inconsistent datatypes"));
        else if (!name.isEmpty() && functionExists && functionExists(name))
            error = ServerError::oracle(909, QStringLiteral("invalid number of arguments"));
        else
            error = ServerError::oracle(904, QStringLiteral("\"%1\": invalid identifier").arg(name.toUpper()));
    } else if (state == QLatin1String("42601")) {
        // A position of 0 (none) or 1 (the first character) gives 900. Any later position gives
        // 933.
        if (message.contains(QLatin1String("multiple commands")))
            error = ServerError::oracle(911, QStringLiteral("invalid character"));
        else if (message.contains(QLatin1String("end of input")))
            error = ServerError::oracle(921, QStringLiteral("unexpected end of SQL command"));
        else
            error = position <= 1 ? ServerError::oracle(900, QStringLiteral("invalid SQL statement"))
                                  : ServerError::oracle(933, QStringLiteral("SQL command not properly ended"));
    } else if (state == QLatin1String("42702")) {
        error = ServerError::oracle(918, QStringLiteral("column ambiguously defined"));
    } else if (state == QLatin1String("42804") || state == QLatin1String("42P18") || state == QLatin1String("42846")) {
        error = ServerError::oracle(932, QStringLiteral("inconsistent datatypes"));
    } else if (state == QLatin1String("42501")) {
        error = ServerError::oracle(1031, QStringLiteral("insufficient privileges"));
    } else if (state == QLatin1String("22P02")) {
        error = ServerError::oracle(1722, QStringLiteral("invalid number"));
    } else if (state == QLatin1String("22001")) {
        // Before the 2200x date errors below, which would take it for one of theirs.
        error = ServerError::oracle(12899, QStringLiteral("value too large for column"));
    } else if (state.startsWith(QLatin1String("2200")) || state == QLatin1String("22008")) {
        error = ServerError::oracle(1861, QStringLiteral("literal does not match format string"));
    } else if (state == QLatin1String("22003")) {
        error = ServerError::oracle(1438, QStringLiteral("value larger than specified precision allowed for this column"));
    } else if (state == QLatin1String("22012")) {
        error = ServerError::oracle(1476, QStringLiteral("divisor is equal to zero"));
    } else if (state == QLatin1String("55P03")) {
        error = ServerError::oracle(54, QStringLiteral("resource busy and acquire with NOWAIT specified or timeout expired"));
    } else if (state == QLatin1String("40P01")) {
        error = ServerError::oracle(60, QStringLiteral("deadlock detected while waiting for resource"));
    } else if (state == QLatin1String("40001")) {
        error = ServerError::oracle(8177, QStringLiteral("can't serialize access for this transaction"));
    } else if (state == QLatin1String("57014")) {
        error = ServerError::oracle(1013, QStringLiteral("user requested cancel of current operation"));
    } else if (state.startsWith(QLatin1String("57P")) || state.startsWith(QLatin1String("08"))) {
        // Covers all of class 08 and every 57P state.
        error = ServerError::oracle(3113, QStringLiteral("end-of-file on communication channel"));
    } else if (state == QLatin1String("28P01") || state == QLatin1String("28000")) {
        error = ServerError::oracle(1017, QStringLiteral("invalid username/password; logon denied"));
    } else if (state == QLatin1String("3D000")) {
        error = ServerError::oracle(1034, QStringLiteral("ORACLE not available"));
    } else if (state == QLatin1String("25006")) {
        error = ServerError::oracle(16000, QStringLiteral("database open for read-only access"));
    } else {
        // Any state not matched above goes into the 600 arguments, for example [postgresql],
        // [XX000].
        error = ServerError::oracle(600, QStringLiteral("internal error code, arguments: [postgresql], [%1]").arg(state));
    }
    // The server's state and words stay on the last line whatever mapping was chosen.
    error.addLine(QStringLiteral("PostgreSQL: %1: %2").arg(state, message));
    // Converts the 1-based server position to an engine offset. None and the first character both
    // give 0.
    error.position = position > 0 ? position - 1 : 0;
    return error;
}

} // namespace kalmor::db::postgres
