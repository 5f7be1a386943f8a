#pragma once
// The database object: runs the program's statements, holds the bind parameters and the
// last server error. Statements are written in the Oracle dialect the program uses and
// translated for the engine (see db/Translator.h for the closed set of constructs);
// anything else goes to the engine as written.
//
// Every call that reaches the engine clears LastServerErr/LastServerErrText/LastServerErrPos
// first, so they stay 0 and empty after a success; every failing call sets them and throws
// kalmor::VbError(440, description) (see db/ServerError.h). A failed statement leaves no
// transaction open that was not open before it.
//
// Lifetime: result sets keep the connection alive internally, but once the database
// object is destroyed the connection is closed (an open transaction rolled back) and
// every further call on a remaining result set that needs the database throws 440
// (OIP-04108); values already read stay readable.

#include "db/Parameter.h"
#include "db/ServerError.h"

#include <QString>

#include <memory>

namespace kalmor::db {

class Dynaset;
namespace detail { class DatabaseCore; }

class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs a statement or an anonymous block (BEGIN ... END;, DECLARE ... BEGIN ... END;)
    // and returns the number of rows processed (for a block: the sum of its statements).
    qint64 DbExecuteSQL(const QString& sql);

    // A result set on its first row (EOF when it has none). options: sum of
    // DynasetOption values (0, 2, 6, 12, 14 are the ones the program uses).
    std::unique_ptr<Dynaset> DbCreateDynaset(const QString& sql, int options);

    ParameterCollection& Parameters();
    // Shorthand for Parameters()(name): throws 440 (OIP-04102) when absent.
    Parameter& Parameters(const QString& name);

    int LastServerErr() const;
    QString LastServerErrText() const;
    int LastServerErrPos() const;
    void LastServerErrReset();

    // The session's current NLS_DATE_FORMAT (initially "DD-MON-RR").
    QString nlsDateFormat() const;
    // The server session number, as userenv('sessionid') gives it.
    qint64 sessionId() const;
    // The trace file of this session; empty while sql_trace is off.
    QString traceFilePath() const;

    // Administration only (schema scripts, loading data): runs a script written in the
    // engine's own dialect, statement by statement, untranslated, in one transaction
    // (rolled back as a whole on failure). Errors are reported as for any statement.
    void runEngineScript(const QString& script);

private:
    friend class Session;
    explicit Database(std::shared_ptr<detail::DatabaseCore> core);
    std::shared_ptr<detail::DatabaseCore> m_core;
};

} // namespace kalmor::db
