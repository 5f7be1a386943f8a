/*
 * Replaces the passwords in an SQL statement's text with a fixed mask. MaskPasswords builds a
 * Statement, which holds the significant tokens, their parenthesis depths and one mask flag per
 * token. Five passes then only set flags, each for one pattern: comparisons with password-named
 * columns or variables, arguments of two login procedures, INSERT values, account statements and a
 * forbidden-word search. replaceMasked rewrites the flagged tokens in one back-to-front pass, and
 * a regular expression then masks the password part of user/password@service texts in the result.
 */
#include "db/PasswordMask.h"

#include "db/SqlTokenizer.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace kalmor::db {

namespace {

// The statement's tokens without blanks and comments, each with its parenthesis depth
// (an opening parenthesis and its closing one stand at the depth outside them).
struct Statement {
    std::vector<SqlToken> tokens;
    std::vector<int> depth;
    std::vector<bool> masked;   // per token: a literal or name that holds a password

    explicit Statement(const QString& text)
    {
        // Blanks and comments are dropped, so every index the passes use counts only significant
        // tokens; a stray ")" cannot push the depth below zero. Example "f(a, b)": f, ( and ) get
        // depth 0; a, the comma and b get 1.
        int level = 0;
        for (const SqlToken& token : tokenizeSql(text)) {
            if (token.isBlank())
                continue;
            if (token.isOp(")"))
                level = std::max(0, level - 1);
            tokens.push_back(token);
            depth.push_back(level);
            if (token.isOp("("))
                ++level;
        }
        // The passes only set these flags; replaceMasked applies them to the text.
        masked.assign(tokens.size(), false);
    }

    int size() const { return int(tokens.size()); }
    const SqlToken& at(int i) const { return tokens[std::size_t(i)]; }
    // Out-of-range indexes answer false, so passes can probe i - 1 or i + 1 without bounds checks
    // of their own.
    bool isOp(int i, const char* op) const { return i >= 0 && i < size() && at(i).isOp(op); }
    bool isWord(int i, const char* word) const { return i >= 0 && i < size() && at(i).isWord(word); }

    // Tokens that end an expression at its own depth.
    bool separates(int i) const
    {
        static const char* const kWords[] = {"AND", "OR", "WHERE", "SET", "FROM", "VALUES", "SELECT",
                                             "INTO", "THEN", "ELSE", "ELSIF", "WHEN", "END", "ORDER",
                                             "GROUP", "HAVING", "RETURNING", "USING", "ON", "UNION",
                                             "INTERSECT", "MINUS", "EXCEPT", "LIMIT", "BEGIN",
                                             "DECLARE", "LOOP", "IF", "CASE"};
        const SqlToken& token = at(i);
        if (token.isOp(",") || token.isOp(";"))
            return true;
        return std::any_of(std::begin(kWords), std::end(kWords), [&](const char* w) { return token.isWord(w); });
    }

    // [first, last) of the expression that ends right before `op` / starts right after it.
    int expressionStart(int op) const
    {
        // Walks left while tokens stay at op's depth or deeper, stopping at a separator at that
        // depth or at a shallower token such as the enclosing "(". Example "WHERE upper(senha) =
        // 'x'": from "=" it passes ), senha, ( and upper and stops at WHERE, so the expression
        // starts at upper.
        int j = op - 1;
        while (j >= 0 && depth[std::size_t(j)] >= depth[std::size_t(op)]
               && !(depth[std::size_t(j)] == depth[std::size_t(op)] && separates(j)))
            --j;
        return j + 1;
    }
    int expressionEnd(int op) const
    {
        // Mirrors expressionStart, stopping at a separator at op's depth or at a shallower token
        // such as the enclosing ")".
        int j = op + 1;
        while (j < size() && depth[std::size_t(j)] >= depth[std::size_t(op)]
               && !(depth[std::size_t(j)] == depth[std::size_t(op)] && separates(j)))
            ++j;
        return j;
    }

    void maskStrings(int first, int last)
    {
        // Only string literals in the range are flagged; names and numbers there stay visible.
        for (int i = first; i < last; ++i)
            if (at(i).kind == SqlToken::Kind::String)
                masked[std::size_t(i)] = true;
    }

    // A name (not a function: no parenthesis follows) that stands for a password.
    bool isPasswordName(int i) const
    {
        const SqlToken& token = at(i);
        if (token.kind != SqlToken::Kind::Word && token.kind != SqlToken::Kind::QuotedName)
            return false;
        if (isOp(i + 1, "("))
            return false;
        // Quotes are removed and only the part after the last underscore counts: V_SENHA and
        // "p_password" match, SENHA_ANTIGA does not; a name without an underscore is compared
        // whole.
        QString name = token.text.toString().toUpper();
        name.remove(u'"');
        const QString last = name.section(u'_', -1);
        return last == u"SENHA" || last == u"PASSWORD" || last == u"PASSWD" || last == u"PWD";
    }

    bool holdsPasswordName(int first, int last) const
    {
        for (int i = first; i < last; ++i)
            if (isPasswordName(i))
                return true;
        return false;
    }

    // The arguments of the call whose "(" is at open: [first, last) of each.
    std::vector<std::pair<int, int>> arguments(int open) const
    {
        std::vector<std::pair<int, int>> list;
        // Commas split arguments only at the depth just inside the parentheses, so the commas of
        // nested calls stay within one argument.
        const int inside = depth[std::size_t(open)] + 1;
        int start = open + 1;
        int j = start;
        for (; j < size() && depth[std::size_t(j)] >= inside; ++j) {
            if (depth[std::size_t(j)] == inside && at(j).isOp(",")) {
                list.emplace_back(start, j);
                start = j + 1;
            }
        }
        // Empty parentheses give no arguments; a trailing comma still yields a final, empty range.
        if (j > start || !list.empty())
            list.emplace_back(start, j);
        return list;
    }
};

// senha = 'x', upper(senha) = upper('x') || 'y', 'x' = senha, v_senha := 'x', p_senha => 'x'
void maskComparisons(Statement& s)
{
    static const char* const kOps[] = {"=", "<>", "!=", "^=", ":=", "=>"};
    for (int op = 0; op < s.size(); ++op) {
        // LIKE and IN count as comparisons too, so senha IN ('a', 'b') masks both literals.
        const bool isComparison = std::any_of(std::begin(kOps), std::end(kOps), [&](const char* o) { return s.at(op).isOp(o); })
            || s.isWord(op, "LIKE") || s.isWord(op, "IN");
        if (!isComparison)
            continue;
        const int leftStart = s.expressionStart(op);
        const int rightEnd = s.expressionEnd(op);
        // Both sides are checked, so the literal is masked whichever side holds the password name.
        if (s.holdsPasswordName(leftStart, op))
            s.maskStrings(op + 1, rightEnd);
        if (s.holdsPasswordName(op + 1, rightEnd))
            s.maskStrings(leftStart, op);
    }
}

// TVK_CONECTA_USUARIO('user', 'password', ...), TVK_VALIDA_SENHA('user', 'password')
void maskProcedureArguments(Statement& s)
{
    for (int i = 0; i + 1 < s.size(); ++i) {
        if (!(s.isWord(i, "TVK_CONECTA_USUARIO") || s.isWord(i, "TVK_VALIDA_SENHA")) || !s.isOp(i + 1, "("))
            continue;
        const auto args = s.arguments(i + 1);
        bool named = false;
        for (const auto& [first, last] : args) {
            for (int k = first; k < last; ++k) {
                if (!s.isOp(k, "=>"))
                    continue;
                named = true;
                // In named notation (name => value) the argument's first token is its name; only
                // values whose name contains SENHA, PASS or PWD are masked.
                const QString name = s.at(first).text.toString().toUpper();
                if (name.contains(u"SENHA") || name.contains(u"PASS") || name.contains(u"PWD"))
                    s.maskStrings(k + 1, last);
            }
        }
        // With no named argument at all, the second positional argument is taken as the password.
        if (!named && args.size() >= 2)
            s.maskStrings(args[1].first, args[1].second);
    }
}

// INSERT INTO table (col, senha) VALUES ('a', 'x')
void maskInsertValues(Statement& s)
{
    for (int i = 0; i + 2 < s.size(); ++i) {
        if (!s.isWord(i, "INSERT") || !s.isWord(i + 1, "INTO"))
            continue;
        int j = i + 2;
        QString table;
        // Gathers the table name over words, quoted names and dots, stopping at VALUES or at the
        // first other token such as "(".
        while (j < s.size() && (s.at(j).kind == SqlToken::Kind::Word || s.at(j).kind == SqlToken::Kind::QuotedName
                                || s.isOp(j, "."))
               && !s.isWord(j, "VALUES")) {
            // SCHEMA.TABLE names the table by its last part; a word after the name is an alias.
            if (!s.isOp(j, ".") && (table.isEmpty() || s.isOp(j - 1, ".")))
                table = s.at(j).text.toString().toUpper().remove(u'"');
            ++j;
        }
        std::vector<bool> passwordColumn;
        bool columnList = false;
        if (s.isOp(j, "(")) {
            columnList = true;
            for (const auto& [first, last] : s.arguments(j))
                passwordColumn.push_back(s.holdsPasswordName(first, last));
            // expressionEnd from the list's "(" stops at VALUES, which separates at that depth;
            // the loop then advances to a VALUES at the INSERT's depth if some other token came
            // first.
            j = s.expressionEnd(j);   // past the list, at VALUES
            while (j < s.size() && !s.isWord(j, "VALUES") && s.depth[std::size_t(j)] >= s.depth[std::size_t(i)])
                ++j;
        }
        if (!s.isWord(j, "VALUES") || !s.isOp(j + 1, "("))
            continue;
        const auto values = s.arguments(j + 1);
        // Without a column list, values cannot be matched to columns, so every literal in VALUES
        // is masked when the table name contains USUARIO, SENHA or PASSWORD.
        const bool usersTable = table.contains(u"USUARIO") || table.contains(u"SENHA") || table.contains(u"PASSWORD");
        for (std::size_t v = 0; v < values.size(); ++v) {
            // With a column list, value v is masked only when column v holds a password name;
            // values beyond the list stay.
            const bool secret = columnList ? (v < passwordColumn.size() && passwordColumn[v]) : usersTable;
            if (secret)
                s.maskStrings(values[v].first, values[v].second);
        }
    }
}

// CREATE ROLE r LOGIN PASSWORD 'x', ALTER USER u IDENTIFIED BY x
void maskAccountStatements(Statement& s)
{
    for (int i = 0; i + 1 < s.size(); ++i) {
        if (s.isWord(i, "PASSWORD") && s.at(i + 1).kind == SqlToken::Kind::String)
            s.masked[std::size_t(i + 1)] = true;
        if (s.isWord(i, "IDENTIFIED") && s.isWord(i + 1, "BY") && i + 2 < s.size()) {
            int k = i + 2;
            // IDENTIFIED BY VALUES skips VALUES and masks the token after it; a plain word is
            // masked as well as a literal or quoted name.
            if (s.isWord(k, "VALUES") && k + 1 < s.size())
                ++k;
            const SqlToken::Kind kind = s.at(k).kind;
            if (kind == SqlToken::Kind::String || kind == SqlToken::Kind::Word || kind == SqlToken::Kind::QuotedName)
                s.masked[std::size_t(k)] = true;
        }
    }
}

// select count(1) from TVK_CAD_DOMINIO_SENHA where instr('x', dominio) > 0
void maskForbiddenWordSearch(Statement& s)
{
    bool forbiddenWords = false;
    // This pass applies only to statements that name that table anywhere.
    for (int i = 0; i < s.size(); ++i)
        forbiddenWords = forbiddenWords || s.isWord(i, "TVK_CAD_DOMINIO_SENHA");
    if (!forbiddenWords)
        return;
    for (int i = 0; i + 1 < s.size(); ++i) {
        if (!s.isWord(i, "INSTR") || !s.isOp(i + 1, "("))
            continue;
        const auto args = s.arguments(i + 1);
        // The first argument of each INSTR call is the one masked.
        if (!args.empty())
            s.maskStrings(args[0].first, args[0].second);
    }
}

// The text with the masked tokens replaced: inside the quotes of a literal or quoted name,
// the whole of a plain word.
QString replaceMasked(const QString& text, const Statement& s)
{
    QString out = text;
    // Works from the last token back, so replacing a token, which changes the text's length,
    // leaves the offsets of earlier tokens valid.
    for (int i = s.size() - 1; i >= 0; --i) {
        if (!s.masked[std::size_t(i)])
            continue;
        const SqlToken& token = s.at(i);
        int start = token.start;
        int length = token.length;
        if (token.kind == SqlToken::Kind::String || token.kind == SqlToken::Kind::QuotedName) {
            const QChar quote = token.text.front();
            ++start;
            --length;
            // The closing quote is kept only when the token ends with the opening quote character
            // and is longer than that quote alone; a lone unterminated quote gets the mask
            // inserted right after it.
            if (length > 0 && token.text.back() == quote && token.length > 1)
                --length;
        }
        out.replace(start, length, passwordMask());
    }
    return out;
}

} // namespace

// The same eight asterisks for every password, whatever its length.
QString passwordMask() { return QStringLiteral("********"); }

QString MaskPasswords(const QString& statement)
{
    Statement s(statement);
    // The passes set flags and never read them, so their order does not change the result; the
    // text is rewritten once afterwards.
    maskComparisons(s);
    maskProcedureArguments(s);
    maskInsertValues(s);
    maskAccountStatements(s);
    maskForbiddenWordSearch(s);
    QString masked = replaceMasked(statement, s);

    // Connect texts: the password runs from the first "/" after the user to the "@".
    static const QRegularExpression connectText(
        QStringLiteral(R"((?<![A-Za-z0-9_$#/])[A-Za-z][A-Za-z0-9_$#]*/(?<pw>[^\s@'"]+)@)"));
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    auto it = connectText.globalMatch(masked);
    while (it.hasNext()) {
        const auto match = it.next();
        spans.emplace_back(match.capturedStart(u"pw"), match.capturedLength(u"pw"));
    }
    for (auto span = spans.rbegin(); span != spans.rend(); ++span)
        masked.replace(span->first, span->second, passwordMask());
    return masked;
}

} // namespace kalmor::db
