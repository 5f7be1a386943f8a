/*
 * Turns the first ROWNUM comparison with a number into a LIMIT clause. It drops the condition's
 * tokens and adds the LIMIT text either ahead of the parenthesis that closes the enclosing
 * subquery or as the statement's tail. Only edits are produced; renderEdits writes them.
 */
#include "db/dialect/RowLimit.h"

#include "db/dialect/TokenScan.h"

#include <algorithm>

namespace kalmor::db::dialect {

TokenEdits rowLimit(const std::vector<SqlToken>& tokens, std::size_t begin, std::size_t end, TokenEdits edits)
{
    // Only the first ROWNUM condition is read; a statement has at most one.
    int depth = 0;
    // depth counts parentheses up to and including the current token, so at ROWNUM it is the
    // subquery nesting.
    for (std::size_t i = begin; i < end; ++i) {
        const SqlToken& t = tokens[i];
        if (t.isOp("("))
            ++depth;
        else if (t.isOp(")"))
            --depth;
        if (!t.isWord("ROWNUM"))
            continue;
        const std::size_t op = nextSolid(tokens, i + 1, end);
        const std::size_t number = op < end ? nextSolid(tokens, op + 1, end) : end;
        // ROWNUM compared with anything but a number literal is left as written, and the search
        // goes on.
        if (number >= end || tokens[number].kind != SqlToken::Kind::Number)
            continue;
        const int n = tokens[number].text.toInt();
        int limit;
        // Worked limits: ROWNUM = 1 gives 1, ROWNUM = 3 gives 0, ROWNUM <= 5 gives 5, ROWNUM < 5
        // gives 4, and a negative bound gives 0.
        if (tokens[op].isOp("="))
            limit = n == 1 ? 1 : 0;
        else if (tokens[op].isOp("<="))
            limit = std::max(n, 0);
        else if (tokens[op].isOp("<"))
            limit = std::max(n - 1, 0);
        else
            continue;
        for (std::size_t k = i; k <= number; ++k)
            edits.at[k].dropped = true;
        // One joining word leaves with the condition: the AND before it, else the AND after it,
        // else the WHERE it stood alone under. So WHERE x = 1 AND ROWNUM <= 5 keeps WHERE x = 1.
        const std::size_t before = previousSolid(tokens, i, begin);
        const std::size_t after = nextSolid(tokens, number + 1, end);
        if (before != npos && tokens[before].isWord("AND"))
            edits.at[before].dropped = true;
        else if (after < end && tokens[after].isWord("AND"))
            edits.at[after].dropped = true;
        else if (before != npos && tokens[before].isWord("WHERE"))
            edits.at[before].dropped = true;
        // Inside a subquery the limit goes before the parenthesis that closes it.
        int level = depth;
        // level starts at depth, and the first ) that takes it below depth closes the subquery
        // holding ROWNUM. At top level, where depth is 0, the loop does not run and the limit
        // becomes the tail.
        for (std::size_t k = number + 1; k < end && depth > 0; ++k) {
            if (tokens[k].isOp("("))
                ++level;
            else if (tokens[k].isOp(")") && --level < depth) {
                edits.at[k].lead += QStringLiteral(" LIMIT %1 ").arg(limit);
                return edits;
            }
        }
        edits.tail += QStringLiteral(" LIMIT %1").arg(limit);
        return edits;
    }
    return edits;
}

} // namespace kalmor::db::dialect
