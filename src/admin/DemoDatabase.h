#pragma once
// The per-user demo database: a new suite database with the shared database account, the
// demo users and demo data, ready for the program's run script.

#include "admin/DemoData.h"

#include <QString>
#include <QStringList>

namespace kalmor::admin {

struct DemoSetup {
    QString path;               // the database file to create, or a postgresql:// address
    SeedSize size;
    QString account = QStringLiteral("KALMOR"); // the shared database account
    QString accountPassword;    // its password (required)
    QString userPassword;       // password of the demo suite users (required)
};

struct DemoCredentials {
    QString account;
    QStringList suiteUsers;
    SeedCounts counts;
};

// Creates setup.path (which must not exist) with everything. Throws VbError 440 on any
// failure, removing the half-made file. On a server (postgresql:// address) the database
// is created when missing, the account becomes a login role of the server, and a failure
// leaves what was done (the schema and the data are each one transaction).
DemoCredentials createDemoDatabase(const DemoSetup& setup);

} // namespace kalmor::admin
