/*
 * Opens an existing SQLite file through the suite's open routine. It sets a busy wait, extended
 * result codes and the per-connection hooks, so triggers behave as under the program. Statements
 * keep a raw pointer to the connection for error reporting. Binding maps QVariant types to
 * SQLite's, stepping turns anything but a row or done into an error, and value maps storage
 * classes back to QVariant.
 */
#include "admin/SqliteFile.h"

#include "db/sqlite/ConnectionOpenedHooks.h"
#include "db/sqlite/SqliteError.h"
#include "db/sqlite/SqliteHandles.h"
#include "util/VbError.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace kalmor::admin {

using db::sqlite::SqliteError;
using db::sqlite::StatementHandle;

SqliteFile::SqliteFile(const QString& path)
{
    // isFile refuses a missing path and a directory, so the open never creates a file.
    if (!QFileInfo(path).isFile())
        throw VbError(VbErr::Automation, QStringLiteral("%1: arquivo não encontrado").arg(path));
    if (db::sqlite::openConnection(path.toUtf8(), SQLITE_OPEN_READWRITE, m_db) != SQLITE_OK)
        throw SqliteError::lastOn(m_db.get(), path);
    // Another connection's lock is waited on for up to 5000 ms before SQLITE_BUSY.
    sqlite3_busy_timeout(m_db.get(), 5000);
    sqlite3_extended_result_codes(m_db.get(), 1);
    if (db::sqlite::runConnectionOpenedHooks(m_db.get(), 0) != SQLITE_OK)
        throw SqliteError::lastOn(m_db.get(), path);
}

void SqliteFile::exec(const QString& sql)
{
    db::sqlite::SqliteText error;
    // A returned message is paired with the extended code; otherwise the connection's last error
    // is used.
    if (db::sqlite::execute(m_db.get(), sql.toUtf8().constData(), error) != SQLITE_OK)
        throw error ? SqliteError(sqlite3_extended_errcode(m_db.get()), QString::fromUtf8(error.get()))
                    : SqliteError::lastOn(m_db.get());
}

SqliteStatement SqliteFile::prepare(const QString& sql)
{
    StatementHandle stmt;
    if (db::sqlite::prepareStatement(m_db.get(), sql.toUtf8().constData(), -1, stmt) != SQLITE_OK)
        throw SqliteError::lastOn(m_db.get(), sql.simplified().left(80));
    return SqliteStatement(m_db.get(), std::move(stmt));
}

QVariant SqliteFile::scalar(const QString& sql)
{
    SqliteStatement s = prepare(sql);
    return s.next() ? s.value(0) : QVariant();
}

SqliteStatement& SqliteStatement::bind(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    // Invalid and null QVariants both bind NULL.
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt.get(), index);
    } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
        rc = sqlite3_bind_int64(m_stmt.get(), index, value.toLongLong());
    } else if (value.typeId() == QMetaType::Double) {
        rc = sqlite3_bind_double(m_stmt.get(), index, value.toDouble());
    } else {
        const QByteArray utf8 = value.toString().toUtf8();
        // The empty text is NULL in the suite's database.
        rc = utf8.isEmpty() ? sqlite3_bind_null(m_stmt.get(), index)
                            : sqlite3_bind_text(m_stmt.get(), index, utf8.constData(), int(utf8.size()),
                                                SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        throw SqliteError::lastOn(m_db, QStringLiteral("bind"));
    return *this;
}

void SqliteStatement::run()
{
    // Steps to completion, discarding rows; reset then also clears the bindings for the next use.
    while (next()) {
    }
    reset();
}

bool SqliteStatement::next()
{
    const int rc = sqlite3_step(m_stmt.get());
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The error is read before sqlite3_reset so it reports the step's failure; the reset leaves
    // the statement reusable.
    const SqliteError failure = SqliteError::lastOn(m_db);
    sqlite3_reset(m_stmt.get());
    throw failure;
}

QVariant SqliteStatement::value(int column) const
{
    // Integers return as qint64, reals as double; text and blobs both take the UTF-8 text branch
    // with their byte length.
    switch (sqlite3_column_type(m_stmt.get(), column)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt.get(), column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt.get(), column));
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt.get(), column)),
                                 sqlite3_column_bytes(m_stmt.get(), column));
    }
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_stmt.get());
    sqlite3_clear_bindings(m_stmt.get());
}

} // namespace kalmor::admin
