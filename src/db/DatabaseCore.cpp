/*
 * Runs a database session's SQL on an engine connection, with Oracle behaviour layered on top.
 * Each public call clears the error with startCall, has the translator turn the Oracle text into
 * engine statements, and then runs one statement, a block, an ALTER SESSION or a SET TRANSACTION.
 * Engine failures arrive as EngineFailure and leave through raise, which records the ServerError
 * in the error member and throws a VbError. Transaction state is shared across calls:
 * m_sessionTransaction marks an explicit transaction, m_transactionWork and m_readOnlyTransaction
 * hold the SET TRANSACTION rules, and m_commitInProcedure governs blocks. Bind and column values
 * are converted with the session's NLS date format, and translated calls can be written to a trace
 * file.
 */
#include "db/DatabaseCore.h"

#include "db/OracleDates.h"
#include "db/OracleMessages.h"
#include "db/PasswordMask.h"
#include "db/TransactionGuard.h"
#include "platform/Places.h"
#include "util/Clock.h"
#include "util/VbError.h"

#include <QDir>

namespace kalmor::db::detail {

namespace {

// Savepoint name used when a block runs inside the session's transaction. It is set again after
// every COMMIT or ROLLBACK in the block, so a failure only undoes work back to the latest one.
const QString kBlockSavepoint = QStringLiteral("ORA_BLOCK");

bool numericType(const QString& declared)
{
    // Matches upper-case fragments anywhere in the declared type, so "NUMBER(10,2)" and "DOUBLE
    // PRECISION" both count as numeric. Lower-case type text matches nothing.
    return declared.contains(QLatin1String("INT")) || declared.contains(QLatin1String("NUM"))
        || declared.contains(QLatin1String("DEC")) || declared.contains(QLatin1String("REAL"))
        || declared.contains(QLatin1String("FLOA")) || declared.contains(QLatin1String("DOUB"));
}

bool dateType(const QString& declared)
{
    // Both "DATE" and "TIMESTAMP" match. valueForColumn tests this before numericType, so a type
    // matching both is read as a date.
    return declared.contains(QLatin1String("DATE")) || declared.contains(QLatin1String("TIME"));
}

// "ORA-00942: ..." -> "PL/SQL: ORA-00942: ..." (first line only).
QString plsqlPrefixed(const QString& text)
{
    return QStringLiteral("PL/SQL: ") + text;
}

} // namespace

// The translator asks through this object whether a name is a function without parameters. Once
// close has reset m_engine, it answers false instead of reaching a closed connection.
DatabaseCore::DatabaseCore(std::unique_ptr<SessionContext> context, std::unique_ptr<EngineConnection> engine)
    : m_context(std::move(context)),
      m_engine(std::move(engine)),
      m_translator([this](const QString& name) { return m_engine && m_engine->isParameterlessFunction(name); })
{
}

DatabaseCore::~DatabaseCore()
{
    close();
}

void DatabaseCore::close()
{
    // Uncommitted work of the session is rolled back before the connection is dropped. A second
    // close finds m_engine null and only resets the flags and the trace.
    if (m_engine)
        TransactionGuard::rollBackQuietly([this] { m_engine->rollback(); });
    m_engine.reset();
    m_sessionTransaction = false;
    // Dropping m_trace closes the trace file, so later writeTrace calls find no file and do
    // nothing.
    m_trace.reset();
}

EngineConnection& DatabaseCore::engine()
{
    // Every path that needs the connection goes through here, so a closed object reports the
    // layer's DatabaseClosed error instead of dereferencing null. raiseLayer never returns.
    if (!m_engine)
        raiseLayer(LayerError::DatabaseClosed, QStringLiteral("The database object has been closed"));
    return *m_engine;
}

void DatabaseCore::startCall()
{
    error = ServerError();
}

void DatabaseCore::raise(const ServerError& serverError)
{
    // The full ServerError stays in error for the caller to read; the thrown VbError carries only
    // its text.
    error = serverError;
    throw VbError(VbErr::Automation, serverError.text);
}

void DatabaseCore::raiseLayer(int code, const QString& text)
{
    // A layer error is not a server error, so error is cleared rather than left describing an
    // earlier call.
    error = ServerError();
    throw VbError(VbErr::Automation, layerErrorText(code, text));
}

// ---------------------------------------------------------------- statements

namespace {

bool oneOf(const QString& value, std::initializer_list<const char*> allowed)
{
    // The comparison is case-insensitive, so "true" passes where "TRUE" is listed.
    for (const char* word : allowed)
        if (value.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

ServerError invalidValue(const QString& value, const QString& parameter, const char* allowed)
{
    // Fills message 96 with the value, the parameter name in lower case and the allowed list. For
    // GLOBAL_NAMES = MAYBE the arguments are "MAYBE", "global_names" and "TRUE, FALSE".
    return ServerError::oracle(96, oracleMessage(96)
                                       .arg(value, parameter.toLower(), QLatin1String(allowed)));
}

} // namespace

BindValues DatabaseCore::bindValues(const EngineStatement& statement)
{
    BindValues binds;
    // Walks the statement's bind names in their order and looks each one up among the parameters
    // by name.
    for (const QString& name : statement.binds) {
        const Parameter* parameter = parameters.find(name);
        if (!parameter)
            continue;   // the engine reports ORA-01008 with the place
        QVariant value = parameter->Value();
        // A null or invalid value binds as SQL NULL.
        if (value.isNull() || !value.isValid()) {
            value = QVariant();
        } else {
            switch (value.typeId()) {
            case QMetaType::QString: {
                const QString text = value.toString();
                // A zero character cuts a text short at one engine and is refused by the
                // other: refused here on every engine alike.
                if (text.contains(QChar(u'\0')))
                    raise(ServerError::oracle(911));
                // Empty text binds as NULL, as Oracle treats an empty string.
                if (text.isEmpty()) {
                    value = QVariant();
                } else if (parameter->ServerType() == ServerType::Number) {
                    // A Number parameter's text becomes a number when it parses. " 42 " gives the
                    // integer 42, "3.5" fails as an integer and gives the double 3.5, and "abc"
                    // fails both and stays text for the engine to judge.
                    bool ok = false;
                    const qint64 whole = text.trimmed().toLongLong(&ok);
                    if (ok) {
                        value = whole;
                    } else {
                        const double number = text.trimmed().toDouble(&ok);
                        if (ok)
                            value = number;
                    }
                } else if (parameter->ServerType() == ServerType::Date) {
                    try {
                        // Date text is read with the session's NLS_DATE_FORMAT, which ALTER
                        // SESSION can change. A parse failure is raised as the server error it
                        // throws.
                        value = OracleDates::parse(text, m_context->nlsDateFormat);
                    } catch (const ServerError& dateError) {
                        raise(dateError);
                    }
                }
                break;
            }
            case QMetaType::QDate:
                // A date alone binds as midnight of that day.
                value = QDateTime(value.toDate(), QTime(0, 0));
                break;
            case QMetaType::QDateTime:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Bool:
                // Date-times pass unchanged. Every integer type and bool widens to qint64, so true
                // binds as 1.
                value = value.typeId() == QMetaType::QDateTime ? value : QVariant(value.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                value = value.toDouble();
                break;
            case QMetaType::QByteArray:
                break;
            default:
                // Any other type stops the call with a layer error naming the parameter and the
                // type. raiseLayer throws, so nothing is appended.
                raiseLayer(LayerError::BadBindValue,
                           QStringLiteral("Parameter %1 holds a value of a type that cannot be bound (%2)")
                               .arg(parameter->Name(), QString::fromLatin1(value.typeName())));
            }
        }
        // Skipped parameters add nothing, so the list can be shorter than statement.binds.
        binds.emplace_back(name, value);
    }
    return binds;
}

ServerError DatabaseCore::positioned(const EngineFailure& failure, const EngineStatement& statement) const
{
    ServerError mapped = failure.error;
    // A position the engine reports in its own text is mapped back into the program's SQL. Without
    // one, a compile error points at the statement's start in the original text and a run-time
    // error gets 0.
    mapped.position = failure.error.position > 0 ? statement.positions.toOriginal(failure.error.position)
                                                 : (failure.compileError ? statement.originalStart : 0);
    return mapped;
}

EngineResult DatabaseCore::runStatement(const EngineStatement& statement, const BindValues& binds, RowSink* rows,
                                        const QString* sql)
{
    EngineConnection& connection = engine();
    // Only INSERT, UPDATE and DELETE count as writes here; runBlock's run counts every verb except
    // SELECT and Other.
    const bool dml = statement.verb == EngineStatement::Verb::Insert || statement.verb == EngineStatement::Verb::Update
                  || statement.verb == EngineStatement::Verb::Delete;
    // Outside a transaction a statement that writes (a sequence included) runs in its
    // own, so that a failure keeps the sequence values it handed out and a success is
    // durable on return.
    const bool ownTransaction = !connection.inTransaction() && (dml || statement.usesSequence);
    // The read-only check and the work mark apply only inside the session's explicit transaction.
    // beforeWrite runs before begin, so a refusal leaves nothing to undo.
    const bool sessionWrite = dml && m_sessionTransaction;
    if (sessionWrite)
        beforeWrite();
    if (ownTransaction)
        connection.begin();
    // The guard is given a rollback only when this call began the transaction. It is dismissed
    // after commit, so a failure in execute or commit rolls back just the work this call started.
    TransactionGuard transaction(ownTransaction ? std::function<void()>([&] { connection.rollback(); })
                                                : std::function<void()>());
    // A non-null sql replaces the statement's text; query uses this to run the text with the row
    // identity added.
    EngineResult result = connection.execute(sql ? *sql : statement.sql, binds, dml, rows);
    if (ownTransaction)
        connection.commit();
    // afterWrite runs only after a successful execute, so a failed write doesn't mark the
    // transaction as worked in.
    if (sessionWrite)
        afterWrite();
    transaction.dismiss();
    return result;
}

EngineResult DatabaseCore::runInternal(const QString& sql, const BindValues& binds, bool dml)
{
    startCall();
    EngineStatement statement;
    statement.sql = sql;
    // The verb only steers runStatement. Update makes the text count as a write, so it gets its
    // own transaction outside one and the read-only check inside the session's.
    statement.verb = dml ? EngineStatement::Verb::Update : EngineStatement::Verb::Select;
    try {
        return runStatement(statement, binds);
    } catch (const EngineFailure& failure) {
        ServerError mapped = failure.error;
        // The layer's own SQL is not the program's text, so no position is reported in it.
        mapped.position = 0;
        raise(mapped);
    }
}

qint64 DatabaseCore::execute(const QString& sql)
{
    startCall();
    // Called only for its check, so a closed object fails before the translator is used.
    engine();
    const std::shared_ptr<const Translation> kept = m_translator.translateKept(sql);
    const Translation& translation = *kept;
    if (translation.error.isError()) {
        // A text that fails to translate is still traced before its error is raised.
        writeTrace(sql, {});
        raise(translation.error);
    }
    // ALTER SESSION changes only session state and returns 0. It is traced after the change, so
    // turning SQL_TRACE on traces the statement that did it.
    if (translation.kind == Translation::Kind::AlterSession) {
        alterSession(translation);
        writeTrace(sql, {});
        return 0;
    }
    writeTrace(sql, translation.statements);
    // A block returns the total rows changed by its statements.
    if (translation.kind == Translation::Kind::Block)
        return runBlock(sql, translation);
    const EngineStatement& statement = translation.statements.front();
    // A statement the engine doesn't run goes to setTransaction. Only a refused SET TRANSACTION is
    // an error, placed at the statement's start; any other such action returns 0.
    if (statement.action != EngineStatement::Action::Run) {
        ServerError refused = setTransaction(statement);
        if (refused.isError()) {
            refused.position = statement.originalStart;
            raise(refused);
        }
        return 0;
    }
    // Binds are converted before the engine call, so a bad value fails without touching the
    // transaction.
    const BindValues binds = bindValues(statement);
    try {
        return runStatement(statement, binds).changes;
    } catch (const EngineFailure& failure) {
        raise(positioned(failure, statement));
    }
}

DatabaseCore::QueryResult DatabaseCore::query(const QString& sql, bool withIdentity, RowSink& rows)
{
    startCall();
    EngineConnection& connection = engine();
    const std::shared_ptr<const Translation> kept = m_translator.translateKept(sql);
    const Translation& translation = *kept;
    if (translation.error.isError())
        raise(translation.error);
    if (translation.kind == Translation::Kind::AlterSession) {
        alterSession(translation);
        writeTrace(sql, {});
        return {};
    }
    writeTrace(sql, translation.statements);
    if (translation.kind == Translation::Kind::Block) {
        runBlock(sql, translation);
        return {};
    }
    QueryResult out;
    // Held by `kept` for the whole call.
    const EngineStatement& statement = translation.statements.front();
    out.singleTable = statement.singleTable;
    if (statement.action != EngineStatement::Action::Run) {
        ServerError refused = setTransaction(statement);
        if (refused.isError()) {
            refused.position = statement.originalStart;
            raise(refused);
        }
        return {};
    }
    const BindValues binds = bindValues(statement);
    // The identity is read only for a query of one table whose text gives an insertion offset; a
    // fromOffset below zero means there is none.
    if (withIdentity && !statement.singleTable.isEmpty() && statement.fromOffset >= 0) {
        // Made from the translation of `sql` and this connection's engine alone: kept by
        // the text as the translation is.
        const std::shared_ptr<const QString> identified = m_identified.get(sql, [&](const QString&) {
            QString text = statement.sql;
            text.insert(statement.fromOffset,
                        QStringLiteral(", %1 ").arg(connection.identitySelectItem(statement.tableQualifier)));
            return text;
        });
        try {
            out.result = runStatement(statement, binds, &rows, identified.get());
            // The identity was inserted as the last select item. With three selected columns the
            // result has four, and identityColumn is 3.
            out.identityColumn = int(out.result.columns.size()) - 1;
            return out;
        } catch (const EngineFailure& failure) {
            // Only a compile error falls back; any other failure is raised with its position.
            if (!failure.compileError)
                raise(positioned(failure, statement));
            // A view or anything without a row identity: read it as a read-only set.
        }
    }
    // Run without the identity, the set keeps identityColumn at -1.
    try {
        out.result = runStatement(statement, binds, &rows);
    } catch (const EngineFailure& failure) {
        raise(positioned(failure, statement));
    }
    return out;
}

ServerError DatabaseCore::blockError(const EngineFailure& failure, const EngineStatement& statement) const
{
    const QString where = QStringLiteral("line %1, column %2:").arg(statement.line).arg(statement.column);
    ServerError mapped;
    mapped.position = statement.originalStart;
    // A compile error becomes error 6550 at the statement's start, with three lines under it. When
    // the statement calls a named procedure, engine codes 904 and 909 become the PLS-00201 and
    // PLS-00306 texts, with the name in upper case. Any other compile error keeps its engine text
    // behind the PL/SQL prefix.
    if (failure.compileError) {
        mapped = ServerError::oracle(6550, where, statement.originalStart);
        if (!statement.procedureName.isEmpty() && failure.error.number == 904) {
            mapped.addLine(QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(statement.procedureName.toUpper()));
            mapped.addLine(QStringLiteral("ORA-06550: %1").arg(where));
            mapped.addLine(QStringLiteral("PL/SQL: Statement ignored"));
        } else if (!statement.procedureName.isEmpty() && failure.error.number == 909) {
            mapped.addLine(QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'")
                               .arg(statement.procedureName.toUpper()));
            mapped.addLine(QStringLiteral("ORA-06550: %1").arg(where));
            mapped.addLine(QStringLiteral("PL/SQL: Statement ignored"));
        } else {
            mapped.addLine(plsqlPrefixed(failure.error.text));
            mapped.addLine(QStringLiteral("ORA-06550: %1").arg(where));
            mapped.addLine(QStringLiteral("PL/SQL: SQL Statement ignored"));
        }
        return mapped;
    }
    // A run-time error keeps the engine's error, loses its position, and gains a line from message
    // 6512 carrying the statement's line in the block.
    mapped = failure.error;
    mapped.position = 0;
    mapped.addLine(oracleLine(6512).arg(statement.line));
    return mapped;
}

qint64 DatabaseCore::runBlock(const QString&, const Translation& translation)
{
    EngineConnection& connection = engine();
    // A block of one statement outside a transaction runs as that statement alone: the
    // engine makes it atomic already, and holding a write transaction around it would keep
    // a procedure that commits work of its own (the suite's connection registration,
    // which answers with an error) from doing so.
    const auto run = [&](const EngineStatement& statement) {
        // Here every verb except SELECT and Other is a write, so the read-only check and the work
        // mark cover more statements than in runStatement.
        const bool dml = statement.verb != EngineStatement::Verb::Select
            && statement.verb != EngineStatement::Verb::Other;
        if (dml)
            beforeWrite();
        // Binds are converted per statement, so a bad value surfaces only when its statement is
        // reached. The VbError it throws is handled by the catch-all below.
        const qint64 changes = connection.execute(statement.sql, bindValues(statement), dml).changes;
        if (dml)
            afterWrite();
        return changes;
    };
    // Blocks may commit and roll back only while the session allows it.
    const auto transactionEnd = [&](const char* what) {
        // The flag is cleared by ALTER SESSION COMMIT_IN_PROCEDURE with any value other than TRUE.
        // The refusal is thrown as an engine failure, so the block's rollback and error mapping
        // apply to it.
        if (!m_commitInProcedure)
            throw EngineFailure{ServerError::oracle(34, oracleMessage(34)
                                                            .arg(QLatin1String(what)))};
    };
    const auto& statements = translation.statements;
    // The fast path needs no session transaction and exactly one statement to run. Anything else,
    // even a lone SET TRANSACTION, takes the full path.
    if (!m_sessionTransaction && statements.size() == 1
        && statements.front().action == EngineStatement::Action::Run) {
        const EngineStatement& statement = statements.front();
        try {
            return run(statement);
        } catch (const EngineFailure& failure) {
            raise(blockError(failure, statement));
        }
    }
    // A block is one unit: its work is undone as a whole when it fails.
    const bool inside = m_sessionTransaction;
    // Outside the session's transaction the block runs in one of its own, which starts
    // fresh and ends with the block; inside, a failed block leaves the session's as it was.
    const bool workBefore = m_transactionWork, readOnlyBefore = m_readOnlyTransaction;
    // Outside the session's transaction, the block starts with cleared flags, so its own SET
    // TRANSACTION is judged from scratch.
    if (!inside)
        endOfTransaction();
    const auto restoreState = [&] {
        if (inside) {
            m_transactionWork = workBefore;
            m_readOnlyTransaction = readOnlyBefore;
        } else {
            endOfTransaction();
        }
    };
    auto open = [&] {
        if (inside)
            connection.savepoint(kBlockSavepoint);
        else
            connection.begin();
    };
    // Opening can fail before any statement runs, and there is then nothing to roll back or
    // restore.
    try {
        open();
    } catch (const EngineFailure& failure) {
        raise(failure.error);
    }
    qint64 rows = 0;
    for (const EngineStatement& statement : translation.statements) {
        try {
            switch (statement.action) {
            case EngineStatement::Action::Nothing:
                break;
            case EngineStatement::Action::SetTransaction: {
                const ServerError refused = setTransaction(statement);
                if (refused.isError())
                    throw EngineFailure{refused};
                break;
            }
            // After the commit a new transaction begins at once. Inside the session's transaction
            // the savepoint is set again, so a later failure in the block undoes only work after
            // this COMMIT.
            case EngineStatement::Action::Commit:
                transactionEnd("COMMIT");
                connection.commit();   // the whole transaction, as COMMIT does
                endOfTransaction();
                connection.begin();
                if (inside)
                    connection.savepoint(kBlockSavepoint);
                break;
            // ROLLBACK likewise undoes the whole transaction, the session's earlier work included,
            // before starting anew.
            case EngineStatement::Action::Rollback:
                transactionEnd("ROLLBACK");
                connection.rollback();
                endOfTransaction();
                connection.begin();
                if (inside)
                    connection.savepoint(kBlockSavepoint);
                break;
            case EngineStatement::Action::Run:
                rows += run(statement);
                break;
            }
        } catch (const EngineFailure& failure) {
            // A failure of the rollback itself is ignored, so the statement's error is the one
            // reported.
            try {
                if (inside)
                    connection.rollbackToSavepoint(kBlockSavepoint);
                else
                    connection.rollback();
            } catch (const EngineFailure&) {
            }
            restoreState();
            raise(blockError(failure, statement));
        } catch (...) {
            try {
                if (inside)
                    connection.rollbackToSavepoint(kBlockSavepoint);
                else
                    connection.rollback();
            } catch (const EngineFailure&) {
            }
            restoreState();
            throw;
        }
    }
    // Success releases the savepoint inside the session's transaction, leaving its work open, or
    // commits the block's own transaction.
    try {
        if (inside)
            connection.releaseSavepoint(kBlockSavepoint);
        else
            connection.commit();
    } catch (const EngineFailure& failure) {
        // If the release or commit fails, the connection is rolled back and the flags restored
        // before the error is raised.
        try {
            connection.rollback();
        } catch (const EngineFailure&) {
        }
        restoreState();
        raise(failure.error);
    }
    if (!inside)
        endOfTransaction();
    return rows;
}

void DatabaseCore::alterSession(const Translation& translation)
{
    // Settings are applied in order, so an invalid one raises after the ones before it have taken
    // effect.
    for (const auto& [name, value] : translation.sessionSettings) {
        if (name == QLatin1String("SQL_TRACE")) {
            // TRUE opens the trace file and FALSE closes it; any other value raises error 96
            // naming sql_trace.
            if (value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
                setTrace(true);
            else if (value.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
                setTrace(false);
            else
                raise(ServerError::oracle(96, oracleMessage(96).arg(value, QStringLiteral("sql_trace"), QStringLiteral("TRUE, FALSE"))));
        } else if (name == QLatin1String("NLS_DATE_FORMAT")) {
            // The format is checked before it is stored, so a bad format leaves the previous one
            // in force here and in the engine.
            try {
                OracleDates::checkFormat(value);
            } catch (const ServerError& formatError) {
                raise(formatError);
            }
            // Kept here too because bindValues and valueForColumn parse dates with it.
            m_context->nlsDateFormat = value;
            engine().setNlsParameter(name, value);
        } else if (name.startsWith(QLatin1String("NLS_"))) {
            // Other NLS parameters go to the engine unchecked.
            engine().setNlsParameter(name, value);
        } else if (name == QLatin1String("GLOBAL_NAMES")) {
            // Only database links would follow it, and there are none here: checked only.
            if (!oneOf(value, {"TRUE", "FALSE"}))
                raise(invalidValue(value, name, "TRUE, FALSE"));
        } else if (name == QLatin1String("OPTIMIZER_GOAL")) {
            // The engines plan queries their own way: checked only.
            if (!oneOf(value, {"FIRST_ROWS", "ALL_ROWS", "RULE", "CHOOSE"}))
                raise(invalidValue(value, name, "FIRST_ROWS, ALL_ROWS, RULE, CHOOSE"));
        } else if (name == QLatin1String("COMMIT_IN_PROCEDURE")) {
            // Only the exact text TRUE lets blocks commit. Any other value, "true" included,
            // forbids it.
            m_commitInProcedure = value == QLatin1String("TRUE");
        }
        // ADVISE concerns distributed transactions, which never happen here; other
        // parameters have no meaning on the engines: accepted.
    }
}

ServerError DatabaseCore::setTransaction(const EngineStatement& statement)
{
    if (statement.action != EngineStatement::Action::SetTransaction)
        return ServerError();   // ISOLATION LEVEL, NAME: nothing to keep
    // Once the transaction has written, SET TRANSACTION is refused with error 1453.
    if (m_transactionWork)
        return ServerError::oracle(1453);
    if (statement.transactionOption == QLatin1String("USE ROLLBACK SEGMENT")) {
        // The engines keep their undo information themselves: no segment of any name exists.
        return ServerError::oracle(1534, oracleMessage(1534).arg(statement.rollbackSegment));
    }
    // Any other accepted option, READ WRITE among them, clears the read-only mark.
    m_readOnlyTransaction = statement.transactionOption == QLatin1String("READ ONLY");
    return ServerError();
}

void DatabaseCore::beforeWrite()
{
    // Thrown as an engine failure, so callers map it like any engine error: execute positions it
    // and runBlock rolls the block back.
    if (m_readOnlyTransaction)
        throw EngineFailure{ServerError::oracle(1456)};
}

QVariant DatabaseCore::valueForColumn(const QVariant& value, const QString& declaredType)
{
    // Null values, invalid values and empty text become NULL, a QDate becomes midnight of that
    // day, and other non-text values are returned unchanged.
    if (value.isNull() || !value.isValid())
        return QVariant();
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    if (value.typeId() != QMetaType::QString)
        return value;
    const QString text = value.toString();
    if (text.isEmpty())
        return QVariant();
    // A set's columns come back with the very same type texts: their kind is looked up
    // by where the text is before it is read again.
    ColumnKind* kind = nullptr;
    // The match compares the string's data pointer and length, not its contents. Copies of one
    // QString share their data, so a result set passing the same type string finds its slot
    // without comparing text. An equal string in another buffer takes a new slot.
    for (ColumnKind& known : m_columnKinds)
        if (known.declaredType.constData() == declaredType.constData() && known.declaredType.size() == declaredType.size())
            kind = &known;
    if (!kind) {
        // With no match, the next of the eight slots is overwritten in turn, so the ninth distinct
        // type replaces the first.
        kind = &m_columnKinds[m_nextColumnKind];
        m_nextColumnKind = (m_nextColumnKind + 1) % m_columnKinds.size();
        *kind = ColumnKind{declaredType, dateType(declaredType), numericType(declaredType)};
    }
    // A date type parses the text with the session's date format, as bindValues does.
    if (kind->date) {
        try {
            return OracleDates::parse(text, m_context->nlsDateFormat);
        } catch (const ServerError& dateError) {
            raise(dateError);
        }
    }
    // A numeric type takes the integer reading when it parses, else the double. Text such as "12a"
    // that is neither raises error 1722.
    if (kind->number) {
        bool ok = false;
        const qint64 whole = text.trimmed().toLongLong(&ok);
        if (ok)
            return whole;
        const double number = text.trimmed().toDouble(&ok);
        if (ok)
            return number;
        raise(ServerError::oracle(1722));
    }
    return text;
}

// ---------------------------------------------------------------- transactions

template <typename Step>
void DatabaseCore::transactionStep(Step step, bool openAfterwards)
{
    // Begin, commit and rollback share this step. The flags change only after the engine step
    // succeeds, so a failed step leaves m_sessionTransaction as it was.
    startCall();
    try {
        step(engine());
    } catch (const EngineFailure& failure) {
        raise(failure.error);
    }
    m_sessionTransaction = openAfterwards;
    // Every successful step clears the SET TRANSACTION state, begin included.
    endOfTransaction();
}

void DatabaseCore::beginTransaction()
{
    transactionStep([](EngineConnection& engine) { engine.begin(); }, true);
}

void DatabaseCore::commitTransaction()
{
    transactionStep([](EngineConnection& engine) { engine.commit(); }, false);
}

void DatabaseCore::rollbackTransaction()
{
    transactionStep([](EngineConnection& engine) { engine.rollback(); }, false);
}

void DatabaseCore::resetTransaction()
{
    // Unlike the transaction steps, this skips startCall and needs no open connection; with none,
    // only the flags are reset.
    if (m_engine)
        TransactionGuard::rollBackQuietly([this] { m_engine->rollback(); });
    m_sessionTransaction = false;
    endOfTransaction();
}

void DatabaseCore::runEngineScript(const QString& script)
{
    startCall();
    EngineConnection& connection = engine();
    // Splits at ";" outside strings, names, comments and trigger bodies: inside CREATE
    // TRIGGER, BEGIN ... END and CASE ... END nest, and the trigger ends at the ";" after
    // its last END. Pieces holding only blanks and comments are not statements.
    const std::vector<SqlToken> tokens = tokenizeSql(script);
    std::vector<QString> statements;
    QString current;
    bool solid = false;
    int depth = 0;
    bool trigger = false;
    for (const SqlToken& token : tokens) {
        // Each token's text is added before it is examined, so a piece keeps its closing ";".
        current += token.text;
        if (token.isBlank())
            continue;
        if (token.isWord("TRIGGER"))
            trigger = true;
        if (trigger && (token.isWord("BEGIN") || token.isWord("CASE")))
            ++depth;
        if (trigger && token.isWord("END") && depth > 0)
            --depth;
        if (token.isOp(";") && depth == 0) {
            // solid is set only by a token that is not blank, so ";;" adds no statement.
            if (solid)
                statements.push_back(current.trimmed());
            current.clear();
            solid = false;
            trigger = false;
            continue;
        }
        solid = true;
    }
    // Text after the last ";" is a statement too when it holds more than blanks.
    if (solid)
        statements.push_back(current.trimmed());

    // When no transaction is open, all pieces run in one of their own, so a failing piece undoes
    // the whole script. Inside an open transaction the work stays in it.
    const bool own = !connection.inTransaction();
    try {
        if (own)
            connection.begin();
        TransactionGuard transaction(own ? std::function<void()>([&] { connection.rollback(); })
                                         : std::function<void()>());
        for (const QString& statement : statements)
            connection.execute(statement, {}, true);
        if (own)
            connection.commit();
        transaction.dismiss();
    } catch (const EngineFailure& failure) {
        raise(failure.error);
    }
}

// ---------------------------------------------------------------- trace

void DatabaseCore::setTrace(bool on)
{
    // Switching off closes the file. Switching on while already on keeps the open file.
    if (!on) {
        m_trace.reset();
        return;
    }
    if (m_trace)
        return;
    // The file sits in a "trace" folder of the profile folder, created if absent, and is named by
    // the session id. It is opened to append, so one session's traces collect in one file.
    const QString folder = QDir(Places::profileFolder()).filePath(QStringLiteral("trace"));
    QDir().mkpath(folder);
    auto file = std::make_unique<QFile>(
        QDir(folder).filePath(QStringLiteral("kalmor_%1.trc").arg(m_context->sessionId)));
    const QByteArray header = QStringLiteral("*** SESSION ID:(%1) %2\n*** USER:(%3)\n")
                                  .arg(m_context->sessionId)
                                  .arg(Clock::now().toString(Qt::ISODate), m_context->user)
                                  .toUtf8();
    // Opening, writing the header and flushing must all succeed. Otherwise error 1031 is raised
    // with the file's error text, m_trace stays null, and tracing remains off.
    if (!file->open(QIODevice::Append | QIODevice::Text) || file->write(header) != header.size() || !file->flush())
        raise(ServerError::oracle(1031)
                  .addLine(QStringLiteral("cannot write the trace file %1: %2").arg(file->fileName(), file->errorString())));
    m_trace = std::move(file);
}

void DatabaseCore::writeTrace(const QString& original, const std::vector<EngineStatement>& statements)
{
    if (!m_trace)
        return;
    // The trace is read by support staff: passwords never reach it in the clear.
    const QString shown = MaskPasswords(original);
    // len is the original text's length in QString characters. The masked text is what is written,
    // so len can differ from the text the entry shows.
    QString entry = QStringLiteral("=====================\nPARSING %1 len=%2\n%3\nEND OF STMT\n")
                        .arg(Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                        .arg(original.size())
                        .arg(shown);
    // Engine texts are listed only for statements that are run and differ from the program's text.
    for (const EngineStatement& statement : statements)
        if (statement.action == EngineStatement::Action::Run && statement.sql != original)
            entry += QStringLiteral("ENGINE: %1\n").arg(MaskPasswords(statement.sql));
    const QByteArray bytes = entry.toUtf8();
    // A trace that cannot be written (full disk) must not stop the program's work: the
    // trace ends there, and switching it on again reports the file's error.
    if (m_trace->write(bytes) != bytes.size() || !m_trace->flush())
        m_trace.reset();
}

} // namespace kalmor::db::detail
