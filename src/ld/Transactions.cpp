#include "ld/Transactions.h"

#include "ld/OraObjects.h"
#include "lg/HandlerGuard.h"
#include "lg/Messages.h"

namespace kalmor {

namespace {

// The session's own last server error: the transaction calls are made on the session.
ServerErrorDetails sessionServerError()
{
    const db::Session* session = OraSession();
    if (!session)
        return {};
    return {session->LastServerErr(), session->LastServerErrText(), 0};
}

void resetServerErrors(db::Session& session)
{
    session.LastServerErrReset();
    if (db::Database* database = OraDatabase())
        database->LastServerErrReset();
}

} // namespace

bool ldTransactionBegin()
{
    return lgHandle("LD.BAS", "ldTransactionBegin", [] {
        db::Session& session = ldSession();
        resetServerErrors(session);
        session.DbBeginTrans();
    });
}

bool ldTransactionCommit()
{
    // The server error is shown without a statement and at position 0: the commit has no
    // statement text of its own.
    return lgHandleSql("LD.BAS", "ldTransactionCommit", ServerErrorSource(&sessionServerError),
                       QString(), [] {
                           db::Session& session = ldSession();
                           resetServerErrors(session);
                           session.DbCommitTrans();
                       });
}

void ldTransactionRollBack()
{
    const bool rolledBack = lgHandle("LD.BAS", "ldTransactionRollBack", [] {
        db::Session& session = ldSession();
        resetServerErrors(session);
        session.DbRollBack();
    });
    if (rolledBack || programHasEnded())
        return;
    lgMessage(QStringLiteral("Não foi possivel fazer Rollback - Cancelando Transação"),
              MessageKind::Warning);
    try {
        if (db::Session* session = OraSession())
            session->DbResetTrans();
    } catch (...) {
        // Discarding is the last resort; its own failure is not checked.
    }
}

} // namespace kalmor
