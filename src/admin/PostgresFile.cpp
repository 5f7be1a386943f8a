/*
 * Wraps one libpq connection with the same shape as the SQLite administration file. exec sends
 * parameterless SQL, prepare rewrites ?N to $N and returns a statement on the same connection, and
 * scalar reads the first cell. A statement keeps its bound values as QVariants and sends them all
 * as text through PQexecParams when first stepped or run. It then walks the stored result with a
 * row cursor that reset moves back before the first row.
 */
#include "admin/PostgresFile.h"

#include "db/postgres/LibpqOnDemand.h"
#include "db/postgres/PostgresError.h"

#include <QRegularExpression>

#include <libpq-fe.h>

namespace kalmor::admin {

using db::postgres::PostgresError;
using db::postgres::requireLibpq;
using db::postgres::ResultHandle;

namespace {

bool succeeded(const PGresult* result)
{
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

} // namespace

PostgresFile::PostgresFile(const QString& connection)
{
    const QByteArray text = connection.toUtf8();
    const char* keys[] = {"connect_timeout", "dbname", "client_encoding", nullptr};
    const char* values[] = {"10", text.constData(), "UTF8", nullptr};
    requireLibpq();
    m_conn.reset(PQconnectdbParams(keys, values, 1));
    if (PQstatus(m_conn.get()) != CONNECTION_OK)
        throw PostgresError::of(m_conn.get(), nullptr, QStringLiteral("Conexão ao servidor PostgreSQL"));
    // Only warnings and worse reach the client, and dates print as ISO and read day-first when
    // ambiguous.
    exec(QStringLiteral("SET client_min_messages = warning; SET DateStyle = 'ISO, DMY'"));
}

void PostgresFile::exec(const QString& sql)
{
    const ResultHandle result(PQexec(m_conn.get(), sql.toUtf8().constData()));
    if (!succeeded(result.get()))
        throw PostgresError::of(m_conn.get(), result.get());
}

PostgresStatement PostgresFile::prepare(const QString& sql)
{
    // ?N (SQLite's numbered parameter) -> $N; the statements here hold no '?' in literals.
    static const QRegularExpression numbered(QStringLiteral("\\?(\\d+)"));
    QString text = sql;
    // "WHERE A = ?1 AND B = ?2" becomes "WHERE A = $1 AND B = $2", keeping each number.
    text.replace(numbered, QStringLiteral("$\\1"));
    return PostgresStatement(m_conn.get(), text.toUtf8());
}

QVariant PostgresFile::scalar(const QString& sql)
{
    PostgresStatement statement = prepare(sql);
    return statement.next() ? statement.value(0) : QVariant();
}

PostgresStatement& PostgresStatement::bind(int index, const QVariant& value)
{
    // Binding ?3 first grows the vector to three; the unbound ?1 and ?2 stay invalid QVariants and
    // go out as SQL NULL.
    if (index > int(m_values.size()))
        m_values.resize(size_t(index));
    m_values[size_t(index - 1)] = value;
    return *this;
}

void PostgresStatement::execute()
{
    // All values go as untyped text, so the server infers each parameter's type; texts are stored
    // in a reserved vector before any pointer is taken.
    std::vector<QByteArray> texts;
    std::vector<const char*> values;
    texts.reserve(m_values.size());
    for (const QVariant& v : m_values)
        texts.push_back(v.isNull() ? QByteArray() : v.toString().toUtf8());
    for (size_t i = 0; i < m_values.size(); ++i)
        values.push_back(m_values[i].isNull() ? nullptr : texts[i].constData());
    m_result.reset(PQexecParams(m_conn, m_sql.constData(), int(values.size()), nullptr, values.data(), nullptr,
                                nullptr, 0));
    // Back to -1 so the first next() lands on row 0.
    m_row = -1;
    if (!succeeded(m_result.get()))
        throw PostgresError::of(m_conn, m_result.get(), QString::fromUtf8(m_sql.left(60)));
}

void PostgresStatement::run()
{
    // Unlike the SQLite statement, reset here keeps the bound values, so run can be repeated with
    // the same or re-bound parameters.
    execute();
    reset();
}

bool PostgresStatement::next()
{
    // Only the first next() after a reset executes; later calls step through the stored rows, so
    // two rows give true, true, false.
    if (!m_result)
        execute();
    return ++m_row < PQntuples(m_result.get());
}

QVariant PostgresStatement::value(int column) const
{
    // Every non-null value comes back as a QString whatever the column type, so callers convert,
    // e.g. toInt().
    if (!m_result || m_row < 0 || m_row >= PQntuples(m_result.get()) || PQgetisnull(m_result.get(), m_row, column))
        return QVariant();
    return QVariant(QString::fromUtf8(PQgetvalue(m_result.get(), m_row, column)));
}

void PostgresStatement::reset()
{
    m_result.reset();
    m_row = -1;
}

} // namespace kalmor::admin
