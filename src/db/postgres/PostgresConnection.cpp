#include "db/postgres/PostgresConnection.h"

#include "db/postgres/LibpqOnDemand.h"
#include "db/postgres/PostgresDialect.h"
#include "db/postgres/PostgresError.h"
#include "db/postgres/PostgresRows.h"
#include "db/postgres/PostgresTypes.h"
#include "util/Clock.h"

#include <libpq-fe.h>

#include <poll.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace kalmor::db::postgres {

namespace {

QString declaredTypeOf(Oid type)
{
    switch (type) {
    case kBool: return QStringLiteral("BOOLEAN");
    case kInt2: return QStringLiteral("SMALLINT");
    case kInt4: return QStringLiteral("INTEGER");
    case kInt8: return QStringLiteral("BIGINT");
    case kOid: return QStringLiteral("INTEGER");
    case kFloat4: return QStringLiteral("REAL");
    case kFloat8: return QStringLiteral("DOUBLE PRECISION");
    case kNumeric: return QStringLiteral("NUMERIC");
    case kDate: return QStringLiteral("DATE");
    case kTimestamp: return QStringLiteral("TIMESTAMP");
    case kTimestampTz: return QStringLiteral("TIMESTAMP WITH TIME ZONE");
    case kBytea: return QStringLiteral("BYTEA");
    default: return QStringLiteral("VARCHAR2");
    }
}

// A parameter as libpq takes it: type oid (0 lets the server infer it), text or binary.
struct ParameterValue {
    Oid type = 0;
    QByteArray bytes;
    bool null = true;
    bool binary = false;
};

ParameterValue parameterOf(const QVariant& value)
{
    ParameterValue p;
    if (value.isNull() || !value.isValid())
        return p;
    p.null = false;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
        p.type = kInt8;
        p.bytes = QByteArray::number(value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        p.type = kFloat8;
        p.bytes = QByteArray::number(value.toDouble(), 'g', 17);
        break;
    case QMetaType::QDateTime:
        p.type = kTimestamp;
        p.bytes = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
        break;
    case QMetaType::QByteArray:
        p.type = kBytea;
        p.bytes = value.toByteArray();
        p.binary = true;
        break;
    default:
        p.bytes = value.toString().toUtf8();   // the server infers the type from its place
        break;
    }
    return p;
}

// "(\"ORA-20001: ...\")" or "(ORA-20001:...)" -> the text of the composite's one field.
QString compositeField(const QString& record)
{
    QString inner = record.mid(1, record.size() - 2);
    if (!inner.startsWith(QLatin1Char('"')))
        return inner;
    QString out;
    for (int i = 1; i < inner.size() - 1; ++i) {
        const QChar c = inner.at(i);
        if ((c == QLatin1Char('"') || c == QLatin1Char('\\')) && i + 1 < inner.size() - 1) {
            out += inner.at(++i);
            continue;
        }
        out += c;
    }
    return out;
}

// Kept prepared statements at most: a window's texts and the row writes of its sets, with
// room to spare; texts built with their values in them come and go.
constexpr std::size_t kPreparedCapacity = 100;

// The fixed statements every connection keeps prepared.
const char* const kBegin = "ora_begin";
const char* const kSavepoint = "ora_savepoint";
const char* const kRelease = "ora_release";
const char* const kCommit = "ora_commit";

} // namespace

// ---------------------------------------------------------------- connection

ConnectionKeywords connectionKeywords(const QString& address, const QString& user, const QString& password)
{
    ConnectionKeywords k;
    auto add = [&](const char* key, const QByteArray& value) {
        k.keys.emplace_back(key);
        k.values.push_back(value);
    };
    // Defaults first: what the address itself says wins over them.
    add("connect_timeout", "10");
    add("fallback_application_name", "kalmor");
    add("keepalives", "1");
    add("keepalives_idle", "30");
    add("dbname", address.toUtf8());
    if (!user.isEmpty())
        add("user", user.toLower().toUtf8());   // Oracle names are case-insensitive; roles are lower case
    if (!password.isEmpty())
        add("password", password.toUtf8());
    add("client_encoding", "UTF8");
    return k;
}

PostgresConnection::PostgresConnection(const QString& address, const QString& user, const QString& password,
                                       SessionContext* context)
    : m_context(context)
{
    if (user.trimmed().isEmpty() || password.isEmpty()) {
        // Never fall back to a password file or the environment: the account is the one given.
        throw EngineFailure{ServerError::oracle(1017)};
    }
    if (QString why; !loadLibpq(&why))
        throw EngineFailure{mapConnectError(why)};
    const ConnectionKeywords k = connectionKeywords(address, user.trimmed(), password);
    std::vector<const char*> keys, values;
    for (std::size_t i = 0; i < k.keys.size(); ++i) {
        keys.push_back(k.keys[i].constData());
        values.push_back(k.values[i].constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // A failure below finishes the connection with its handle (the object is never made).
    m_conn.reset(PQconnectdbParams(keys.data(), values.data(), 1));
    if (!m_conn || PQstatus(m_conn.get()) != CONNECTION_OK)
        throw EngineFailure{mapConnectError(m_conn ? QString::fromUtf8(PQerrorMessage(m_conn.get()))
                                                   : QStringLiteral("out of memory"))};
    // Dates travel as text in day-month-year order; a lock held by someone else ends
    // in ORA-00054 instead of a wait without end.
    ResultHandle setup(PQexec(m_conn.get(),
                              "SET DateStyle = 'ISO, DMY'; SET IntervalStyle = 'postgres'; "
                              "SET lock_timeout = '30s'; SET extra_float_digits = 3"));
    if (PQresultStatus(setup.get()) != PGRES_COMMAND_OK) {
        bool compile = false;
        throw EngineFailure{mapPostgresError(setup.get(), false, QString(), {}, &compile)};
    }
    ResultHandle functions(PQexec(m_conn.get(),
        "SELECT upper(p.proname) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        "WHERE n.nspname <> 'pg_catalog' AND n.nspname <> 'information_schema' "
        "AND p.prokind = 'f' AND p.pronargs - p.pronargdefaults = 0 AND pg_function_is_visible(p.oid)"));
    for (int i = 0; i < PQntuples(functions.get()); ++i)
        m_parameterless.insert(QString::fromUtf8(PQgetvalue(functions.get(), i, 0)));
    ResultHandle reply(PQexec(m_conn.get(), "SELECT CAST(to_regtype('ora_reply') AS oid), "
                                            "to_regprocedure('ora_upper(text)') IS NOT NULL"));
    if (PQntuples(reply.get()) == 1 && !PQgetisnull(reply.get(), 0, 0))
        m_replyType = Oid(QByteArray(PQgetvalue(reply.get(), 0, 0)).toULongLong());
    m_foldingFunctions = PQntuples(reply.get()) == 1 && QByteArray(PQgetvalue(reply.get(), 0, 1)) == "t";
    if (PQenterPipelineMode(m_conn.get()) == 1) {
        PGconn* conn = m_conn.get();
        const bool sent = PQsendPrepare(conn, kBegin, "BEGIN", 0, nullptr) == 1
            && PQsendPrepare(conn, kSavepoint, "SAVEPOINT ora_stmt", 0, nullptr) == 1
            && PQsendPrepare(conn, kRelease, "RELEASE SAVEPOINT ora_stmt", 0, nullptr) == 1
            && PQsendPrepare(conn, kCommit, "COMMIT", 0, nullptr) == 1 && PQpipelineSync(conn) == 1;
        // Results are read only after a sync went out: without one the server sends none
        // and reading would wait for ever.
        std::vector<ResultHandle> results(4);
        m_fixedPrepared = sent && finishPipeline(results) && std::all_of(results.begin(), results.end(), [](const ResultHandle& r) {
            return PQresultStatus(r.get()) == PGRES_COMMAND_OK;
        });
    }
    m_context->user = user.trimmed().toUpper();
    m_context->sessionId = PQbackendPID(m_conn.get());
    drv_setNlsParameter(QStringLiteral("NLS_DATE_FORMAT"), m_context->nlsDateFormat);
}

// The handle finishes the connection; the server rolls back whatever is still open.
PostgresConnection::~PostgresConnection() = default;

bool PostgresConnection::connectionLost() const
{
    return m_lost || PQstatus(m_conn.get()) != CONNECTION_OK;
}

void PostgresConnection::failLost()
{
    ServerError error;
    if (!m_lostReported) {
        error = ServerError::oracle(3113);
        const QString said = QString::fromUtf8(PQerrorMessage(m_conn.get())).trimmed();
        error.addLine(QStringLiteral("PostgreSQL: %1").arg(said.isEmpty() ? QStringLiteral("the connection was lost") : said));
    } else {
        error = ServerError::oracle(3114);
    }
    m_lost = true;
    m_lostReported = true;
    m_beginPending = false;
    m_prepared.clear();   // they went with the server's session
    m_unused.clear();
    throw EngineFailure{error};
}

void PostgresConnection::command(const char* sql)
{
    if (connectionLost())
        failLost();
    ResultHandle result(PQexec(m_conn.get(), sql));
    if (PQresultStatus(result.get()) == PGRES_COMMAND_OK)
        return;
    if (connectionLost())
        failLost();
    bool compile = false;
    throw EngineFailure{mapPostgresError(result.get(), false, QString(), {}, &compile), compile};
}

void PostgresConnection::commandInTransaction(const char* sql)
{
    if (!m_beginPending)
        return command(sql);
    m_beginPending = false;
    command(QByteArray("BEGIN; ").append(sql).constData());
}

// ---------------------------------------------------------------- statements

int PostgresConnection::Rewritten::toLayer(int position) const
{
    std::pair<int, int> best{0, 0};
    for (const auto& start : starts) {
        if (start.first > position)
            break;
        best = start;
    }
    return best.second + (position - best.first);
}

void PostgresConnection::syncClock()
{
    // SYSDATE reads the server's clock, unless the program's clock is fixed (tests).
    if (!Clock::isFixed() && m_clockSent.isEmpty())
        return;
    const QDateTime now = Clock::now();
    const bool fixed = std::abs(now.msecsTo(QDateTime::currentDateTime())) > 1000;
    const QString wanted = fixed ? now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
    if (wanted == m_clockSent)
        return;
    const QByteArray value = wanted.toUtf8();
    const char* values[] = {value.constData()};
    ResultHandle result(PQexecParams(m_conn.get(), "SELECT set_config('kalmor.now', $1, false)", 1, nullptr, values,
                                  nullptr, nullptr, 0));
    if (PQresultStatus(result.get()) == PGRES_TUPLES_OK)
        m_clockSent = wanted;
}

EngineResult PostgresConnection::drv_execute(const QString& sql, const BindValues& binds, bool dml, RowSink* rows)
{
    if (connectionLost())
        failLost();
    syncClock();
    return run(sql, binds, dml, rows);
}

std::shared_ptr<const PostgresConnection::Converted> PostgresConnection::converted(const QString& sql)
{
    return m_conversions.get(sql, [this](const QString& text) {
        Converted made;
        made.statement = toPostgres(text, m_foldingFunctions, drv_identityCondition());
        made.utf8 = made.statement.text.toUtf8();
        made.serial = ++m_conversionSerial;
        return made;
    });
}

EngineResult PostgresConnection::run(const QString& sql, const BindValues& binds, bool dml, RowSink* sinkRows)
{
    const std::shared_ptr<const Converted> conversion = converted(sql);
    const PostgresStatement& statement = conversion->statement;
    for (qsizetype i = 0; i < statement.binds.size(); ++i) {
        const QString& name = statement.binds.at(i);
        const bool bound = std::any_of(binds.begin(), binds.end(), [&](const auto& b) { return b.first == name; });
        if (!bound) {
            ServerError error = ServerError::oracle(1008, QStringLiteral("not all variables bound"), statement.bindUses[i]);
            throw EngineFailure{error, true};
        }
    }
    const QString& verb = statement.verb;
    const bool returnsIdentity = statement.returned != ReturnedIdentity::None;
    const bool identityUpdate = statement.returned == ReturnedIdentity::Updated;

    QVarLengthArray<ParameterValue, 8> parameters;
    QString movedFrom;
    for (const QString& name : statement.binds) {
        QVariant value = std::find_if(binds.begin(), binds.end(), [&](const auto& b) { return b.first == name; })->second;
        if (name == QLatin1String("ORA_ROWID")) {
            // Follow a row moved by our own updates.
            QString identity = value.toString();
            for (auto moved = m_moved.find(identity); moved != m_moved.end(); moved = m_moved.find(identity))
                identity = moved->second;
            value = identity;
            movedFrom = identity;
        }
        parameters.push_back(parameterOf(value));
    }

    // Inside a transaction a failed statement must undo only itself. Before the
    // transaction's first statement there is nothing to keep, and a failure restarts it;
    // the same after queries alone, which leave nothing that a restart would lose.
    const bool inside = drv_inTransaction();
    const bool guard = inside && m_worked;
    // A kept statement may meet a server that will not run it as prepared any more (its
    // table changed under it) and is then prepared again; that needs its failure undone
    // here, which a savepoint of the layer's own without one of ours would not allow.
    const bool keep = statement.preparable && !(inside && !guard && m_savepoints > 0);
    EngineResult out;
    VariantRows ownRows(out.rows);
    PostgresRows received(sinkRows ? *sinkRows : ownRows, m_replyType);
    // A query's rows for a caller's own store are taken as they arrive.
    const bool streamed = sinkRows && !returnsIdentity;
    ResultHandle result;
    Prepared* kept = nullptr;
    bool typed = false, reprepared = false;
    for (;;) {
        Values v;
        for (const ParameterValue& p : parameters) {
            v.types.push_back(p.type);
            v.values.push_back(p.null ? nullptr : p.bytes.constData());
            v.lengths.push_back(int(p.bytes.size()));
            v.formats.push_back(p.binary ? 1 : 0);
        }
        bool cached = false;
        kept = nullptr;
        received.reset();
        result = execute(*conversion, v, keep, guard, &cached, &kept, streamed ? &received : nullptr);
        const ExecStatusType status = PQresultStatus(result.get());
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            m_worked = inside && (m_worked || !statement.onlyReads);
            if (statement.changesSchema)
                forgetAllPrepared();
            break;
        }
        if (connectionLost())
            failLost();
        if (guard) {
            command("ROLLBACK TO SAVEPOINT ora_stmt; RELEASE SAVEPOINT ora_stmt");
        } else if (inside && m_savepoints == 0) {
            command("ROLLBACK; BEGIN");
            afterRollback();
        }
        // (with a savepoint of the layer's own, the layer rolls back to it)
        const char* state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
        if (cached && !reprepared && state && qstrcmp(state, "0A000") == 0) {
            // "cached plan must not change result type": prepared again as the table is now.
            forgetPrepared(preparedKey(*conversion, v.types));
            reprepared = true;
            continue;
        }
        // A value whose type its place does not tell (select :X from dual) is text.
        const bool indeterminate = state && qstrcmp(state, "42P18") == 0;
        bool retry = false;
        for (ParameterValue& p : parameters)
            if (indeterminate && p.type == 0) {
                p.type = kText;
                retry = true;
            }
        if (!retry || typed) {
            Rewritten rw;
            rw.text = statement.text;
            rw.names = statement.binds;
            rw.starts = statement.starts;
            fail(result.get(), dml, verb, rw);
        }
        typed = true;
    }

    PGresult* r = result.get();
    out.changes = dml ? QByteArray(PQcmdTuples(r)).toLongLong() : 0;
    if (returnsIdentity) {
        const int rows = PQntuples(r);
        if (rows > 0) {
            const QString identity = identityOf(r, rows - 1, 0);
            if (identityUpdate)
                m_moved[movedFrom] = identity;
            else
                m_lastIdentity = identity;
        }
        return out;
    }
    out.columns = columnsOf(r, kept);
    if (endsWithIdentity(r))
        out.columns.pop_back();
    if (const int rows = PQntuples(r); rows > 0) {
        // A whole result: a statement not run row by row (or that libpq would not run so).
        if (!sinkRows)
            out.rows.reserve(rows);
        received.take(std::move(result));
    }
    if (const PGresult* replied = received.reply()) {
        // A procedure answering through an application error after its work: the work is
        // kept, as the suite's procedures keep it on Oracle.
        const QString reply = compositeField(QString::fromUtf8(PQgetvalue(replied, 0, 0)));
        if (drv_inTransaction() && m_savepoints == 0) {
            command("COMMIT");
            command("BEGIN");
        }
        ServerError error;
        error.number = reply.startsWith(QLatin1String("ORA-")) ? reply.mid(4, 5).toInt() : 20000;
        error.text = reply;
        throw EngineFailure{error};
    }
    received.finish(out.columns.size());
    return out;
}

QByteArray PostgresConnection::preparedKey(const Converted& statement, const QVarLengthArray<unsigned int, 8>& types)
{
    QByteArray key(qsizetype(sizeof statement.serial + size_t(types.size()) * sizeof(Oid)), Qt::Uninitialized);
    std::memcpy(key.data(), &statement.serial, sizeof statement.serial);
    if (!types.isEmpty())
        std::memcpy(key.data() + sizeof statement.serial, types.data(), size_t(types.size()) * sizeof(Oid));
    return key;
}

std::vector<EngineColumn> PostgresConnection::columnsOf(PGresult* r, Prepared* kept)
{
    const int columns = PQnfields(r);
    if (kept && kept->described && int(kept->columns.size()) == columns) {
        bool same = true;
        for (int c = 0; same && c < columns; ++c) {
            const auto& origin = kept->origins[size_t(c)];
            same = origin[0] == PQftype(r, c) && origin[1] == PQftable(r, c) && int(origin[2]) == PQftablecol(r, c)
                && kept->names[size_t(c)] == PQfname(r, c);
        }
        if (same)
            return kept->columns;
    }
    std::vector<EngineColumn> out;
    out.reserve(size_t(columns));
    for (int c = 0; c < columns; ++c) {
        EngineColumn column;
        column.name = QString::fromUtf8(PQfname(r, c));
        column.declaredType = declaredTypeOf(PQftype(r, c));
        const Column origin = originOf(PQftable(r, c), PQftablecol(r, c));
        column.originTable = origin.table;
        column.originColumn = origin.name;
        out.push_back(column);
    }
    if (kept) {
        kept->columns = out;
        kept->origins.clear();
        kept->names.clear();
        for (int c = 0; c < columns; ++c) {
            kept->origins.push_back({PQftype(r, c), PQftable(r, c), unsigned(PQftablecol(r, c))});
            kept->names.emplace_back(PQfname(r, c));
        }
        kept->described = true;
    }
    return out;
}

void PostgresConnection::deallocate(const QList<QByteArray>& names)
{
    // Only outside a transaction, which a DEALLOCATE that fails could otherwise end: the
    // names wait for the next statement run outside one. Until then the statements stay
    // on the server unused, which costs only memory, as their names are never given again.
    m_unused << names;
    if (m_unused.isEmpty() || connectionLost() || serverInTransaction())
        return;
    QByteArray sql;
    for (const QByteArray& name : std::as_const(m_unused))
        sql.append("DEALLOCATE ").append(name).append("; ");
    m_unused.clear();
    ResultHandle result(PQexec(m_conn.get(), sql.constData()));
}

void PostgresConnection::forgetPrepared(const QByteArray& key)
{
    const auto found = m_prepared.find(key);
    if (found == m_prepared.end())
        return;
    const QByteArray name = found->second.name;
    m_prepared.erase(found);
    deallocate({name});
}

void PostgresConnection::forgetAllPrepared()
{
    QList<QByteArray> names;
    for (const auto& [key, prepared] : m_prepared)
        names << prepared.name;
    m_prepared.clear();
    deallocate(names);
}

ResultHandle PostgresConnection::readResults(PostgresRows* rows)
{
    PGconn* conn = m_conn.get();
    if (rows)
        PQsetSingleRowMode(conn);
    ResultHandle last;
    while (ResultHandle next{PQgetResult(conn)}) {
        if (rows && PQresultStatus(next.get()) == PGRES_SINGLE_TUPLE)
            rows->take(std::move(next));
        else
            last = std::move(next);
    }
    return last;
}

bool PostgresConnection::finishPipeline(std::vector<ResultHandle>& results, std::size_t streamedStep,
                                        PostgresRows* rows)
{
    PGconn* conn = m_conn.get();
    for (std::size_t i = 0; i < results.size(); ++i) {
        ResultHandle& r = results[i];
        if (rows && i == streamedStep) {
            r = readResults(rows);
            if (!r)
                return false;
            continue;
        }
        r.reset(PQgetResult(conn));
        if (!r)
            return false;
        // Each query's results end with NULL; anything before it is dropped.
        while (ResultHandle extra{PQgetResult(conn)}) {
        }
    }
    ResultHandle sync(PQgetResult(conn));
    if (PQresultStatus(sync.get()) == PGRES_PIPELINE_SYNC)
        PQexitPipelineMode(conn);
    return PQpipelineStatus(conn) == PQ_PIPELINE_OFF;
}

ResultHandle PostgresConnection::execute(const Converted& statement, const Values& v, bool keep, bool guard,
                                         bool* cached, Prepared** kept, PostgresRows* rows)
{
    PGconn* conn = m_conn.get();
    const int n = int(v.values.size());
    if (!m_unused.isEmpty())
        deallocate({});
    QByteArray key, name;
    bool prepare = false;
    if (keep) {
        key = preparedKey(statement, v.types);
        if (const auto found = m_prepared.find(key); found != m_prepared.end()) {
            found->second.lastUse = ++m_preparedClock;
            name = found->second.name;
            *cached = true;
            *kept = &found->second;
        } else {
            if (m_prepared.size() >= kPreparedCapacity) {
                const auto oldest = std::min_element(m_prepared.begin(), m_prepared.end(), [](const auto& a, const auto& b) {
                    return a.second.lastUse < b.second.lastUse;
                });
                forgetPrepared(oldest->first);
            }
            name = "ora_p" + QByteArray::number(++m_preparedNames);
            prepare = true;
        }
    }
    const bool begin = m_beginPending;
    m_beginPending = false;
    if (!begin && !guard && !prepare) {
        const bool sent = keep ? PQsendQueryPrepared(conn, name.constData(), n, v.values.data(), v.lengths.data(),
                                                     v.formats.data(), 0)
                               : PQsendQueryParams(conn, statement.utf8.constData(), n, v.types.data(),
                                                   v.values.data(), v.lengths.data(), v.formats.data(), 0);
        // Not sent: the connection's error, as a run that could not start reports it.
        return sent ? readResults(rows) : ResultHandle(PQmakeEmptyPGresult(conn, PGRES_FATAL_ERROR));
    }

    // BEGIN, SAVEPOINT, the preparation, the statement and RELEASE in one round trip
    // (libpq's pipeline mode). After a failure the server skips the rest; a failed
    // statement leaves the savepoint in place for the caller to roll back to.
    if (PQenterPipelineMode(conn) != 1)
        failLost();
    bool sent = true;
    int steps = 0;
    const auto fixed = [&](const char* prepared, const char* text) {
        sent = sent
            && (m_fixedPrepared ? PQsendQueryPrepared(conn, prepared, 0, nullptr, nullptr, nullptr, 0)
                                : PQsendQueryParams(conn, text, 0, nullptr, nullptr, nullptr, nullptr, 0));
        ++steps;
    };
    if (begin)
        fixed(kBegin, "BEGIN");
    if (guard)
        fixed(kSavepoint, "SAVEPOINT ora_stmt");
    int prepareStep = -1;
    if (prepare) {
        sent = sent && PQsendPrepare(conn, name.constData(), statement.utf8.constData(), n, v.types.data());
        prepareStep = steps++;
    }
    sent = sent
        && (keep ? PQsendQueryPrepared(conn, name.constData(), n, v.values.data(), v.lengths.data(), v.formats.data(), 0)
                 : PQsendQueryParams(conn, statement.utf8.constData(), n, v.types.data(), v.values.data(),
                                     v.lengths.data(), v.formats.data(), 0));
    const int statementStep = steps++;
    if (guard)
        fixed(kRelease, "RELEASE SAVEPOINT ora_stmt");
    sent = sent && PQpipelineSync(conn);
    std::vector<ResultHandle> results(static_cast<std::size_t>(steps));
    if (!sent || !finishPipeline(results, std::size_t(statementStep), rows)) {
        m_lost = true;   // a pipeline cut short: the connection is gone
        failLost();
    }
    if (prepare && PQresultStatus(results[std::size_t(prepareStep)].get()) == PGRES_COMMAND_OK) {
        Prepared& entry = m_prepared[key];
        entry = Prepared{name, ++m_preparedClock, {}, {}, {}, false};
        *kept = &entry;
    }
    // The first step that failed tells what went wrong (a statement that cannot be
    // prepared fails there); else the statement's own result.
    for (int i = 0; i < statementStep; ++i)
        if (PQresultStatus(results[std::size_t(i)].get()) != PGRES_COMMAND_OK)
            return std::move(results[std::size_t(i)]);
    return std::move(results[std::size_t(statementStep)]);
}

void PostgresConnection::fail(PGresult* result, bool dml, const QString& verb, const Rewritten& text)
{
    bool compile = false;
    ServerError error = mapPostgresError(result, dml, verb,
                                         [this](const QString& name) { return functionExists(name); }, &compile);
    error.position = error.position > 0 ? text.toLayer(error.position) : 0;
    throw EngineFailure{error, compile};
}

bool PostgresConnection::functionExists(const QString& name)
{
    const QByteArray value = name.toLower().toUtf8();
    const char* values[] = {value.constData()};
    ResultHandle result(PQexecParams(m_conn.get(), "SELECT 1 FROM pg_proc WHERE proname = $1 AND pg_function_is_visible(oid)",
                                  1, nullptr, values, nullptr, nullptr, 0));
    return PQresultStatus(result.get()) == PGRES_TUPLES_OK && PQntuples(result.get()) > 0;
}

PostgresConnection::Column PostgresConnection::originOf(unsigned int table, int column)
{
    if (table == InvalidOid || column <= 0)
        return {};
    if (!m_tableNames.contains(table)) {
        const QByteArray oid = QByteArray::number(table);
        const char* values[] = {oid.constData()};
        ResultHandle result(PQexecParams(m_conn.get(),
            "SELECT c.relname, a.attnum, a.attname FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid "
            "WHERE c.oid = CAST($1 AS oid) AND a.attnum > 0 AND NOT a.attisdropped",
            1, nullptr, values, nullptr, nullptr, 0));
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
            return {};
        std::vector<QString> names;
        for (int i = 0; i < PQntuples(result.get()); ++i) {
            const int attnum = QByteArray(PQgetvalue(result.get(), i, 1)).toInt();
            if (attnum >= int(names.size()))
                names.resize(attnum + 1);
            names[attnum] = QString::fromUtf8(PQgetvalue(result.get(), i, 2));
        }
        m_tableNames.insert(table, PQntuples(result.get()) > 0 ? QString::fromUtf8(PQgetvalue(result.get(), 0, 0)) : QString());
        m_tableColumns.insert(table, std::move(names));
    }
    const std::vector<QString>& names = m_tableColumns[table];
    if (column >= int(names.size()))
        return {};
    return {m_tableNames.value(table), names[column]};
}

// ---------------------------------------------------------------- transactions

void PostgresConnection::drv_begin()
{
    if (connectionLost())
        failLost();
    // BEGIN goes with the transaction's first statement. A server that has ended the
    // session has said so, or closed the socket, by now: read that, so that the loss shows
    // here as it would with BEGIN sent.
    pollfd socket{PQsocket(m_conn.get()), POLLIN, 0};
    for (int i = 0; i < 4 && poll(&socket, 1, 0) > 0 && PQconsumeInput(m_conn.get()) == 1; ++i) {
    }
    if (connectionLost())
        failLost();
    m_beginPending = !serverInTransaction();
    m_savepoints = 0;
    m_worked = false;
}

void PostgresConnection::afterRollback()
{
    // Settings made inside the transaction went with it; the session's own are not
    // transactional on Oracle, so they are made again.
    m_clockSent = QStringLiteral("?");
    if (!m_nlsInTransaction)
        return;
    for (const auto& [key, value] : m_nls) {
        const char* values[] = {key.constData(), value.constData()};
        ResultHandle result(PQexecParams(m_conn.get(), "SELECT set_config($1, $2, false)", 2, nullptr, values, nullptr, nullptr, 0));
    }
    m_nlsInTransaction = serverInTransaction();
}

void PostgresConnection::drv_commit()
{
    if (connectionLost())
        failLost();   // the server has rolled the transaction back: the commit did not happen
    if (m_beginPending) {
        // Nothing reached the server: there is nothing to commit.
        m_beginPending = false;
        m_savepoints = 0;
        m_worked = false;
        return;
    }
    if (!serverInTransaction())
        return;
    ResultHandle result(m_fixedPrepared ? PQexecPrepared(m_conn.get(), kCommit, 0, nullptr, nullptr, nullptr, 0)
                                        : PQexec(m_conn.get(), "COMMIT"));
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
        if (connectionLost())
            failLost();
        bool compile = false;
        throw EngineFailure{mapPostgresError(result.get(), true, QStringLiteral("COMMIT"), {}, &compile)};
    }
    m_savepoints = 0;
    m_worked = false;
    m_nlsInTransaction = false;
    if (qstrcmp(PQcmdStatus(result.get()), "ROLLBACK") == 0)
        throw EngineFailure{ServerError::oracle(2091)};
}

void PostgresConnection::drv_rollback()
{
    m_savepoints = 0;
    m_worked = false;
    const bool pending = m_beginPending;
    m_beginPending = false;
    if (pending || connectionLost() || !serverInTransaction())
        return;   // a lost connection's transaction was rolled back by the server
    ResultHandle result(PQexec(m_conn.get(), "ROLLBACK"));
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK && !connectionLost()) {
        bool compile = false;
        throw EngineFailure{mapPostgresError(result.get(), false, QString(), {}, &compile)};
    }
    afterRollback();
}

void PostgresConnection::drv_savepoint(const QString& name)
{
    commandInTransaction(QStringLiteral("SAVEPOINT %1").arg(drv_quoteName(name)).toUtf8().constData());
    ++m_savepoints;
}

void PostgresConnection::drv_rollbackToSavepoint(const QString& name)
{
    commandInTransaction(QStringLiteral("ROLLBACK TO SAVEPOINT %1").arg(drv_quoteName(name)).toUtf8().constData());
    afterRollback();
    drv_releaseSavepoint(name);
}

void PostgresConnection::drv_releaseSavepoint(const QString& name)
{
    commandInTransaction(QStringLiteral("RELEASE SAVEPOINT %1").arg(drv_quoteName(name)).toUtf8().constData());
    if (m_savepoints > 0)
        --m_savepoints;
}

bool PostgresConnection::serverInTransaction() const
{
    const PGTransactionStatusType status = PQtransactionStatus(m_conn.get());
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

bool PostgresConnection::drv_inTransaction() const
{
    if (connectionLost())
        return false;
    return m_beginPending || serverInTransaction();
}

// ---------------------------------------------------------------- session objects

bool PostgresConnection::drv_isParameterlessFunction(const QString& upperName) const
{
    return m_parameterless.contains(upperName);
}

void PostgresConnection::drv_setNlsParameter(const QString& name, const QString& value)
{
    // Kept as a setting of the session that the schema's views and functions read.
    if (connectionLost())
        return;
    const QByteArray key = (QStringLiteral("kalmor.") + name.toLower()).toUtf8();
    const QByteArray text = value.toUtf8();
    m_nls[key] = text;
    m_nlsInTransaction = m_nlsInTransaction || serverInTransaction();
    const char* values[] = {key.constData(), text.constData()};
    ResultHandle result(PQexecParams(m_conn.get(), "SELECT set_config($1, $2, false)", 2, nullptr, values, nullptr, nullptr, 0));
}

QString PostgresConnection::drv_identitySelectItem(const QString& qualifier) const
{
    return identitySelectItems(qualifier);
}

QString PostgresConnection::drv_identityCondition() const
{
    return QStringLiteral("ctid = CAST(split_part(:ORA_ROWID, '/', 1) AS tid) AND CAST(xmin AS text) = split_part(:ORA_ROWID, '/', 2)");
}

QString PostgresConnection::drv_insertReturning(const QString& quotedTable, const QStringList& quotedColumns) const
{
    // RETURNING gives the row after the BEFORE triggers and the defaults, as a read-back
    // would find it (the schema has no AFTER trigger that changes the row it follows).
    QStringList items = quotedColumns;
    items << drv_identitySelectItem(quotedTable);
    return QStringLiteral(" RETURNING ") + items.join(QStringLiteral(", "));
}

QString PostgresConnection::drv_quoteName(const QString& name) const
{
    // The program writes names unquoted, which the server folds to lower case.
    return QLatin1Char('"') + name.toLower().replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace kalmor::db::postgres
