/*
 * Keeps the module's insert, update and delete rights, parsed from the SEG command-line value, and
 * the server's security switch in file-level state. The getters return that state until the next
 * read or set.
 */
#include "security/Permissions.h"

#include "db/Dynaset.h"
#include "ld/OraObjects.h"
#include "util/ProgramEnd.h"
#include "util/StringLib.h"

namespace kalmor {

namespace {

bool g_canInsert = false;
bool g_canUpdate = false;
bool g_canDelete = false;
QString g_securityDisabled;

// Positions count from 1, and a SEG too short for a position reads no: "XSNS" gives insert and
// delete but not update, and "XS" gives only insert.
bool flagAt(const QString& seg, int position)
{
    return seg.size() >= position && seg.at(position - 1) == QLatin1Char('S');
}

} // namespace

void ReadSegPermissions(const QString& seg)
{
    g_canInsert = flagAt(seg, 2);
    g_canUpdate = flagAt(seg, 3);
    g_canDelete = flagAt(seg, 4);
}

void ReadSegPermissions() { ReadSegPermissions(ReadCommandLineParameter(QStringLiteral("SEG"))); }

bool CanInsert() { return g_canInsert; }
bool CanUpdate() { return g_canUpdate; }
bool CanDelete() { return g_canDelete; }

QString SecurityDisabled() { return g_securityDisabled; }
void setSecurityDisabled(const QString& value) { g_securityDisabled = value; }

bool ReadSecurityDisabled()
{
    try {
        db::Database& database = ldDatabase();
        database.LastServerErrReset();
        const std::unique_ptr<db::Dynaset> answer =
            database.DbCreateDynaset(QStringLiteral("Select tvk_seguranca_desativada From dual"),
                                     db::DynasetOption::ReadOnly | db::DynasetOption::NoCaching);
        if (answer->Eof())
            return false;
        g_securityDisabled = answer->Fields(0).Value().toString();
        return true;
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        // When the read fails, security is taken to be off.
        g_securityDisabled = QStringLiteral("S");
        return false;
    }
}

} // namespace kalmor
