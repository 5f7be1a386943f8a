#pragma once
// What the database object needs from an engine (SQLite, PostgreSQL). The public members
// are non-virtual and call the protected per-engine hooks; each engine maps its own
// failures to Oracle errors inside (EngineFailure) so callers see one kind of error.

#include "db/ServerError.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <utility>
#include <vector>

namespace kalmor::db {

// Engine-independent state of a session that the engine's functions read.
struct SessionContext {
    QString user;                                      // upper case
    QString nlsDateFormat = QStringLiteral("DD-MON-RR");
    qint64 sessionId = 0;
    std::map<QString, qint64> currentValues;           // sequence -> currval
};

struct EngineColumn {
    QString name;          // as the engine names it
    QString originTable;   // empty for expressions
    QString originColumn;
    QString declaredType;  // upper case, empty for expressions
};

struct EngineResult {
    std::vector<EngineColumn> columns;
    std::vector<std::vector<QVariant>> rows;   // null, qint64, double, QString, QDateTime, QByteArray
    qint64 changes = 0;
};

// Receives the rows of a query value by value as the engine reads them: a text straight
// from the engine's UTF-8 bytes, anything else (null, qint64, double, QDateTime,
// QByteArray) as a QVariant. A result set keeps its rows this way without a QVariant per
// value. start() comes before the first row with the number of values in a row, and again
// when the statement runs again: the rows then start over. Rows may come before the
// statement fails: they count only once it has returned.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void start(std::size_t width) = 0;
    virtual void text(const char* utf8, qsizetype size) = 0;
    virtual void value(const QVariant& value) = 0;
    virtual void endRow() = 0;
};

// The rows as EngineResult::rows (what a statement's caller gets without a sink of its own).
class VariantRows final : public RowSink {
public:
    explicit VariantRows(std::vector<std::vector<QVariant>>& rows) : m_rows(rows) {}
    void start(std::size_t width) override
    {
        m_rows.clear();
        m_width = width;
        m_open = false;
    }
    void text(const char* utf8, qsizetype size) override { row().push_back(QString::fromUtf8(utf8, size)); }
    void value(const QVariant& value) override { row().push_back(value); }
    void endRow() override { m_open = false; }

private:
    std::vector<QVariant>& row()
    {
        if (!m_open) {
            m_rows.emplace_back().reserve(m_width);
            m_open = true;
        }
        return m_rows.back();
    }
    std::vector<std::vector<QVariant>>& m_rows;
    std::size_t m_width = 0;
    bool m_open = false;
};

// Bind values by upper-case name: null, qint64, double, QString, QDateTime or QByteArray.
using BindValues = std::vector<std::pair<QString, QVariant>>;

// An engine failure already mapped to an Oracle error. error.position is a position in
// the engine text; compileError tells a statement the engine refused to prepare.
struct EngineFailure {
    ServerError error;
    bool compileError = false;
};

class EngineConnection {
public:
    virtual ~EngineConnection() = default;

    // Rows go to `rows` when given (EngineResult::rows stays empty), else to EngineResult::rows.
    EngineResult execute(const QString& sql, const BindValues& binds, bool dml, RowSink* rows = nullptr)
    { return drv_execute(sql, binds, dml, rows); }

    // Transactions. begin() takes the write lock for the whole transaction; rollback()
    // undoes the work but keeps every sequence value handed out (sequences are not
    // transactional); a savepoint is rolled back the same way.
    void begin() { drv_begin(); }
    void commit() { drv_commit(); }
    void rollback() { drv_rollback(); }
    void savepoint(const QString& name) { drv_savepoint(name); }
    void rollbackToSavepoint(const QString& name) { drv_rollbackToSavepoint(name); }
    void releaseSavepoint(const QString& name) { drv_releaseSavepoint(name); }
    bool inTransaction() const { return drv_inTransaction(); }
    // After a failed statement inside a transaction: makes sure no sequence value handed
    // out by it can be given again.
    void keepSequenceValues() { drv_keepSequenceValues(); }

    bool isParameterlessFunction(const QString& upperName) const { return drv_isParameterlessFunction(upperName); }
    void setNlsParameter(const QString& name, const QString& value) { drv_setNlsParameter(name, value); }
    // What the select list ends with to read a row's identity, which comes back as the
    // result's last column, named ORA$ROWID (an engine may select it in parts and join
    // them); and the condition finding a row by it (bind :ORA_ROWID).
    QString identitySelectItem(const QString& qualifier) const { return drv_identitySelectItem(qualifier); }
    QString identityCondition() const { return drv_identityCondition(); }
    QVariant lastInsertIdentity() const { return drv_lastInsertIdentity(); }
    // What an INSERT into the table ends with to give back the row it wrote, as the table
    // holds it (defaults and triggers applied): the columns in the order given, then the
    // row's identity. Empty where the engine cannot: the row is then read back by identity.
    QString insertReturning(const QString& quotedTable, const QStringList& quotedColumns) const
    { return drv_insertReturning(quotedTable, quotedColumns); }
    QString quoteName(const QString& name) const { return drv_quoteName(name); }

protected:
    virtual EngineResult drv_execute(const QString& sql, const BindValues& binds, bool dml, RowSink* rows) = 0;
    virtual void drv_begin() = 0;
    virtual void drv_commit() = 0;
    virtual void drv_rollback() = 0;
    virtual void drv_savepoint(const QString& name) = 0;
    virtual void drv_rollbackToSavepoint(const QString& name) = 0;
    virtual void drv_releaseSavepoint(const QString& name) = 0;
    virtual bool drv_inTransaction() const = 0;
    virtual void drv_keepSequenceValues() = 0;
    virtual bool drv_isParameterlessFunction(const QString& upperName) const = 0;
    virtual void drv_setNlsParameter(const QString& name, const QString& value) = 0;
    virtual QString drv_identitySelectItem(const QString& qualifier) const = 0;
    virtual QString drv_identityCondition() const = 0;
    virtual QVariant drv_lastInsertIdentity() const = 0;
    virtual QString drv_insertReturning(const QString&, const QStringList&) const { return QString(); }
    virtual QString drv_quoteName(const QString& name) const = 0;
};

} // namespace kalmor::db
