#pragma once
// The suite's audit log of logins (table tvk_sox_log). Every field is stored scrambled with
// the password seed; the two contents are cut to 3,200 characters once scrambled.
//
// Nothing is written while the suite's security is off (tvk_seguranca_desativada not "N")
// or while the active policy row does not ask for it (REGISTRA_LOG not "S"). The values are
// bound, so a typed user code cannot change the insert. When the insert fails with a
// database error (440) the system stop window says "Não foi possível informar o último
// acesso do usuário."; any other failure is ignored. The login goes on either way.

#include <QString>

namespace kalmor {

namespace AuditEvent {
inline constexpr int LoginAccepted = 1;
inline constexpr int LoginRefused = 2;
}

void WriteAuditLog(const QString& userCode, int event, const QString& ruleName = QString(),
                   const QString& contentBefore = QString(), const QString& contentAfter = QString(),
                   const QString& contentXml = QString());

} // namespace kalmor
