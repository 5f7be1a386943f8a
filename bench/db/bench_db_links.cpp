// Inserts and deletes links of establishments to obligations as the obligations block does
// (one transaction per link, the key from OBR_SEQ_GERAL, the row written through the
// block's updatable result set) through the database objects layer, and the same work
// through the engine's own API in the same run; prints the cost per operation of each.
//
// SQLite always (a demo file in a temporary folder); PostgreSQL too when KALMOR_TEST_PG
// names a server (a connection string of a role that creates databases and roles).
//
//   bench_db_links [LINKS]      (default 300)

#include "admin/DemoDatabase.h"
#include "suite/SuiteProcedures.h"
#include "db/Database.h"
#include "db/Dynaset.h"
#include "db/Session.h"
#include "db/postgres/PostgresAdmin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <stdexcept>

using namespace kalmor;

namespace {

// The account and password the demo database is created with in demoSetup; the layer sessions log
// in with both as account/password, and the raw libpq connection uses them as user and password.
const QString kAccount = QStringLiteral("KALMOR_BENCH");
const QString kPassword = QStringLiteral("bench-only");

// One link to create, written as EST_CODIGO and OBRFIS_ID of a row of OBR_OBR_EST.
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
    // The loop starts at index 1 to skip the first establishment in code order and takes
    // obligations 9 to 60, which is 52 per establishment, filling one establishment before the
    // next; the default 300 links need 6 establishments after the first, since 5 × 52 = 260 is too
    // few and 6 × 52 = 312 is enough.
    for (std::size_t e = 1; e < establishments.size() && int(links.size()) < count; ++e)
        for (int o = 9; o <= 60 && int(links.size()) < count; ++o)
            links.push_back({establishments[e], o});
    // A shortfall throws rather than timing a smaller batch, so the per-link figures always cover
    // count links.
    if (int(links.size()) < count)
        throw std::runtime_error("the demo data has too few free links for that count");
    return links;
}

// Converts nanoseconds to microseconds per operation: 3,000,000 ns over 300 links gives 10.0 µs.
double perOperation(qint64 ns, std::size_t operations) { return double(ns) / 1000.0 / double(operations); }

// The four per-link times of one engine, in microseconds, as print reports them with their ratios.
struct Figures {
    double layerInsert, layerDelete, rawInsert, rawDelete;
};

// The obligations block's way: begin, key from the sequence, DbAddNew on the base set,
// commit; delete by refreshing the base set on the key and DbDelete, in its own transaction.
std::pair<double, double> throughLayer(db::Session& session, db::Database& database, const std::vector<Link>& links,
                                       std::vector<qint64>& keys)
{
    // N1 starts empty; the delete loop sets it to each key so that the base set, whose WHERE
    // clause binds :N1, refreshes onto that one row.
    db::Parameter& n1 = database.Parameters().Add(QStringLiteral("N1"), QVariant(), 1);
    n1.setServerType(db::ServerType::Number);
    auto base = database.DbCreateDynaset(QStringLiteral("SELECT OBRFIS_ID , EST_CODIGO , ID  FROM OBR_OBR_EST WHERE ID = :N1"), 2);
    QElapsedTimer timer;
    timer.start();
    // Each link has its own transaction around the sequence read and the row write, so every
    // insert figure includes a commit.
    for (const Link& link : links) {
        session.DbBeginTrans();
        auto next = database.DbCreateDynaset(QStringLiteral("SELECT OBR_SEQ_GERAL.nextval from sys.dual"), 0);
        // The key comes from the NEXTVAL column of a fresh one-row set for each link; it is
        // written as ID and also kept for the delete loop.
        const qint64 key = next->Fields(QStringLiteral("NEXTVAL")).Value().toLongLong();
        base->DbAddNew();
        // Values are set as text, with the obligation and the key converted by QString::number, in
        // the column order of the base set's SELECT.
        base->Fields(0).setValue(QString::number(link.obligation));
        base->Fields(1).setValue(link.establishment);
        base->Fields(2).setValue(QString::number(key));
        base->DbUpdate();
        session.DbCommitTrans();
        keys.push_back(key);
    }
    // The insert total is read before the restart, so the delete figure covers only the delete
    // loop.
    const qint64 insertNs = timer.nsecsElapsed();
    timer.restart();
    for (qint64 key : keys) {
        // Changing N1 and refreshing puts the base set on the row with that key; the refresh runs
        // outside the transaction, which holds only the delete.
        n1.setValue(key);
        base->DBRefresh();
        session.DbBeginTrans();
        base->DbDelete();
        session.DbCommitTrans();
    }
    return {perOperation(insertNs, links.size()), perOperation(timer.nsecsElapsed(), keys.size())};
}

// ---------------------------------------------------------------- raw SQLite

void check(int rc, sqlite3* db, int expected = SQLITE_OK)
{
    // Any result other than the expected code throws with the connection's latest error text;
    // callers pass SQLITE_ROW or SQLITE_DONE for steps.
    if (rc != expected)
        throw std::runtime_error(sqlite3_errmsg(db));
}

std::pair<double, double> rawSqlite(const QString& path, const std::vector<Link>& links)
{
    sqlite3* db = nullptr;
    // This opens a second connection to the file the layer still has open; without
    // SQLITE_OPEN_CREATE the open fails if the file is not there.
    check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db);
    // Waits on a lock held by another connection retry for up to 5 seconds instead of failing at
    // once with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    sqlite3_stmt *next = nullptr, *insert = nullptr, *remove = nullptr;
    // The three statements are prepared once, before the timer starts, and are reused for every
    // link; the UPDATE with RETURNING advances the sequence row and yields its new value in one
    // step.
    check(sqlite3_prepare_v2(db, "UPDATE ORA_SEQUENCES SET LAST_VALUE = LAST_VALUE + INCREMENT_BY WHERE NAME = 'OBR_SEQ_GERAL' RETURNING LAST_VALUE", -1, &next, nullptr), db);
    check(sqlite3_prepare_v2(db, "INSERT INTO OBR_OBR_EST (ID, EST_CODIGO, OBRFIS_ID) VALUES (?1, ?2, ?3)", -1, &insert, nullptr), db);
    check(sqlite3_prepare_v2(db, "DELETE FROM OBR_OBR_EST WHERE ID = ?1", -1, &remove, nullptr), db);
    std::vector<qint64> keys;
    QElapsedTimer timer;
    timer.start();
    for (const Link& link : links) {
        // BEGIN IMMEDIATE takes the write lock at the start, so the sequence step and the insert
        // run with no other writer between them.
        check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
        check(sqlite3_step(next), db, SQLITE_ROW);
        const qint64 key = sqlite3_column_int64(next, 0);
        // Resetting after each step lets the same statement run again for the next link; the
        // bindings stay until they are replaced.
        sqlite3_reset(next);
        const QByteArray est = link.establishment.toUtf8();
        sqlite3_bind_int64(insert, 1, key);
        // SQLITE_TRANSIENT makes SQLite copy the text, since est is destroyed at the end of the
        // iteration.
        sqlite3_bind_text(insert, 2, est.constData(), int(est.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 3, link.obligation);
        check(sqlite3_step(insert), db, SQLITE_DONE);
        sqlite3_reset(insert);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
        keys.push_back(key);
    }
    const qint64 insertNs = timer.nsecsElapsed();
    timer.restart();
    for (qint64 key : keys) {
        check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
        sqlite3_bind_int64(remove, 1, key);
        check(sqlite3_step(remove), db, SQLITE_DONE);
        sqlite3_reset(remove);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    }
    const qint64 deleteNs = timer.nsecsElapsed();
    sqlite3_finalize(next);
    sqlite3_finalize(insert);
    sqlite3_finalize(remove);
    sqlite3_close_v2(db);
    return {perOperation(insertNs, links.size()), perOperation(deleteNs, keys.size())};
}

// ---------------------------------------------------------------- raw libpq

std::pair<double, double> rawPostgres(const QString& address, const std::vector<Link>& links)
{
    // The user is the account name in lower case. The address goes in as dbname, and with
    // expand_dbname set to 1 libpq reads it as a connection string; the user and password entries
    // that follow take precedence over any in it.
    const QByteArray url = address.toUtf8(), user = kAccount.toLower().toUtf8(), password = kPassword.toUtf8();
    const char* keys[] = {"dbname", "user", "password", nullptr};
    const char* values[] = {url.constData(), user.constData(), password.constData(), nullptr};
    PGconn* conn = PQconnectdbParams(keys, values, 1);
    if (PQstatus(conn) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(conn));
    // Each statement runs through PQexecParams with text parameters and no types given, so the
    // server infers the types. On a failed status the message is copied before PQclear frees it,
    // then thrown; on success the caller must PQclear the result.
    auto run = [conn](const char* sql, int n = 0, const char* const* params = nullptr) {
        PGresult* r = PQexecParams(conn, sql, n, nullptr, params, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
            const std::string message = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error(message);
        }
        return r;
    };
    std::vector<QByteArray> ids;
    QElapsedTimer timer;
    timer.start();
    for (const Link& link : links) {
        PQclear(run("BEGIN"));
        PGresult* next = run("SELECT nextval('obr_seq_geral')");
        // The key is kept as the text the server returned, copied before the result is cleared,
        // and passed back unchanged as the ID parameter of the insert and later of the delete.
        ids.emplace_back(PQgetvalue(next, 0, 0));
        PQclear(next);
        const QByteArray est = link.establishment.toUtf8(), obligation = QByteArray::number(link.obligation);
        // ids.back() is read here, before the next emplace_back can move the vector's buffer.
        const char* params[] = {ids.back().constData(), est.constData(), obligation.constData()};
        PQclear(run("INSERT INTO OBR_OBR_EST (ID, EST_CODIGO, OBRFIS_ID) VALUES ($1, $2, $3)", 3, params));
        PQclear(run("COMMIT"));
    }
    const qint64 insertNs = timer.nsecsElapsed();
    timer.restart();
    for (const QByteArray& id : ids) {
        const char* params[] = {id.constData()};
        PQclear(run("BEGIN"));
        PQclear(run("DELETE FROM OBR_OBR_EST WHERE ID = $1", 1, params));
        PQclear(run("COMMIT"));
    }
    const qint64 deleteNs = timer.nsecsElapsed();
    PQfinish(conn);
    return {perOperation(insertNs, links.size()), perOperation(deleteNs, ids.size())};
}

// Each ratio is layer over raw: 120 µs against 80 µs prints x1.50.
void print(const char* engine, const Figures& f)
{
    std::printf("%-10s  insert: layer %8.1f us/link  raw %8.1f us/link  (x%.2f)\n", engine, f.layerInsert, f.rawInsert,
                f.layerInsert / f.rawInsert);
    std::printf("%-10s  delete: layer %8.1f us/link  raw %8.1f us/link  (x%.2f)\n", engine, f.layerDelete, f.rawDelete,
                f.layerDelete / f.rawDelete);
}

admin::DemoSetup demoSetup(const QString& path)
{
    admin::DemoSetup setup;
    setup.path = path;
    setup.size = {40, 60};
    setup.account = kAccount;
    setup.accountPassword = kPassword;
    setup.userPassword = QStringLiteral("bench-only");
    return setup;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    kalmor::suite::installSuiteProcedures();
    // A non-numeric or non-positive argument makes atoi give 0 or less, which is raised to 1; with
    // no argument the run uses 300 links.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    try {
        {
            // Locals are destroyed in reverse order, so the database and session close before the
            // QTemporaryDir destructor removes the folder.
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("bench.sqlite"));
            admin::createDemoDatabase(demoSetup(path));
            db::Session session;
            auto database = session.OpenDatabase(QStringLiteral("sqlite:") + path, kAccount + u'/' + kPassword, 3);
            const std::vector<Link> links = freeLinks(*database, count);
            // keys is filled by throughLayer and not read again. The raw side inserts the same
            // pairs afterwards, which works because the layer's deletes have already removed them.
            std::vector<qint64> keys;
            const auto [layerInsert, layerDelete] = throughLayer(session, *database, links, keys);
            const auto [rawInsert, rawDelete] = rawSqlite(path, links);
            print("sqlite", {layerInsert, layerDelete, rawInsert, rawDelete});
        }
        const QString server = qEnvironmentVariable("KALMOR_TEST_PG");
        // Without a server only the SQLite figures are printed, and the program still exits with
        // 0.
        if (server.isEmpty()) {
            std::printf("postgresql  skipped: KALMOR_TEST_PG names no server\n");
            return 0;
        }
        // The name carries the process id, so concurrent runs get separate databases; a leftover
        // database of the same name is dropped first.
        const QString name = QStringLiteral("kalmor_bench_%1").arg(QCoreApplication::applicationPid());
        db::postgres::PostgresAdmin admin(server);
        admin.dropDatabase(name);
        admin::createDemoDatabase(demoSetup(db::postgres::PostgresAdmin::addressOf(server, name, true)));
        const QString address = db::postgres::PostgresAdmin::addressOf(server, name);
        {
            db::Session session;
            auto database = session.OpenDatabase(address, kAccount + u'/' + kPassword, 3);
            const std::vector<Link> links = freeLinks(*database, count);
            std::vector<qint64> keys;
            const auto [layerInsert, layerDelete] = throughLayer(session, *database, links, keys);
            const auto [rawInsert, rawDelete] = rawPostgres(address, links);
            print("postgresql", {layerInsert, layerDelete, rawInsert, rawDelete});
        }
        // The database is dropped only after the session's block has closed its connection.
        admin.dropDatabase(name);
    } catch (const std::exception& e) {
        // A failure on either engine prints its message to stderr and ends the run with exit code
        // 1.
        std::fprintf(stderr, "bench_db_links: %s\n", e.what());
        return 1;
    }
    return 0;
}
