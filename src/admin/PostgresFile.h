#pragma once
// A raw libpq connection to a suite database on a PostgreSQL server, for administration:
// the same members as SqliteFile (exec, prepare, scalar; statements bound by position and
// written with ?1, ?2 ...), so that loading data is written once for both engines.
//
// Every failure throws db::postgres::PostgresError, the VbError 440
// "<what>: <the server's message>".

#include "db/postgres/PostgresHandles.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace kalmor::admin {

class PostgresStatement;

class PostgresFile {
public:
    // `connection`: libpq connection string or postgresql:// address, used as it is.
    explicit PostgresFile(const QString& connection);
    PostgresFile(const PostgresFile&) = delete;
    PostgresFile& operator=(const PostgresFile&) = delete;

    // Runs one or more statements with no parameters.
    void exec(const QString& sql);
    PostgresStatement prepare(const QString& sql);
    // The first column of the first row; an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql);

private:
    db::postgres::ConnectionHandle m_conn;
};

class PostgresStatement {
public:
    PostgresStatement(pg_conn* conn, QByteArray sql) : m_conn(conn), m_sql(std::move(sql)) {}
    PostgresStatement(PostgresStatement&&) noexcept = default;
    PostgresStatement& operator=(PostgresStatement&&) = delete;
    PostgresStatement(const PostgresStatement&) = delete;

    PostgresStatement& bind(int index, const QVariant& value);
    void run();
    bool next();
    QVariant value(int column) const;
    void reset();

private:
    void execute();

    pg_conn* m_conn;   // the file's connection, which outlives its statements
    QByteArray m_sql;
    std::vector<QVariant> m_values;
    db::postgres::ResultHandle m_result;
    int m_row = -1;
};

} // namespace kalmor::admin
