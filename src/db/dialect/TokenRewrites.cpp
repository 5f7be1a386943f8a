/*
 * Applies the per-token Oracle rewrites in one left-to-right walk over a range, on top of the
 * edits earlier passes made, and reports the bind names and whether a sequence's next value is
 * read. Tokens already dropped or replaced are passed over. A dotted rewrite claims its member
 * token through last, and the walk resumes behind it. Parenthesis depth and the first top-level
 * FROM are tracked only to decide whether a sequence call gets a column alias.
 */
#include "db/dialect/TokenRewrites.h"

#include "db/dialect/TokenScan.h"

namespace kalmor::db::dialect {

RewrittenTokens rewriteTokens(const std::vector<SqlToken>& tokens, std::size_t begin, std::size_t end,
                              const RewriteOptions& options, TokenEdits edits)
{
    using Kind = SqlToken::Kind;
    RewrittenTokens out;
    int depth = 0;
    bool sawFrom = false;   // the query's own FROM has been read (select list behind)
    for (std::size_t i = begin; i < end; ++i) {
        TokenEdit& edit = edits.at[i];
        // This keeps, for example, the || that Concatenation turned into a comma, or a ROWNUM
        // condition RowLimit left out, from being rewritten again.
        if (edit.dropped || edit.replacement)
            continue;
        const SqlToken& t = tokens[i];
        if (t.isOp("("))
            ++depth;
        else if (t.isOp(")"))
            --depth;

        if (t.kind == Kind::Bind) {
            // mid(1) drops the colon, so :abc and :ABC both become :ABC, and the name is listed
            // once.
            const QString name = t.text.mid(1).toString().toUpper();
            edit.replacement = QLatin1Char(':') + name;
            if (!out.binds.contains(name))
                out.binds << name;
            continue;
        }
        // Length 2 is a string token holding only its two quotes.
        if (t.kind == Kind::String && t.length == 2) {
            edit.replacement = QStringLiteral("NULL");
            continue;
        }
        if (t.kind != Kind::Word)
            continue;
        const std::size_t next = nextSolid(tokens, i + 1, end);
        const bool dotted = next < end && tokens[next].isOp(".");
        const std::size_t member = dotted ? nextSolid(tokens, next + 1, end) : end;
        const std::size_t prev = previousSolid(tokens, i, begin);
        const bool afterDot = prev != npos && tokens[prev].isOp(".");
        // Only the first part of a dotted name can start a rewrite; a word behind a dot never
        // does.
        if (!afterDot && dotted && member < end && tokens[member].kind == Kind::Word) {
            const SqlToken& m = tokens[member];
            if (t.isWord("SYS") && m.isWord("DUAL")) {
                edit.replacement = QStringLiteral("DUAL");
                edit.last = member;
                i = member;
                continue;
            }
            if (m.isWord("NEXTVAL") || m.isWord("CURRVAL")) {
                // s.nextval becomes ORA_NEXTVAL('S'); usesSequence is set by NEXTVAL only, never
                // by CURRVAL.
                edit.replacement = QStringLiteral("ORA_%1('%2')").arg(m.text.toString().toUpper(), t.text.toString().toUpper());
                edit.last = member;
                out.usesSequence = out.usesSequence || m.isWord("NEXTVAL");
                // Callers read an unaliased SEQ.NEXTVAL column by the last part of the
                // dotted name, as Oracle names it; only where the call is the whole item.
                const std::size_t after = nextSolid(tokens, member + 1, end);
                const bool itemStart = prev != npos && (tokens[prev].isWord("SELECT") || tokens[prev].isOp(","));
                // The alias needs a query, top level, a place before the FROM, an item that starts
                // after SELECT or a comma and ends at a comma, FROM or the end, and no ORA_CONCAT
                // opened or closed on it. So SELECT s.nextval FROM t gets AS NEXTVAL, and the
                // alias stays outside any call.
                if (options.query && depth == 0 && !sawFrom && itemStart && edit.open.isEmpty()
                    && edits.at[member].close.isEmpty()
                    && (after >= end || tokens[after].isOp(",") || tokens[after].isWord("FROM")))
                    edit.suffix += QStringLiteral(" AS %1").arg(m.text.toString().toUpper());
                i = member;
                continue;
            }
            const std::size_t paren = nextSolid(tokens, member + 1, end);
            if (paren < end && tokens[paren].isOp("(")) {
                // The name keeps its case as written: pkg.Proc(x) becomes pkg_Proc(x).
                edit.replacement = t.text.toString() + QLatin1Char('_') + m.text.toString();
                edit.last = member;
                i = member;
                continue;
            }
        }
        const bool call = next < end && tokens[next].isOp("(");
        if (!afterDot && call && t.isWord("USERENV")) {
            edit.replacement = QStringLiteral("ORA_USERENV");
            continue;
        }
        // A word after AS is an alias and is left alone, as is a reserved word or a word followed
        // by a dot or by (.
        if (!afterDot && !dotted && !call && !isReserved(t.text) && !(prev != npos && tokens[prev].isWord("AS"))
            && options.completesFunctions && options.parameterless
            && options.parameterless(t.text.toString().toUpper())) {
            edit.suffix += QStringLiteral("()");
            continue;
        }
        if (depth == 0 && options.query && t.isWord("FROM"))
            sawFrom = true;
    }
    out.edits = std::move(edits);
    return out;
}

} // namespace kalmor::db::dialect
