#pragma once
// Per-token rewrites of the Oracle dialect:
// - :name becomes :NAME (binds are matched by upper-case name);
// - '' becomes NULL (the empty text is NULL);
// - SYS.DUAL becomes DUAL;
// - SEQ.NEXTVAL / SEQ.CURRVAL become ORA_NEXTVAL('SEQ') / ORA_CURRVAL('SEQ'), named
//   NEXTVAL / CURRVAL when the call is a whole item of the select list, as Oracle names it;
// - PACKAGE.PROC(...) becomes PACKAGE_PROC(...);
// - USERENV(...) becomes ORA_USERENV(...);
// - a function the engine calls without arguments, written without parentheses
//   (SYSDATE), gets "()".
// Tokens an earlier pass left out or replaced are not read.

#include "db/dialect/TokenEdits.h"

#include <QStringList>

#include <functional>

namespace kalmor::db::dialect {

struct RewriteOptions {
    bool query = false;             // the statement is a SELECT (or WITH)
    bool completesFunctions = false;   // add "()" to functions written without them
    // Answers whether an upper-case name is a function callable without arguments.
    std::function<bool(const QString&)> parameterless;
};

struct RewrittenTokens {
    TokenEdits edits;
    QStringList binds;          // upper case, each once, in order of first use
    bool usesSequence = false;  // a NEXTVAL is read
};

RewrittenTokens rewriteTokens(const std::vector<SqlToken>& tokens, std::size_t begin, std::size_t end,
                              const RewriteOptions& options, TokenEdits edits);

} // namespace kalmor::db::dialect
