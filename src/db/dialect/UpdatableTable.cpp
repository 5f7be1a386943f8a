/*
 * Decides from the tokens as they will be written whether a query reads exactly one table. If so,
 * it gives the table, the name that qualifies its columns, and where the top-level FROM is. One
 * walk skips what earlier passes dropped or replaced and tracks parenthesis depth, so subqueries
 * do not count. Any top-level join, grouping, set operator, DISTINCT or comma after FROM marks the
 * query as complex.
 */
#include "db/dialect/UpdatableTable.h"

#include "db/dialect/TokenScan.h"

namespace kalmor::db::dialect {

UpdatableTable updatableTable(const std::vector<SqlToken>& tokens, std::size_t begin, std::size_t end,
                              const TokenEdits& edits)
{
    using Kind = SqlToken::Kind;
    UpdatableTable found;
    int depth = 0;
    bool complex = false;
    for (std::size_t i = begin; i < end; ++i) {
        const TokenEdit& edit = edits.at[i];
        if (edit.dropped)
            continue;
        // A multi-token replacement is skipped as a whole.
        if (edit.replacement) {
            if (edit.last != npos && edit.last > i)
                i = edit.last;
            continue;
        }
        if (!edit.suffix.isEmpty())
            continue;   // a function completed with "()"
        const SqlToken& t = tokens[i];
        if (t.isOp("("))
            ++depth;
        else if (t.isOp(")"))
            --depth;
        // This is read before the current token is looked at, so the FROM token does not count as
        // already seen.
        const bool sawFrom = found.from != npos;
        if (t.kind == Kind::Word && depth == 0) {
            if (t.isWord("FROM") && !sawFrom) {
                found.from = i;
                // FROM emp e gives table emp and qualifier e; FROM emp WHERE keeps qualifier emp,
                // because WHERE is reserved.
                const std::size_t table = nextSolid(tokens, i + 1, end);
                if (table < end && (tokens[table].kind == Kind::Word || tokens[table].kind == Kind::QuotedName)) {
                    found.table = tokens[table].text.toString();
                    found.qualifier = found.table;
                    const std::size_t alias = nextSolid(tokens, table + 1, end);
                    if (alias < end && tokens[alias].kind == Kind::Word && !isReserved(tokens[alias].text))
                        found.qualifier = tokens[alias].text.toString();
                    else if (alias < end && tokens[alias].isOp("."))
                        complex = true;   // schema-qualified
                }
            } else if (t.isWord("JOIN") || t.isWord("GROUP") || t.isWord("HAVING") || t.isWord("UNION")
                       || t.isWord("INTERSECT") || t.isWord("MINUS") || t.isWord("EXCEPT") || t.isWord("DISTINCT")) {
                complex = true;
            }
        }
        // A top-level comma after FROM is a second table, as in FROM a, b; commas in the select
        // list come before FROM and are not counted.
        if (depth == 0 && sawFrom && t.isOp(","))
            complex = true;
    }
    // from keeps its index even when the table and qualifier are cleared.
    if (complex || found.from == npos || found.table.compare(QLatin1String("DUAL"), Qt::CaseInsensitive) == 0) {
        found.table.clear();
        found.qualifier.clear();
    }
    return found;
}

} // namespace kalmor::db::dialect
