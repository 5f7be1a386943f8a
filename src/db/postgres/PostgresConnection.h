#pragma once
// The PostgreSQL engine: one libpq connection to a server, authenticated by the server's
// own roles, running the statements the layer's translator produces.
//
// What the engine relies on in the database (schema/postgres/00-oracle.sql): the view
// DUAL, the Oracle functions under their names (ora_nextval, ora_currval, ora_userenv,
// sysdate, decode, nvl, instr, trunc(date), to_char(date), to_number), the views
// "v$version", "v$nls_parameters" and USER_TAB_COLUMNS, and the type ORA_REPLY.
//
// Oracle behaviour kept here rather than in the server:
// - a failed statement inside a transaction undoes only itself (a savepoint per statement),
//   never the whole transaction as PostgreSQL would;
// - a row's identity is its physical place plus the transaction that wrote it
//   ("ctid/xmin"), so a place reused by another row is never taken for the old one; our
//   own UPDATE moves a row, and the engine follows it;
// - a function returning ORA_REPLY answers through the application error it carries,
//   after its work is committed (the suite's procedures that register something and reply
//   with an error, as an autonomous transaction would on Oracle);
// - a lost connection (server stopped, session killed) reads ORA-03113 once and ORA-03114
//   afterwards; the server has already rolled the transaction back.
//
// Work saved on the server and on the way there: the statements run are kept prepared
// (parsed and planned once per connection, prepared again when their table changes under
// them), BEGIN travels with the transaction's first statement, a statement's savepoint,
// itself and its release go in one round trip, and a result set's rows are stored as the
// server sends them (PostgresRows), while it produces the next ones.

#include "db/EngineConnection.h"
#include "db/TextCache.h"
#include "db/postgres/PostgresDialect.h"
#include "db/postgres/PostgresHandles.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kalmor::db::postgres {

class PostgresRows;

class PostgresConnection final : public EngineConnection {
public:
    // address: a libpq connection string or postgresql:// address; user and password
    // override whatever it names. Throws EngineFailure: 1017 refused logon, 1034 server
    // not reachable or database missing.
    PostgresConnection(const QString& address, const QString& user, const QString& password,
                       SessionContext* context);
    ~PostgresConnection() override;

    pg_conn* handle() const { return m_conn.get(); }

protected:
    EngineResult drv_execute(const QString& sql, const BindValues& binds, bool dml, RowSink* rows) override;
    void drv_begin() override;
    void drv_commit() override;
    void drv_rollback() override;
    void drv_savepoint(const QString& name) override;
    void drv_rollbackToSavepoint(const QString& name) override;
    void drv_releaseSavepoint(const QString& name) override;
    bool drv_inTransaction() const override;
    void drv_keepSequenceValues() override {}   // PostgreSQL sequences are never rolled back
    bool drv_isParameterlessFunction(const QString& upperName) const override;
    void drv_setNlsParameter(const QString& name, const QString& value) override;
    QString drv_identitySelectItem(const QString& qualifier) const override;
    QString drv_identityCondition() const override;
    QVariant drv_lastInsertIdentity() const override { return m_lastIdentity; }
    QString drv_insertReturning(const QString& quotedTable, const QStringList& quotedColumns) const override;
    QString drv_quoteName(const QString& name) const override;

private:
    struct Column { QString table; QString name; };
    // The statement with :NAME markers turned into $n, and where each piece came from.
    struct Rewritten {
        QString text;
        QStringList names;                          // $1, $2, ... by upper-case name
        std::vector<std::pair<int, int>> starts;    // (start in text, start in the layer's text)
        int toLayer(int position) const;
    };

    // Runs a command of the engine itself (no binds); throws EngineFailure.
    void command(const char* sql);
    bool connectionLost() const;
    [[noreturn]] void failLost();
    [[noreturn]] void fail(pg_result* result, bool dml, const QString& verb, const Rewritten& text);
    EngineResult run(const QString& sql, const BindValues& binds, bool dml, RowSink* rows);
    // The server's text of a statement of the layer, with its UTF-8 bytes.
    struct Converted {
        PostgresStatement statement;
        QByteArray utf8;
        std::uint64_t serial = 0;   // never the same for two conversions of a connection
    };
    std::shared_ptr<const Converted> converted(const QString& sql);
    // The statement's values as libpq takes them.
    struct Values {
        QVarLengthArray<unsigned int, 8> types;
        QVarLengthArray<const char*, 8> values;
        QVarLengthArray<int, 8> lengths, formats;
    };
    struct Prepared;
    // Runs a statement, kept prepared when `keep`; with what must go before and after it
    // (a BEGIN still to send, the statement's savepoint and its release, its preparation)
    // in the same round trip. *cached tells a statement run as prepared earlier; *kept is
    // its entry once it is kept prepared (to learn its result's columns).
    // With `rows`, the statement's rows go there as they arrive (see PostgresRows), and its
    // result is the one that ends them.
    ResultHandle execute(const Converted& statement, const Values& values, bool keep, bool guard, bool* cached,
                         Prepared** kept, PostgresRows* rows = nullptr);
    // The results of the query being read, ending with its last one (its rows, or the end
    // of them, or its error); with `rows`, its rows go there one at a time as they arrive.
    ResultHandle readResults(PostgresRows* rows);
    // What a kept statement is found by: its conversion and its parameter types.
    static QByteArray preparedKey(const Converted& statement, const QVarLengthArray<unsigned int, 8>& types);
    // The columns of a result as the layer describes them; those of a kept statement's
    // result are described once, as they stay the same for as long as it is kept.
    std::vector<EngineColumn> columnsOf(pg_result* result, Prepared* kept);
    // Stop keeping one statement, or all (after a change of the schema made here).
    void forgetPrepared(const QByteArray& key);
    void forgetAllPrepared();
    // Drops statements on the server: now outside a transaction, else later (see m_unused).
    void deallocate(const QList<QByteArray>& names);
    // Reads the results of the queries sent in pipeline mode, one per element (those of
    // `streamedStep` through readResults when `rows` is given), and the sync after them, and
    // leaves pipeline mode; false when the pipeline was cut short.
    bool finishPipeline(std::vector<ResultHandle>& results, std::size_t streamedStep = 0, PostgresRows* rows = nullptr);
    // Sends the pending BEGIN with `sql` when there is one (one simple query).
    void commandInTransaction(const char* sql);
    bool serverInTransaction() const;
    void syncClock();
    void afterRollback();
    Column originOf(unsigned int tableOid, int column);
    bool functionExists(const QString& name);

    ConnectionHandle m_conn;
    SessionContext* m_context;
    bool m_lost = false;
    bool m_lostReported = false;
    QSet<QString> m_parameterless;
    unsigned int m_replyType = 0;
    // The database has ORA_UPPER and ORA_LOWER (a database of an older schema may not).
    bool m_foldingFunctions = false;
    QVariant m_lastIdentity;
    std::map<QString, QString> m_moved;      // row identity before our UPDATE -> after
    QHash<unsigned int, std::vector<QString>> m_tableColumns;   // by table oid: attnum -> name
    QHash<unsigned int, QString> m_tableNames;
    QString m_clockSent;
    int m_savepoints = 0;   // savepoints the layer holds (blocks inside a transaction)
    bool m_worked = false;  // a statement has succeeded in the current transaction
    std::map<QByteArray, QByteArray> m_nls;   // session settings made (kalmor.*)
    bool m_nlsInTransaction = false;          // one was made inside the open transaction
    // The last statements converted, by the layer's text: the conversion depends only on
    // the text and on what the connection learnt when it opened (m_foldingFunctions).
    TextCache<Converted> m_conversions{128};
    // BEGIN asked for and not yet sent: it goes with the transaction's first statement.
    bool m_beginPending = false;
    // Statements kept prepared on the server, by parameter types and text: parsed and
    // planned once instead of at every run. At most kPreparedCapacity (100): when full, the
    // one unused for longest is deallocated. Names are never reused.
    struct Prepared {
        QByteArray name;
        std::uint64_t lastUse = 0;
        // Its result's columns once described, with what the server said of each (type,
        // table, column in the table, name) to check they are still the same.
        std::vector<EngineColumn> columns;
        std::vector<std::array<unsigned int, 3>> origins;
        std::vector<QByteArray> names;
        bool described = false;
    };
    struct BytesHash {
        std::size_t operator()(const QByteArray& bytes) const noexcept { return qHash(bytes); }
    };
    std::unordered_map<QByteArray, Prepared, BytesHash> m_prepared;
    std::uint64_t m_preparedClock = 0;
    std::uint64_t m_preparedNames = 0;
    std::uint64_t m_conversionSerial = 0;
    QList<QByteArray> m_unused;   // prepared statements no longer kept, to deallocate
    // The statement savepoint, its release, BEGIN and COMMIT, prepared when the connection
    // opened.
    bool m_fixedPrepared = false;
};

// The libpq keywords of the address with the account's user and password; exposed for the
// admin command, which connects to the same servers.
struct ConnectionKeywords {
    std::vector<QByteArray> keys, values;
};
ConnectionKeywords connectionKeywords(const QString& address, const QString& user, const QString& password);

} // namespace kalmor::db::postgres
