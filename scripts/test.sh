#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest: the database tests
# run on SQLite and on PostgreSQL. Without KALMOR_TEST_PG naming a server, a throwaway
# PostgreSQL cluster is started for the run and removed afterwards, also when tests fail.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build_dir=${KALMOR_BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
if [[ -z "${KALMOR_TEST_PG:-}" ]]; then
  eval "$(scripts/pg-cluster.sh start)"
  trap 'scripts/pg-cluster.sh stop "$KALMOR_TEST_PG_CLUSTER"' EXIT
fi
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" "$@"
