#include "db/postgres/PostgresAdmin.h"

#include "db/postgres/LibpqOnDemand.h"
#include "db/postgres/PostgresError.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <libpq-fe.h>

#include <cstring>
#include <memory>

namespace kalmor::db::postgres {

namespace {

// [[noreturn]] lets callers end a branch with it. result is nullptr where the failure has no
// PGresult: a failed connection, escape or password encryption.
[[noreturn]] void failWith(pg_conn* conn, const PGresult* result)
{
    throw PostgresError::of(conn, result);
}

// PQescapeIdentifier wraps the name in double quotes and doubles any quote inside, so case is kept
// exactly: My"Db becomes "My""Db". Callers that want the server's lower-case folding lower the
// name first. It returns NULL on failure, which ends in failWith.
QString identifier(pg_conn* conn, const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    // The length is the UTF-8 byte count, not the QString length, which differs for non-ASCII
    // names.
    const PostgresMemory<char> quoted(PQescapeIdentifier(conn, utf8.constData(), size_t(utf8.size())));
    if (!quoted)
        failWith(conn, nullptr);
    return QString::fromUtf8(quoted.get());
}

} // namespace

// The whole connection text goes in as dbname with expand_dbname 1, so libpq expands it as a
// keyword string or URI. Key order matters: connect_timeout comes before dbname, so a timeout the
// text gives wins over it; client_encoding comes after, so UTF8 wins over the text.
PostgresAdmin::PostgresAdmin(const QString& connection)
{
    const QByteArray text = connection.toUtf8();
    const char* keys[] = {"connect_timeout", "dbname", "client_encoding", nullptr};
    const char* values[] = {"10", text.constData(), "UTF8", nullptr};
    // Comes before the first libpq call; building the arrays above needs no libpq.
    requireLibpq();
    m_conn.reset(PQconnectdbParams(keys, values, 1));
    if (PQstatus(m_conn.get()) != CONNECTION_OK)
        failWith(m_conn.get(), nullptr);
    // Held only so the result is freed; its failure is ignored. Hiding NOTICEs keeps messages such
    // as DROP DATABASE IF EXISTS on a missing database off the output.
    ResultHandle quiet(PQexec(m_conn.get(), "SET client_min_messages = warning"));
}

void PostgresAdmin::runScript(const QString& script)
{
    // The simple protocol runs several statements in one call, as one transaction.
    ResultHandle result(PQexec(m_conn.get(), script.toUtf8().constData()));
    // PQexec returns the last statement's result, so a script ending in a SELECT gives
    // PGRES_TUPLES_OK.
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK && PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        failWith(m_conn.get(), result.get());
}

QString PostgresAdmin::value(const QString& sql, const QStringList& parameters)
{
    // values is filled only after texts is complete, so no later push_back on texts can move the
    // arrays the pointers point into.
    std::vector<QByteArray> texts;
    std::vector<const char*> values;
    for (const QString& p : parameters)
        texts.push_back(p.toUtf8());
    for (const QByteArray& t : texts)
        values.push_back(t.constData());
    // Null types let the server infer each parameter; all parameters and the result travel as
    // text.
    ResultHandle result(PQexecParams(m_conn.get(), sql.toUtf8().constData(), int(values.size()), nullptr,
                                     values.data(), nullptr, nullptr, 0));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        failWith(m_conn.get(), result.get());
    // An empty QString stands for no row, no column and NULL alike, and also for a real
    // empty-string value.
    if (PQntuples(result.get()) == 0 || PQnfields(result.get()) == 0 || PQgetisnull(result.get(), 0, 0))
        return QString();
    return QString::fromUtf8(PQgetvalue(result.get(), 0, 0));
}

bool PostgresAdmin::databaseExists(const QString& name)
{
    // SELECT 1 yields "1" for a match and an empty result otherwise.
    return !value(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = $1"), {name}).isEmpty();
}

void PostgresAdmin::createDatabase(const QString& name, const QString& owner)
{
    // template0 lets the new database take UTF8 even when template1 has another encoding. The name
    // keeps its case, while the owner is folded.
    QString sql = QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(identifier(m_conn.get(), name));
    if (!owner.isEmpty())
        sql += QStringLiteral(" OWNER %1").arg(identifier(m_conn.get(), owner.toLower()));
    // Runs through value rather than runScript: CREATE DATABASE cannot run inside the transaction
    // that a multi-statement PQexec forms.
    value(sql);
}

void PostgresAdmin::dropDatabase(const QString& name)
{
    // Like CREATE DATABASE, this runs as a single statement. IF EXISTS makes a missing database no
    // error.
    value(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(identifier(m_conn.get(), name)));
}

void PostgresAdmin::ensureRole(const QString& name, const QString& password)
{
    const QString role = name.toLower();
    // The server gets the SCRAM verifier, never the password: a statement can end up in
    // the server's log and in pg_stat_activity. The verifier travels as a literal escaped
    // by libpq (CREATE ROLE takes no parameters).
    const QByteArray roleUtf8 = role.toUtf8();
    // Returns NULL on failure, with the reason on the connection.
    const PostgresMemory<char> verifier(PQencryptPasswordConn(m_conn.get(), password.toUtf8().constData(),
                                                              roleUtf8.constData(), "scram-sha-256"));
    if (!verifier)
        failWith(m_conn.get(), nullptr);
    const PostgresMemory<char> literal(PQescapeLiteral(m_conn.get(), verifier.get(), std::strlen(verifier.get())));
    if (!literal)
        failWith(m_conn.get(), nullptr);
    const QString quotedPassword = QString::fromUtf8(literal.get());
    // For example, Alice becomes alice; if pg_roles has it, the statement is ALTER ROLE "alice"
    // LOGIN PASSWORD with the escaped verifier, otherwise CREATE ROLE.
    const bool exists = !value(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = $1"), {role}).isEmpty();
    value(QStringLiteral("%1 ROLE %2 LOGIN PASSWORD %3")
              .arg(exists ? QStringLiteral("ALTER") : QStringLiteral("CREATE"), identifier(m_conn.get(), role), quotedPassword));
}

void PostgresAdmin::grantSchemaAccess(const QString& role)
{
    // Runs as one transaction, so either every grant holds or none does. It covers only tables,
    // sequences and functions that exist when it runs.
    const QString r = identifier(m_conn.get(), role.toLower());
    runScript(QStringLiteral("GRANT USAGE ON SCHEMA public TO %1;"
                             "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1;"
                             "GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO %1;"
                             "GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA public TO %1;")
                  .arg(r));
}

namespace {

// The keywords and values of a connection string or address.
std::vector<std::pair<QString, QString>> parseConnection(const QString& connection)
{
    // The static helpers may be the program's first libpq use, so the load is checked here too.
    requireLibpq();
    char* error = nullptr;
    // error stays null unless parsing fails, so message is empty on success.
    const std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(
        PQconninfoParse(connection.toUtf8().constData(), &error), &PQconninfoFree);
    const PostgresMemory<char> message(error);
    if (!options)
        throw PostgresError(QString(), message ? QString::fromUtf8(message.get()).trimmed()
                                               : QStringLiteral("invalid connection string"));
    std::vector<std::pair<QString, QString>> out;
    // The array ends at the entry with a null keyword. Entries with a null val were not set by the
    // string and are skipped.
    for (const PQconninfoOption* o = options.get(); o->keyword; ++o)
        if (o->val)
            out.emplace_back(QString::fromLatin1(o->keyword), QString::fromUtf8(o->val));
    return out;
}

} // namespace

QString PostgresAdmin::addressOf(const QString& connection, const QString& database, bool keepAccount)
{
    QUrlQuery query;
    for (const auto& [key, value] : parseConnection(connection)) {
        if (key == QLatin1String("dbname")
            || (!keepAccount && (key == QLatin1String("user") || key == QLatin1String("password"))))
            continue;
        query.addQueryItem(key, value);
    }
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setHost(QString());
    url.setPath(QLatin1Char('/') + database);
    url.setQuery(query);
    QString text = url.toString(QUrl::FullyEncoded);
    // libpq wants "postgresql:///db?..." for an address without a host part.
    if (!text.startsWith(QLatin1String("postgresql:///")))
        text.replace(QLatin1String("postgresql:/"), QLatin1String("postgresql:///"));
    return text;
}


// Values are single-quoted with backslash and quote escaped: it's becomes 'it\'s'. The new dbname
// is appended last.
QString PostgresAdmin::withDatabase(const QString& connection, const QString& database)
{
    QStringList parts;
    auto quoted = [](QString v) {
        return QLatin1Char('\'') + v.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"))
             + QLatin1Char('\'');
    };
    for (const auto& [key, value] : parseConnection(connection))
        if (key != QLatin1String("dbname"))
            parts << key + QLatin1Char('=') + quoted(value);
    parts << QStringLiteral("dbname=") + quoted(database);
    return parts.join(QLatin1Char(' '));
}

// Returns an empty string when the connection names no database; a URI's path counts as its
// dbname.
QString PostgresAdmin::databaseOf(const QString& connection)
{
    for (const auto& [key, value] : parseConnection(connection))
        if (key == QLatin1String("dbname"))
            return value;
    return QString();
}

} // namespace kalmor::db::postgres
