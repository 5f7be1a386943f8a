/*
 * Finds each || whose two operands can be bounded, turns the operator into a comma, and wraps
 * every run of such operators in one ORA_CONCAT(...) call, all as token edits rather than text.
 * leftOperand and rightOperand walk outward from an operator to the first and last token of its
 * primary operand. concatenation links an operator to an earlier chain when its left operand ends
 * where that chain's right operand ended, so the whole chain shares one call. An operator with
 * either side unbounded gets no edit and reaches the engine as written.
 */
#include "db/dialect/Concatenation.h"

#include "db/dialect/TokenScan.h"

#include <algorithm>

namespace kalmor::db::dialect {

namespace {

using Kind = SqlToken::Kind;

// Tokens that can stand alone as an operand; the callers filter out reserved words among them.
bool isPrimaryToken(const SqlToken& t)
{
    return t.kind == Kind::Word || t.kind == Kind::QuotedName || t.kind == Kind::Number || t.kind == Kind::String
        || t.kind == Kind::Bind;
}

// First token of the operand left of the operator at op; npos when there is none.
std::size_t leftOperand(const std::vector<SqlToken>& tokens, std::size_t op, std::size_t begin)
{
    std::size_t k = previousSolid(tokens, op, begin);
    if (k == npos)
        return npos;
    // A closing parenthesis is walked back to its opening one; a non-reserved word right before it
    // makes the operand a call, as in f(x) || y, so the operand starts at the call's name.
    if (tokens[k].isOp(")")) {
        k = matching(tokens, k, begin, op, ")", "(", -1);
        if (k == npos)
            return npos;
        const std::size_t name = previousSolid(tokens, k, begin);
        if (name != npos && tokens[name].kind == Kind::Word && !isReserved(tokens[name].text))
            k = name;
    } else if (tokens[k].isWord("END")) {
        // CASE ... END is one operand: walk back from END to its CASE, counting nested CASEs on
        // the way.
        k = matching(tokens, k, begin, op, "END", "CASE", -1);
        if (k == npos)
            return npos;
    } else if (!isPrimaryToken(tokens[k]) || (tokens[k].kind == Kind::Word && isReserved(tokens[k].text)
                                              && !tokens[k].isWord("NULL"))) {
        // Keywords other than NULL mean there is no left operand: in WHERE || x nothing is taken.
        return npos;
    }
    // Qualifiers: OWNER.TABLE.COLUMN, PACKAGE.FUNCTION(...)
    for (;;) {
        // Walk back over dots so that a.b.c starts at a; the walk stops at a dot that has no name
        // before it.
        const std::size_t dot = previousSolid(tokens, k, begin);
        if (dot == npos || !tokens[dot].isOp("."))
            break;
        const std::size_t qualifier = previousSolid(tokens, dot, begin);
        if (qualifier == npos || (tokens[qualifier].kind != Kind::Word && tokens[qualifier].kind != Kind::QuotedName))
            break;
        k = qualifier;
    }
    // A sign joins the operand only when it is unary. In SELECT -a || b the keyword before it
    // makes the operand start at -, while in x - a || b the x makes the minus binary and the
    // operand stays a.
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
    // A leading sign is stepped over; the operand's end is decided by the token after it.
    std::size_t k = nextSolid(tokens, op + 1, end);
    if (k < end && (tokens[k].isOp("-") || tokens[k].isOp("+")))
        k = nextSolid(tokens, k + 1, end);
    if (k >= end)
        return npos;
    // A parenthesis or CASE operand ends at its matching close; the scan never goes back past op.
    if (tokens[k].isOp("("))
        return matching(tokens, k, op, end, "(", ")", 1);
    if (tokens[k].isWord("CASE"))
        return matching(tokens, k, op, end, "CASE", "END", 1);
    if (tokens[k].kind == Kind::Word || tokens[k].kind == Kind::QuotedName) {
        if (tokens[k].kind == Kind::Word && isReserved(tokens[k].text) && !tokens[k].isWord("NULL"))
            return npos;
        // Follow dots forward so that a.b.c ends at c; a parenthesis right after the name makes it
        // a call that ends at its closing ).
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

} // namespace

TokenEdits concatenation(const std::vector<SqlToken>& tokens, std::size_t begin, std::size_t end, TokenEdits edits)
{
    // A chain grows while the next || starts right behind its last operand.
    struct Chain { std::size_t first, last; };
    std::vector<Chain> found;
    for (std::size_t i = begin; i < end; ++i) {
        if (!tokens[i].isOp("||"))
            continue;
        const std::size_t left = leftOperand(tokens, i, begin);
        const std::size_t right = rightOperand(tokens, i, end);
        if (left == npos || right == npos)
            continue;
        // The operator becomes the argument separator only once both of its sides are known.
        edits.at[i].replacement = QStringLiteral(", ");
        // The token just left of || ends the left operand; when an earlier chain ended there, this
        // operator extends it. For a || b || c, the first || records {a, b}, and the second finds
        // b as that chain's last and moves it to c, giving ORA_CONCAT(a, b, c).
        const std::size_t leftEnd = previousSolid(tokens, i, begin);
        auto chain = std::find_if(found.begin(), found.end(), [&](const Chain& c) { return c.last == leftEnd; });
        if (chain != found.end())
            chain->last = right;
        else
            found.push_back({left, right});
    }
    // The texts are appended, so a token that already opens or closes something for another chain
    // keeps both texts.
    for (const Chain& chain : found) {
        edits.at[chain.first].open += QStringLiteral("ORA_CONCAT(");
        edits.at[chain.last].close += QLatin1Char(')');
    }
    return edits;
}

} // namespace kalmor::db::dialect
