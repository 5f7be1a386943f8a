// Reads a 100,000-row result set through the database objects layer and through the raw
// SQLite API on the same file, and prints both times and their ratio.

#include "db/Database.h"
#include "db/Dynaset.h"
#include "db/Session.h"
#include "db/sqlite/SqliteAdmin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

using namespace kalmor;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.sqlite"));
    db::sqlite::createDatabaseFile(path);
    db::sqlite::addAccount(path, QStringLiteral("bench"), QStringLiteral("bench"), 1000);
    db::Session session;
    auto database = session.OpenDatabase(QStringLiteral("sqlite:") + path, QStringLiteral("bench/bench"), 3);
    database->runEngineScript(QStringLiteral(
        "CREATE TABLE T(ID INTEGER PRIMARY KEY, SIGLA TEXT, TITULO TEXT, VALOR REAL);"
        "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) "
        "INSERT INTO T SELECT I, 'S' || I, 'Título número ' || I, I * 1.5 FROM N;").arg(rows));

    const char* sql = "SELECT ID, SIGLA, TITULO, VALOR FROM T ORDER BY ID";
    QElapsedTimer timer;

    // Each timer covers setup as well as reading: creating the set on the layer side, and opening
    // the file and preparing the statement on the raw side.
    timer.start();
    // The checksum adds, for each row, the ID and the length of TITULO; the IDs alone sum to
    // 5,000,050,000 over all rows, which needs 64 bits.
    qint64 layerSum = 0;
    auto set = database->DbCreateDynaset(QString::fromLatin1(sql), 2);
    for (; !set->Eof(); set->DbMoveNext())
        layerSum += set->Fields(0).Value().toLongLong() + set->Fields(2).Value().toString().size();
    const qint64 layerNs = timer.nsecsElapsed();

    timer.restart();
    qint64 rawSum = 0;
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(raw, sql, -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        rawSum += sqlite3_column_int64(statement, 0);
        // Decoding to a QString makes the length count characters, as the layer side's does; the
        // byte count would differ, since 'Título número 7' is 17 bytes but 15 characters.
        rawSum += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 2)),
                                    sqlite3_column_bytes(statement, 2)).size();
        // Columns 1 and 3 are fetched and discarded, so the raw side reads all four selected
        // columns of every row.
        sqlite3_column_text(statement, 1);
        sqlite3_column_double(statement, 3);
    }
    sqlite3_finalize(statement);
    sqlite3_close_v2(raw);
    // The time is taken after finalize and close, so the raw figure includes them.
    const qint64 rawNs = timer.nsecsElapsed();

    std::printf("rows read:          %d (checksums %s)\n", rows, layerSum == rawSum ? "equal" : "DIFFER");
    std::printf("database layer:     %.1f ms\n", layerNs / 1e6);
    std::printf("raw SQLite API:     %.1f ms\n", rawNs / 1e6);
    std::printf("layer / raw ratio:  %.2f\n", double(layerNs) / double(rawNs));
    // The exit code is 1 when the checksums differ, whatever the times.
    return layerSum == rawSum ? 0 : 1;
}
