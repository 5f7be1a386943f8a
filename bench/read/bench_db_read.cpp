// Reading a result set: the database objects layer against the engine's own API (SQLite's
// C API, libpq) on the same table and the same connection account, with every value of
// both sides converted to the same QVariant (QString for texts, a null QVariant for NULL,
// trailing blanks removed unless the set keeps them). Options 0 (default) and 6 (read-only,
// trailing blanks kept), at 10,000, 100,000 and 1,000,000 rows, on both engines.
//
// Before timing, one pass of each method feeds every value into a digest; the layer and
// the raw side must agree, otherwise the program stops with exit code 2. Then the methods
// run in alternating rounds after a warm-up. Also, at every size, the memory a set holds
// per row while it is open (malloc's bytes in use) against the bytes of its values as the
// engine returns them (text bytes; 0 for NULL).
//
//   bench_db_read [ROWS...]          (default 10000 100000 1000000)
// PostgreSQL is measured when KALMOR_TEST_PG names a server (scripts/bench.sh starts one).

#include "BenchDatabase.h"
#include "Report.h"
#include "Rounds.h"

#include "db/Database.h"
#include "db/Dynaset.h"
#include "db/Session.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

using namespace kalmor;
using namespace kalmor::bench;

namespace {

constexpr int kColumns = 6;

// Six text columns; OBS is NULL on every seventh row and otherwise ends in blanks, so
// that option 0 (blanks removed) and option 6 (kept) give different values.
QString tableScript(Engine engine, int rows)
{
    if (engine == Engine::Sqlite)
        return QStringLiteral(
                   "CREATE TABLE BENCH_READ (ID INTEGER PRIMARY KEY, CODIGO VARCHAR2(20), NOME VARCHAR2(60),"
                   " CIDADE VARCHAR2(40), UF VARCHAR2(2), EMAIL VARCHAR2(60), OBS VARCHAR2(40));"
                   "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1)"
                   " INSERT INTO BENCH_READ SELECT I, 'EST' || I, 'Estabelecimento Açaí número ' || I,"
                   " 'São Paulo', 'SP', 'contato' || I || '@exemplo.com.br',"
                   " CASE WHEN I % 7 = 0 THEN NULL ELSE 'Observação ' || (I % 100) || '  ' END FROM N;")
            .arg(rows);
    return QStringLiteral(
               "CREATE TABLE BENCH_READ (ID bigint PRIMARY KEY, CODIGO varchar(20), NOME varchar(60),"
               " CIDADE varchar(40), UF varchar(2), EMAIL varchar(60), OBS varchar(40));"
               "INSERT INTO BENCH_READ SELECT I, 'EST' || I, 'Estabelecimento Açaí número ' || I,"
               " 'São Paulo', 'SP', 'contato' || I || '@exemplo.com.br',"
               " CASE WHEN I % 7 = 0 THEN NULL ELSE 'Observação ' || (I % 100) || '  ' END"
               " FROM generate_series(1, %1) AS I;")
        .arg(rows);
}

QString selectOf(int rows)
{
    return QStringLiteral("SELECT CODIGO, NOME, CIDADE, UF, EMAIL, OBS FROM BENCH_READ WHERE ID <= %1 ORDER BY ID")
        .arg(rows);
}

QString withoutTrailingBlanks(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    text.truncate(end);
    return text;
}

// What every method does with a value: a cheap sink while timed, a digest when checked.
struct Sink {
    ValueDigest* digest = nullptr;
    qint64 characters = 0;
    void value(const QVariant& v)
    {
        if (digest)
            digest->add(v);
        else
            characters += v.isNull() ? 0 : 1; // keeps the conversion observable
    }
    void endRow()
    {
        if (digest)
            digest->endRow();
    }
};

void readThroughLayer(db::Database& database, const QString& sql, int option, Sink& sink)
{
    auto set = database.DbCreateDynaset(sql, option);
    db::Field* fields[kColumns];
    for (int c = 0; c < kColumns; ++c)
        fields[c] = &set->Fields(c);
    for (; !set->Eof(); set->DbMoveNext()) {
        for (db::Field* field : fields)
            sink.value(field->Value());
        sink.endRow();
    }
}

QVariant rawText(const char* bytes, int size, bool keepBlanks)
{
    QString text = QString::fromUtf8(bytes, size);
    return keepBlanks ? QVariant(text) : QVariant(withoutTrailingBlanks(std::move(text)));
}

void readSqlite(sqlite3* db, const QByteArray& sql, bool keepBlanks, Sink& sink)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int c = 0; c < kColumns; ++c) {
            if (sqlite3_column_type(statement, c) == SQLITE_NULL) {
                sink.value(QVariant());
                continue;
            }
            const char* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
            sink.value(rawText(bytes, sqlite3_column_bytes(statement, c), keepBlanks));
        }
        sink.endRow();
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
}

void sinkRows(const PGresult* result, bool keepBlanks, Sink& sink)
{
    const int rows = PQntuples(result);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kColumns; ++c)
            sink.value(PQgetisnull(result, r, c)
                           ? QVariant()
                           : rawText(PQgetvalue(result, r, c), PQgetlength(result, r, c), keepBlanks));
        sink.endRow();
    }
}

void readPostgres(PGconn* conn, const QByteArray& sql, bool keepBlanks, Sink& sink)
{
    PGresult* result = PQexec(conn, sql.constData());
    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
        const std::string message = PQresultErrorMessage(result);
        PQclear(result);
        throw std::runtime_error(message);
    }
    sinkRows(result, keepBlanks, sink);
    PQclear(result);
}

// The same, with the rows taken as the server sends them (libpq's single-row mode), as the
// layer takes them: the engine's best for a large result on more than one processor.
void readPostgresRowByRow(PGconn* conn, const QByteArray& sql, bool keepBlanks, Sink& sink)
{
    if (!PQsendQuery(conn, sql.constData()) || !PQsetSingleRowMode(conn))
        throw std::runtime_error(PQerrorMessage(conn));
    std::string error;
    while (PGresult* result = PQgetResult(conn)) {
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_SINGLE_TUPLE)
            sinkRows(result, keepBlanks, sink);
        else if (status != PGRES_TUPLES_OK)
            error = PQresultErrorMessage(result);
        PQclear(result);
    }
    if (!error.empty())
        throw std::runtime_error(error);
}

// Bytes of the values of the rows as the engine returns them.
qint64 valueBytes(const BenchDatabase& database, sqlite3* lite, PGconn* pg, const QByteArray& sql)
{
    qint64 bytes = 0;
    if (database.engine() == Engine::Sqlite) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(lite, sql.constData(), int(sql.size()), &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW)
            for (int c = 0; c < kColumns; ++c)
                bytes += sqlite3_column_bytes(statement, c);
        sqlite3_finalize(statement);
        return bytes;
    }
    PGresult* result = PQexec(pg, sql.constData());
    for (int r = 0; r < PQntuples(result); ++r)
        for (int c = 0; c < kColumns; ++c)
            bytes += PQgetlength(result, r, c);
    PQclear(result);
    return bytes;
}

// Enough rounds that a burst of the machine's other work moves few of them: the medians are
// compared.
int roundsFor(int rows) { return rows <= 10000 ? 41 : rows <= 100000 ? 15 : 7; }

void benchEngine(Engine engine, const QList<int>& counts)
{
    QTemporaryDir folder;
    int largest = 0;
    for (int n : counts)
        largest = std::max(largest, n);
    BenchDatabase database(engine, folder.path(), {10, 10});
    database.runOwnerScript(tableScript(engine, largest));
    // The server's own upkeep of the newly written rows (the first read's hint bits, the
    // autovacuum the inserts call for) done now, rather than inside some timed rounds.
    if (engine == Engine::Postgres)
        database.runOwnerScript(QStringLiteral("VACUUM (ANALYZE) BENCH_READ"));
    const QString engineName = database.engineName();

    db::Session session;
    auto layer = database.open(session);
    sqlite3* lite = engine == Engine::Sqlite ? database.openSqlite(true) : nullptr;
    PGconn* pg = engine == Engine::Postgres ? database.openPostgres() : nullptr;
    if (pg) {
        // The program on one processor and every backend of the database on the other.
        const std::vector<qint64> backends = BenchDatabase::backendsOf(pg, true);
        if (backends.size() < 2 || !keepApart(backends))
            std::printf("(%s: the program and its server backends could not be kept on two processors)\n",
                        qPrintable(engineName));
    }
    const QString rawName = engine == Engine::Sqlite ? QStringLiteral("SQLite C API") : QStringLiteral("libpq");

    for (int rows : counts) {
        const QString sql = selectOf(rows);
        const QByteArray rawSql = sql.toUtf8();
        for (int option : {0, 6}) {
            const bool keepBlanks = option & db::DynasetOption::KeepTrailingBlanks;
            auto layerRead = [&](Sink& sink) { readThroughLayer(*layer, sql, option, sink); };
            auto rawRead = [&](Sink& sink) {
                if (lite)
                    readSqlite(lite, rawSql, keepBlanks, sink);
                else
                    readPostgres(pg, rawSql, keepBlanks, sink);
            };
            const QString work = QStringLiteral("read %L1 rows, 6 text columns, %2, option %3").arg(rows).arg(engineName).arg(option);

            auto rowByRowRead = [&](Sink& sink) { readPostgresRowByRow(pg, rawSql, keepBlanks, sink); };
            const QString rowByRowName = QStringLiteral("libpq row by row");

            ValueDigest layerDigest, rawDigest, rowByRowDigest;
            Sink layerCheck{&layerDigest}, rawCheck{&rawDigest}, rowByRowCheck{&rowByRowDigest};
            layerRead(layerCheck);
            rawRead(rawCheck);
            if (layerDigest.rows() != rows)
                valuesDiffer(QStringLiteral("%1: the layer read %2 rows").arg(work).arg(layerDigest.rows()));
            if (!sameValues(work, layerDigest, QStringLiteral("layer"), rawDigest, rawName))
                continue;
            if (pg) {
                rowByRowRead(rowByRowCheck);
                if (!sameValues(work, layerDigest, QStringLiteral("layer"), rowByRowDigest, rowByRowName))
                    continue;
            }

            Sink layerSink, rawSink, rowByRowSink;
            std::vector<Method> methods = {
                {QStringLiteral("layer option %1").arg(option), [&] { return nanosecondsOf([&] { layerRead(layerSink); }); }},
                {rawName, [&] { return nanosecondsOf([&] { rawRead(rawSink); }); }}};
            if (pg)
                methods.push_back({rowByRowName, [&] { return nanosecondsOf([&] { rowByRowRead(rowByRowSink); }); }});
            const auto samples = alternate(methods, 1, roundsFor(rows));
            printSamples(work, samples, 1e6, QStringLiteral("ms"));
            const QString goal = QStringLiteral("%1: layer ÷ raw").arg(work);
            goalLine(goal, samples[0].median() / samples[1].median(), 1.3);
            tableRow(work, samples[0], samples[1], 1e6, QStringLiteral("ms"), QStringLiteral("≤ 1.3×"));
            // The layer takes PostgreSQL rows as they arrive; beside it, libpq doing so too.
            if (pg)
                tableRow(work + QStringLiteral(", libpq row by row"), samples[0], samples[2], 1e6, QStringLiteral("ms"),
                         QStringLiteral("(for reference)"));
        }
    }

    // Memory held per row while a set is open, at every size.
    for (int memoryRows : counts) {
        const QString sql = selectOf(memoryRows);
        const double bytesPerRow = double(valueBytes(database, lite, pg, sql.toUtf8())) / memoryRows;
        for (int option : {0, 6}) {
            const qint64 before = heapInUse();
            auto set = layer->DbCreateDynaset(sql, option);
            set->DbMoveLast(); // every row read and held
            const double heldPerRow = double(heapInUse() - before) / memoryRows;
            set.reset();
            const QString work = QStringLiteral("memory per row held, %L1 rows, %2, option %3").arg(memoryRows).arg(engineName).arg(option);
            std::printf("%s: %.0f bytes held per row, %.0f bytes of values per row\n", qPrintable(work), heldPerRow,
                        bytesPerRow);
            goalLine(work + QStringLiteral(": held ÷ bytes of values"), heldPerRow / bytesPerRow, 1.5);
            tableText(work, QStringLiteral("%1 B").arg(heldPerRow, 0, 'f', 0), QStringLiteral("%1 B of values").arg(bytesPerRow, 0, 'f', 0),
                      QString::number(heldPerRow / bytesPerRow, 'f', 2), QStringLiteral("≤ 1.5×"));
        }
    }
    if (lite)
        sqlite3_close_v2(lite);
    if (pg)
        PQfinish(pg);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.append(std::max(1, std::atoi(argv[i])));
    if (counts.isEmpty())
        counts = {10000, 100000, 1000000};
    for (Engine engine : {Engine::Sqlite, Engine::Postgres}) {
        if (engine == Engine::Postgres && postgresServer().isEmpty()) {
            goalNotMeasured(QStringLiteral("read, PostgreSQL"), QStringLiteral("KALMOR_TEST_PG names no server"));
            failed(QStringLiteral("PostgreSQL not measured"));
            continue;
        }
        try {
            benchEngine(engine, counts);
        } catch (const std::exception& e) {
            failed(QStringLiteral("bench_db_read: ") + QString::fromLocal8Bit(e.what()));
        }
    }
    return exitCode();
}
