#pragma once
// Walking a token list the way the dialect passes read it: past blanks (spaces and
// comments), over bracketed parts, telling keywords from names.

#include "db/SqlTokenizer.h"

#include <QStringView>

#include <cstddef>
#include <vector>

namespace kalmor::db::dialect {

constexpr std::size_t npos = std::size_t(-1);

// Index of the first token at or after i (before end) that is not blank; end when none.
std::size_t nextSolid(const std::vector<SqlToken>& tokens, std::size_t i, std::size_t end);
// Index of the last token before i (at or after begin) that is not blank; npos when none.
std::size_t previousSolid(const std::vector<SqlToken>& tokens, std::size_t i, std::size_t begin);
// A keyword of the statement's structure (never a name, a function or an operand).
bool isReserved(QStringView word);
// Index of the token matching the bracket (word or operator) `open` at i, walking in the
// direction step (+1 or -1) within [begin, end); npos when unmatched.
std::size_t matching(const std::vector<SqlToken>& tokens, std::size_t i, std::size_t begin, std::size_t end,
                     const char* open, const char* close, int step);

} // namespace kalmor::db::dialect
