#pragma once
// Shared helpers of the admin tests: a new suite database in a temporary folder and raw
// SQL on it with the suite's procedures registered (what the program's engine does).

#include "admin/SchemaInstaller.h"
#include "admin/SqliteFile.h"
#include "suite/SuiteProcedures.h"
#include "util/VbError.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace kalmor::test {

// The error text of running `sql` (empty when it succeeds).
inline QString errorOf(admin::SqliteFile& file, const QString& sql)
{
    try {
        file.exec(sql);
    } catch (const VbError& e) {
        return e.description();
    }
    return {};
}

class AdminFixture {
public:
    AdminFixture()
    {
        suite::installSuiteProcedures();
        path = dir.filePath(QStringLiteral("suite.sqlite"));
    }
    QString create()
    {
        admin::createSuiteDatabase(path);
        return path;
    }
    QTemporaryDir dir;
    QString path;
};

} // namespace kalmor::test
