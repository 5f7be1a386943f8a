/*
 * Loads libldap on demand and defines, under libldap's own names, the libldap functions the
 * program calls, each forwarding through one LibraryOnDemand opened by the build's SONAME. Each
 * forwarder finds its target on its first call, and a library that fails to load ends the program
 * at that point. A bind therefore calls loadLdap first, so that a failure becomes a message
 * instead.
 */
#include "platform/LdapOnDemand.h"

#include "platform/LibraryOnDemand.h"

#include <ldap.h>
#include <openldap.h>

namespace kalmor {

namespace {

// The file name comes from the libldap the build found (its SONAME).
constinit LibraryOnDemand libldap(KALMOR_LDAP_SONAME);

} // namespace

// Only the first call tries the load; later calls give back the same outcome and reason.
bool loadLdap(QString* why) { return libldap.load(why); }

} // namespace kalmor

using kalmor::libldap;

// The functions of libldap the program calls, each going to libldap's own.
extern "C" {
// Each definition must match its declaration in the included headers, or it does not compile.
KALMOR_CALL_ON_DEMAND(libldap, char*, ldap_err2string, (int err), (err))
KALMOR_CALL_ON_DEMAND(libldap, int, ldap_init_fd, (ber_socket_t fd, int proto, const char* url, LDAP** ldp),
                      (fd, proto, url, ldp))
KALMOR_CALL_ON_DEMAND(libldap, int, ldap_install_tls, (LDAP* ld), (ld))
KALMOR_CALL_ON_DEMAND(libldap, int, ldap_sasl_bind_s,
                      (LDAP* ld, const char* dn, const char* mechanism, struct berval* cred,
                       LDAPControl** serverctrls, LDAPControl** clientctrls, struct berval** servercredp),
                      (ld, dn, mechanism, cred, serverctrls, clientctrls, servercredp))
KALMOR_CALL_ON_DEMAND(libldap, int, ldap_set_option, (LDAP* ld, int option, const void* invalue),
                      (ld, option, invalue))
KALMOR_CALL_ON_DEMAND(libldap, int, ldap_start_tls_s, (LDAP* ld, LDAPControl** serverctrls, LDAPControl** clientctrls),
                      (ld, serverctrls, clientctrls))
KALMOR_CALL_ON_DEMAND(libldap, int, ldap_unbind_ext_s, (LDAP* ld, LDAPControl** serverctrls, LDAPControl** clientctrls),
                      (ld, serverctrls, clientctrls))
}
