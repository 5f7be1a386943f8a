#include "admin/SqliteFile.h"

#include "db/sqlite/ConnectionOpenedHooks.h"
#include "util/VbError.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace kalmor::admin {

namespace {

[[noreturn]] void fail(sqlite3* db, const QString& what)
{
    throw VbError(VbErr::Automation,
                  QStringLiteral("%1: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(db))));
}

} // namespace

SqliteFile::SqliteFile(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw VbError(VbErr::Automation, QStringLiteral("%1: arquivo não encontrado").arg(path));
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "out of memory");
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw VbError(VbErr::Automation, QStringLiteral("%1: %2").arg(path, message));
    }
    sqlite3_busy_timeout(m_db, 5000);
    sqlite3_extended_result_codes(m_db, 1);
    if (db::sqlite::runConnectionOpenedHooks(m_db, 0) != SQLITE_OK)
        fail(m_db, path);
}

SqliteFile::~SqliteFile()
{
    sqlite3_close_v2(m_db);
}

void SqliteFile::exec(const QString& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_free(error);
        throw VbError(VbErr::Automation, message);
    }
}

SqliteStatement SqliteFile::prepare(const QString& sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        fail(m_db, sql.simplified().left(80));
    }
    return SqliteStatement(m_db, stmt);
}

QVariant SqliteFile::scalar(const QString& sql)
{
    SqliteStatement s = prepare(sql);
    return s.next() ? s.value(0) : QVariant();
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt)
{
    other.m_stmt = nullptr;
}

SqliteStatement& SqliteStatement::bind(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
        rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
    } else if (value.typeId() == QMetaType::Double) {
        rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
    } else {
        const QByteArray utf8 = value.toString().toUtf8();
        // The empty text is NULL in the suite's database.
        rc = utf8.isEmpty() ? sqlite3_bind_null(m_stmt, index)
                            : sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()),
                                                SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        fail(m_db, QStringLiteral("bind"));
    return *this;
}

void SqliteStatement::run()
{
    while (next()) {
    }
    reset();
}

bool SqliteStatement::next()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_reset(m_stmt);
    throw VbError(VbErr::Automation, message);
}

QVariant SqliteStatement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column)),
                                 sqlite3_column_bytes(m_stmt, column));
    }
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

} // namespace kalmor::admin
