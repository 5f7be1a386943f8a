#include "db/sqlite/SqliteConnection.h"

#include "db/OracleDates.h"
#include "db/PasswordHash.h"
#include "db/sqlite/ConnectionOpenedHooks.h"
#include "db/sqlite/SqliteAdmin.h"
#include "db/sqlite/SqliteError.h"
#include "util/Version.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <cstring>
#include <utility>

namespace kalmor::db::sqlite {

namespace {

bool isDateType(const QString& declared)
{
    return declared.contains(QLatin1String("DATE")) || declared.contains(QLatin1String("TIME"));
}

// Whether a text of the column may be a date kept as text (decided once per column: the
// columns without a declared type, expressions among them, and the date-like ones).
bool mayHoldDates(const QString& declared)
{
    return declared.isEmpty() || isDateType(declared);
}

// A text in the storage form of dates has '-' at characters 4 and 7. When the first eight
// bytes are ASCII, bytes and characters line up there and the text is told from a date
// without converting it.
bool cannotBeDate(const char* utf8, int size)
{
    if (size < 10)
        return true;
    for (int i = 0; i < 8; ++i)
        if (static_cast<unsigned char>(utf8[i]) >= 0x80)
            return false;
    return utf8[4] != '-' || utf8[7] != '-';
}

void readValue(sqlite3_stmt* statement, int column, bool dateCandidate, RowSink& sink)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        sink.value(QVariant(qint64(sqlite3_column_int64(statement, column))));
        return;
    case SQLITE_FLOAT:
        sink.value(QVariant(sqlite3_column_double(statement, column)));
        return;
    case SQLITE_TEXT: {
        const char* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        const int size = sqlite3_column_bytes(statement, column);
        if (dateCandidate && !cannotBeDate(utf8, size)) {
            const QString text = QString::fromUtf8(utf8, size);
            if (auto date = OracleDates::fromStorage(text)) {
                sink.value(QVariant(*date));
                return;
            }
        }
        sink.text(utf8, size);
        return;
    }
    case SQLITE_BLOB:
        sink.value(QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                                       sqlite3_column_bytes(statement, column))));
        return;
    default:
        sink.value(QVariant());
        return;
    }
}

int bindValue(sqlite3_stmt* statement, int index, const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::QDateTime: {
        const QByteArray text = OracleDates::toStorage(value.toDateTime()).toUtf8();
        return sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

// Statements kept for reuse are prepared as long-lived ones (SQLite then takes their
// memory outside its small-allocation pool).
int preparePersistent(sqlite3* db, const QByteArray& sql, StatementHandle& statement, const char** tail = nullptr)
{
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &raw, tail);
    statement.reset(raw);
    return rc;
}

// Character position of a UTF-8 byte offset.
int charOffset(const QByteArray& utf8, int byteOffset)
{
    if (byteOffset < 0)
        return -1;
    return int(QString::fromUtf8(utf8.left(byteOffset)).size());
}

} // namespace

SqliteConnection::SqliteConnection(const QString& path, const QString& user, const QString& password,
                                   SessionContext* context)
    : m_context(context), m_path(path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        ServerError error = ServerError::oracle(1034);
        error.addLine(QStringLiteral("SQLite: database file not found: %1").arg(path));
        throw EngineFailure{error};
    }
    // A failure below closes the connection with its handle (the object is never made).
    // A connection belongs to the session that opened it and is used by one thread at a
    // time, so SQLite's own lock around every call on it is left out.
    const int rc = openConnection(path.toUtf8(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, m_db);
    if (rc != SQLITE_OK) {
        ServerError error = ServerError::oracle(1157);
        const SqliteError failure = m_db ? SqliteError::lastOn(m_db.get()) : SqliteError::ofCode(rc);
        error.addLine(QStringLiteral("SQLite: %1: %2").arg(failure.message(), path));
        throw EngineFailure{error};
    }
    sqlite3_extended_result_codes(m_db.get(), 1);
    sqlite3_busy_timeout(m_db.get(), 5000);
    // Reading the schema tells a database from any other file.
    exec("SELECT count(*) FROM sqlite_schema");
    exec("PRAGMA foreign_keys = ON");
    exec("PRAGMA case_sensitive_like = ON");
    registerOracleFunctions(this);
    // Direct only: the schema's triggers and views cannot reach the connection's slot.
    sqlite3_create_function_v2(m_db.get(), "ORA_STEPPED_VALUE", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, this,
                               &SqliteConnection::keepSteppedValue, nullptr, nullptr, nullptr);
    authenticate(user, password);
    m_context->user = user.trimmed().toUpper();
    prepareSessionObjects();
    takeSessionId();
    // What the layers above keep on every connection (the suite's procedures, which
    // answer /SESSIONID= with the number userenv gives); before the list of
    // parameterless functions below, which includes theirs.
    if (runConnectionOpenedHooks(m_db.get(), m_context->sessionId) != SQLITE_OK)
        fail(sqlite3_errcode(m_db.get()), QString(), false, false);

    StatementHandle list;
    if (prepareStatement(m_db.get(), "SELECT name FROM pragma_function_list WHERE narg = 0 AND builtin = 0",
                         -1, list) == SQLITE_OK) {
        while (sqlite3_step(list.get()) == SQLITE_ROW)
            m_parameterless.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0))).toUpper());
    }
}

SqliteConnection::~SqliteConnection()
{
    if (m_db && !sqlite3_get_autocommit(m_db.get()))
        sqlite3_exec(m_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteConnection::exec(const char* sql)
{
    // A text of several statements runs as a script, compiled anew each time.
    if (std::strchr(sql, ';')) {
        if (sqlite3_exec(m_db.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sqlite3_extended_errcode(m_db.get()), QString::fromUtf8(sql), false, false);
        return;
    }
    // The transaction statements run around every write: kept prepared. A failure to
    // compile reads as any other failure of the text here.
    StatementCache::Lease statement;
    int rc = prepareKept(QByteArray(sql), statement);
    if (rc == SQLITE_OK && statement) {
        while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        }
        if (rc == SQLITE_DONE)
            return;
    }
    fail(sqlite3_extended_errcode(m_db.get()), QString::fromUtf8(sql), false, false);
}

void SqliteConnection::execTransactionStatement(StatementHandle& kept, const char* sql)
{
    if (!kept && preparePersistent(m_db.get(), QByteArray::fromRawData(sql, qsizetype(std::strlen(sql))), kept) != SQLITE_OK)
        fail(sqlite3_extended_errcode(m_db.get()), QString::fromUtf8(sql), false, false);
    // Reset on every way out, a failure included, so that the statement holds no lock.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> resetOnExit(kept.get(), sqlite3_reset);
    int rc;
    while ((rc = sqlite3_step(kept.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail(sqlite3_extended_errcode(m_db.get()), QString::fromUtf8(sql), false, false);
}

int SqliteConnection::prepareKept(const QByteArray& sql, StatementCache::Lease& statement)
{
    statement = m_statements.find(sql);
    if (statement)
        return SQLITE_OK;
    StatementHandle fresh;
    const int rc = preparePersistent(m_db.get(), sql, fresh);
    if (rc == SQLITE_OK && fresh)
        statement = m_statements.keep(sql, std::move(fresh));
    return rc;
}

bool SqliteConnection::compiles(const QByteArray& sql)
{
    StatementHandle probe;
    return prepareStatement(m_db.get(), sql.constData(), int(sql.size()), probe) == SQLITE_OK;
}

void SqliteConnection::fail(int rc, const QString& sql, bool compile, bool dml, int offset, const QString& said)
{
    const bool deleting = sql.trimmed().startsWith(QLatin1String("DELETE"), Qt::CaseInsensitive);
    const SqliteError failure(rc, said.isNull() ? QString::fromUtf8(sqlite3_errmsg(m_db.get())) : said);
    const QString& message = failure.message();
    if (offset < 0 && compile) {
        // Not every refusal carries a position: find the unknown name in the text.
        static const QRegularExpression unknownName(QStringLiteral("^no such (?:table|column|function): (?:\\w+\\.)?(\\w+)"));
        if (auto match = unknownName.match(message); match.hasMatch()) {
            const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(match.captured(1))),
                                          QRegularExpression::CaseInsensitiveOption);
            offset = int(word.match(sql).capturedStart());
        }
    }
    ServerError error = mapSqliteError(m_db.get(), failure, offset, dml, deleting, compile);
    if (!compile && !sqlite3_get_autocommit(m_db.get()) && !m_taken.empty()) {
        try {
            drv_keepSequenceValues();
        } catch (const EngineFailure&) {
            // The first failure is the one to report.
        }
    }
    throw EngineFailure{error, compile};
}

void SqliteConnection::authenticate(const QString& user, const QString& password)
{
    auto refuse = [](const QString& why) {
        ServerError error = ServerError::oracle(1017);
        if (!why.isEmpty())
            error.addLine(QStringLiteral("SQLite: %1").arg(why));
        throw EngineFailure{error};
    };
    // An unknown account reads a stand-in row that costs as much to check as the dearest
    // account of the file, so that a refusal takes as long whether or not the account
    // exists (one statement either way).
    StatementHandle statement;
    if (prepareStatement(m_db.get(),
                         "SELECT SALT, HASH, ITERATIONS, 1 FROM ORA_ACCOUNTS WHERE USERNAME = ?1"
                         " UNION ALL SELECT NULL, NULL, max(ITERATIONS), 0 FROM ORA_ACCOUNTS"
                         " ORDER BY 4 DESC LIMIT 1",
                         -1, statement) != SQLITE_OK)
        refuse(QStringLiteral("this database holds no accounts"));
    const QByteArray name = user.trimmed().toUpper().toUtf8();
    sqlite3_bind_text(statement.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(statement.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(sqlite3_extended_errcode(m_db.get()), QString(), false, false);
    if (rc != SQLITE_ROW || password.isEmpty())
        refuse(QString());
    const bool known = sqlite3_column_int(statement.get(), 3) != 0;
    const int iterations = sqlite3_column_type(statement.get(), 2) == SQLITE_NULL
                               ? kDefaultPasswordIterations
                               : sqlite3_column_int(statement.get(), 2);
    if (!known) {
        static const QByteArray standInSalt = newSalt();
        (void)passwordHash(password, standInSalt, iterations);
        refuse(QString());
    }
    auto blob = [&](int column) {
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(statement.get(), column)),
                          sqlite3_column_bytes(statement.get(), column));
    };
    const QByteArray salt = blob(0);
    const QByteArray hash = blob(1);
    if (iterations < 1 || !sameHash(passwordHash(password, salt, iterations), hash))
        refuse(QString());
}

void SqliteConnection::prepareSessionObjects()
{
    exec("CREATE TEMP VIEW DUAL AS SELECT 'X' AS DUMMY");
    exec("CREATE TEMP TABLE \"v$nls_parameters\"(PARAMETER TEXT PRIMARY KEY, VALUE TEXT)");
    exec("INSERT INTO temp.\"v$nls_parameters\" VALUES ('NLS_LANGUAGE','AMERICAN'),"
         "('NLS_TERRITORY','AMERICA'),('NLS_CURRENCY','$'),('NLS_ISO_CURRENCY','AMERICA'),"
         "('NLS_NUMERIC_CHARACTERS','.,'),('NLS_CALENDAR','GREGORIAN'),('NLS_DATE_FORMAT','DD-MON-RR'),"
         "('NLS_DATE_LANGUAGE','AMERICAN'),('NLS_SORT','BINARY')");
    drv_setNlsParameter(QStringLiteral("NLS_DATE_FORMAT"), m_context->nlsDateFormat);
    const QByteArray version = QStringLiteral(
        "CREATE TEMP VIEW \"v$version\" AS "
        "SELECT 'Oracle dialect of the KALMOR database layer %1 on SQLite ' || sqlite_version() AS BANNER "
        "UNION ALL SELECT 'SQLite ' || sqlite_version()")
        .arg(QLatin1String(util::kVersionText)).toUtf8();
    exec(version.constData());
    exec("CREATE TEMP VIEW USER_TAB_COLUMNS AS "
         "SELECT upper(m.name) AS TABLE_NAME, upper(p.name) AS COLUMN_NAME, upper(p.type) AS DATA_TYPE, "
         "p.cid + 1 AS COLUMN_ID, CASE p.\"notnull\" WHEN 0 THEN 'Y' ELSE 'N' END AS NULLABLE "
         "FROM main.sqlite_schema m, pragma_table_info(m.name) p "
         "WHERE m.type IN ('table', 'view') AND m.name NOT LIKE 'sqlite!_%' ESCAPE '!'");
}

void SqliteConnection::takeSessionId()
{
    static const QString kSessionSequence = QStringLiteral("ORA$SESSION");
    try {
        m_context->sessionId = nextValue(kSessionSequence);
        return;
    } catch (const EngineFailure&) {
    }
    // A read-only file (or one without the row): still a number unique enough for traces.
    static qint64 counter = 0;
    m_context->sessionId = QCoreApplication::applicationPid() * 1000 + (++counter % 1000);
}

void SqliteConnection::keepSteppedValue(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (std::optional<qint64>* target = static_cast<SqliteConnection*>(sqlite3_user_data(context))->m_steppedValue)
        *target = sqlite3_value_int64(argv[0]);
    sqlite3_result_value(context, argv[0]);
}

qint64 SqliteConnection::nextValue(const QString& sequence)
{
    // The new value comes back through a function of the UPDATE rather than a RETURNING
    // clause: SQLite builds and drops a temporary table for every RETURNING statement, which
    // costs more than the rest of the step. The UPDATE is still the only statement, so no
    // other connection can step the sequence between the write and the value read.
    static const QByteArray sql = QByteArrayLiteral(
        "UPDATE ORA_SEQUENCES SET LAST_VALUE = ORA_STEPPED_VALUE(LAST_VALUE + INCREMENT_BY) WHERE NAME = ?1");
    StatementCache::Lease statement;
    auto missing = [&] {
        ServerError error = ServerError::oracle(2289);
        error.addLine(QStringLiteral("SQLite: no sequence %1").arg(sequence));
        throw EngineFailure{error};
    };
    if (prepareKept(sql, statement) != SQLITE_OK)
        missing();
    const QString name = sequence.toUpper();
    const QByteArray utf8Name = name.toUtf8();
    sqlite3_bind_text(statement.get(), 1, utf8Name.constData(), int(utf8Name.size()), SQLITE_TRANSIENT);
    std::optional<qint64> stepped;
    std::optional<qint64>* const outer = std::exchange(m_steppedValue, &stepped);
    const int rc = sqlite3_step(statement.get());
    m_steppedValue = outer;
    if (rc != SQLITE_DONE) {
        // A kept statement that no longer compiles (the table gone) is a missing sequence,
        // as when it is prepared for the first time.
        const SqliteError failure = SqliteError::lastOn(m_db.get());
        if (statement.reused()) {
            statement.discard();
            if (!compiles(sql))
                missing();
        }
        fail(failure.code(), QString::fromLatin1(sql), false, true, -1, failure.message());
    }
    if (!stepped)
        missing();
    const qint64 value = *stepped;
    if (!sqlite3_get_autocommit(m_db.get()))
        m_taken[name] = value;
    m_context->currentValues[name] = value;
    return value;
}

EngineResult SqliteConnection::drv_execute(const QString& sql, const BindValues& binds, bool dml, RowSink* rows)
{
    const QByteArray utf8 = sql.toUtf8();
    // A text run before is run again without compiling it (see StatementCache.h); it was
    // checked to be one complete statement when it was kept.
    int rc = SQLITE_OK;
    const auto compileFailure = [&] {
        const int offset = charOffset(utf8, sqlite3_error_offset(m_db.get()));
        fail(sqlite3_extended_errcode(m_db.get()), sql, true, dml, offset);
    };
    StatementCache::Lease statement = m_statements.find(utf8);
    if (!statement) {
        StatementHandle fresh;
        const char* tail = nullptr;
        rc = preparePersistent(m_db.get(), utf8, fresh, &tail);
        if (rc != SQLITE_OK)
            compileFailure();
        if (!fresh)
            throw EngineFailure{ServerError::oracle(900), true};
        // One statement per call: whatever follows is refused, never run.
        const int tailOffset = int(tail - utf8.constData());
        if (!QString::fromUtf8(utf8.mid(tailOffset)).trimmed().isEmpty()) {
            ServerError error = ServerError::oracle(911,
                                                    charOffset(utf8, tailOffset));
            error.addLine(QStringLiteral("SQLite: more than one statement"));
            throw EngineFailure{error, true};
        }
        statement = m_statements.keep(utf8, std::move(fresh));
    }

    const std::vector<QString>& parameters = statement.parameterNames();
    for (int i = 1; i <= int(parameters.size()); ++i) {
        const QString& name = parameters[i - 1];
        auto found = std::find_if(binds.begin(), binds.end(), [&](const auto& bind) { return bind.first == name; });
        if (found == binds.end()) {
            ServerError error = ServerError::oracle(1008);
            error.position = std::max(0, int(sql.indexOf(QLatin1Char(':') + name, 0, Qt::CaseInsensitive)));
            throw EngineFailure{error, true};
        }
        if (bindValue(statement.get(), i, found->second) != SQLITE_OK)
            fail(sqlite3_extended_errcode(m_db.get()), sql, true, dml);
    }

    EngineResult result;
    int columns = 0;
    const auto describe = [&] {
        columns = sqlite3_column_count(statement.get());
        result.columns.clear();
        result.columns.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            EngineColumn column;
            column.name = QString::fromUtf8(sqlite3_column_name(statement.get(), c));
            if (const char* table = sqlite3_column_table_name(statement.get(), c))
                column.originTable = QString::fromUtf8(table);
            if (const char* origin = sqlite3_column_origin_name(statement.get(), c))
                column.originColumn = QString::fromUtf8(origin);
            if (const char* declared = sqlite3_column_decltype(statement.get(), c))
                column.declaredType = QString::fromUtf8(declared).toUpper();
            result.columns.push_back(column);
        }
    };
    // The description is kept with the statement. SQLite compiles a kept statement again
    // in its first step when the schema changed since (a column added to a table read
    // with *): its columns are then described anew.
    // Which columns may hold dates kept as text is decided with the description, and kept with it.
    std::vector<char> dateCandidates;
    const auto describeAndKeep = [&](int compilation) {
        describe();
        dateCandidates.assign(size_t(columns), 0);
        for (int c = 0; c < columns; ++c)
            dateCandidates[size_t(c)] = mayHoldDates(result.columns[size_t(c)].declaredType);
        statement.keepColumns(result.columns, dateCandidates, compilation);
    };
    const int compiled = sqlite3_stmt_status(statement.get(), SQLITE_STMTSTATUS_REPREPARE, 0);
    if (const std::vector<EngineColumn>* kept = statement.columns(compiled)) {
        result.columns = *kept;
        columns = int(kept->size());
        dateCandidates = statement.columnFlags();
    } else {
        describeAndKeep(compiled);
    }
    rc = sqlite3_step(statement.get());
    if (const int now = sqlite3_stmt_status(statement.get(), SQLITE_STMTSTATUS_REPREPARE, 0); now != compiled)
        describeAndKeep(now);
    VariantRows ownRows(result.rows);
    RowSink& sink = rows ? *rows : ownRows;
    sink.start(result.columns.size());
    for (; rc == SQLITE_ROW; rc = sqlite3_step(statement.get())) {
        for (int c = 0; c < columns; ++c)
            readValue(statement.get(), c, dateCandidates[size_t(c)], sink);
        sink.endRow();
    }
    if (rc != SQLITE_DONE) {
        const SqliteError failure = SqliteError::lastOn(m_db.get());
        // A kept statement whose text no longer compiles (a table dropped since) fails in
        // its step: reported as when the text is first prepared. Any other failure is
        // reported as it came; the statement is prepared afresh next time either way.
        if (statement.reused()) {
            statement.discard();
            if (!compiles(utf8))
                compileFailure();
        }
        fail(failure.code(), sql, false, dml, -1, failure.message());
    }
    result.changes = dml ? sqlite3_changes64(m_db.get()) : 0;
    return result;
}

void SqliteConnection::drv_begin()
{
    // The write lock for the whole transaction: with it, no other connection can take a
    // sequence value between a rollback and the restoring of the values handed out.
    execTransactionStatement(m_beginStatement, "BEGIN IMMEDIATE");
    m_taken.clear();
    try {
        execTransactionStatement(m_savepointStatement, "SAVEPOINT ORA_TXN");
    } catch (...) {
        sqlite3_exec(m_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void SqliteConnection::drv_commit()
{
    if (sqlite3_get_autocommit(m_db.get()))
        return;
    execTransactionStatement(m_commitStatement, "COMMIT");
    m_taken.clear();
}

void SqliteConnection::drv_rollback()
{
    if (sqlite3_get_autocommit(m_db.get())) {
        m_taken.clear();
        return;
    }
    try {
        exec("ROLLBACK TO ORA_TXN");
        drv_keepSequenceValues();
        restoreNlsParameters();
        exec("COMMIT");
    } catch (...) {
        sqlite3_exec(m_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        m_taken.clear();
        restoreNlsParameters();
        throw;
    }
    m_taken.clear();
}

void SqliteConnection::drv_savepoint(const QString& name)
{
    exec(QStringLiteral("SAVEPOINT %1").arg(name).toUtf8().constData());
}

void SqliteConnection::drv_rollbackToSavepoint(const QString& name)
{
    exec(QStringLiteral("ROLLBACK TO %1").arg(name).toUtf8().constData());
    drv_keepSequenceValues();
    restoreNlsParameters();
    exec(QStringLiteral("RELEASE %1").arg(name).toUtf8().constData());
}

void SqliteConnection::drv_releaseSavepoint(const QString& name)
{
    exec(QStringLiteral("RELEASE %1").arg(name).toUtf8().constData());
}

bool SqliteConnection::drv_inTransaction() const
{
    return !sqlite3_get_autocommit(m_db.get());
}

void SqliteConnection::drv_keepSequenceValues()
{
    static const QByteArray sql = QByteArrayLiteral(
        "UPDATE ORA_SEQUENCES SET LAST_VALUE = ?2 WHERE NAME = ?1 AND "
        "((INCREMENT_BY > 0 AND LAST_VALUE < ?2) OR (INCREMENT_BY < 0 AND LAST_VALUE > ?2))");
    for (const auto& [sequence, value] : m_taken) {
        StatementCache::Lease statement;
        if (prepareKept(sql, statement) != SQLITE_OK)
            fail(sqlite3_extended_errcode(m_db.get()), QString(), false, true);
        const QByteArray name = sequence.toUtf8();
        sqlite3_bind_text(statement.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(statement.get(), 2, value);
        if (sqlite3_step(statement.get()) != SQLITE_DONE)
            fail(sqlite3_extended_errcode(m_db.get()), QString(), false, true);
    }
}

bool SqliteConnection::drv_isParameterlessFunction(const QString& upperName) const
{
    return m_parameterless.contains(upperName);
}

void SqliteConnection::drv_setNlsParameter(const QString& name, const QString& value)
{
    m_nlsParameters[name] = value;
    writeNlsParameter(name, value);
}

void SqliteConnection::writeNlsParameter(const QString& name, const QString& value)
{
    static const QByteArray sql = QByteArrayLiteral("INSERT OR REPLACE INTO temp.\"v$nls_parameters\" VALUES (?1, ?2)");
    StatementCache::Lease statement;
    if (prepareKept(sql, statement) != SQLITE_OK)
        return;
    const QByteArray n = name.toUtf8(), v = value.toUtf8();
    sqlite3_bind_text(statement.get(), 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(statement.get(), 2, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    sqlite3_step(statement.get());
}

void SqliteConnection::restoreNlsParameters()
{
    for (const auto& [name, value] : m_nlsParameters)
        writeNlsParameter(name, value);
}

QString SqliteConnection::drv_identitySelectItem(const QString& qualifier) const
{
    return qualifier + QStringLiteral(".rowid AS \"ORA$ROWID\"");
}

QString SqliteConnection::drv_identityCondition() const
{
    return QStringLiteral("rowid = :ORA_ROWID");
}

QVariant SqliteConnection::drv_lastInsertIdentity() const
{
    return QVariant(qint64(sqlite3_last_insert_rowid(m_db.get())));
}

QString SqliteConnection::drv_quoteName(const QString& name) const
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace kalmor::db::sqlite
