#pragma once
// Inside of a database object, shared with its result sets: the engine connection,
// the parameters, the last error, the session's NLS state and trace, and the statement
// runner that applies the Oracle semantics on top of the engine.

#include "db/EngineConnection.h"
#include "db/Parameter.h"
#include "db/ServerError.h"
#include "db/TextCache.h"
#include "db/Translator.h"

#include <QFile>

#include <array>
#include <memory>

namespace kalmor::db::detail {

class DatabaseCore {
public:
    DatabaseCore(std::unique_ptr<SessionContext> context, std::unique_ptr<EngineConnection> engine);
    ~DatabaseCore();

    // Rolls back an open transaction and closes the connection.
    void close();
    bool isOpen() const { return m_engine != nullptr; }
    EngineConnection& engine();   // throws 440 OIP-04108 when closed

    ServerError error;
    ParameterCollection parameters;
    SessionContext& context() { return *m_context; }
    bool sessionTransaction() const { return m_sessionTransaction; }
    QString traceFilePath() const { return m_trace ? m_trace->fileName() : QString(); }

    // Every call that reaches the engine begins here: the error properties then describe
    // this call alone, 0 and empty after a success.
    void startCall();
    [[noreturn]] void raise(const ServerError& error);
    [[noreturn]] void raiseLayer(int code, const QString& text);

    qint64 execute(const QString& sql);

    struct QueryResult {
        EngineResult result;       // its rows went to the query's sink
        QString singleTable;       // the one table the query reads, if so
        int identityColumn = -1;   // column of the row identity, -1 when not read
    };
    // The rows go to `rows`; when the identity is read it is the last column. A statement
    // that is no query (a block, ALTER SESSION) gives no columns and no rows.
    QueryResult query(const QString& sql, bool withIdentity, RowSink& rows);

    // Runs an engine statement written by the layer itself (row writes of result sets)
    // with the same transaction rules as the program's statements.
    EngineResult runInternal(const QString& sql, const BindValues& binds, bool dml);

    // A value assigned to a column, converted as Oracle converts it on the way in.
    QVariant valueForColumn(const QVariant& value, const QString& declaredType);

    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();
    void resetTransaction();

    void runEngineScript(const QString& script);

private:
    // Runs one transaction call of the engine and records whether a transaction is open.
    template <typename Step> void transactionStep(Step step, bool openAfterwards);
    BindValues bindValues(const EngineStatement& statement);
    // rows: where the rows go (null: into the result); sql: the engine text to run in
    // place of the statement's own (the statement with its row identity added), or null.
    EngineResult runStatement(const EngineStatement& statement, const BindValues& binds, RowSink* rows = nullptr,
                              const QString* sql = nullptr);
    qint64 runBlock(const QString& sql, const Translation& translation);
    void alterSession(const Translation& translation);
    ServerError positioned(const EngineFailure& failure, const EngineStatement& statement) const;
    ServerError blockError(const EngineFailure& failure, const EngineStatement& statement) const;
    void writeTrace(const QString& original, const std::vector<EngineStatement>& statements);
    void setTrace(bool on);
    // SET TRANSACTION for the transaction in progress (the session's or a block's): the
    // error it meets, or none once the option is kept.
    ServerError setTransaction(const EngineStatement& statement);
    // Refuses a write inside a read-only transaction; marks the transaction as worked in.
    void beforeWrite();
    void afterWrite() { m_transactionWork = true; }
    void endOfTransaction() { m_transactionWork = false; m_readOnlyTransaction = false; }

    std::unique_ptr<SessionContext> m_context;
    std::unique_ptr<EngineConnection> m_engine;
    Translator m_translator;
    // The engine text of a query with its row identity added, by the query's text.
    TextCache<QString> m_identified{128};
    bool m_sessionTransaction = false;
    std::unique_ptr<QFile> m_trace;
    // The transaction in progress has written (SET TRANSACTION must come first) and was
    // declared read-only. Both end with the transaction.
    bool m_transactionWork = false;
    bool m_readOnlyTransaction = false;
    // ALTER SESSION DISABLE COMMIT IN PROCEDURE: blocks may not commit or roll back.
    bool m_commitInProcedure = true;
    // The kinds of the column types valueForColumn met last.
    struct ColumnKind {
        QString declaredType;
        bool date = false;
        bool number = false;
    };
    std::array<ColumnKind, 8> m_columnKinds;
    std::size_t m_nextColumnKind = 0;
};

} // namespace kalmor::db::detail
