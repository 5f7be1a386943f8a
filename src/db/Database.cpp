/*
 * Forwards every Database call to the shared core, which holds the connection, the bind parameters
 * and the last server error. The destructor closes the core explicitly, because result sets
 * created here keep their own share of it.
 */
#include "db/Database.h"

#include "db/DatabaseCore.h"
#include "db/Dynaset.h"
#include "db/DynasetData.h"

namespace kalmor::db {

Database::Database(std::shared_ptr<detail::DatabaseCore> core)
    : m_core(std::move(core))
{
}

Database::~Database()
{
    m_core->close();
}

qint64 Database::DbExecuteSQL(const QString& sql)
{
    return m_core->execute(sql);
}

std::unique_ptr<Dynaset> Database::DbCreateDynaset(const QString& sql, int options)
{
    auto data = std::make_unique<detail::DynasetData>();
    data->sql = sql;
    data->options = options;
    // The result set shares the core, and DBRefresh runs the query at once, so the set comes back
    // on its first row or at EOF; a failing query throws here.
    std::unique_ptr<Dynaset> set(new Dynaset(m_core, std::move(data)));
    set->DBRefresh();
    return set;
}

ParameterCollection& Database::Parameters()
{
    return m_core->parameters;
}

Parameter& Database::Parameters(const QString& name)
{
    return m_core->parameters(name);
}

int Database::LastServerErr() const { return m_core->error.number; }
QString Database::LastServerErrText() const { return m_core->error.text; }
int Database::LastServerErrPos() const { return m_core->error.position; }
void Database::LastServerErrReset() { m_core->error = ServerError(); }

QString Database::nlsDateFormat() const { return m_core->context().nlsDateFormat; }
qint64 Database::sessionId() const { return m_core->context().sessionId; }
QString Database::traceFilePath() const { return m_core->traceFilePath(); }

void Database::runEngineScript(const QString& script)
{
    m_core->runEngineScript(script);
}

} // namespace kalmor::db
