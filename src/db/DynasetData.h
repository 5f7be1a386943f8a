#pragma once
// The rows and edit state of a result set (read once, all rows, when the set is created
// or refreshed, so that no engine statement stays open between calls).

#include "db/DatabaseCore.h"
#include "db/EngineConnection.h"
#include "db/RowStore.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace kalmor::db::detail {

struct DynasetData {
    struct Row {
        qint64 bookmark;
        // In `store`: the values of the visible columns in order, then the row's identity
        // when the set is updatable.
        const char* cells;
    };
    enum class Mode { None, Edit, Add };

    QString sql;
    int options = 0;
    std::vector<EngineColumn> columns;   // visible columns
    QString table;                       // set when updatable
    bool updatable = false;
    RowStore store;
    std::vector<Row> rows;               // in bookmark order
    qsizetype current = 0;               // -1: BOF, rows.size(): EOF
    qint64 nextBookmark = 1;
    qint64 lastModified = 0;
    Mode mode = Mode::None;
    std::vector<QVariant> buffer;
    std::vector<bool> assigned;
    // Where the values of the row last read start (found by walking the row once). Cleared
    // whenever the store is replaced, since a new row may then sit at the same address.
    const char* cellsOf = nullptr;
    std::vector<const char*> cellStarts;

    // The engine texts of the row writes, put together once for a table and its columns:
    // a set written row after row would otherwise build the same texts every time. They
    // hold only names (the values are bound), so they stay right for as long as the set's
    // table and the origins and declared types of its columns are the ones they were made
    // for; a refresh that changes any of them makes them be built again.
    struct WriteTexts {
        bool built = false;
        QString table;                      // as the set names it
        std::vector<QString> origins;       // origin column of each visible column
        std::vector<QString> declaredTypes; // and its declared type
        std::vector<DatabaseCore::ColumnKind> kinds;   // how a value assigned to it is converted
        QString quotedTable;
        std::vector<QString> quotedOrigins; // empty where the column has no origin
        std::vector<QString> bindNames;     // P0, P1, ... by column
        QString readBack;                   // the origin columns of one row, by identity
        QString insertReturning;            // what gives them back from the INSERT itself
        QString remove;                     // one row, by identity
        std::vector<bool> insertAssigned;   // the columns of `insert`
        QString insert;
    };
    WriteTexts writeTexts;
};

} // namespace kalmor::db::detail
