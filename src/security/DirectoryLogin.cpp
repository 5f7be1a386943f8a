/*
 * Decides whether a user logs in through the network directory and performs that bind.
 * UsesDirectoryLogin reads tvk_usuario through bound SelectInto calls. AuthenticateDirectory
 * builds a DirectoryServer from the program's settings and the workstation domain and hands it,
 * with the bind name and the password, to bindToDirectory. Both answer false on every exception
 * except ProgramEnded, which passes through.
 */
#include "security/DirectoryLogin.h"

#include "app/SessionLog.h"
#include "app/SqlHelpers.h"
#include "ld/BindParameters.h"
#include "platform/ComputerIdentity.h"
#include "platform/Config.h"
#include "platform/DirectoryBind.h"
#include "util/Hourglass.h"
#include "util/ProgramEnd.h"

namespace kalmor {

namespace {

// A SelectInto answer that is a number; SelectInto has reported a failure itself when
// the answer is not valid.
bool countOf(const QString& sql, qint64& count)
{
    const QVariant answer = SelectInto(sql);
    if (!answer.isValid())
        return false;
    count = answer.toLongLong();
    return true;
}

} // namespace

// The column check comes first, so a schema without IND_USA_AD answers no before the column is
// queried. A mark other than "S" goes on to the second query only while no directory login is
// active; there, a code with no row in any letter case answers yes, so an unknown user is sent to
// the directory.
bool UsesDirectoryLogin(const QString& userCode, bool directoryLoginActive)
{
    try {
        qint64 columns = 0;
        if (!countOf(QStringLiteral("SELECT COUNT(*) FROM USER_TAB_COLUMNS WHERE COLUMN_NAME = 'IND_USA_AD' "
                                    "AND TABLE_NAME = 'TVK_USUARIO'"),
                     columns)
            || columns == 0)
            return false;
        const QString code = userCode.toUpper();
        ldSetParamVal(QStringLiteral("C0"), QStringLiteral("C"), code);
        const QVariant mark = SelectInto(QStringLiteral("select ind_usa_ad from tvk_usuario where usu_codigo = :C0"));
        if (!mark.isValid())
            return false;
        if (mark.toString() == u"S")
            return true;
        if (directoryLoginActive)
            return false;
        ldSetParamVal(QStringLiteral("C0"), QStringLiteral("C"), code);
        qint64 users = 0;
        return countOf(QStringLiteral("select count(*) from tvk_usuario where upper(usu_codigo) = :C0"), users)
            && users == 0;
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        return false;
    }
}

bool AuthenticateDirectory(const QString& userCode, const QString& password)
{
    // Blank input answers no before any setting or server is touched.
    if (password.trimmed().isEmpty() || userCode.trimmed().isEmpty())
        return false;
    try {
        const QString domain = GetWorkstationDomain();
        DirectoryServer server;
        server.address = ReadConfig(directoryServerKey(),
                                    domain.isEmpty() ? QString() : QStringLiteral("ldap://") + domain);
        if (server.address.trimmed().isEmpty())
            return false;
        server.caFile = ReadConfig(directoryCaFileKey());
        bool ok = false;
        // A timeout that is not a whole number, or is zero or negative, leaves the
        // DirectoryServer's own value in place; "0" and "abc" are both ignored.
        const int timeout = ReadConfig(directoryTimeoutKey(), QStringLiteral("10")).trimmed().toInt(&ok);
        if (ok && timeout > 0)
            server.timeoutSeconds = timeout;
        const QString bindName = directoryBindName(
            ReadConfig(directoryBindNameKey(), QStringLiteral("%u@%d")), userCode, domain);
        BusyScope busy;
        const DirectoryBindResult result = bindToDirectory(server, bindName, password);
        // The reason is the library's text; it never holds the password.
        if (!result.accepted)
            WriteSessionLog(QStringLiteral("Diretório recusou ") + bindName + QStringLiteral(": ") + result.reason);
        return result.accepted;
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        return false;
    }
}

} // namespace kalmor
