#pragma once
// The login through the network directory: whether a user logs in that way, and the bind
// that decides it.
//
// The directory server is the per-user setting "DirectoryServer" of the program (an
// ldap:// address, bound after StartTLS, or an ldaps:// one); without it, "ldap://" and the
// workstation's network domain. The name the user binds with is the setting
// "DirectoryBindName", a pattern where %u stands for the user code and %d for that domain
// ("%u@%d" by default, the user's principal name). "DirectoryCaFile" names the certificate
// authorities to trust instead of the system's; "DirectoryTimeout" is how many seconds a
// silent server is waited for (10 by default). See platform/DirectoryBind.h.

#include <QString>

namespace kalmor {

// Yes when tvk_usuario has the column IND_USA_AD and the user's mark is "S", or, while no
// directory login is active, when no user of that code (in upper case) exists. Any failure
// answers no. The code is bound.
bool UsesDirectoryLogin(const QString& userCode, bool directoryLoginActive);

// Yes when the directory accepts the user's name and password. An empty or blank password
// or user code, a workstation without a domain and no server setting, or any failure
// answers no.
bool AuthenticateDirectory(const QString& userCode, const QString& password);

// The setting names.
inline QString directoryServerKey() { return QStringLiteral("DirectoryServer"); }
inline QString directoryBindNameKey() { return QStringLiteral("DirectoryBindName"); }
inline QString directoryCaFileKey() { return QStringLiteral("DirectoryCaFile"); }
inline QString directoryTimeoutKey() { return QStringLiteral("DirectoryTimeout"); }

} // namespace kalmor
