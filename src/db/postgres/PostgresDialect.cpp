/*
 * Rewrites a statement in the layer's Oracle-flavoured SQL into text PostgreSQL accepts, working
 * on the tokens from tokenizeSql rather than on the string. Each pass reads the same original
 * tokens and adds its changes (a replacement, a lead, a suffix or a tail) to one shared
 * TokenEdits. No pass sees the text another produced. toPostgres chains the passes and renders the
 * text once. Alongside the text, it reports the statement's verb, its bind names in $n order, the
 * identity the statement returns, and whether it can be kept prepared, only reads, or changes the
 * schema.
 */
#include "db/postgres/PostgresDialect.h"

#include "db/dialect/TokenScan.h"

#include <algorithm>

namespace kalmor::db::postgres {

namespace {

using dialect::nextSolid;
using dialect::npos;
using dialect::previousSolid;

// The row identity: the row's physical place and the transaction that wrote it, which the
// connection joins into one text.
const QString kIdentityValue = QStringLiteral("ctid, xmin");

// By token index: the index of the "(" a ")" closes; npos for every other token.
std::vector<std::size_t> openingParentheses(const std::vector<SqlToken>& tokens)
{
    // An unmatched ")" keeps npos, and a "(" that is never closed is simply left on the stack, so
    // callers check for npos before indexing with the result.
    std::vector<std::size_t> opening(tokens.size(), npos);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].isOp("(")) {
            open.push_back(i);
        } else if (tokens[i].isOp(")") && !open.empty()) {
            opening[i] = open.back();
            open.pop_back();
        }
    }
    return opening;
}

} // namespace

// Appends ESCAPE '' after each LIKE pattern that has no ESCAPE of its own, so PostgreSQL does not
// take a backslash in the pattern as an escape, just as Oracle has no escape by default. For
// example, a LIKE :p AND b = 1 becomes a LIKE :p ESCAPE '' AND b = 1.
TokenEdits likeEscapes(const std::vector<SqlToken>& tokens, TokenEdits edits)
{
    // The pattern operand ends before the first token at its own parenthesis level that
    // binds looser than LIKE: a comparison, a comma, a closing parenthesis, a keyword of
    // another clause or condition, or the end.
    static const char* const looser[] = {"AND", "OR", "NOT", "IS", "ISNULL", "NOTNULL", "BETWEEN", "IN", "LIKE",
        "ILIKE", "SIMILAR", "ESCAPE", "THEN", "WHEN", "ELSE", "END", "FROM", "WHERE", "GROUP", "HAVING", "ORDER",
        "UNION", "INTERSECT", "EXCEPT", "MINUS", "LIMIT", "OFFSET", "FETCH", "FOR", "RETURNING", "INTO", "ON",
        "USING", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "NATURAL", "ASC", "DESC", "NULLS", "WINDOW",
        "CONNECT", "START", "AS"};
    static const char* const comparisons[] = {"=", "<>", "!=", "^=", "<", ">", "<=", ">=", ",", ";", ")"};
    // There is one slot more than there are tokens: the last slot marks an insertion after the
    // final token, which goes to the edits' tail instead.
    std::vector<bool> before(tokens.size() + 1, false);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].isWord("LIKE"))
            continue;
        int depth = 0;
        std::size_t k = i + 1;
        // While lastSolid is still at LIKE, the operand is empty. This lets a keyword open the
        // operand, and at the end it means there is nothing to escape.
        std::size_t lastSolid = i;
        for (; k < tokens.size(); ++k) {
            const SqlToken& t = tokens[k];
            if (t.isBlank())
                continue;
            if (depth == 0) {
                // A ")" at depth zero closes a parenthesis opened before LIKE, so it ends the
                // operand here, before depth could go negative.
                if (t.kind == SqlToken::Kind::Operator
                    && std::any_of(std::begin(comparisons), std::end(comparisons), [&](const char* op) { return t.isOp(op); }))
                    break;
                // A keyword right after LIKE is the start of its operand (ANY, a function).
                if (lastSolid != i && t.kind == SqlToken::Kind::Word
                    && std::any_of(std::begin(looser), std::end(looser), [&](const char* word) { return t.isWord(word); }))
                    break;
            }
            if (t.isOp("("))
                ++depth;
            else if (t.isOp(")"))
                --depth;
            lastSolid = k;
        }
        const bool named = k < tokens.size() && tokens[k].isWord("ESCAPE");
        // The escape goes right after the operand's last solid token, before any blank that
        // follows it, so the original spacing is kept.
        if (!named && lastSolid != i)
            before[lastSolid + 1] = true;
    }
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (before[i])
            edits.at[i].lead += QStringLiteral(" ESCAPE ''");
    if (before[tokens.size()])
        edits.tail += QStringLiteral(" ESCAPE ''");
    return edits;
}

// Gives each distinct bind name, compared without its colon and in upper case, one number by first
// appearance. So :a, :B, :A becomes $1, $2, $1 with names A and B, and firstUses keeps where A and
// B first appear in the layer's text.
NumberedBinds numberBinds(const std::vector<SqlToken>& tokens, TokenEdits edits)
{
    NumberedBinds out;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != SqlToken::Kind::Bind)
            continue;
        const QString name = tokens[i].text.mid(1).toString().toUpper();
        qsizetype index = out.names.indexOf(name);
        if (index < 0) {
            out.names << name;
            out.firstUses.push_back(tokens[i].start);
            index = out.names.size() - 1;
        }
        edits.at[i].replacement = QLatin1Char('$') + QString::number(index + 1);
    }
    out.edits = std::move(edits);
    return out;
}

// Only an unqualified call is renamed. In schema.UPPER( the preceding "." keeps the name, and a
// column named UPPER is left alone because no "(" follows it.
TokenEdits foldingCaseFunctions(const std::vector<SqlToken>& tokens, TokenEdits edits)
{
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].isWord("UPPER") && !tokens[i].isWord("LOWER"))
            continue;
        const std::size_t next = nextSolid(tokens, i + 1, tokens.size());
        if (next >= tokens.size() || !tokens[next].isOp("("))
            continue;
        const std::size_t before = previousSolid(tokens, i, 0);
        if (before == npos || !tokens[before].isOp("."))
            edits.at[i].replacement = QStringLiteral("ORA_") + tokens[i].text.toString().toUpper();
    }
    return edits;
}

// Turns ORA_CONCAT(a, b) into NULLIF(CONCAT(a, b), ''), so an empty result comes out as NULL.
TokenEdits concatFunction(const std::vector<SqlToken>& tokens, TokenEdits edits)
{
    const std::vector<std::size_t> opening = openingParentheses(tokens);
    std::vector<bool> call(tokens.size(), false);   // by "(": it opens ORA_CONCAT's arguments
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        // A closing parenthesis is always reached after its opening one, so call[] is already set
        // here, and nested ORA_CONCAT calls each get their own closing text.
        if (tokens[i].isOp(")") && opening[i] != npos && call[opening[i]]) {
            edits.at[i].replacement = QStringLiteral("), '')");
            continue;
        }
        if (!tokens[i].isWord("ORA_CONCAT"))
            continue;
        const std::size_t next = nextSolid(tokens, i + 1, tokens.size());
        if (next < tokens.size() && tokens[next].isOp("(")) {
            // The replacement spans the name through its "(" (last = next), and moving i to the
            // "(" keeps that token from being visited again.
            edits.at[i].replacement = QStringLiteral("NULLIF(CONCAT(");
            edits.at[i].last = next;
            call[next] = true;
            i = next;
        }
    }
    return edits;
}

// Adds an alias to each subquery opened right after FROM or JOIN that has none, since PostgreSQL
// may demand one there. FROM (SELECT 1 FROM DUAL) WHERE x becomes FROM (SELECT 1 FROM DUAL)
// ORA_DERIVED_1 WHERE x, and the numbers start at 1 in each statement.
TokenEdits derivedTableAliases(const std::vector<SqlToken>& tokens, TokenEdits edits)
{
    static const char* const following[] = {"WHERE", "GROUP", "ORDER", "UNION", "JOIN", "ON", "LIMIT",
        "HAVING", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "MINUS", "INTERSECT", "EXCEPT", "FETCH",
        "OFFSET", "FOR", "WINDOW", "NATURAL", "CONNECT", "START", "USING"};
    const std::size_t n = tokens.size();
    const std::vector<std::size_t> opening = openingParentheses(tokens);
    int derived = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t open = opening[i];
        if (open == npos)
            continue;
        const std::size_t before = previousSolid(tokens, open, 0);
        const std::size_t inside = nextSolid(tokens, open + 1, n);
        const bool subquery = before != npos && (tokens[before].isWord("FROM") || tokens[before].isWord("JOIN"))
            && inside < n && (tokens[inside].isWord("SELECT") || tokens[inside].isWord("WITH"));
        if (!subquery)
            continue;
        const std::size_t next = nextSolid(tokens, i + 1, n);
        // A word after ")" is taken as the alias (AS included) unless it starts the next clause.
        // When next is past the end, named is already false, so the loop never reads tokens[next].
        bool named = next < n && (tokens[next].kind == SqlToken::Kind::Word || tokens[next].kind == SqlToken::Kind::QuotedName);
        for (const char* word : following)
            named = named && !tokens[next].isWord(word);
        if (!named)
            edits.at[i].suffix += QStringLiteral(" ORA_DERIVED_%1").arg(++derived);
    }
    return edits;
}

// A statement that opens with anything but a word, such as "(", gets an empty verb. toPostgres
// then treats it as neither preparable nor changing the schema.
QString firstWord(const std::vector<SqlToken>& tokens)
{
    for (const SqlToken& token : tokens)
        if (!token.isBlank())
            return token.kind == SqlToken::Kind::Word ? token.text.toString().toUpper() : QString();
    return QString();
}

// A statement counts as only reading when it starts with SELECT, has no FOR or INTO anywhere, and
// every name followed by "(" is on the list. Any other call, including a quoted name before "(",
// makes it false.
bool onlyReads(const std::vector<SqlToken>& tokens)
{
    static const char* const harmless[] = {"ORA_NEXTVAL", "ORA_CURRVAL", "NEXTVAL", "CURRVAL", "CAST", "COALESCE",
        "NULLIF", "COUNT", "MIN", "MAX", "SUM", "AVG", "UPPER", "LOWER", "ORA_UPPER", "ORA_LOWER", "SPLIT_PART",
        // keywords before a parenthesis (whose contents are read as well)
        "SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "IN", "EXISTS", "ON", "AS"};
    if (firstWord(tokens) != QLatin1String("SELECT"))
        return false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const SqlToken& t = tokens[i];
        // FOR UPDATE / FOR SHARE lock rows; SELECT ... INTO makes a table.
        if (t.isWord("FOR") || t.isWord("INTO"))
            return false;
        if (t.kind != SqlToken::Kind::Word && t.kind != SqlToken::Kind::QuotedName)
            continue;
        const std::size_t next = nextSolid(tokens, i + 1, tokens.size());
        if (next < tokens.size() && tokens[next].isOp("(")
            && std::none_of(std::begin(harmless), std::end(harmless), [&](const char* word) { return t.isWord(word); }))
            return false;
    }
    return true;
}

// Adds RETURNING ctid, xmin when the statement has none. This happens for an INSERT with VALUES or
// DEFAULT and no SELECT anywhere, or for an UPDATE whose text ends with identityCondition. The
// word checks cover every token, so a SELECT inside the values also rules the INSERT out.
IdentityReturn returningIdentity(const std::vector<SqlToken>& tokens, const QString& sql,
                                 const QString& identityCondition, TokenEdits edits)
{
    const auto has = [&](const char* word) {
        return std::any_of(tokens.begin(), tokens.end(), [&](const SqlToken& t) { return t.isWord(word); });
    };
    IdentityReturn out;
    const QString verb = firstWord(tokens);
    if (!has("RETURNING")) {
        if (verb == QLatin1String("INSERT") && (has("VALUES") || has("DEFAULT")) && !has("SELECT"))
            out.returned = ReturnedIdentity::Inserted;
        else if (verb == QLatin1String("UPDATE") && sql.endsWith(identityCondition))
            out.returned = ReturnedIdentity::Updated;
    }
    if (out.returned != ReturnedIdentity::None)
        edits.tail += QStringLiteral(" RETURNING ") + kIdentityValue;
    out.edits = std::move(edits);
    return out;
}

PostgresStatement toPostgres(const QString& sql, bool foldingFunctions, const QString& identityCondition)
{
    // Each pass below adds to the edits the previous one returned, all of them reading these same
    // tokens.
    const std::vector<SqlToken> tokens = tokenizeSql(sql);
    TokenEdits edits = likeEscapes(tokens, TokenEdits(tokens.size()));
    NumberedBinds binds = numberBinds(tokens, std::move(edits));
    edits = std::move(binds.edits);
    if (foldingFunctions)
        edits = foldingCaseFunctions(tokens, std::move(edits));
    edits = concatFunction(tokens, std::move(edits));
    edits = derivedTableAliases(tokens, std::move(edits));
    // This looks at the layer's own text, so identityCondition must match the end of sql as
    // written, not as rewritten.
    IdentityReturn identity = returningIdentity(tokens, sql, identityCondition, std::move(edits));
    dialect::RenderedText rendered = dialect::renderEdits(tokens, 0, tokens.size(), identity.edits);

    PostgresStatement out;
    out.text = std::move(rendered.text);
    out.verb = firstWord(tokens);
    out.binds = binds.names;
    out.bindUses = binds.firstUses;
    out.starts = std::move(rendered.starts);
    out.returned = identity.returned;
    out.onlyReads = onlyReads(tokens);
    static const QStringList kept{QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                  QStringLiteral("DELETE"), QStringLiteral("WITH")};
    static const QStringList schema{QStringLiteral("CREATE"), QStringLiteral("ALTER"), QStringLiteral("DROP"),
                                    QStringLiteral("TRUNCATE"), QStringLiteral("RENAME"), QStringLiteral("COMMENT")};
    // Only these verbs are marked preparable. A DDL verb sets changesSchema, after which the
    // connection stops keeping its prepared statements.
    out.preparable = kept.contains(out.verb);
    out.changesSchema = schema.contains(out.verb);
    return out;
}

} // namespace kalmor::db::postgres
