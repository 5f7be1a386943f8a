#include "db/postgres/PostgresAdmin.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <libpq-fe.h>

#include <stdexcept>

namespace kalmor::db::postgres {

namespace {

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

[[noreturn]] void failWith(pg_conn* conn, const PGresult* result)
{
    const char* message = result ? PQresultErrorMessage(result) : PQerrorMessage(conn);
    throw std::runtime_error(QString::fromUtf8(message).trimmed().toStdString());
}

QString identifier(pg_conn* conn, const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    char* quoted = PQescapeIdentifier(conn, utf8.constData(), size_t(utf8.size()));
    if (!quoted)
        failWith(conn, nullptr);
    const QString out = QString::fromUtf8(quoted);
    PQfreemem(quoted);
    return out;
}

} // namespace

PostgresAdmin::PostgresAdmin(const QString& connection)
{
    const QByteArray text = connection.toUtf8();
    const char* keys[] = {"connect_timeout", "dbname", "client_encoding", nullptr};
    const char* values[] = {"10", text.constData(), "UTF8", nullptr};
    m_conn = PQconnectdbParams(keys, values, 1);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const std::string message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed().toStdString();
        PQfinish(m_conn);
        m_conn = nullptr;
        throw std::runtime_error(message);
    }
    ResultPtr quiet(PQexec(m_conn, "SET client_min_messages = warning"));
}

PostgresAdmin::~PostgresAdmin()
{
    if (m_conn)
        PQfinish(m_conn);
}

void PostgresAdmin::runScript(const QString& script)
{
    // The simple protocol runs several statements in one call, as one transaction.
    ResultPtr result(PQexec(m_conn, script.toUtf8().constData()));
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK && PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        failWith(m_conn, result.get());
}

QString PostgresAdmin::value(const QString& sql, const QStringList& parameters)
{
    std::vector<QByteArray> texts;
    std::vector<const char*> values;
    for (const QString& p : parameters)
        texts.push_back(p.toUtf8());
    for (const QByteArray& t : texts)
        values.push_back(t.constData());
    ResultPtr result(PQexecParams(m_conn, sql.toUtf8().constData(), int(values.size()), nullptr, values.data(),
                                  nullptr, nullptr, 0));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        failWith(m_conn, result.get());
    if (PQntuples(result.get()) == 0 || PQnfields(result.get()) == 0 || PQgetisnull(result.get(), 0, 0))
        return QString();
    return QString::fromUtf8(PQgetvalue(result.get(), 0, 0));
}

bool PostgresAdmin::databaseExists(const QString& name)
{
    return !value(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = $1"), {name}).isEmpty();
}

void PostgresAdmin::createDatabase(const QString& name, const QString& owner)
{
    QString sql = QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(identifier(m_conn, name));
    if (!owner.isEmpty())
        sql += QStringLiteral(" OWNER %1").arg(identifier(m_conn, owner.toLower()));
    value(sql);
}

void PostgresAdmin::dropDatabase(const QString& name)
{
    value(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(identifier(m_conn, name)));
}

void PostgresAdmin::ensureRole(const QString& name, const QString& password)
{
    const QString role = name.toLower();
    // The server gets the SCRAM verifier, never the password: a statement can end up in
    // the server's log and in pg_stat_activity. The verifier travels as a literal escaped
    // by libpq (CREATE ROLE takes no parameters).
    const QByteArray roleUtf8 = role.toUtf8();
    char* verifier = PQencryptPasswordConn(m_conn, password.toUtf8().constData(), roleUtf8.constData(),
                                           "scram-sha-256");
    if (!verifier)
        failWith(m_conn, nullptr);
    const QByteArray utf8(verifier);
    PQfreemem(verifier);
    char* literal = PQescapeLiteral(m_conn, utf8.constData(), size_t(utf8.size()));
    if (!literal)
        failWith(m_conn, nullptr);
    const QString quotedPassword = QString::fromUtf8(literal);
    PQfreemem(literal);
    const bool exists = !value(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = $1"), {role}).isEmpty();
    value(QStringLiteral("%1 ROLE %2 LOGIN PASSWORD %3")
              .arg(exists ? QStringLiteral("ALTER") : QStringLiteral("CREATE"), identifier(m_conn, role), quotedPassword));
}

void PostgresAdmin::grantSchemaAccess(const QString& role)
{
    const QString r = identifier(m_conn, role.toLower());
    runScript(QStringLiteral("GRANT USAGE ON SCHEMA public TO %1;"
                             "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1;"
                             "GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO %1;"
                             "GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA public TO %1;")
                  .arg(r));
}

QString PostgresAdmin::addressOf(const QString& connection, const QString& database, bool keepAccount)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connection.toUtf8().constData(), &error);
    if (!options) {
        const std::string message = error ? std::string(error) : std::string("invalid connection string");
        PQfreemem(error);
        throw std::runtime_error(message);
    }
    QUrlQuery query;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        const QString key = QString::fromLatin1(o->keyword);
        if (!o->val || key == QLatin1String("dbname")
            || (!keepAccount && (key == QLatin1String("user") || key == QLatin1String("password"))))
            continue;
        query.addQueryItem(key, QString::fromUtf8(o->val));
    }
    PQconninfoFree(options);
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

namespace {

// The keywords and values of a connection string or address.
std::vector<std::pair<QString, QString>> parseConnection(const QString& connection)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connection.toUtf8().constData(), &error);
    if (!options) {
        const std::string message = error ? std::string(error) : std::string("invalid connection string");
        PQfreemem(error);
        throw std::runtime_error(message);
    }
    std::vector<std::pair<QString, QString>> out;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val)
            out.emplace_back(QString::fromLatin1(o->keyword), QString::fromUtf8(o->val));
    PQconninfoFree(options);
    return out;
}

} // namespace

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

QString PostgresAdmin::databaseOf(const QString& connection)
{
    for (const auto& [key, value] : parseConnection(connection))
        if (key == QLatin1String("dbname"))
            return value;
    return QString();
}

} // namespace kalmor::db::postgres
