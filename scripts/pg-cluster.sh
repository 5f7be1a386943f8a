#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests, built with the distribution's server
# binaries in a temporary folder and reachable only through a Unix socket in that folder.
#
#   eval "$(scripts/pg-cluster.sh start)"   starts one and prints the exports:
#       KALMOR_TEST_PG          libpq connection string of the cluster's superuser
#       KALMOR_TEST_PG_CLUSTER  the folder (give it to "stop")
#       KALMOR_TEST_PG_RESTART  a shell command that restarts the server (fast shutdown)
#   scripts/pg-cluster.sh stop FOLDER       stops the server and removes the folder
#
# initdb refuses to run as root, so under root the cluster belongs to the "postgres"
# account the server package creates.
set -euo pipefail

pg_bin=${KALMOR_PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)}
[[ -x "$pg_bin/initdb" ]] || { echo "pg-cluster: no PostgreSQL server binaries (install the postgresql package)" >&2; exit 1; }

as_owner() {
  if [[ $(id -u) -eq 0 ]]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

start() {
  local dir password
  dir=$(mktemp -d "${TMPDIR:-/tmp}/kalmor-pg.XXXXXX")
  password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
  printf '%s\n' "$password" >"$dir/pwfile"
  chmod 600 "$dir/pwfile"
  [[ $(id -u) -eq 0 ]] && chown -R postgres: "$dir"
  if ! as_owner "$pg_bin/initdb" -D "$dir/data" -U postgres --pwfile="$dir/pwfile" \
      --auth=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1; then
    cat "$dir/initdb.log" >&2
    rm -rf "$dir"
    exit 1
  fi
  rm -f "$dir/pwfile"
  cat >>"$dir/data/postgresql.conf" <<EOF
listen_addresses = ''
unix_socket_directories = '$dir'
port = 5432
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 200
EOF
  if ! as_owner "$pg_bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null; then
    cat "$dir/server.log" >&2 || true
    rm -rf "$dir"
    exit 1
  fi
  local restart="$pg_bin/pg_ctl -D $dir/data -l $dir/server.log -w -t 60 -m fast restart"
  [[ $(id -u) -eq 0 ]] && restart="runuser -u postgres -- $restart"
  echo "export KALMOR_TEST_PG='host=$dir port=5432 user=postgres password=$password dbname=postgres'"
  echo "export KALMOR_TEST_PG_CLUSTER='$dir'"
  echo "export KALMOR_TEST_PG_RESTART='$restart'"
}

stop() {
  local dir=${1:?pg-cluster: stop needs the cluster folder}
  [[ -d "$dir/data" ]] || { rm -rf "$dir"; return 0; }
  as_owner "$pg_bin/pg_ctl" -D "$dir/data" -w -t 60 -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}

case "${1:-}" in
  start) start ;;
  stop) stop "${2:-}" ;;
  *) echo "usage: $0 start | stop FOLDER" >&2; exit 2 ;;
esac
