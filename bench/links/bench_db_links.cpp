// Linking establishments to obligations as the obligations block does (one transaction
// per link, the key from OBR_SEQ_GERAL, the row written through the block's updatable
// result set), and deleting them again as the user does: the record is read on its key
// (the block refreshes its set when a row of the list is chosen) and then deleted in a
// transaction of its own. The same work goes through the engine's own API with
// statements prepared once: the same read of the record on its key, then the delete in
// its own transaction. SQLite runs on a RAM disk (/dev/shm) so that the disk does not
// hide the CPU; PostgreSQL runs on the server named by KALMOR_TEST_PG (scripts/bench.sh
// starts a throwaway one on this machine). The goals are on CPU time (this process's, plus
// on PostgreSQL that of the server backend serving each side), which the machine's load
// does not inflate; the wall time is printed beside it. The program and the backends are
// kept on one processor, and every timed phase starts with SQLite's write-ahead log
// emptied (untimed), so that neither side pays for a checkpoint the other's writes made
// due.
//
// Every round each side inserts the same batch of links and deletes them again; after
// each insert the rows written are read back (untimed) and must be the same for both
// sides, the records read before each delete must be the same for both sides, and after
// each delete none of them may remain. A difference ends the program with exit code 2.
//
//   bench_db_links [LINKS PER ROUND] [ROUNDS]      (default 100 and 25)

#include "BenchDatabase.h"
#include "Report.h"
#include "Rounds.h"

#include "db/Database.h"
#include "db/Dynaset.h"
#include "db/Session.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

using namespace kalmor;
using namespace kalmor::bench;

namespace {

struct Link {
    QString establishment;
    int obligation;
};

// Pairs not linked in the demo data: establishments after the head office with the
// obligations beyond the eight common ones.
std::vector<Link> freeLinks(db::Database& database, int count)
{
    std::vector<Link> links;
    auto set = database.DbCreateDynaset(QStringLiteral(
        "SELECT EST_CODIGO FROM COR_ESTABELECIMENTO WHERE IND_ESTABELECIMENTO = 'S' ORDER BY EST_CODIGO"), 14);
    std::vector<QString> establishments;
    for (; !set->Eof(); set->DbMoveNext())
        establishments.push_back(set->Fields(0).Value().toString());
    for (std::size_t e = 1; e < establishments.size() && int(links.size()) < count; ++e)
        for (int o = 9; o <= 60 && int(links.size()) < count; ++o)
            links.push_back({establishments[e], o});
    if (int(links.size()) < count)
        throw std::runtime_error("the demo data has too few free links for that count");
    return links;
}

// Times of one side: wall and process CPU, nanoseconds per link.
struct Timed {
    Samples insertWall, insertCpu, deleteWall, deleteCpu;
};

// ---------------------------------------------------------------- the engines' own API

class RawSqlite {
public:
    explicit RawSqlite(sqlite3* db) : m_db(db)
    {
        // The key the way a program on the C API takes it: inside BEGIN IMMEDIATE, the
        // UPDATE and the SELECT after it see no other writer. (Faster than one UPDATE with
        // RETURNING, for which SQLite builds a temporary table each time.)
        prepare("UPDATE ORA_SEQUENCES SET LAST_VALUE = LAST_VALUE + INCREMENT_BY WHERE NAME = 'OBR_SEQ_GERAL'", &m_step);
        prepare("SELECT LAST_VALUE FROM ORA_SEQUENCES WHERE NAME = 'OBR_SEQ_GERAL'", &m_next);
        prepare("INSERT INTO OBR_OBR_EST (ID, EST_CODIGO, OBRFIS_ID) VALUES (?1, ?2, ?3)", &m_insert);
        prepare("SELECT OBRFIS_ID, EST_CODIGO, ID FROM OBR_OBR_EST WHERE ID = ?1", &m_read);
        prepare("DELETE FROM OBR_OBR_EST WHERE ID = ?1", &m_delete);
        prepare("BEGIN IMMEDIATE", &m_begin);
        prepare("COMMIT", &m_commit);
    }
    ~RawSqlite()
    {
        for (sqlite3_stmt* s : {m_step, m_next, m_insert, m_read, m_delete, m_begin, m_commit})
            sqlite3_finalize(s);
        sqlite3_close_v2(m_db);
    }
    qint64 insert(const Link& link)
    {
        run(m_begin);
        run(m_step);
        check(sqlite3_step(m_next), SQLITE_ROW);
        const qint64 key = sqlite3_column_int64(m_next, 0);
        sqlite3_reset(m_next);
        const QByteArray est = link.establishment.toUtf8();
        sqlite3_bind_int64(m_insert, 1, key);
        sqlite3_bind_text(m_insert, 2, est.constData(), int(est.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(m_insert, 3, link.obligation);
        run(m_insert);
        run(m_commit);
        return key;
    }
    void remove(qint64 key, std::vector<QVariant>& shown)
    {
        sqlite3_bind_int64(m_read, 1, key);
        check(sqlite3_step(m_read), SQLITE_ROW);
        shown.emplace_back(qint64(sqlite3_column_int64(m_read, 0)));
        shown.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_read, 1)),
                                             sqlite3_column_bytes(m_read, 1)));
        shown.emplace_back(qint64(sqlite3_column_int64(m_read, 2)));
        sqlite3_reset(m_read);
        run(m_begin);
        sqlite3_bind_int64(m_delete, 1, key);
        run(m_delete);
        run(m_commit);
    }
    // Copies the write-ahead log into the database file and empties it: a phase that
    // starts after this writes too little to set off the automatic checkpoint, whose cost
    // would otherwise fall on whichever side happened to cross its threshold.
    void checkpoint() { check(sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr), SQLITE_OK); }

private:
    void prepare(const char* sql, sqlite3_stmt** statement)
    {
        if (sqlite3_prepare_v2(m_db, sql, -1, statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    void check(int rc, int expected)
    {
        if (rc != expected)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    void run(sqlite3_stmt* statement)
    {
        check(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_reset(statement);
    }
    sqlite3* m_db;
    sqlite3_stmt *m_step = nullptr, *m_next = nullptr, *m_insert = nullptr, *m_read = nullptr, *m_delete = nullptr,
                 *m_begin = nullptr, *m_commit = nullptr;
};

class RawPostgres {
public:
    explicit RawPostgres(PGconn* conn) : m_conn(conn)
    {
        prepare("next", "SELECT nextval('obr_seq_geral')", 0);
        prepare("insert", "INSERT INTO OBR_OBR_EST (ID, EST_CODIGO, OBRFIS_ID) VALUES ($1, $2, $3)", 3);
        prepare("read", "SELECT OBRFIS_ID, EST_CODIGO, ID FROM OBR_OBR_EST WHERE ID = $1", 1);
        prepare("delete", "DELETE FROM OBR_OBR_EST WHERE ID = $1", 1);
    }
    ~RawPostgres() { PQfinish(m_conn); }
    PGconn* connection() const { return m_conn; }
    qint64 insert(const Link& link)
    {
        PQclear(exec("BEGIN"));
        PGresult* next = run("next", 0, nullptr);
        const QByteArray key = PQgetvalue(next, 0, 0);
        PQclear(next);
        const QByteArray est = link.establishment.toUtf8(), obligation = QByteArray::number(link.obligation);
        const char* params[] = {key.constData(), est.constData(), obligation.constData()};
        PQclear(run("insert", 3, params));
        PQclear(exec("COMMIT"));
        return key.toLongLong();
    }
    void remove(qint64 key, std::vector<QVariant>& shown)
    {
        const QByteArray id = QByteArray::number(key);
        const char* params[] = {id.constData()};
        PGresult* record = run("read", 1, params);
        if (PQntuples(record) != 1) {
            PQclear(record);
            throw std::runtime_error("the link to delete is not there");
        }
        shown.emplace_back(QByteArray(PQgetvalue(record, 0, 0)).toLongLong());
        shown.emplace_back(QString::fromUtf8(PQgetvalue(record, 0, 1), PQgetlength(record, 0, 1)));
        shown.emplace_back(QByteArray(PQgetvalue(record, 0, 2)).toLongLong());
        PQclear(record);
        PQclear(exec("BEGIN"));
        PQclear(run("delete", 1, params));
        PQclear(exec("COMMIT"));
    }

private:
    PGresult* checked(PGresult* r)
    {
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
            const std::string message = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error(message);
        }
        return r;
    }
    void prepare(const char* name, const char* sql, int n) { PQclear(checked(PQprepare(m_conn, name, sql, n, nullptr))); }
    PGresult* run(const char* name, int n, const char* const* params)
    {
        return checked(PQexecPrepared(m_conn, name, n, params, nullptr, nullptr, 0));
    }
    PGresult* exec(const char* sql) { return checked(PQexec(m_conn, sql)); }
    PGconn* m_conn;
};

// ---------------------------------------------------------------- the layer

class ThroughLayer {
public:
    ThroughLayer(db::Session& session, db::Database& database) : m_session(session), m_database(database)
    {
        m_n1 = &database.Parameters().Add(QStringLiteral("N1"), QVariant(), 1);
        m_n1->setServerType(db::ServerType::Number);
        m_base = database.DbCreateDynaset(
            QStringLiteral("SELECT OBRFIS_ID , EST_CODIGO , ID  FROM OBR_OBR_EST WHERE ID = :N1"), 2);
    }
    qint64 insert(const Link& link)
    {
        m_session.DbBeginTrans();
        auto next = m_database.DbCreateDynaset(QStringLiteral("SELECT OBR_SEQ_GERAL.nextval from sys.dual"), 0);
        const qint64 key = next->Fields(QStringLiteral("NEXTVAL")).Value().toLongLong();
        m_base->DbAddNew();
        m_base->Fields(0).setValue(QString::number(link.obligation));
        m_base->Fields(1).setValue(link.establishment);
        m_base->Fields(2).setValue(QString::number(key));
        m_base->DbUpdate();
        m_session.DbCommitTrans();
        return key;
    }
    void remove(qint64 key, std::vector<QVariant>& shown)
    {
        m_n1->setValue(key);
        m_base->DBRefresh();
        if (m_base->Eof())
            throw std::runtime_error("the link to delete is not there");
        for (int c = 0; c < 3; ++c)
            shown.push_back(m_base->Fields(c).Value());
        m_session.DbBeginTrans();
        m_base->DbDelete();
        m_session.DbCommitTrans();
    }

private:
    db::Session& m_session;
    db::Database& m_database;
    db::Parameter* m_n1 = nullptr;
    std::unique_ptr<db::Dynaset> m_base;
};

// ---------------------------------------------------------------- checks

// The links of the given keys as stored (establishment, obligation, whether the insert
// date was filled), in key order, read through a connection of its own.
ValueDigest storedLinks(const BenchDatabase& database, const std::vector<qint64>& keys)
{
    ValueDigest digest;
    if (keys.empty())
        return digest;
    QStringList list;
    for (qint64 key : keys)
        list << QString::number(key);
    const QByteArray sql = QStringLiteral("SELECT EST_CODIGO, OBRFIS_ID, CASE WHEN DT_INCLUSAO IS NULL THEN 0 ELSE 1 END"
                                          " FROM OBR_OBR_EST WHERE ID IN (%1) ORDER BY ID")
                               .arg(list.join(u','))
                               .toUtf8();
    if (database.engine() == Engine::Sqlite) {
        sqlite3* db = database.openSqlite(true);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < 3; ++c)
                digest.add(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, c))));
            digest.endRow();
        }
        sqlite3_finalize(statement);
        sqlite3_close_v2(db);
    } else {
        PGconn* conn = database.openPostgres();
        PGresult* result = PQexec(conn, sql.constData());
        for (int r = 0; r < PQntuples(result); ++r) {
            for (int c = 0; c < 3; ++c)
                digest.add(QString::fromUtf8(PQgetvalue(result, r, c)));
            digest.endRow();
        }
        PQclear(result);
        PQfinish(conn);
    }
    return digest;
}

// Whether the records read before the deletes are the links written, value and type:
// the obligation and the key as integers, the establishment as text.
bool sameRecords(const std::vector<Link>& links, const std::vector<qint64>& keys, const std::vector<QVariant>& shown,
                 const QString& side)
{
    for (size_t i = 0; i < keys.size(); ++i) {
        const QVariant* record = &shown[i * 3];
        const bool same = record[0].typeId() == QMetaType::LongLong && record[0].toLongLong() == links[i].obligation
                          && record[1].typeId() == QMetaType::QString && record[1].toString() == links[i].establishment
                          && record[2].typeId() == QMetaType::LongLong && record[2].toLongLong() == keys[i];
        if (!same) {
            valuesDiffer(QStringLiteral("%1: the record read before deleting link %2 is %3, %4, %5")
                             .arg(side)
                             .arg(keys[i])
                             .arg(record[0].toString(), record[1].toString(), record[2].toString()));
            return false;
        }
    }
    return true;
}

void benchEngine(Engine engine, int perRound, int rounds)
{
    // A RAM disk when there is one: the file's fsync then costs no disk time.
    const QString shm = QStringLiteral("/dev/shm");
    const bool ramDisk = QFileInfo(shm).isDir() && QFileInfo(shm).isWritable();
    QTemporaryDir folder(ramDisk ? shm + QStringLiteral("/kalmor-bench-XXXXXX") : QString());
    BenchDatabase database(engine, folder.path(), {40, 60});
    const QString engineName = engine == Engine::Sqlite
                                   ? (ramDisk ? QStringLiteral("SQLite on a RAM disk") : QStringLiteral("SQLite on disk"))
                                   : database.engineName();

    db::Session session;
    auto layerDatabase = database.open(session);
    ThroughLayer layer(session, *layerDatabase);
    std::unique_ptr<RawSqlite> rawLite;
    std::unique_ptr<RawPostgres> rawPg;
    if (engine == Engine::Sqlite)
        rawLite = std::make_unique<RawSqlite>(database.openSqlite(false));
    else
        rawPg = std::make_unique<RawPostgres>(database.openPostgres());
    const std::vector<Link> links = freeLinks(*layerDatabase, perRound);

    // On PostgreSQL half the work is the server's: the CPU time of a side is this process's
    // plus that of its own backend(s), so that the machine's load does not decide the ratio
    // as it does the wall time.
    const BenchDatabase::SideBackends backends = BenchDatabase::backendsBySide(rawPg ? rawPg->connection() : nullptr);
    // The program and the backends serving it on one processor (see shareOneProcessor).
    if (!shareOneProcessor(backends.all()))
        std::printf("(%s: the program and its server backends could not all be kept on one processor)\n",
                    qPrintable(engineName));
    auto cpuNow = [&](bool throughLayer) { return cpuNanosecondsWith(throughLayer ? backends.program : backends.raw); };

    Timed layerTimes, rawTimes;
    bool ok = true;
    ValueDigest expected; // the links as the first round stored them
    // Inserts, read-back and deletes kept apart so that the read-back is not timed.
    auto runSide = [&](bool throughLayer) {
        Timed& timed = throughLayer ? layerTimes : rawTimes;
        std::vector<qint64> keys;
        if (rawLite)
            rawLite->checkpoint();
        double cpu = cpuNow(throughLayer);
        const double insertWall = nanosecondsOf([&] {
            for (const Link& link : links)
                keys.push_back(throughLayer ? layer.insert(link)
                                            : (rawLite ? rawLite->insert(link) : rawPg->insert(link)));
        });
        timed.insertCpu.values.push_back((cpuNow(throughLayer) - cpu) / double(links.size()));
        timed.insertWall.values.push_back(insertWall / double(links.size()));
        const ValueDigest stored = storedLinks(database, keys);
        if (expected.rows() == 0)
            expected = stored;
        else if (!sameValues(QStringLiteral("links written, %1").arg(engineName), stored,
                             throughLayer ? QStringLiteral("layer") : QStringLiteral("raw"), expected,
                             QStringLiteral("the first round")))
            ok = false;
        if (stored.rows() != qint64(links.size())) {
            valuesDiffer(QStringLiteral("%1: %2 of %3 links stored").arg(engineName).arg(stored.rows()).arg(links.size()));
            ok = false;
        }
        if (rawLite)
            rawLite->checkpoint();
        std::vector<QVariant> shown; // the records read before the deletes
        shown.reserve(keys.size() * 3);
        cpu = cpuNow(throughLayer);
        const double deleteWall = nanosecondsOf([&] {
            for (qint64 key : keys)
                throughLayer ? layer.remove(key, shown)
                             : (rawLite ? rawLite->remove(key, shown) : rawPg->remove(key, shown));
        });
        timed.deleteCpu.values.push_back((cpuNow(throughLayer) - cpu) / double(links.size()));
        timed.deleteWall.values.push_back(deleteWall / double(links.size()));
        if (!sameRecords(links, keys, shown, throughLayer ? QStringLiteral("layer") : QStringLiteral("raw")))
            ok = false;
        if (storedLinks(database, keys).rows() != 0) {
            valuesDiffer(QStringLiteral("%1: links left after the delete").arg(engineName));
            ok = false;
        }
        return insertWall;
    };
    // The warm-up round of each side is dropped from the figures.
    alternate({{QStringLiteral("layer"), [&] { return runSide(true); }},
               {QStringLiteral("raw"), [&] { return runSide(false); }}},
              1, rounds);
    for (Samples* s : {&layerTimes.insertWall, &layerTimes.insertCpu, &layerTimes.deleteWall, &layerTimes.deleteCpu,
                       &rawTimes.insertWall, &rawTimes.insertCpu, &rawTimes.deleteWall, &rawTimes.deleteCpu})
        s->values.erase(s->values.begin());
    if (!ok)
        return;

    const QString rawName = engine == Engine::Sqlite ? QStringLiteral("SQLite C API") : QStringLiteral("libpq");
    const QString cpuName = engine == Engine::Sqlite ? QStringLiteral("process CPU")
                                                     : QStringLiteral("client + server backend CPU");
    for (const bool isInsert : {true, false}) {
        const QString what = isInsert ? QStringLiteral("insert") : QStringLiteral("delete");
        Samples layerWall = isInsert ? layerTimes.insertWall : layerTimes.deleteWall;
        Samples rawWall = isInsert ? rawTimes.insertWall : rawTimes.deleteWall;
        Samples layerCpu = isInsert ? layerTimes.insertCpu : layerTimes.deleteCpu;
        Samples rawCpu = isInsert ? rawTimes.insertCpu : rawTimes.deleteCpu;
        layerWall.name = QStringLiteral("layer, wall");
        rawWall.name = rawName + QStringLiteral(", wall");
        layerCpu.name = QStringLiteral("layer, CPU");
        rawCpu.name = rawName + QStringLiteral(", CPU");
        const QString work = QStringLiteral("%1 one link, %2").arg(what, engineName);
        printSamples(work + QStringLiteral(", wall time per link"), {layerWall, rawWall}, 1e3, QStringLiteral("µs"));
        printSamples(work + QStringLiteral(", %1 time per link").arg(cpuName), {layerCpu, rawCpu}, 1e3, QStringLiteral("µs"));
        // The goal is on the CPU time: on a loaded machine the wall time mostly measures the
        // wait for a processor.
        goalLine(work + QStringLiteral(": layer ÷ raw, %1 time").arg(cpuName), layerCpu.median() / rawCpu.median(), 1.3);
        tableRow(work + QStringLiteral(", ") + cpuName + QStringLiteral(" time"), layerCpu, rawCpu, 1e3,
                 QStringLiteral("µs"), QStringLiteral("≤ 1.3×"));
        tableRow(work + QStringLiteral(", wall time"), layerWall, rawWall, 1e3, QStringLiteral("µs"),
                 QStringLiteral("(for reference)"));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int perRound = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 25;
    for (Engine engine : {Engine::Sqlite, Engine::Postgres}) {
        if (engine == Engine::Postgres && postgresServer().isEmpty()) {
            goalNotMeasured(QStringLiteral("link insert and delete, PostgreSQL"),
                            QStringLiteral("KALMOR_TEST_PG names no server"));
            failed(QStringLiteral("PostgreSQL not measured"));
            continue;
        }
        try {
            benchEngine(engine, perRound, rounds);
        } catch (const std::exception& e) {
            failed(QStringLiteral("bench_db_links: ") + QString::fromLocal8Bit(e.what()));
        }
    }
    return exitCode();
}
