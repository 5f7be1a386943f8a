#pragma once
// The second pass for PostgreSQL: what the translator's engine text still needs before the
// server runs it. Each pass reads the tokens and adds its edits (db/dialect/TokenEdits.h);
// toPostgres runs them in order and writes the text once.

#include "db/dialect/TokenEdits.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace kalmor::db::postgres {

using dialect::TokenEdits;

// LIKE: the server takes a backslash as its escape character unless told otherwise, so
// that a pattern ending in a backslash fails and "A\%" matches "A%" alone. Oracle (and
// SQLite) know no escape character unless the statement names one with ESCAPE, so the
// server is given ESCAPE '' wherever a LIKE names none.
TokenEdits likeEscapes(const std::vector<SqlToken>& tokens, TokenEdits edits);

// Binds: :NAME becomes $n, one number per name in order of first use.
struct NumberedBinds {
    TokenEdits edits;
    QStringList names;           // $1, $2, ... by upper-case name
    std::vector<int> firstUses;  // by number: where the name is first used in the text
};
NumberedBinds numberBinds(const std::vector<SqlToken>& tokens, TokenEdits edits);

// upper() and lower() become ORA_UPPER() and ORA_LOWER(), which fold accented letters also
// on the text columns that order by character code (schema/postgres/00-oracle.sql).
TokenEdits foldingCaseFunctions(const std::vector<SqlToken>& tokens, TokenEdits edits);

// ORA_CONCAT(a, b) becomes NULLIF(CONCAT(a, b), ''): the server's concat() takes values of
// any type and reads NULL as the empty text.
TokenEdits concatFunction(const std::vector<SqlToken>& tokens, TokenEdits edits);

// Oracle names a subquery in FROM only when it wants to; the server always: an unnamed one
// gets ORA_DERIVED_n.
TokenEdits derivedTableAliases(const std::vector<SqlToken>& tokens, TokenEdits edits);

// A row written here is found again by its identity (result sets that add or edit rows):
// an INSERT ... VALUES and an UPDATE by identity return the identity the row has now.
enum class ReturnedIdentity { None, Inserted, Updated };
struct IdentityReturn {
    TokenEdits edits;
    ReturnedIdentity returned = ReturnedIdentity::None;
};
// identityCondition: the condition an UPDATE by identity ends with.
IdentityReturn returningIdentity(const std::vector<SqlToken>& tokens, const QString& sql,
                                 const QString& identityCondition, TokenEdits edits);

// The statement's first word in upper case; empty when it does not start with a word.
QString firstWord(const std::vector<SqlToken>& tokens);

// A query that leaves nothing behind in a transaction that undoing it would lose: it locks
// no rows, creates nothing and calls no function but the sequence functions (whose values
// are never given back) and a few of the server's own that change nothing.
bool onlyReads(const std::vector<SqlToken>& tokens);

struct PostgresStatement {
    QString text;
    QString verb;                               // first word, upper case
    QStringList binds;                          // $1, $2, ... by upper-case name
    std::vector<int> bindUses;                  // by number: first use in the original text
    std::vector<std::pair<int, int>> starts;    // (start in text, start in the original text)
    ReturnedIdentity returned = ReturnedIdentity::None;
    bool onlyReads = false;       // see onlyReads()
    bool preparable = false;      // a query or a row write, worth keeping prepared
    bool changesSchema = false;   // CREATE, ALTER, DROP and the like
};

// All the passes, in order. foldingFunctions: the database has ORA_UPPER and ORA_LOWER.
PostgresStatement toPostgres(const QString& sql, bool foldingFunctions, const QString& identityCondition);

} // namespace kalmor::db::postgres
