/*
 * Opens databases by alias and connect text, keeping only weak references to their shared cores,
 * and runs session-wide transactions over the cores that are still alive and open. Each failure
 * stores a ServerError as the session's error and throws VbError 440. DbBeginTrans must come
 * before DbCommitTrans or DbRollBack, which m_inTransaction enforces.
 */
#include "db/Session.h"

#include "db/Database.h"
#include "db/DatabaseCore.h"
#include "db/DatabaseLocation.h"
#include "db/EngineFactory.h"
#include "util/VbError.h"
#include "util/Version.h"

namespace kalmor::db {

Session::Session() = default;
Session::~Session() = default;

// Always throws, so code after a call to fail runs only when there was no error.
void Session::fail(const ServerError& error)
{
    m_error = error;
    throw VbError(VbErr::Automation, error.text);
}

std::unique_ptr<Database> Session::OpenDatabase(const QString& database, const QString& connect, int)
{
    m_error = ServerError();
    // Only the first slash splits the text: "u/p/q" gives user "u" and password "p/q", which is
    // not trimmed. Without a slash the whole text is the user and the password is a null string.
    const qsizetype slash = connect.indexOf(QLatin1Char('/'));
    const QString user = (slash < 0 ? connect : connect.left(slash)).trimmed();
    const QString password = slash < 0 ? QString() : connect.mid(slash + 1);

    const std::optional<DatabaseAddress> address = DatabaseLocation::resolve(database);
    // An alias that cannot be resolved becomes ORA-12154, with a second line naming the alias.
    if (!address)
        fail(ServerError::oracle(12154)
                 .addLine(QStringLiteral("unknown database alias: %1").arg(database)));

    auto context = std::make_unique<SessionContext>();
    std::unique_ptr<EngineConnection> engine;
    try {
        engine = openEngineConnection(*address, user, password, context.get());
    } catch (const EngineFailure& failure) {
        fail(failure.error);
    }
    auto core = std::make_shared<detail::DatabaseCore>(std::move(context), std::move(engine));
    // Released databases leave expired entries, which are dropped on each open so the list does
    // not keep growing.
    std::erase_if(m_databases, [](const auto& weak) { return weak.expired(); });
    m_databases.push_back(core);
    return std::unique_ptr<Database>(new Database(core));
}

// Clears the session error and then runs the step on each live, open core. The first VbError
// copies that core's error into the session and is rethrown, so later cores are not visited and
// the caller's flag update is skipped.
template <typename Step>
void Session::forEachDatabase(const char*, Step step)
{
    m_error = ServerError();
    for (const auto& weak : m_databases) {
        const auto core = weak.lock();
        if (!core || !core->isOpen())
            continue;
        try {
            step(*core);
        } catch (const VbError&) {
            m_error = core->error;
            throw;
        }
    }
}

void Session::DbBeginTrans()
{
    // A second begin fails with OIP-04109, and LastServerErr stays 0.
    if (m_inTransaction) {
        m_error = ServerError();
        throw VbError(VbErr::Automation, layerErrorText(LayerError::TransactionOpen,
                                                        QStringLiteral("A transaction is already open in this session")));
    }
    forEachDatabase("begin", [](detail::DatabaseCore& core) { core.beginTransaction(); });
    m_inTransaction = true;
}

void Session::DbCommitTrans()
{
    if (!m_inTransaction) {
        m_error = ServerError();
        throw VbError(VbErr::Automation, layerErrorText(LayerError::NoTransaction,
                                                        QStringLiteral("No transaction is open in this session")));
    }
    forEachDatabase("commit", [](detail::DatabaseCore& core) {
        // Cores whose sessionTransaction() is false are left alone.
        if (core.sessionTransaction())
            core.commitTransaction();
    });
    m_inTransaction = false;
}

void Session::DbRollBack()
{
    if (!m_inTransaction) {
        m_error = ServerError();
        throw VbError(VbErr::Automation, layerErrorText(LayerError::NoTransaction,
                                                        QStringLiteral("No transaction is open in this session")));
    }
    forEachDatabase("rollback", [](detail::DatabaseCore& core) {
        if (core.sessionTransaction())
            core.rollbackTransaction();
    });
    m_inTransaction = false;
}

void Session::DbResetTrans()
{
    // Unlike forEachDatabase, this checks neither the flag nor whether a core is open.
    for (const auto& weak : m_databases)
        if (const auto core = weak.lock())
            core->resetTransaction();
    m_inTransaction = false;
}

QString Session::OipVersionNumber() const
{
    return QLatin1String(util::kVersionText);
}

std::unique_ptr<Session> createSessionObject(const QString& className)
{
    // The class name is compared without regard to case; any other name throws CannotCreateObject
    // with that name as the detail.
    if (className.compare(QLatin1String("OracleInProcServer.XOraSession"), Qt::CaseInsensitive) != 0)
        throw VbError::withDetail(VbErr::CannotCreateObject, className);
    return std::make_unique<Session>();
}

} // namespace kalmor::db
