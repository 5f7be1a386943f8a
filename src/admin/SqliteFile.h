#pragma once
// A raw SQLite connection to a suite database file, for administration: creating the
// schema and loading data in bulk. What is installed on every connection (the suite's
// procedures, see suite/SuiteProcedures.h) is registered on it too, so the schema's
// triggers run as they do under the program.
//
// Every failure of SQLite throws db::sqlite::SqliteError, the VbError 440
// "<what>: <SQLite's message>".

#include "db/sqlite/SqliteHandles.h"

#include <QString>
#include <QVariant>

namespace kalmor::admin {

class SqliteStatement;

class SqliteFile {
public:
    // Opens an existing file for reading and writing (never creates one).
    explicit SqliteFile(const QString& path);
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    // Runs one or more statements with no parameters.
    void exec(const QString& sql);
    SqliteStatement prepare(const QString& sql);
    // The first column of the first row; an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql);

    sqlite3* handle() const { return m_db.get(); }

private:
    db::sqlite::ConnectionHandle m_db;
};

// A prepared statement: bind by position (1-based), then step; reusable after reset().
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, db::sqlite::StatementHandle stmt) : m_db(db), m_stmt(std::move(stmt)) {}
    SqliteStatement(SqliteStatement&&) noexcept = default;
    SqliteStatement& operator=(SqliteStatement&&) = delete;
    SqliteStatement(const SqliteStatement&) = delete;

    SqliteStatement& bind(int index, const QVariant& value);
    // Runs to completion (statements without rows).
    void run();
    // One step; true when a row is there.
    bool next();
    QVariant value(int column) const;
    void reset();

private:
    sqlite3* m_db;   // the file's connection, which outlives its statements
    db::sqlite::StatementHandle m_stmt;
};

} // namespace kalmor::admin
