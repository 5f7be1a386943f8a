#pragma once
// Row limits: ROWNUM = N, ROWNUM <= N and ROWNUM < N. The condition is left out (with the
// AND joining it to its neighbour, or the WHERE it stood alone in) and the query it belongs
// to gets a LIMIT: before the parenthesis closing a subquery, or at the end.

#include "db/dialect/TokenEdits.h"

namespace kalmor::db::dialect {

TokenEdits rowLimit(const std::vector<SqlToken>& tokens, std::size_t begin, std::size_t end, TokenEdits edits);

} // namespace kalmor::db::dialect
