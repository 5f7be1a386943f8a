#pragma once
// The updatable-single-table analysis: a query reading one table, without joins,
// grouping, set operators or DISTINCT, can edit its rows through their row identity,
// which the layer adds to the select list right before the query's own FROM.
// DUAL and a schema-qualified table are left read-only.

#include "db/dialect/TokenEdits.h"

namespace kalmor::db::dialect {

struct UpdatableTable {
    QString table;       // empty when the query cannot edit its rows
    QString qualifier;   // the name that qualifies the table's columns (alias or table)
    std::size_t from = std::size_t(-1);   // token index of the query's own FROM; none: -1
};

// Reads the tokens the earlier passes write as they are (not left out, not replaced).
UpdatableTable updatableTable(const std::vector<SqlToken>& tokens, std::size_t begin, std::size_t end,
                              const TokenEdits& edits);

} // namespace kalmor::db::dialect
