#pragma once
// libldap, the directory client, is loaded at the first directory bind
// (platform/LibraryOnDemand.h): a start that never binds never loads it or the TLS and
// SASL libraries it brings. The code calls libldap's functions as declared in ldap.h.

#include <QString>

namespace kalmor {

// True when libldap is loaded; otherwise false with why, in the loader's words. A bind
// asks before its first call.
bool loadLdap(QString* why);

} // namespace kalmor
