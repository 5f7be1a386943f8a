#pragma once
// The network directory behind the directory login: a simple bind with the user's name and
// password to an LDAP server, always over TLS with the server's certificate checked.
//
// - "ldap://host[:port]" binds after StartTLS; "ldaps://host[:port]" speaks TLS from the
//   first byte. Any other address, a StartTLS the server refuses, or a certificate that
//   does not chain to a trusted authority or does not name the host answers no: the
//   password never travels over a clear connection.
// - An empty password or an empty bind name answers no before anything is sent (a simple
//   bind with an empty password is an anonymous bind, which servers accept).
// - Every network step (connecting, the TLS handshake, each answer) waits at most the
//   timeout, so a server that does not answer says no instead of holding the program.

#include <QString>

namespace kalmor {

struct DirectoryServer {
    QString address;       // ldap://host[:port] or ldaps://host[:port]
    QString caFile;        // certificate authorities to trust; empty: the system's
    int timeoutSeconds = 10;
};

struct DirectoryBindResult {
    bool accepted = false;
    QString reason;        // why not, in the library's words (never holds the password)
};

DirectoryBindResult bindToDirectory(const DirectoryServer& server, const QString& bindName,
                                    const QString& password);

// The bind name made from a pattern: "%u" stands for the user code, "%d" for the domain,
// "%%" for a percent sign. The user code is escaped as a distinguished name's attribute
// value, so that a code holding "," "=" "+" and the like cannot name another entry.
QString directoryBindName(const QString& pattern, const QString& user, const QString& domain);

} // namespace kalmor
