/*
 * Token-walking helpers shared by the dialect passes: skipping blank tokens in either direction,
 * recognizing structural keywords, and finding the partner of a bracket-like pair. Callers tell
 * "none" by comparing with end for forward scans and with npos for backward scans and matching.
 */
#include "db/dialect/TokenScan.h"

#include <QString>

#include <set>

namespace kalmor::db::dialect {

std::size_t nextSolid(const std::vector<SqlToken>& tokens, std::size_t i, std::size_t end)
{
    while (i < end && tokens[i].isBlank())
        ++i;
    return i;
}

std::size_t previousSolid(const std::vector<SqlToken>& tokens, std::size_t i, std::size_t begin)
{
    // Decrementing before the test never reads below begin, and when i equals begin it returns
    // npos instead of wrapping.
    while (i > begin) {
        --i;
        if (!tokens[i].isBlank())
            return i;
    }
    return npos;
}

bool isReserved(QStringView word)
{
    // The set is built on the first call; the word is upper-cased first, so the test ignores case.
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
    return words.count(word.toString().toUpper()) > 0;
}

std::size_t matching(const std::vector<SqlToken>& tokens, std::size_t i, std::size_t begin, std::size_t end,
                     const char* open, const char* close, int step)
{
    // Word tokens are compared as keywords and all others as operators, so the same routine pairs
    // CASE with END and ( with ).
    auto is = [&](const SqlToken& t, const char* what) {
        return t.kind == SqlToken::Kind::Word ? t.isWord(what) : t.isOp(what);
    };
    // The token at i is the opening one and sets level to 1; the result is the close that brings
    // it back to 0. Starting from the first ( of ( a ( b ) ), the inner pair goes to 2 and back to
    // 1, and the last ) is returned.
    int level = 0;
    for (std::size_t k = i; k >= begin && k < end; k += step) {
        if (is(tokens[k], open))
            ++level;
        else if (is(tokens[k], close) && --level == 0)
            return k;
        // A backward walk stops at begin here, since the unsigned index cannot step below it.
        if (step < 0 && k == begin)
            break;
    }
    return npos;
}

} // namespace kalmor::db::dialect
