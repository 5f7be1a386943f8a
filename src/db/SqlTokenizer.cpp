/*
 * Scans the text once, left to right: the first character at each position picks the kind, and the
 * branch consumes the longest run that kind allows. Every branch advances at least one character,
 * so tokens lie end to end, and joining their texts gives back the input. Tokens hold views into
 * the caller's string, so that string must outlive the returned vector. The SqlToken tests compare
 * those views with Latin-1 literals.
 */
#include "db/SqlTokenizer.h"

namespace kalmor::db {

bool SqlToken::isWord(const char* upperWord) const
{
    // A QuotedName such as "SELECT" in double quotes never matches, because the kind must be Word.
    // Callers pass the keyword in upper case, and "select" or "Select" in the text still match.
    return kind == Kind::Word && text.compare(QLatin1String(upperWord), Qt::CaseInsensitive) == 0;
}

bool SqlToken::isOp(const char* op) const
{
    // The comparison is exact, so "<" does not match a "<=" token. The tokenizer keeps
    // two-character operators as single tokens.
    return kind == Kind::Operator && text == QLatin1String(op);
}

namespace {

bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
// '$' and '#' are allowed inside a name but cannot start one, and neither can a digit.
bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

} // namespace

std::vector<SqlToken> tokenizeSql(const QString& text)
{
    std::vector<SqlToken> tokens;
    const int n = int(text.size());
    int i = 0;
    // Past the end this yields a null QChar, which equals none of the characters tested. Lookahead
    // such as at(i + 1) therefore needs no bounds check.
    auto at = [&](int k) { return k < n ? text.at(k) : QChar(); };
    auto push = [&](SqlToken::Kind kind, int start, int end) {
        tokens.push_back({kind, start, end - start, QStringView(text).mid(start, end - start)});
    };
    while (i < n) {
        const int start = i;
        const QChar c = text.at(i);
        if (c.isSpace()) {
            while (i < n && text.at(i).isSpace())
                ++i;
            push(SqlToken::Kind::Space, start, i);
        } else if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
            while (i < n && text.at(i) != QLatin1Char('\n'))
                ++i;
            push(SqlToken::Kind::Comment, start, i);
        } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            const int end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            push(SqlToken::Kind::Comment, start, i);
        } else if (c == QLatin1Char('\'')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('\'')) {
                    // A doubled quote is an escaped quote and does not end the string: 'it''s' is
                    // one String token of 7 characters.
                    if (at(i + 1) == QLatin1Char('\'')) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(SqlToken::Kind::String, start, i);
        } else if (c == QLatin1Char('"')) {
            // Quoted names have no escape: the next '"' closes the name.
            const int end = text.indexOf(QLatin1Char('"'), i + 1);
            i = end < 0 ? n : end + 1;
            push(SqlToken::Kind::QuotedName, start, i);
        } else if (c == QLatin1Char(':') && (isNamePart(at(i + 1)) && at(i + 1) != QLatin1Char('$'))) {
            ++i;
            while (i < n && isNamePart(text.at(i)))
                ++i;
            push(SqlToken::Kind::Bind, start, i);
        } else if (c.isDigit() || (c == QLatin1Char('.') && at(i + 1).isDigit())) {
            while (i < n && text.at(i).isDigit())
                ++i;
            // A second '.' right after the digits is not a decimal point, so "1..5" gives Number
            // "1" and then two "." operators.
            if (at(i) == QLatin1Char('.') && at(i + 1) != QLatin1Char('.')) {
                ++i;
                while (i < n && text.at(i).isDigit())
                    ++i;
            }
            // The exponent is taken only when digits follow, possibly after a sign. "2e-3" is one
            // Number, while "2e" gives Number "2" and then Word "e".
            if ((at(i) == QLatin1Char('e') || at(i) == QLatin1Char('E'))
                && (at(i + 1).isDigit() || ((at(i + 1) == QLatin1Char('+') || at(i + 1) == QLatin1Char('-')) && at(i + 2).isDigit()))) {
                i += 2;
                while (i < n && text.at(i).isDigit())
                    ++i;
            }
            push(SqlToken::Kind::Number, start, i);
        } else if (isNameStart(c)) {
            while (i < n && isNamePart(text.at(i)))
                ++i;
            push(SqlToken::Kind::Word, start, i);
        } else {
            // Any other character is a one-character operator, unless it and the next one form one
            // of these pairs. "<>" is one token, while "<<" gives two "<" tokens.
            static const char* const kPairs[] = {"||", "<=", ">=", "<>", "!=", ":=", "=>", "^="};
            int length = 1;
            for (const char* pair : kPairs)
                if (c == QLatin1Char(pair[0]) && at(i + 1) == QLatin1Char(pair[1]))
                    length = 2;
            i += length;
            push(SqlToken::Kind::Operator, start, i);
        }
    }
    return tokens;
}

} // namespace kalmor::db
