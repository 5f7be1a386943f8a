/*
 * Turns one statement text from the program into a Translation: a list of EngineStatements for the
 * engine, or an Oracle-numbered error, together with the statements made before the error.
 * translate tokenizes once and dispatches on the leading words: BEGIN or DECLARE goes to
 * translateBlock, ALTER SESSION to translateAlterSession, SET TRANSACTION to
 * translateSetTransaction, and anything else to translateRange. translateRange runs the dialect
 * passes over one shared edit list, renders the result and records positions back into the
 * original text. translateBlock splits a block body and reuses translateRange for each statement
 * or expression in it. translateKept serves repeated texts from the m_kept cache.
 */
#include "db/Translator.h"

#include "db/dialect/Concatenation.h"
#include "db/dialect/RowLimit.h"
#include "db/dialect/TokenEdits.h"
#include "db/dialect/TokenRewrites.h"
#include "db/dialect/TokenScan.h"
#include "db/dialect/UpdatableTable.h"

namespace kalmor::db {

namespace {

using Kind = SqlToken::Kind;
using dialect::nextSolid;
using dialect::previousSolid;

EngineStatement::Verb verbOf(const std::vector<SqlToken>& tokens, std::size_t begin, std::size_t end)
{
    // Only the first non-blank token decides. A statement led by WITH is classed as a query, and
    // an empty range is Other.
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

std::shared_ptr<const Translation> Translator::translateKept(const QString& sql)
{
    // On a miss, translate runs once for the text and the cache keeps the result. Later calls with
    // an equal text return the same shared Translation.
    return m_kept.get(sql, [this](const QString& text) { return translate(text); });
}

Translation Translator::translate(const QString& sql) const
{
    // The engines take statements as zero-terminated texts: one holding a zero character
    // would run cut short there. Oracle refuses the character; so does the layer.
    if (const qsizetype zero = sql.indexOf(QChar(u'\0')); zero >= 0) {
        Translation refused;
        // The error position is the index of the first zero character (ORA-00911).
        refused.error = ServerError::oracle(911, QStringLiteral("invalid character"), int(zero));
        return refused;
    }
    const std::vector<SqlToken> tokens = tokenizeSql(sql);
    // When the text holds only blanks, first equals tokens.size(), and the tests below fail.
    const std::size_t first = nextSolid(tokens, 0, tokens.size());
    if (first < tokens.size() && (tokens[first].isWord("BEGIN") || tokens[first].isWord("DECLARE")))
        return translateBlock(sql, tokens);
    if (first < tokens.size() && tokens[first].isWord("ALTER")) {
        // ALTER alone is not enough: only ALTER SESSION goes to translateAlterSession. Other ALTER
        // statements are translated as one ordinary statement.
        const std::size_t second = nextSolid(tokens, first + 1, tokens.size());
        if (second < tokens.size() && tokens[second].isWord("SESSION"))
            return translateAlterSession(sql, tokens);
    }
    Translation translation;
    // A trailing ";" is not part of an Oracle statement; drop it.
    std::size_t end = tokens.size();
    std::size_t last = previousSolid(tokens, end, 0);
    // For "SELECT 1 FROM dual; ", end becomes the index of ';', so the range excludes it and the
    // blanks after it.
    if (last != std::size_t(-1) && tokens[last].isOp(";"))
        end = last;
    if (first < end && tokens[first].isWord("SET")) {
        const std::size_t second = nextSolid(tokens, first + 1, end);
        if (second < end && tokens[second].isWord("TRANSACTION")) {
            EngineStatement statement;
            // Even with a wrong option, the statement is still returned, along with ORA-00922. The
            // error points at the offending word's start, or at the text's end when a word is
            // missing.
            const std::size_t wrong = translateSetTransaction(tokens, first, end, statement);
            if (wrong != std::size_t(-1))
                translation.error = ServerError::oracle(
                    922, QStringLiteral("missing or invalid option"), wrong < end ? tokens[wrong].start : int(sql.size()));
            translation.statements.push_back(statement);
            return translation;
        }
    }
    // The range starts at token 0, leading blanks included; originalStart skips them.
    translation.statements.push_back(translateRange(sql, tokens, 0, end));
    return translation;
}

EngineStatement Translator::translateRange(const QString& text, const std::vector<SqlToken>& tokens,
                                           std::size_t begin, std::size_t end, bool asExpression) const
{
    EngineStatement statement;
    statement.verb = verbOf(tokens, begin, end);
    const std::size_t firstSolid = nextSolid(tokens, begin, end);
    // A range with only blanks takes the start of its first token, or the text's end when the
    // range is past the last token.
    statement.originalStart = firstSolid < end ? tokens[firstSolid].start
                                               : (begin < tokens.size() ? tokens[begin].start : int(text.size()));
    lineAndColumn(text, statement.originalStart, statement.line, statement.column);

    const bool query = statement.verb == EngineStatement::Verb::Select;
    // The edit list starts with one slot per token and goes through rowLimit, concatenation and
    // rewriteTokens in turn. rewriteTokens also reports the binds and sequence use. renderEdits
    // then applies the final edits to make the engine text and its position map.
    dialect::TokenEdits edits = dialect::rowLimit(tokens, begin, end, dialect::TokenEdits(tokens.size()));
    edits = dialect::concatenation(tokens, begin, end, std::move(edits));
    dialect::RewriteOptions options;
    options.query = query;
    // This is false only for an Other statement that is not an expression taken from a block.
    options.completesFunctions = statement.verb != EngineStatement::Verb::Other || asExpression;
    options.parameterless = m_parameterless;
    dialect::RewrittenTokens rewritten = dialect::rewriteTokens(tokens, begin, end, options, std::move(edits));
    dialect::RenderedText rendered = dialect::renderEdits(tokens, begin, end, rewritten.edits);

    statement.sql = std::move(rendered.text);
    statement.positions = std::move(rendered.positions);
    statement.binds = rewritten.binds;
    statement.usesSequence = rewritten.usesSequence;
    if (query) {
        // For queries, updatableTable looks at the edited tokens. The FROM token's index is mapped
        // through textOffsets to its place in the rendered text, when one was found.
        const dialect::UpdatableTable table = dialect::updatableTable(tokens, begin, end, rewritten.edits);
        statement.singleTable = table.table;
        statement.tableQualifier = table.qualifier;
        if (table.from != dialect::npos)
            statement.fromOffset = rendered.textOffsets[table.from];
    }
    return statement;
}

Translation Translator::translateBlock(const QString& text, const std::vector<SqlToken>& tokens) const
{
    Translation translation;
    translation.kind = Translation::Kind::Block;
    const std::size_t n = tokens.size();

    // Builds ORA-06550 with the line and column of position, plus a PLS-00103 line naming the
    // symbol. It stores the error in translation and returns a copy. Each `return plsError(...)`
    // ends the block with the statements collected so far and this error.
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
    // Everything up to the first BEGIN is skipped. Without one, the error points at end-of-file.
    if (tokens[i].isWord("DECLARE")) {
        while (i < n && !tokens[i].isWord("BEGIN"))
            ++i;
        if (i >= n)
            return plsError(int(text.size()), QStringLiteral("end-of-file"));
    }
    // i is at BEGIN here in both cases, so the body starts at the token after it.
    const std::size_t bodyBegin = i + 1;
    // The block ends at the last END (optionally followed by ";").
    std::size_t last = previousSolid(tokens, n, 0);
    if (last != std::size_t(-1) && tokens[last].isOp(";"))
        last = previousSolid(tokens, last, 0);
    // "BEGIN END;" passes this check with an empty body, and the loop below then adds no
    // statement.
    if (last == std::size_t(-1) || !tokens[last].isWord("END") || last < bodyBegin)
        return plsError(int(text.size()), QStringLiteral("end-of-file"));
    const std::size_t bodyEnd = last;

    std::size_t start = bodyBegin;
    int depth = 0;
    // The body is split at each ';' at parenthesis depth 0, so semicolons inside parentheses do
    // not split it. Each piece is the tokens from start up to k. Reaching bodyEnd with a non-blank
    // piece means the last statement had no ';': "BEGIN a; b END;" fails with PLS-00103 on END.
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
            // Blank pieces, as in ";;", produce nothing.
            continue;   // empty statement
        }
        if (atEnd)
            return plsError(tokens[bodyEnd].start, QStringLiteral("END"));   // statement without ";"

        const SqlToken& head = tokens[first];
        EngineStatement statement;
        if (head.isWord("SET") && nextSolid(tokens, first + 1, pieceEnd) < pieceEnd
            && tokens[nextSolid(tokens, first + 1, pieceEnd)].isWord("TRANSACTION")) {
            const std::size_t wrong = translateSetTransaction(tokens, first, pieceEnd, statement);
            // Here a wrong option is reported as PLS-00103 naming the offending word, or ";" when
            // a word is missing.
            if (wrong != std::size_t(-1))
                return plsError(wrong < pieceEnd ? tokens[wrong].start : tokens[pieceEnd].start,
                                wrong < pieceEnd ? tokens[wrong].text.toString() : QStringLiteral(";"));
            lineAndColumn(text, head.start, statement.line, statement.column);
            translation.statements.push_back(statement);
            continue;
        }
        // These become statements with an action and no SQL text.
        if (head.isWord("COMMIT") || head.isWord("ROLLBACK") || head.isWord("NULL")) {
            statement.action = head.isWord("COMMIT") ? EngineStatement::Action::Commit
                             : head.isWord("ROLLBACK") ? EngineStatement::Action::Rollback
                                                       : EngineStatement::Action::Nothing;
            statement.originalStart = head.start;
            lineAndColumn(text, head.start, statement.line, statement.column);
            translation.statements.push_back(statement);
            continue;
        }
        // Queries and DML inside the block are translated as standalone statements over their
        // piece.
        if (verbOf(tokens, first, pieceEnd) != EngineStatement::Verb::Other) {
            translation.statements.push_back(translateRange(text, tokens, first, pieceEnd));
            continue;
        }
        // x := expression  or  PROC[(args)]  or  PACKAGE.PROC[(args)]
        std::size_t callStart = first;
        const std::size_t second = nextSolid(tokens, first + 1, pieceEnd);
        // For "x := expr" the target is dropped and only the expression is evaluated. If nothing
        // follows ":=", the error names ";" at the piece's last token.
        if (head.kind == Kind::Word && second < pieceEnd && tokens[second].isOp(":="))
            callStart = nextSolid(tokens, second + 1, pieceEnd);
        if (callStart >= pieceEnd)
            return plsError(tokens[pieceEnd - 1].start, QStringLiteral(";"));
        // Name of the called procedure (for the messages of PLS errors).
        QString name;
        std::size_t nameEnd = callStart;
        // The name is one word or word.word. A piece that does not start with a word leaves name
        // empty.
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
        EngineStatement call;
        // A bare name with no "(" after it, and no assignment, becomes a function call without
        // arguments, with dots turned into underscores: "pkg.proc;" becomes "SELECT pkg_proc()".
        // The whole generated text maps to the name's start.
        if (!name.isEmpty() && (afterName >= pieceEnd || !tokens[afterName].isOp("("))
            && callStart == first) {
            // A procedure called without arguments.
            call.sql = QStringLiteral("SELECT ") + QString(name).replace(QLatin1Char('.'), QLatin1Char('_'))
                + QStringLiteral("()");
            call.positions.addSynthetic(0, int(call.sql.size()), tokens[callStart].start);
        } else {
            // "SELECT <expression>", the expression translated with its own tokens.
            call = translateRange(text, tokens, callStart, pieceEnd, true);
            call.sql.prepend(QStringLiteral("SELECT "));
            call.positions.prepend(7, tokens[callStart].start);
        }
        // The verb is set to Select whatever translateRange found. procedureName is empty when the
        // piece did not start with a name.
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
    // Skips ALTER and SESSION; i then points at the option word, or at n when nothing follows.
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
    // These are the indices of the non-blank tokens after the option, up to the first ';' or the
    // end.
    for (std::size_t k = nextSolid(tokens, i + 1, n); k < n && !tokens[k].isOp(";"); k = nextSolid(tokens, k + 1, n))
        words.push_back(k);
    // The count must match exactly and each word must match in order. "ENABLE COMMIT IN PROCEDURE"
    // matches, while any extra trailing word makes it fail.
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
        // The error points at the first word after the option, or at the text's end when there is
        // none.
        return invalidOption(words.empty() ? n : words.front());
    }
    if (option.isWord("ADVISE")) {
        if (wordsAre({"COMMIT"}) || wordsAre({"ROLLBACK"}) || wordsAre({"NOTHING"})) {
            // The setting's value is the matched word in upper case, e.g. "ADVISE rollback" gives
            // ("ADVISE", "ROLLBACK").
            translation.sessionSettings.emplace_back(QStringLiteral("ADVISE"),
                                                     tokens[words.front()].text.toString().toUpper());
            return translation;
        }
        return invalidOption(words.empty() ? n : words.front());
    }
    if (option.isWord("CLOSE")) {
        // A well-formed CLOSE DATABASE LINK always ends in ORA-02081. Fewer than three words, or
        // other words, give ORA-00922.
        if (words.size() < 3 || !tokens[words[0]].isWord("DATABASE") || !tokens[words[1]].isWord("LINK"))
            return invalidOption(words.empty() ? n : words.front());
        // No database link is ever open on these engines.
        translation.error = ServerError::oracle(2081, QStringLiteral("database link is not open"), option.start);
        return translation;
    }
    // Any option other than those above and SET gives ORA-02248 at the option word.
    if (!option.isWord("SET")) {
        translation.error = ServerError::oracle(2248, QStringLiteral("invalid option for ALTER SESSION"), option.start);
        return translation;
    }
    i = nextSolid(tokens, i + 1, n);
    // Reads name = value pairs, skipping any ';' between them, and appends each pair with the name
    // upper-cased. "SET optimizer_mode = 'RULE'" gives ("OPTIMIZER_MODE", "RULE"). After a value,
    // the next non-blank token is read as the next name.
    while (i < n) {
        if (tokens[i].isOp(";")) {
            i = nextSolid(tokens, i + 1, n);
            continue;
        }
        const SqlToken& name = tokens[i];
        const std::size_t eq = nextSolid(tokens, i + 1, n);
        const std::size_t value = eq < n ? nextSolid(tokens, eq + 1, n) : n;
        // A missing '=' or value, or a name that is not a word, stops the loop with ORA-00922 at
        // the name. Settings already appended stay in the translation.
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
        // For a string, the surrounding quotes are removed and doubled quotes are undone. Words
        // and numbers are kept as written.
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
    // The result is npos on success. Otherwise it is the token index of the first wrong word, or
    // end when a word is missing. The statement starts as Nothing, so wrong or ignored options
    // leave it that way.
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
    // Only READ ONLY or READ WRITE are accepted, with exactly four words in all.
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
        // Exactly six words are needed. A plain-word name is upper-cased, so "rbs1" becomes
        // "RBS1", while a quoted name loses its quotes and keeps its case.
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
    // Anything else, including nothing at all after TRANSACTION, is wrong at the third word or at
    // end.
    return wrongAt(2);
}

} // namespace kalmor::db
