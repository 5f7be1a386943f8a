#pragma once
// The Oracle-dialect translator: turns a statement as the program writes it into what
// the engine runs, for a closed set of constructs. Anything outside the set goes to the
// engine as written. Every piece of engine text keeps a position back into the original
// text, so error positions point into the program's own statement.
//
// Rewritten in the statement text, pass by pass (db/dialect, in this order):
//   rownum = N, rownum <= N, rownum < N    condition removed, LIMIT added (RowLimit)
//   a || b || c                            ORA_CONCAT(a, b, c) (Concatenation)
//   :name, '', sys.dual, SEQ.nextval / SEQ.currval, PACKAGE.PROC(...), userenv(...),
//   functions without parentheses (SYSDATE)   (TokenRewrites)
//   a query on one table                   updatable by row identity (UpdatableTable)
// Kept by the translator itself: ALTER SESSION SET / ENABLE / DISABLE COMMIT IN PROCEDURE /
// ADVISE / CLOSE DATABASE LINK, SET TRANSACTION READ ONLY / READ WRITE / USE ROLLBACK
// SEGMENT, and BEGIN ... END; / DECLARE ... BEGIN ... END; blocks, run statement by
// statement with procedure calls as SELECT PROC(...).
// Provided by every engine under the Oracle name: DUAL, the Oracle functions (rpad, lpad,
// decode, nvl, to_char, to_date, to_number, trunc, instr; upper and lower folding accented
// letters), USER_TAB_COLUMNS, v$version and v$nls_parameters.

#include "db/PositionMap.h"
#include "db/ServerError.h"
#include "db/SqlTokenizer.h"
#include "db/TextCache.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kalmor::db {

struct EngineStatement {
    enum class Verb { Select, Insert, Update, Delete, Other };
    enum class Action { Run, Commit, Rollback, Nothing, SetTransaction };

    QString sql;                 // engine text
    PositionMap positions;
    int originalStart = 0;       // where the statement starts in the original text
    QStringList binds;           // bind names used, upper case, each once
    Verb verb = Verb::Other;
    Action action = Action::Run;
    bool usesSequence = false;
    QString procedureName;       // set for a procedure call (or x := f(...)) of a block
    // SET TRANSACTION: "READ ONLY", "READ WRITE" or "USE ROLLBACK SEGMENT" (with the
    // segment's name in upper case); the other options (ISOLATION LEVEL, NAME) are
    // accepted with action Nothing.
    QString transactionOption;
    QString rollbackSegment;
    int line = 1, column = 1;    // 1-based place of the statement in the block
    // A query on one table (updatable by row identity): the table, the name that
    // qualifies its columns (alias or table) and where the top-level FROM starts in sql.
    QString singleTable;
    QString tableQualifier;
    int fromOffset = -1;
};

struct Translation {
    enum class Kind { Statement, Block, AlterSession };
    Kind kind = Kind::Statement;
    std::vector<EngineStatement> statements;
    // ALTER SESSION SET name = value, in order. ENABLE/DISABLE COMMIT IN PROCEDURE is the
    // setting COMMIT_IN_PROCEDURE with TRUE/FALSE; ADVISE gives ADVISE with its word.
    std::vector<std::pair<QString, QString>> sessionSettings;
    ServerError error;   // set when the text cannot be run at all (reported as is)
};

class Translator {
public:
    // Answers whether an upper-case name is a function the engine can call without
    // arguments (such names are called without parentheses in the Oracle dialect).
    using ParameterlessFunction = std::function<bool(const QString&)>;

    explicit Translator(ParameterlessFunction parameterless);
    Translation translate(const QString& sql) const;
    // The same translation, kept for the texts translated last (the program runs the same
    // statements again and again). A translation depends only on the text and on the
    // answers of `parameterless`, which must not change while the translator lives (the
    // engine's list of functions is read once, when its connection opens).
    std::shared_ptr<const Translation> translateKept(const QString& sql);

private:
    EngineStatement translateRange(const QString& text, const std::vector<SqlToken>& tokens,
                                   std::size_t begin, std::size_t end, bool asExpression = false) const;
    Translation translateBlock(const QString& text, const std::vector<SqlToken>& tokens) const;
    Translation translateAlterSession(const QString& text, const std::vector<SqlToken>& tokens) const;
    // Fills statement from SET TRANSACTION ... (tokens[first] is SET); the index of the
    // token that does not fit, or npos when the whole text was understood.
    static std::size_t translateSetTransaction(const std::vector<SqlToken>& tokens, std::size_t first,
                                               std::size_t end, EngineStatement& statement);

    ParameterlessFunction m_parameterless;

    // Enough for the statements a window runs over and over.
    TextCache<Translation> m_kept{128};
};

} // namespace kalmor::db
