#pragma once
// The SQLite engine: one connection to a database file, with the Oracle functions,
// views and error mapping the layer needs (see SqliteAdmin.h for the file's own tables
// and the conventions for the schema's SQL).

#include "db/EngineConnection.h"
#include "db/sqlite/SqliteHandles.h"
#include "db/sqlite/StatementCache.h"

#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_stmt;
struct sqlite3_value;

namespace kalmor::db::sqlite {

class SqliteConnection final : public EngineConnection {
public:
    // Opens the file and checks the account; throws EngineFailure (1034 missing file,
    // 1017 wrong user or password, others for a damaged, locked or unreadable file).
    SqliteConnection(const QString& path, const QString& user, const QString& password,
                     SessionContext* context);
    ~SqliteConnection() override;

    sqlite3* handle() const { return m_db.get(); }
    SessionContext* context() const { return m_context; }

    // Used by the registered functions.
    qint64 nextValue(const QString& sequence);   // throws EngineFailure

protected:
    EngineResult drv_execute(const QString& sql, const BindValues& binds, bool dml, RowSink* rows) override;
    void drv_begin() override;
    void drv_commit() override;
    void drv_rollback() override;
    void drv_savepoint(const QString& name) override;
    void drv_rollbackToSavepoint(const QString& name) override;
    void drv_releaseSavepoint(const QString& name) override;
    bool drv_inTransaction() const override;
    void drv_keepSequenceValues() override;
    bool drv_isParameterlessFunction(const QString& upperName) const override;
    void drv_setNlsParameter(const QString& name, const QString& value) override;
    QString drv_identitySelectItem(const QString& qualifier) const override;
    QString drv_identityCondition() const override;
    QVariant drv_lastInsertIdentity() const override;
    QString drv_quoteName(const QString& name) const override;

private:
    void exec(const char* sql);   // throws EngineFailure
    // Runs one of the transaction statements kept in `kept` (prepared on first use); a
    // failure is reported as exec() reports it.
    void execTransactionStatement(StatementHandle& kept, const char* sql);
    // The kept statement of one of the connection's own texts (one statement each), or
    // a newly prepared one; SQLite's result code of preparing it.
    int prepareKept(const QByteArray& sql, StatementCache::Lease& statement);
    // Prepares `sql` afresh and lets it go: whether it still compiles.
    bool compiles(const QByteArray& sql);
    // said: SQLite's text of the failure when it is no longer the connection's last one.
    [[noreturn]] void fail(int rc, const QString& sql, bool compile, bool dml, int offset = -1,
                           const QString& said = QString());
    void authenticate(const QString& user, const QString& password);
    void prepareSessionObjects();
    void takeSessionId();
    void writeNlsParameter(const QString& name, const QString& value);
    void restoreNlsParameters();
    // The SQL function through which the UPDATE that steps a sequence hands over the value
    // it writes, to the nextValue() running it (m_steppedValue).
    static void keepSteppedValue(sqlite3_context* context, int, sqlite3_value** argv);

    ConnectionHandle m_db;
    // Finalized before the connection closes (declared after it).
    StatementCache m_statements;
    // BEGIN IMMEDIATE, SAVEPOINT ORA_TXN and COMMIT run around every write: held here,
    // prepared once, rather than looked up by their text each time. They name no table,
    // so no change of the schema makes them compile differently.
    StatementHandle m_beginStatement, m_savepointStatement, m_commitStatement;
    SessionContext* m_context;
    QString m_path;
    QSet<QString> m_parameterless;
    // Highest value handed out per sequence during the current transaction.
    std::map<QString, qint64> m_taken;
    // Where the running step of a sequence wants its new value; each nextValue() points
    // it at its own, so a step nested in another (from a trigger) cannot mix them up.
    std::optional<qint64>* m_steppedValue = nullptr;
    // Session settings of alter session: they live in a temporary table, which a rollback
    // would take back with the transaction's work; kept here to write them again.
    std::map<QString, QString> m_nlsParameters;
};

// Registers the Oracle functions and collation on a connection.
void registerOracleFunctions(SqliteConnection* connection);

} // namespace kalmor::db::sqlite
