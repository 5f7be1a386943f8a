#pragma once
// Concatenation: a || b || c becomes ORA_CONCAT(a, b, c), the engines' function that reads
// NULL as the empty text and answers NULL for an empty result, as Oracle's operator does.
// The engine's || binds tighter than any other binary operator, so an operand is a
// primary: a literal, a bind, a possibly dotted name, a call, a parenthesis or
// CASE ... END, with an optional sign. A || whose operands cannot be told is left to the
// engine as written.

#include "db/dialect/TokenEdits.h"

namespace kalmor::db::dialect {

TokenEdits concatenation(const std::vector<SqlToken>& tokens, std::size_t begin, std::size_t end, TokenEdits edits);

} // namespace kalmor::db::dialect
