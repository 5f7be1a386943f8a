// The bare Qt program start-up is compared with: a window that opens the SQLite file given
// and shows the result of one query (the number of establishments), which it also prints.
//
//   bench_startup_bare DATABASE_FILE

#include <QApplication>
#include <QLabel>

#include <sqlite3.h>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 1;
    sqlite3_stmt* statement = nullptr;
    qint64 count = -1;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM COR_ESTABELECIMENTO", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close_v2(db);
    std::printf("%lld\n", static_cast<long long>(count));
    std::fflush(stdout);
    QLabel window(QStringLiteral("Estabelecimentos: %1").arg(count));
    window.setObjectName(QStringLiteral("bare"));
    window.resize(400, 120);
    window.show();
    return app.exec();
}
