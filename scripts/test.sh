#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest: the database tests
# run on SQLite and on PostgreSQL. Without KALMOR_TEST_PG naming a server, a throwaway
# PostgreSQL cluster is started for the run and removed afterwards, also when tests fail;
# likewise a throwaway directory server (slapd) for the directory login, unless
# KALMOR_TEST_LDAP names one (see scripts/ldap-server.sh for the variables it needs).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build_dir=${KALMOR_BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
cleanup=()
trap 'for c in "${cleanup[@]}"; do eval "$c"; done' EXIT
if [[ -z "${KALMOR_TEST_PG:-}" ]]; then
  eval "$(scripts/pg-cluster.sh start)"
  cleanup+=('scripts/pg-cluster.sh stop "$KALMOR_TEST_PG_CLUSTER"')
fi
if [[ -z "${KALMOR_TEST_LDAP:-}" ]]; then
  eval "$(scripts/ldap-server.sh start)"
  cleanup+=('scripts/ldap-server.sh stop "$KALMOR_TEST_LDAP_SERVER"')
fi
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" "$@"
