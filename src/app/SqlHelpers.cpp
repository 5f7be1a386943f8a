#include "app/SqlHelpers.h"

#include "app/SessionLog.h"
#include "db/Dynaset.h"
#include "db/StatementWithValues.h"
#include "ld/OraObjects.h"
#include "ld/SqlErrors.h"
#include "util/Hourglass.h"

namespace kalmor {

namespace {

// The statement as the log shows it: with the values of its bind parameters written in,
// so that the log keeps what the server was sent (the log masks the passwords).
QString logged(const QString& sql)
{
    db::Database* database = OraDatabase();
    if (!SessionLogOn() || !database)
        return sql;
    return db::StatementWithValues(sql, database->Parameters());
}

} // namespace

qint64 ExecSql(const QString& sql)
{
    PushHourglass();
    WriteSessionLog(QStringLiteral("ExecSql - ") + logged(sql));
    db::Database& database = ldDatabase();
    database.LastServerErrReset();
    const qint64 rows = database.DbExecuteSQL(sql);
    WriteSessionLog(QStringLiteral("ExecSql Fim"));
    PopHourglass();
    return rows;
}

QVariant SelectInto(const QString& sql)
{
    try {
        WriteSessionLog(QStringLiteral("SelectInto - ") + logged(sql));
        db::Database& database = ldDatabase();
        database.LastServerErrReset();
        QVariant result = QString(QLatin1String(""));
        {
            const auto dynaset = database.DbCreateDynaset(
                sql, db::DynasetOption::KeepTrailingBlanks | db::DynasetOption::ReadOnly
                         | db::DynasetOption::NoCaching);
            if (!dynaset->Eof()) {
                const QVariant value = dynaset->Fields(0).Value();
                if (!value.isNull())
                    result = value;
            }
        }
        WriteSessionLog(QStringLiteral("SelectInto - Fim"));
        return result;
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        // The report reads the database object's last server error. Without a database
        // object that read fails in its turn, and the failure is the caller's: it has to
        // stop rather than take the empty value for an answer of the database.
        if (!OraDatabase())
            throw VbError(VbErr::ObjectNotSet);
        ReportOraError(QStringLiteral("OO4O.BAS"), QStringLiteral("SelectInto"), sql);
        return QVariant();
    }
}

void ReportOraError(const QString& moduleFile, const QString& routine, const QString& sql)
{
    ldReportCaughtSql(moduleFile, routine, sql);
}

void ReportOraError(const QString& moduleFile, const QString& routine, const QString& sql,
                    const VbError& error)
{
    ldReportSqlError(moduleFile, routine, error, sql);
}

} // namespace kalmor
