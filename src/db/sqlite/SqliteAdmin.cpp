/*
 * Creates an SQLite database file and edits its accounts outside any session, each function on a
 * connection of its own. addAccount and changePassword check the name and password before opening
 * the file, then store a fresh salt, the PBKDF2 hash and the iteration count in one statement
 * through run. Failures come out as VbError of kind Automation through fail, or as SqliteError.
 */
#include "db/sqlite/SqliteAdmin.h"

#include "db/ServerError.h"
#include "db/PasswordHash.h"
#include "db/sqlite/SqliteError.h"
#include "db/sqlite/SqliteHandles.h"
#include "util/VbError.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

namespace kalmor::db::sqlite {

namespace {

[[noreturn]] void fail(const QString& text)
{
    throw VbError(VbErr::Automation, text);
}

ConnectionHandle openExisting(const QString& path)
{
    // This check comes first so that the failure names the missing file.
    if (!QFileInfo(path).isFile())
        fail(ServerError::oracle(1034).addLine(QStringLiteral("SQLite: database file not found: %1").arg(path)).text);
    ConnectionHandle db;
    const int rc = openConnection(path.toUtf8(), SQLITE_OPEN_READWRITE, db);
    if (rc != SQLITE_OK)
        throw SqliteError::ofCode(rc, QStringLiteral("Cannot open %1").arg(path));
    // Waits up to 5000 ms for another connection's lock before a statement reports busy.
    sqlite3_busy_timeout(db.get(), 5000);
    return db;
}

void exec(sqlite3* db, const char* sql)
{
    SqliteText message;
    // The text that execute hands back is preferred; without one, the connection's last error is
    // used.
    if (execute(db, sql, message) != SQLITE_OK)
        throw message ? SqliteError(sqlite3_extended_errcode(db), QString::fromUtf8(message.get()))
                      : SqliteError::lastOn(db);
}

// Runs one statement with text/blob/int arguments; returns the number of rows changed.
int run(sqlite3* db, const char* sql, const QList<QVariant>& arguments)
{
    StatementHandle statement;
    if (prepareStatement(db, sql, -1, statement) != SQLITE_OK)
        throw SqliteError::lastOn(db);
    for (int i = 0; i < arguments.size(); ++i) {
        const QVariant& value = arguments[i];
        if (value.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since the local array is gone after
            // the branch.
            sqlite3_bind_blob(statement.get(), i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        } else if (value.typeId() == QMetaType::Int) {
            sqlite3_bind_int(statement.get(), i + 1, value.toInt());
        } else {
            const QByteArray text = value.toString().toUtf8();
            sqlite3_bind_text(statement.get(), i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
    }
    const int rc = sqlite3_step(statement.get());
    statement.reset();
    if (rc != SQLITE_DONE) {
        const SqliteError failure = SqliteError::lastOn(db);
        // A duplicate USERNAME in the insert is a constraint failure and reads as an existing
        // account.
        if (failure.primaryCode() == SQLITE_CONSTRAINT)
            fail(QStringLiteral("The account exists already"));
        throw failure;
    }
    // These are the rows changed by this statement; changePassword reads 0 as an unknown account.
    return sqlite3_changes(db);
}

QString accountName(const QString& user)
{
    // The name is 1 to 30 characters after trimming: "  abc_1 " is stored as "ABC_1". The message
    // shows the name as it was given.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]{0,29}$"));
    const QString name = user.trimmed();
    if (!plain.match(name).hasMatch())
        fail(QStringLiteral("Invalid user name: '%1' (a letter followed by letters, digits, _, $ or #)").arg(user));
    return name.toUpper();
}

void checkPassword(const QString& password, int iterations)
{
    if (password.isEmpty())
        fail(QStringLiteral("The password must not be empty"));
    if (iterations < 1)
        fail(QStringLiteral("The number of hash iterations must be positive"));
}

} // namespace

void createDatabaseFile(const QString& path)
{
    if (QFileInfo::exists(path))
        fail(QStringLiteral("The database file exists already: %1").arg(path));
    // The file holds password hashes: readable by its owner alone from the first byte on.
    // SQLite gives its -wal and -shm files the mode of the database file.
    {
        QFile file(path);
        // NewOnly also refuses a file created after the exists check. The file is closed at the
        // brace, before SQLite opens it.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
            fail(QStringLiteral("Cannot create %1: %2").arg(path, file.errorString()));
    }
    ConnectionHandle db;
    const int rc = openConnection(path.toUtf8(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, db);
    if (rc != SQLITE_OK)
        throw SqliteError::ofCode(rc, QStringLiteral("Cannot create %1").arg(path));
    // The tables and the session row are written in one transaction. The ORA$SESSION row starts at
    // 0, so the first session numbered gets 1.
    exec(db.get(), "BEGIN;"
              "CREATE TABLE ORA_ACCOUNTS(USERNAME TEXT PRIMARY KEY, SALT BLOB NOT NULL, HASH BLOB NOT NULL,"
              " ITERATIONS INTEGER NOT NULL);"
              "CREATE TABLE ORA_SEQUENCES(NAME TEXT PRIMARY KEY, LAST_VALUE INTEGER NOT NULL,"
              " INCREMENT_BY INTEGER NOT NULL DEFAULT 1);"
              "INSERT INTO ORA_SEQUENCES(NAME, LAST_VALUE, INCREMENT_BY) VALUES ('ORA$SESSION', 0, 1);"
              "COMMIT;");
}

void addAccount(const QString& path, const QString& user, const QString& password, int iterations)
{
    const QString name = accountName(user);
    checkPassword(password, iterations);
    ConnectionHandle db = openExisting(path);
    // Each account gets a fresh salt, so equal passwords store different hashes.
    const QByteArray salt = newSalt();
    run(db.get(), "INSERT INTO ORA_ACCOUNTS(USERNAME, SALT, HASH, ITERATIONS) VALUES (?1, ?2, ?3, ?4)",
        {name, salt, passwordHash(password, salt, iterations), iterations});
}

void changePassword(const QString& path, const QString& user, const QString& newPassword, int iterations)
{
    const QString name = accountName(user);
    checkPassword(newPassword, iterations);
    ConnectionHandle db = openExisting(path);
    const QByteArray salt = newSalt();
    // The salt is replaced together with the hash. Zero changed rows means there is no account by
    // that name.
    if (run(db.get(), "UPDATE ORA_ACCOUNTS SET SALT = ?2, HASH = ?3, ITERATIONS = ?4 WHERE USERNAME = ?1",
            {name, salt, passwordHash(newPassword, salt, iterations), iterations}) == 0)
        fail(QStringLiteral("No account named %1").arg(name));
}

QStringList accountNames(const QString& path)
{
    ConnectionHandle db = openExisting(path);
    StatementHandle statement;
    QStringList names;
    // A file the statement cannot be prepared against, such as one without ORA_ACCOUNTS, gives an
    // empty list rather than an error.
    if (prepareStatement(db.get(), "SELECT USERNAME FROM ORA_ACCOUNTS ORDER BY USERNAME", -1, statement) == SQLITE_OK)
        while (sqlite3_step(statement.get()) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)));
    return names;
}

} // namespace kalmor::db::sqlite
