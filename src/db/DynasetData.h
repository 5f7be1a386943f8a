#pragma once
// The rows and edit state of a result set (read once, all rows, when the set is created
// or refreshed, so that no engine statement stays open between calls).

#include "db/EngineConnection.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace kalmor::db::detail {

struct DynasetData {
    struct Row {
        qint64 bookmark;
        QVariant identity;
        std::vector<QVariant> values;
    };
    enum class Mode { None, Edit, Add };

    QString sql;
    int options = 0;
    std::vector<EngineColumn> columns;   // visible columns
    QString table;                       // set when updatable
    bool updatable = false;
    std::vector<Row> rows;
    qsizetype current = 0;               // -1: BOF, rows.size(): EOF
    qint64 nextBookmark = 1;
    qint64 lastModified = 0;
    Mode mode = Mode::None;
    std::vector<QVariant> buffer;
    std::vector<bool> assigned;
};

} // namespace kalmor::db::detail
