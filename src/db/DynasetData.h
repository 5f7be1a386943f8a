#pragma once
// The rows and edit state of a result set (read once, all rows, when the set is created
// or refreshed, so that no engine statement stays open between calls).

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
};

} // namespace kalmor::db::detail
