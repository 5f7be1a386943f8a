/*
 * Administration tool: installs the suite procedures before any database opens, then runs the
 * command named by the remaining arguments and returns its exit code.
 */
#include "admin/AdminCommand.h"
#include "suite/SuiteProcedures.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    kalmor::suite::installSuiteProcedures();
    QTextStream out(stdout);
    QTextStream err(stderr);
    return kalmor::admin::runAdminCommand(app.arguments().mid(1), out, err);
}
