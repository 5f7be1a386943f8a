/*
 * Creates a per-user demo database, choosing the path by the target. A server address gets its
 * database and schema, a login role for the upper-cased account and the demo data. A file path is
 * created and given the account and the data. Both return the demo user codes and the seeded
 * counts.
 */
#include "admin/DemoDatabase.h"

#include "admin/SchemaInstaller.h"
#include "db/sqlite/SqliteAdmin.h"
#include "util/VbError.h"

#include <QFile>

namespace kalmor::admin {

DemoCredentials createDemoDatabase(const DemoSetup& setup)
{
    // Both passwords are checked before anything is created, so an empty one leaves nothing
    // behind.
    if (setup.accountPassword.isEmpty() || setup.userPassword.isEmpty())
        throw VbError(VbErr::Automation, QStringLiteral("Senhas da demonstração não informadas"));
    if (isServerAddress(setup.path)) {
        createServerDatabase(setup.path);
        DemoCredentials credentials;
        credentials.account = setup.account.toUpper();
        addServerAccount(setup.path, credentials.account, setup.accountPassword);
        credentials.counts = seedDemoData(setup.path, setup.size, setup.userPassword);
        credentials.suiteUsers = demoUserCodes();
        return credentials;
    }
    createSuiteDatabase(setup.path);
    try {
        DemoCredentials credentials;
        credentials.account = setup.account.toUpper();
        db::sqlite::addAccount(setup.path, credentials.account, setup.accountPassword);
        credentials.counts = seedDemoData(setup.path, setup.size, setup.userPassword);
        credentials.suiteUsers = demoUserCodes();
        return credentials;
    } catch (...) {
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(setup.path + suffix);
        throw;
    }
}

} // namespace kalmor::admin
