#include "db/Translator.h"

#include <algorithm>
#include <set>

namespace kalmor::db {

// The closed set of Oracle constructs the layer provides. Rewrites of the statement text
// are done by translateRange/translateBlock/translateAlterSession below; the rest are
// objects and functions every engine connection provides under the Oracle name.
const std::vector<DialectConstruct>& dialectConstructs()
{
    static const std::vector<DialectConstruct> constructs = {
        {":NAME", "rewritten: bind marker in upper case, bound by name from the parameters"},
        {"''", "rewritten: the empty text is NULL"},
        {"a || b || c", "rewritten: ORA_CONCAT(a, b, c): NULL counts as the empty text, an empty result is NULL"},
        {"dual", "engine view DUAL with one row (DUMMY = 'X')"},
        {"sys.dual", "rewritten: DUAL"},
        {"SEQ.nextval / SEQ.currval", "rewritten: ORA_NEXTVAL('SEQ') / ORA_CURRVAL('SEQ')"},
        {"userenv('sessionid')", "rewritten: ORA_USERENV('sessionid')"},
        {"PACKAGE.PROC(...)", "rewritten: PACKAGE_PROC(...)"},
        {"function without parentheses (SYSDATE, tvk_seguranca_desativada)", "rewritten: NAME()"},
        {"rownum = N, rownum <= N, rownum < N", "rewritten: condition removed, LIMIT added"},
        {"rpad, lpad, decode, nvl, to_char, to_date, to_number, trunc, instr", "engine functions under the Oracle name"},
        {"upper, lower", "engine functions folding accented letters"},
        {"USER_TAB_COLUMNS", "engine view under the Oracle name"},
        {"v$version", "engine view under the Oracle name"},
        {"v$nls_parameters", "engine table under the Oracle name, kept by the layer"},
        {"ALTER SESSION SET ...", "kept by the layer: NLS settings, SQL_TRACE, GLOBAL_NAMES, OPTIMIZER_GOAL"},
        {"ALTER SESSION ENABLE/DISABLE COMMIT IN PROCEDURE, ADVISE, CLOSE DATABASE LINK", "kept or answered by the layer"},
        {"SET TRANSACTION READ ONLY / READ WRITE / USE ROLLBACK SEGMENT", "kept by the layer for the transaction"},
        {"BEGIN ... END; / DECLARE ... BEGIN ... END;", "run statement by statement; calls as SELECT PROC(...)"},
    };
    return constructs;
}

// ---------------------------------------------------------------- PositionMap

void PositionMap::addVerbatim(int engineStart, int originalStart, int length)
{
    if (length > 0)
        m_segments.push_back({engineStart, originalStart, length, true});
}

void PositionMap::addSynthetic(int engineStart, int length, int originalPosition)
{
    if (length > 0)
        m_segments.push_back({engineStart, originalPosition, length, false});
}

int PositionMap::toOriginal(int enginePosition) const
{
    const Segment* best = nullptr;
    for (const Segment& segment : m_segments)
        if (segment.engineStart <= enginePosition)
            best = &segment;
    if (!best)
        return m_segments.empty() ? 0 : m_segments.front().originalStart;
    if (!best->verbatim)
        return best->originalStart;
    return best->originalStart + std::min(enginePosition - best->engineStart, best->length);
}

void PositionMap::prepend(int length, int originalPosition)
{
    for (Segment& segment : m_segments)
        segment.engineStart += length;
    m_segments.insert(m_segments.begin(), {0, originalPosition, length, false});
}

// ---------------------------------------------------------------- helpers

namespace {

using Kind = SqlToken::Kind;

// Builds engine text and its position map.
struct Builder {
    QString out;
    PositionMap map;
    void verbatim(const SqlToken& token)
    {
        map.addVerbatim(int(out.size()), token.start, token.length);
        out += token.text;
    }
    void synthetic(const QString& text, int originalPosition)
    {
        map.addSynthetic(int(out.size()), int(text.size()), originalPosition);
        out += text;
    }
};

// Index of the next token at or after i (within end) that is not blank; end when none.
std::size_t nextSolid(const std::vector<SqlToken>& tokens, std::size_t i, std::size_t end)
{
    while (i < end && tokens[i].isBlank())
        ++i;
    return i;
}

std::size_t previousSolid(const std::vector<SqlToken>& tokens, std::size_t i, std::size_t begin)
{
    while (i > begin) {
        --i;
        if (!tokens[i].isBlank())
            return i;
    }
    return std::size_t(-1);
}

const std::set<QString>& reservedWords()
{
    static const std::set<QString> words = {
        QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("WHERE"), QStringLiteral("AND"),
        QStringLiteral("OR"), QStringLiteral("NOT"), QStringLiteral("NULL"), QStringLiteral("ORDER"),
        QStringLiteral("BY"), QStringLiteral("GROUP"), QStringLiteral("HAVING"), QStringLiteral("AS"),
        QStringLiteral("IN"), QStringLiteral("IS"), QStringLiteral("LIKE"), QStringLiteral("BETWEEN"),
        QStringLiteral("UNION"), QStringLiteral("ALL"), QStringLiteral("DISTINCT"), QStringLiteral("INSERT"),
        QStringLiteral("INTO"), QStringLiteral("VALUES"), QStringLiteral("UPDATE"), QStringLiteral("SET"),
        QStringLiteral("DELETE"), QStringLiteral("CASE"), QStringLiteral("WHEN"), QStringLiteral("THEN"),
        QStringLiteral("ELSE"), QStringLiteral("END"), QStringLiteral("ON"), QStringLiteral("JOIN"),
        QStringLiteral("EXISTS"), QStringLiteral("ASC"), QStringLiteral("DESC"), QStringLiteral("FOR"),
        QStringLiteral("MINUS"), QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"), QStringLiteral("WITH"),
        QStringLiteral("LIMIT"), QStringLiteral("CREATE"), QStringLiteral("TABLE"), QStringLiteral("INDEX"),
        QStringLiteral("VIEW"), QStringLiteral("TRIGGER"), QStringLiteral("DROP"), QStringLiteral("ALTER"),
    };
    return words;
}

bool isReserved(QStringView word) { return reservedWords().count(word.toString().toUpper()) > 0; }

// Token index of the matching bracket word/operator, walking from i (which holds `open`)
// in the direction step; end/begin bound the walk. npos when unmatched.
std::size_t matching(const std::vector<SqlToken>& tokens, std::size_t i, std::size_t begin, std::size_t end,
                     const char* open, const char* close, int step)
{
    auto is = [&](const SqlToken& t, const char* what) { return t.kind == Kind::Word ? t.isWord(what) : t.isOp(what); };
    int level = 0;
    for (std::size_t k = i; k >= begin && k < end; k += step) {
        if (is(tokens[k], open))
            ++level;
        else if (is(tokens[k], close) && --level == 0)
            return k;
        if (step < 0 && k == begin)
            break;
    }
    return std::size_t(-1);
}

bool isPrimaryToken(const SqlToken& t)
{
    return t.kind == Kind::Word || t.kind == Kind::QuotedName || t.kind == Kind::Number || t.kind == Kind::String
        || t.kind == Kind::Bind;
}

// First token of the operand left of the operator at op (the engine's || binds tighter
// than any other binary operator, so an operand is a primary: a literal, a bind, a
// possibly dotted name, a call, a parenthesis or CASE ... END, with an optional sign).
// npos when there is none.
std::size_t leftOperand(const std::vector<SqlToken>& tokens, std::size_t op, std::size_t begin)
{
    constexpr std::size_t npos = std::size_t(-1);
    std::size_t k = previousSolid(tokens, op, begin);
    if (k == npos)
        return npos;
    if (tokens[k].isOp(")")) {
        k = matching(tokens, k, begin, op, ")", "(", -1);
        if (k == npos)
            return npos;
        const std::size_t name = previousSolid(tokens, k, begin);
        if (name != npos && tokens[name].kind == Kind::Word && !isReserved(tokens[name].text))
            k = name;
    } else if (tokens[k].isWord("END")) {
        k = matching(tokens, k, begin, op, "END", "CASE", -1);
        if (k == npos)
            return npos;
    } else if (!isPrimaryToken(tokens[k]) || (tokens[k].kind == Kind::Word && isReserved(tokens[k].text)
                                              && !tokens[k].isWord("NULL"))) {
        return npos;
    }
    // Qualifiers: OWNER.TABLE.COLUMN, PACKAGE.FUNCTION(...)
    for (;;) {
        const std::size_t dot = previousSolid(tokens, k, begin);
        if (dot == npos || !tokens[dot].isOp("."))
            break;
        const std::size_t qualifier = previousSolid(tokens, dot, begin);
        if (qualifier == npos || (tokens[qualifier].kind != Kind::Word && tokens[qualifier].kind != Kind::QuotedName))
            break;
        k = qualifier;
    }
    const std::size_t sign = previousSolid(tokens, k, begin);
    if (sign != npos && (tokens[sign].isOp("-") || tokens[sign].isOp("+"))) {
        const std::size_t before = previousSolid(tokens, sign, begin);
        if (before == npos || (tokens[before].kind == Kind::Operator && !tokens[before].isOp(")"))
            || (tokens[before].kind == Kind::Word && isReserved(tokens[before].text)))
            k = sign;
    }
    return k;
}

// Last token of the operand right of the operator at op; npos when there is none.
std::size_t rightOperand(const std::vector<SqlToken>& tokens, std::size_t op, std::size_t end)
{
    constexpr std::size_t npos = std::size_t(-1);
    std::size_t k = nextSolid(tokens, op + 1, end);
    if (k < end && (tokens[k].isOp("-") || tokens[k].isOp("+")))
        k = nextSolid(tokens, k + 1, end);
    if (k >= end)
        return npos;
    if (tokens[k].isOp("("))
        return matching(tokens, k, op, end, "(", ")", 1);
    if (tokens[k].isWord("CASE"))
        return matching(tokens, k, op, end, "CASE", "END", 1);
    if (tokens[k].kind == Kind::Word || tokens[k].kind == Kind::QuotedName) {
        if (tokens[k].kind == Kind::Word && isReserved(tokens[k].text) && !tokens[k].isWord("NULL"))
            return npos;
        for (;;) {
            const std::size_t dot = nextSolid(tokens, k + 1, end);
            if (dot >= end || !tokens[dot].isOp("."))
                break;
            const std::size_t member = nextSolid(tokens, dot + 1, end);
            if (member >= end || (tokens[member].kind != Kind::Word && tokens[member].kind != Kind::QuotedName))
                break;
            k = member;
        }
        const std::size_t paren = nextSolid(tokens, k + 1, end);
        if (paren < end && tokens[paren].isOp("("))
            return matching(tokens, paren, op, end, "(", ")", 1);
        return k;
    }
    return isPrimaryToken(tokens[k]) ? k : npos;
}

// Concatenation chains a || b || c of the range: how many "ORA_CONCAT(" open before each
// token, how many ")" close after it, and which "||" become ",".
struct ConcatChains {
    std::vector<int> openBefore, closeAfter;
    std::vector<bool> separator;
};

ConcatChains concatChains(const std::vector<SqlToken>& tokens, std::size_t begin, std::size_t end)
{
    constexpr std::size_t npos = std::size_t(-1);
    ConcatChains chains{std::vector<int>(tokens.size(), 0), std::vector<int>(tokens.size(), 0),
                        std::vector<bool>(tokens.size(), false)};
    struct Chain { std::size_t first, last; };
    std::vector<Chain> found;
    for (std::size_t i = begin; i < end; ++i) {
        if (!tokens[i].isOp("||"))
            continue;
        const std::size_t left = leftOperand(tokens, i, begin);
        const std::size_t right = rightOperand(tokens, i, end);
        if (left == npos || right == npos)
            continue;   // left to the engine as written
        chains.separator[i] = true;
        const std::size_t leftEnd = previousSolid(tokens, i, begin);
        auto chain = std::find_if(found.begin(), found.end(), [&](const Chain& c) { return c.last == leftEnd; });
        if (chain != found.end())
            chain->last = right;
        else
            found.push_back({left, right});
    }
    for (const Chain& chain : found) {
        ++chains.openBefore[chain.first];
        ++chains.closeAfter[chain.last];
    }
    return chains;
}

EngineStatement::Verb verbOf(const std::vector<SqlToken>& tokens, std::size_t begin, std::size_t end)
{
    const std::size_t first = nextSolid(tokens, begin, end);
    if (first >= end || tokens[first].kind != Kind::Word)
        return EngineStatement::Verb::Other;
    const SqlToken& t = tokens[first];
    if (t.isWord("SELECT") || t.isWord("WITH"))
        return EngineStatement::Verb::Select;
    if (t.isWord("INSERT"))
        return EngineStatement::Verb::Insert;
    if (t.isWord("UPDATE"))
        return EngineStatement::Verb::Update;
    if (t.isWord("DELETE"))
        return EngineStatement::Verb::Delete;
    return EngineStatement::Verb::Other;
}

void lineAndColumn(const QString& text, int position, int& line, int& column)
{
    line = 1 + int(text.left(position).count(QLatin1Char('\n')));
    const int lastBreak = int(text.lastIndexOf(QLatin1Char('\n'), position - 1));
    column = position - lastBreak;   // 1-based
}

} // namespace

// ---------------------------------------------------------------- Translator

Translator::Translator(ParameterlessFunction parameterless)
    : m_parameterless(std::move(parameterless))
{
}

Translation Translator::translate(const QString& sql) const
{
    // The engines take statements as zero-terminated texts: one holding a zero character
    // would run cut short there. Oracle refuses the character; so does the layer.
    if (const qsizetype zero = sql.indexOf(QChar(u'\0')); zero >= 0) {
        Translation refused;
        refused.error = ServerError::oracle(911, QStringLiteral("invalid character"), int(zero));
        return refused;
    }
    const std::vector<SqlToken> tokens = tokenizeSql(sql);
    const std::size_t first = nextSolid(tokens, 0, tokens.size());
    if (first < tokens.size() && (tokens[first].isWord("BEGIN") || tokens[first].isWord("DECLARE")))
        return translateBlock(sql, tokens);
    if (first < tokens.size() && tokens[first].isWord("ALTER")) {
        const std::size_t second = nextSolid(tokens, first + 1, tokens.size());
        if (second < tokens.size() && tokens[second].isWord("SESSION"))
            return translateAlterSession(sql, tokens);
    }
    Translation translation;
    // A trailing ";" is not part of an Oracle statement; drop it.
    std::size_t end = tokens.size();
    std::size_t last = previousSolid(tokens, end, 0);
    if (last != std::size_t(-1) && tokens[last].isOp(";"))
        end = last;
    if (first < end && tokens[first].isWord("SET")) {
        const std::size_t second = nextSolid(tokens, first + 1, end);
        if (second < end && tokens[second].isWord("TRANSACTION")) {
            EngineStatement statement;
            const std::size_t wrong = translateSetTransaction(tokens, first, end, statement);
            if (wrong != std::size_t(-1))
                translation.error = ServerError::oracle(
                    922, QStringLiteral("missing or invalid option"), wrong < end ? tokens[wrong].start : int(sql.size()));
            translation.statements.push_back(statement);
            return translation;
        }
    }
    translation.statements.push_back(translateRange(sql, tokens, 0, end));
    return translation;
}

EngineStatement Translator::translateRange(const QString& text, const std::vector<SqlToken>& tokens,
                                           std::size_t begin, std::size_t end, bool asExpression) const
{
    EngineStatement statement;
    statement.verb = verbOf(tokens, begin, end);
    const std::size_t firstSolid = nextSolid(tokens, begin, end);
    statement.originalStart = firstSolid < end ? tokens[firstSolid].start
                                               : (begin < tokens.size() ? tokens[begin].start : int(text.size()));
    lineAndColumn(text, statement.originalStart, statement.line, statement.column);

    std::vector<bool> skip(tokens.size(), false);

    // rownum = N / <= N / < N: the condition is removed and the engine limits the rows
    // of the query it belongs to (LIMIT before the parenthesis closing a subquery).
    int limit = -1;
    std::size_t limitBefore = end;
    {
        int depth = 0;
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
            if (number >= end || tokens[number].kind != Kind::Number)
                continue;
            const int n = tokens[number].text.toInt();
            if (tokens[op].isOp("="))
                limit = n == 1 ? 1 : 0;
            else if (tokens[op].isOp("<="))
                limit = std::max(n, 0);
            else if (tokens[op].isOp("<"))
                limit = std::max(n - 1, 0);
            else
                continue;
            for (std::size_t k = i; k <= number; ++k)
                skip[k] = true;
            // Remove the AND joining the condition to its neighbour, or the WHERE itself.
            const std::size_t before = previousSolid(tokens, i, begin);
            const std::size_t after = nextSolid(tokens, number + 1, end);
            if (before != std::size_t(-1) && tokens[before].isWord("AND")) {
                skip[before] = true;
            } else if (after < end && tokens[after].isWord("AND")) {
                skip[after] = true;
            } else if (before != std::size_t(-1) && tokens[before].isWord("WHERE")) {
                skip[before] = true;
            }
            int level = depth;
            for (std::size_t k = number + 1; k < end && depth > 0; ++k) {
                if (tokens[k].isOp("("))
                    ++level;
                else if (tokens[k].isOp(")") && --level < depth) {
                    limitBefore = k;
                    break;
                }
            }
            break;
        }
    }

    const ConcatChains concat = concatChains(tokens, begin, end);

    Builder b;
    std::set<QString> binds;
    int depth = 0;
    bool sawFrom = false;
    bool complex = false;
    for (std::size_t i = begin; i < end; ++i) {
        const std::size_t first = i;
        // The body may consume several tokens (i moves on) and "continue"s; the closing
        // parentheses of concatenations ending in the consumed tokens follow it.
        do {
        if (i == limitBefore && limit >= 0)
            b.synthetic(QStringLiteral(" LIMIT %1 ").arg(limit), tokens[i].start);
        if (skip[i])
            continue;
        const SqlToken& t = tokens[i];
        for (int k = 0; k < concat.openBefore[i]; ++k)
            b.synthetic(QStringLiteral("ORA_CONCAT("), t.start);
        if (concat.separator[i]) {
            b.synthetic(QStringLiteral(", "), t.start);
            continue;
        }
        if (t.isOp("("))
            ++depth;
        else if (t.isOp(")"))
            --depth;

        if (t.kind == Kind::Bind) {
            const QString name = t.text.mid(1).toString().toUpper();
            b.synthetic(QLatin1Char(':') + name, t.start);
            if (!binds.count(name)) {
                binds.insert(name);
                statement.binds << name;
            }
            continue;
        }
        if (t.kind == Kind::String && t.length == 2) {
            b.synthetic(QStringLiteral("NULL"), t.start);
            continue;
        }
        if (t.kind == Kind::Word) {
            const std::size_t dot = nextSolid(tokens, i + 1, end);
            const bool dotted = dot < end && tokens[dot].isOp(".");
            const std::size_t member = dotted ? nextSolid(tokens, dot + 1, end) : end;
            const std::size_t prev = previousSolid(tokens, i, begin);
            const bool afterDot = prev != std::size_t(-1) && tokens[prev].isOp(".");
            if (!afterDot && dotted && member < end && tokens[member].kind == Kind::Word) {
                const SqlToken& m = tokens[member];
                if (t.isWord("SYS") && m.isWord("DUAL")) {
                    b.synthetic(QStringLiteral("DUAL"), t.start);
                    i = member;
                    continue;
                }
                if (m.isWord("NEXTVAL") || m.isWord("CURRVAL")) {
                    b.synthetic(QStringLiteral("ORA_%1('%2')")
                                    .arg(m.text.toString().toUpper(), t.text.toString().toUpper()),
                                t.start);
                    statement.usesSequence = statement.usesSequence || m.isWord("NEXTVAL");
                    // Oracle names an unaliased SEQ.NEXTVAL column "NEXTVAL" (the last part
                    // of a dotted name), which callers read by that name.
                    // Only where the call is the whole select-list item.
                    const std::size_t after = nextSolid(tokens, member + 1, end);
                    const bool itemStart = prev != std::size_t(-1)
                        && (tokens[prev].isWord("SELECT") || tokens[prev].isOp(","))
                        && !concat.separator[prev];
                    if (statement.verb == EngineStatement::Verb::Select && depth == 0 && !sawFrom
                        && itemStart && concat.openBefore[i] == 0 && concat.closeAfter[member] == 0
                        && (after >= end || tokens[after].isOp(",") || tokens[after].isWord("FROM")))
                        b.synthetic(QStringLiteral(" AS %1").arg(m.text.toString().toUpper()),
                                    m.start + m.length);
                    i = member;
                    continue;
                }
                const std::size_t paren = nextSolid(tokens, member + 1, end);
                if (paren < end && tokens[paren].isOp("(")) {
                    b.synthetic(t.text.toString() + QLatin1Char('_') + m.text.toString(), t.start);
                    i = member;
                    continue;
                }
            }
            const std::size_t next = dot;   // next solid token
            const bool call = next < end && tokens[next].isOp("(");
            if (!afterDot && call && t.isWord("USERENV")) {
                b.synthetic(QStringLiteral("ORA_USERENV"), t.start);
                continue;
            }
            if (!afterDot && !dotted && !call && !isReserved(t.text)
                && !(prev != std::size_t(-1) && tokens[prev].isWord("AS"))
                && (statement.verb != EngineStatement::Verb::Other || asExpression)
                && m_parameterless && m_parameterless(t.text.toString().toUpper())) {
                b.verbatim(t);
                b.synthetic(QStringLiteral("()"), t.start + t.length);
                continue;
            }
            if (depth == 0 && statement.verb == EngineStatement::Verb::Select) {
                if (t.isWord("FROM") && !sawFrom) {
                    sawFrom = true;
                    statement.fromOffset = int(b.out.size());
                    const std::size_t table = nextSolid(tokens, i + 1, end);
                    if (table < end && (tokens[table].kind == Kind::Word || tokens[table].kind == Kind::QuotedName)) {
                        statement.singleTable = tokens[table].text.toString();
                        statement.tableQualifier = statement.singleTable;
                        const std::size_t alias = nextSolid(tokens, table + 1, end);
                        if (alias < end && tokens[alias].kind == Kind::Word && !isReserved(tokens[alias].text))
                            statement.tableQualifier = tokens[alias].text.toString();
                        else if (alias < end && tokens[alias].isOp("."))
                            complex = true;   // schema-qualified: left read-only
                    }
                } else if (t.isWord("JOIN") || t.isWord("GROUP") || t.isWord("HAVING") || t.isWord("UNION")
                           || t.isWord("INTERSECT") || t.isWord("MINUS") || t.isWord("EXCEPT")
                           || t.isWord("DISTINCT")) {
                    complex = true;
                }
            }
        }
        if (depth == 0 && sawFrom && t.isOp(","))
            complex = true;
        b.verbatim(t);
        } while (false);
        for (std::size_t k = first; k <= i && k < end; ++k)
            for (int c = 0; c < concat.closeAfter[k]; ++c)
                b.synthetic(QStringLiteral(")"), tokens[k].start + tokens[k].length);
    }
    if (limit >= 0 && limitBefore == end)
        b.synthetic(QStringLiteral(" LIMIT %1").arg(limit), end > begin ? tokens[end - 1].start + tokens[end - 1].length : 0);
    if (complex || !sawFrom || statement.singleTable.compare(QLatin1String("DUAL"), Qt::CaseInsensitive) == 0) {
        statement.singleTable.clear();
        statement.tableQualifier.clear();
        if (!sawFrom)
            statement.fromOffset = -1;
    }
    statement.sql = b.out;
    statement.positions = b.map;
    return statement;
}

Translation Translator::translateBlock(const QString& text, const std::vector<SqlToken>& tokens) const
{
    Translation translation;
    translation.kind = Translation::Kind::Block;
    const std::size_t n = tokens.size();

    auto plsError = [&](int position, const QString& symbol) {
        int line, column;
        lineAndColumn(text, position, line, column);
        ServerError error = ServerError::oracle(
            6550, QStringLiteral("line %1, column %2:").arg(line).arg(column), position);
        error.addLine(QStringLiteral("PLS-00103: Encountered the symbol \"%1\"").arg(symbol));
        translation.error = error;
        return translation;
    };

    // DECLARE section: declarations are accepted and ignored (values of variables are
    // not kept; the program assigns them only to discard them).
    std::size_t i = nextSolid(tokens, 0, n);
    if (tokens[i].isWord("DECLARE")) {
        while (i < n && !tokens[i].isWord("BEGIN"))
            ++i;
        if (i >= n)
            return plsError(int(text.size()), QStringLiteral("end-of-file"));
    }
    const std::size_t bodyBegin = i + 1;
    // The block ends at the last END (optionally followed by ";").
    std::size_t last = previousSolid(tokens, n, 0);
    if (last != std::size_t(-1) && tokens[last].isOp(";"))
        last = previousSolid(tokens, last, 0);
    if (last == std::size_t(-1) || !tokens[last].isWord("END") || last < bodyBegin)
        return plsError(int(text.size()), QStringLiteral("end-of-file"));
    const std::size_t bodyEnd = last;

    std::size_t start = bodyBegin;
    int depth = 0;
    for (std::size_t k = bodyBegin; k <= bodyEnd; ++k) {
        const bool atEnd = k == bodyEnd;
        if (!atEnd) {
            if (tokens[k].isOp("("))
                ++depth;
            else if (tokens[k].isOp(")"))
                --depth;
            if (!(tokens[k].isOp(";") && depth == 0))
                continue;
        }
        const std::size_t first = nextSolid(tokens, start, k);
        const std::size_t pieceEnd = k;
        start = k + 1;
        if (first >= pieceEnd) {
            if (atEnd)
                break;
            continue;   // empty statement
        }
        if (atEnd)
            return plsError(tokens[bodyEnd].start, QStringLiteral("END"));   // statement without ";"

        const SqlToken& head = tokens[first];
        EngineStatement statement;
        if (head.isWord("SET") && nextSolid(tokens, first + 1, pieceEnd) < pieceEnd
            && tokens[nextSolid(tokens, first + 1, pieceEnd)].isWord("TRANSACTION")) {
            const std::size_t wrong = translateSetTransaction(tokens, first, pieceEnd, statement);
            if (wrong != std::size_t(-1))
                return plsError(wrong < pieceEnd ? tokens[wrong].start : tokens[pieceEnd].start,
                                wrong < pieceEnd ? tokens[wrong].text.toString() : QStringLiteral(";"));
            lineAndColumn(text, head.start, statement.line, statement.column);
            translation.statements.push_back(statement);
            continue;
        }
        if (head.isWord("COMMIT") || head.isWord("ROLLBACK") || head.isWord("NULL")) {
            statement.action = head.isWord("COMMIT") ? EngineStatement::Action::Commit
                             : head.isWord("ROLLBACK") ? EngineStatement::Action::Rollback
                                                       : EngineStatement::Action::Nothing;
            statement.originalStart = head.start;
            lineAndColumn(text, head.start, statement.line, statement.column);
            translation.statements.push_back(statement);
            continue;
        }
        if (verbOf(tokens, first, pieceEnd) != EngineStatement::Verb::Other) {
            translation.statements.push_back(translateRange(text, tokens, first, pieceEnd));
            continue;
        }
        // x := expression  or  PROC[(args)]  or  PACKAGE.PROC[(args)]
        std::size_t callStart = first;
        const std::size_t second = nextSolid(tokens, first + 1, pieceEnd);
        if (head.kind == Kind::Word && second < pieceEnd && tokens[second].isOp(":="))
            callStart = nextSolid(tokens, second + 1, pieceEnd);
        if (callStart >= pieceEnd)
            return plsError(tokens[pieceEnd - 1].start, QStringLiteral(";"));
        // Name of the called procedure (for the messages of PLS errors).
        QString name;
        std::size_t nameEnd = callStart;
        if (tokens[callStart].kind == Kind::Word) {
            name = tokens[callStart].text.toString();
            nameEnd = callStart + 1;
            const std::size_t dot = nextSolid(tokens, nameEnd, pieceEnd);
            if (dot < pieceEnd && tokens[dot].isOp(".")) {
                const std::size_t member = nextSolid(tokens, dot + 1, pieceEnd);
                if (member < pieceEnd && tokens[member].kind == Kind::Word) {
                    name += QLatin1Char('.') + tokens[member].text.toString();
                    nameEnd = member + 1;
                }
            }
        }
        const std::size_t afterName = nextSolid(tokens, nameEnd, pieceEnd);
        Builder b;
        b.synthetic(QStringLiteral("SELECT "), tokens[callStart].start);
        EngineStatement call;
        if (!name.isEmpty() && (afterName >= pieceEnd || !tokens[afterName].isOp("("))
            && callStart == first) {
            // A procedure called without arguments.
            b.synthetic(QString(name).replace(QLatin1Char('.'), QLatin1Char('_')) + QStringLiteral("()"),
                        tokens[callStart].start);
            call.sql = b.out;
            call.positions = b.map;
        } else {
            // "SELECT <expression>", the expression translated with its own tokens.
            call = translateRange(text, tokens, callStart, pieceEnd, true);
            call.sql.prepend(QStringLiteral("SELECT "));
            call.positions.prepend(7, tokens[callStart].start);
        }
        call.verb = EngineStatement::Verb::Select;
        call.procedureName = name;
        call.originalStart = tokens[callStart].start;
        lineAndColumn(text, call.originalStart, call.line, call.column);
        translation.statements.push_back(call);
    }
    return translation;
}

Translation Translator::translateAlterSession(const QString& text, const std::vector<SqlToken>& tokens) const
{
    Translation translation;
    translation.kind = Translation::Kind::AlterSession;
    const std::size_t n = tokens.size();
    std::size_t i = nextSolid(tokens, 0, n);             // ALTER
    i = nextSolid(tokens, i + 1, n);                     // SESSION
    i = nextSolid(tokens, i + 1, n);
    if (i >= n) {
        translation.error = ServerError::oracle(2248, QStringLiteral("invalid option for ALTER SESSION"), int(text.size()));
        return translation;
    }
    const SqlToken& option = tokens[i];
    const auto invalidOption = [&](std::size_t at) {
        translation.error = ServerError::oracle(922, QStringLiteral("missing or invalid option"),
                                                at < n ? tokens[at].start : int(text.size()));
        return translation;
    };
    // The words that follow, up to the end or a ";".
    std::vector<std::size_t> words;
    for (std::size_t k = nextSolid(tokens, i + 1, n); k < n && !tokens[k].isOp(";"); k = nextSolid(tokens, k + 1, n))
        words.push_back(k);
    const auto wordsAre = [&](std::initializer_list<const char*> expected) {
        if (words.size() != expected.size())
            return false;
        std::size_t k = 0;
        for (const char* word : expected)
            if (!tokens[words[k++]].isWord(word))
                return false;
        return true;
    };
    if (option.isWord("ENABLE") || option.isWord("DISABLE")) {
        const bool enable = option.isWord("ENABLE");
        if (wordsAre({"COMMIT", "IN", "PROCEDURE"})) {
            translation.sessionSettings.emplace_back(QStringLiteral("COMMIT_IN_PROCEDURE"),
                                                     enable ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            return translation;
        }
        // Parallel execution and resumable space allocation have no meaning on the
        // engines: accepted.
        if (wordsAre({"PARALLEL", "DML"}) || wordsAre({"PARALLEL", "DDL"}) || wordsAre({"PARALLEL", "QUERY"})
            || wordsAre({"RESUMABLE"}))
            return translation;
        return invalidOption(words.empty() ? n : words.front());
    }
    if (option.isWord("ADVISE")) {
        if (wordsAre({"COMMIT"}) || wordsAre({"ROLLBACK"}) || wordsAre({"NOTHING"})) {
            translation.sessionSettings.emplace_back(QStringLiteral("ADVISE"),
                                                     tokens[words.front()].text.toString().toUpper());
            return translation;
        }
        return invalidOption(words.empty() ? n : words.front());
    }
    if (option.isWord("CLOSE")) {
        if (words.size() < 3 || !tokens[words[0]].isWord("DATABASE") || !tokens[words[1]].isWord("LINK"))
            return invalidOption(words.empty() ? n : words.front());
        // No database link is ever open on these engines.
        translation.error = ServerError::oracle(2081, QStringLiteral("database link is not open"), option.start);
        return translation;
    }
    if (!option.isWord("SET")) {
        translation.error = ServerError::oracle(2248, QStringLiteral("invalid option for ALTER SESSION"), option.start);
        return translation;
    }
    i = nextSolid(tokens, i + 1, n);
    while (i < n) {
        if (tokens[i].isOp(";")) {
            i = nextSolid(tokens, i + 1, n);
            continue;
        }
        const SqlToken& name = tokens[i];
        const std::size_t eq = nextSolid(tokens, i + 1, n);
        const std::size_t value = eq < n ? nextSolid(tokens, eq + 1, n) : n;
        if (name.kind != Kind::Word || eq >= n || !tokens[eq].isOp("=") || value >= n) {
            translation.error = ServerError::oracle(922, QStringLiteral("missing or invalid option"), name.start);
            return translation;
        }
        // Parameters of Trusted Oracle, which a standard server does not know.
        if (name.isWord("LABEL") || name.isWord("MLS_LABEL_FORMAT")) {
            translation.error = ServerError::oracle(2248, QStringLiteral("invalid option for ALTER SESSION"), name.start);
            return translation;
        }
        QString v = tokens[value].text.toString();
        if (tokens[value].kind == Kind::String)
            v = v.mid(1, v.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        translation.sessionSettings.emplace_back(name.text.toString().toUpper(), v);
        i = nextSolid(tokens, value + 1, n);
    }
    return translation;
}

std::size_t Translator::translateSetTransaction(const std::vector<SqlToken>& tokens, std::size_t first,
                                               std::size_t end, EngineStatement& statement)
{
    constexpr std::size_t npos = std::size_t(-1);
    statement.action = EngineStatement::Action::Nothing;
    statement.originalStart = tokens[first].start;
    std::vector<std::size_t> words;
    for (std::size_t k = nextSolid(tokens, first, end); k < end; k = nextSolid(tokens, k + 1, end))
        words.push_back(k);
    // words[0] is SET, words[1] TRANSACTION.
    const auto word = [&](std::size_t k, const char* expected) {
        return k < words.size() && tokens[words[k]].isWord(expected);
    };
    const auto wrongAt = [&](std::size_t k) { return k < words.size() ? words[k] : end; };
    if (word(2, "READ")) {
        if (!(word(3, "ONLY") || word(3, "WRITE")))
            return wrongAt(3);
        if (words.size() > 4)
            return wrongAt(4);
        statement.action = EngineStatement::Action::SetTransaction;
        statement.transactionOption = word(3, "ONLY") ? QStringLiteral("READ ONLY") : QStringLiteral("READ WRITE");
        return npos;
    }
    if (word(2, "USE")) {
        if (!word(3, "ROLLBACK"))
            return wrongAt(3);
        if (!word(4, "SEGMENT"))
            return wrongAt(4);
        if (words.size() < 6 || (tokens[words[5]].kind != Kind::Word && tokens[words[5]].kind != Kind::QuotedName))
            return wrongAt(5);
        if (words.size() > 6)
            return wrongAt(6);
        statement.action = EngineStatement::Action::SetTransaction;
        statement.transactionOption = QStringLiteral("USE ROLLBACK SEGMENT");
        const SqlToken& name = tokens[words[5]];
        statement.rollbackSegment = name.kind == Kind::QuotedName ? name.text.mid(1, name.length - 2).toString()
                                                                  : name.text.toString().toUpper();
        return npos;
    }
    // ISOLATION LEVEL ... and NAME '...': nothing the engines need to keep.
    if (word(2, "ISOLATION") || word(2, "NAME"))
        return npos;
    return wrongAt(2);
}

} // namespace kalmor::db
