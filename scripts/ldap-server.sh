#!/usr/bin/env bash
# A throwaway directory server (OpenLDAP's slapd) for the tests of the directory login,
# listening on loopback only, with a certificate of its own made at start by a throwaway
# certificate authority. The server accepts a simple bind only over an encrypted
# connection, so a test that binds proves that the client used TLS. The addresses are
# numeric: for "localhost" libldap checks the certificate against the machine's own name.
#
#   eval "$(scripts/ldap-server.sh start)"   starts one and prints the exports:
#       KALMOR_TEST_LDAP           ldap://127.0.0.1:PORT  (StartTLS)
#       KALMOR_TEST_LDAPS          ldaps://127.0.0.1:PORT (TLS from the first byte)
#       KALMOR_TEST_LDAP_CA        the certificate authority that signed the server's certificate
#       KALMOR_TEST_LDAP_OTHER_CA  an authority that did not (the certificate check must refuse)
#       KALMOR_TEST_LDAP_BIND      bind name pattern of its users (%u = user code)
#       KALMOR_TEST_LDAP_PASSWORD  password of the users ANA (may bind) and BRUNO (locked)
#       KALMOR_TEST_LDAP_SERVER    the folder (give it to "stop")
#   scripts/ldap-server.sh stop FOLDER       stops the server and removes the folder
set -euo pipefail

slapd=${KALMOR_SLAPD:-/usr/sbin/slapd}
[[ -x "$slapd" ]] || { echo "ldap-server: no slapd (install the slapd package)" >&2; exit 1; }
modules=/usr/lib/ldap
schema=/etc/ldap/schema
suffix="dc=kalmor,dc=test"

port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

free_port() {
  local port
  for _ in $(seq 50); do
    port=$((20000 + RANDOM % 40000))
    port_free "$port" && { echo "$port"; return 0; }
  done
  echo "ldap-server: no free port found" >&2
  return 1
}

make_certificates() {
  local dir=$1
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=KALMOR test CA" \
    -keyout "$dir/ca.key" -out "$dir/ca.pem" 2>/dev/null
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=KALMOR other CA" \
    -keyout "$dir/other-ca.key" -out "$dir/other-ca.pem" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
    -keyout "$dir/server.key" -out "$dir/server.csr" 2>/dev/null
  printf '%s\n' "subjectAltName=DNS:localhost,IP:127.0.0.1" "basicConstraints=CA:FALSE" \
    "keyUsage=digitalSignature,keyEncipherment" "extendedKeyUsage=serverAuth" >"$dir/server.ext"
  openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" -CAcreateserial \
    -days 2 -extfile "$dir/server.ext" -out "$dir/server.pem" 2>/dev/null
  rm -f "$dir/ca.key" "$dir/other-ca.key" "$dir/server.csr" "$dir/server.ext" "$dir/ca.srl"
}

write_config() {
  local dir=$1 rootpw=$2
  cat >"$dir/slapd.conf" <<EOF
include $schema/core.schema
include $schema/cosine.schema
include $schema/inetorgperson.schema
modulepath $modules
moduleload back_mdb
moduleload ppolicy
pidfile $dir/slapd.pid
TLSCACertificateFile $dir/ca.pem
TLSCertificateFile $dir/server.pem
TLSCertificateKeyFile $dir/server.key
# A simple bind needs an encrypted connection.
security simple_bind=1
database mdb
maxsize 10485760
suffix "$suffix"
rootdn "cn=admin,$suffix"
rootpw $rootpw
directory $dir/data
overlay ppolicy
ppolicy_default "cn=default,ou=policies,$suffix"
access to attrs=userPassword by anonymous auth by * none
access to * by * read
EOF
}

write_entries() {
  local dir=$1 userpw=$2
  cat >"$dir/entries.ldif" <<EOF
dn: $suffix
objectClass: dcObject
objectClass: organization
dc: kalmor
o: KALMOR tests

dn: ou=people,$suffix
objectClass: organizationalUnit
ou: people

dn: ou=policies,$suffix
objectClass: organizationalUnit
ou: policies

dn: cn=default,ou=policies,$suffix
objectClass: device
objectClass: pwdPolicy
cn: default
pwdAttribute: userPassword
pwdLockout: TRUE

dn: uid=ana,ou=people,$suffix
objectClass: inetOrgPerson
uid: ana
cn: Ana Diretório
sn: Diretório
userPassword: $userpw

dn: uid=bruno,ou=people,$suffix
objectClass: inetOrgPerson
uid: bruno
cn: Bruno Bloqueado
sn: Bloqueado
userPassword: $userpw
pwdAccountLockedTime: 000001010000Z
EOF
}

start() {
  local dir password rootpw port tls_port
  dir=$(mktemp -d "${TMPDIR:-/tmp}/kalmor-ldap.XXXXXX")
  mkdir -p "$dir/data"
  password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 16)
  rootpw=$(slappasswd -s "$(head -c 18 /dev/urandom | base64)")
  make_certificates "$dir"
  write_config "$dir" "$rootpw"
  write_entries "$dir" "$(slappasswd -s "$password")"
  if ! slapadd -q -f "$dir/slapd.conf" -l "$dir/entries.ldif" >"$dir/slapadd.log" 2>&1; then
    cat "$dir/slapadd.log" >&2
    rm -rf "$dir"
    exit 1
  fi
  rm -f "$dir/entries.ldif"
  for _ in 1 2 3; do
    port=$(free_port)
    tls_port=$(free_port)
    [[ "$port" != "$tls_port" ]] || continue
    if "$slapd" -f "$dir/slapd.conf" -h "ldap://127.0.0.1:$port/ ldaps://127.0.0.1:$tls_port/" \
        >"$dir/slapd.log" 2>&1; then
      for _ in $(seq 100); do
        if ! port_free "$port" && ! port_free "$tls_port"; then
          echo "export KALMOR_TEST_LDAP='ldap://127.0.0.1:$port'"
          echo "export KALMOR_TEST_LDAPS='ldaps://127.0.0.1:$tls_port'"
          echo "export KALMOR_TEST_LDAP_CA='$dir/ca.pem'"
          echo "export KALMOR_TEST_LDAP_OTHER_CA='$dir/other-ca.pem'"
          echo "export KALMOR_TEST_LDAP_BIND='uid=%u,ou=people,$suffix'"
          echo "export KALMOR_TEST_LDAP_PASSWORD='$password'"
          echo "export KALMOR_TEST_LDAP_SERVER='$dir'"
          return 0
        fi
        sleep 0.1
      done
      stop_server "$dir"
    fi
  done
  cat "$dir/slapd.log" >&2 || true
  rm -rf "$dir"
  echo "ldap-server: slapd did not start" >&2
  exit 1
}

stop_server() {
  local dir=$1 pid
  [[ -f "$dir/slapd.pid" ]] || return 0
  pid=$(cat "$dir/slapd.pid")
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
}

stop() {
  local dir=${1:?ldap-server: stop needs the server folder}
  [[ -d "$dir" ]] || return 0
  stop_server "$dir"
  rm -rf "$dir"
}

case "${1:-}" in
  start) start ;;
  stop) stop "${2:-}" ;;
  *) echo "usage: $0 start | stop FOLDER" >&2; exit 2 ;;
esac
